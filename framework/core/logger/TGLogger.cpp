/*
 * Holds the process-wide logger state and builds writers from it. A writer request registers the
 * default plugin if there is none, finds or creates the category and binds it to the shared
 * container and configuration. Filter rules are kept as a history, so that categories created
 * later end up with the same rules as existing ones.
 */
#include "framework/core/logger/TGLogger.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/core/logger/LoggerRuleProcessor.h"
#include "framework/core/logger/Plugin/PlatformNativeLogger.h"

namespace TarvellGames::Framework::Logger {

namespace {

struct LoggerState {
  std::mutex mutex;
  std::shared_ptr<Plugin::PluginContainer> pluginContainer = std::make_shared<Plugin::PluginContainer>();
  Configuration configuration;
  std::vector<std::string> rulesStartedToBegining;
  // In creation order: rules reach existing categories in that order.
  std::vector<std::shared_ptr<Category>> categoryOrder;
  // Holds the same categories as categoryOrder, for lookup by name; both must change together.
  std::unordered_map<std::string, std::shared_ptr<Category>> categories;
};

// Created on first use and never destroyed: writers may log during static teardown.
LoggerState& Instance() {
  static LoggerState* state = new LoggerState();
  return *state;
}

// Call with the state mutex held. Rules are replayed in the order they were set: after rules A and
// B, a new category gets A, then B, as an existing one did.
std::shared_ptr<Category> CreateCategoryInstance(LoggerState& s, const std::string& name) {
  if (name.empty()) throw std::invalid_argument("Category cannot be empty or null.");
  auto it = s.categories.find(name);
  if (it != s.categories.end()) return it->second;
  auto category = std::make_shared<Category>(name);
  // Every recorded rule was validated when it was set, so none can fail here.
  for (const auto& rule : s.rulesStartedToBegining) category->SetFilterRule(rule);
  s.categories.emplace(name, category);
  s.categoryOrder.push_back(category);
  return category;
}

}  // namespace

LogWriter TGLogger::GetLogWriter(const std::string& category) {
  auto& s = Instance();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.pluginContainer->HasPlugin())
    s.pluginContainer->AddPlugin(std::make_shared<Plugin::PlatformNativeLoggerPlugin>());
  auto c = CreateCategoryInstance(s, category);
  return LogWriter(std::move(c), s.pluginContainer, &s.configuration);
}

LogWriter TGLogger::GetLogWriter(const Common::Type& type, bool useFullClassname) {
  return GetLogWriter(useFullClassname ? type.FullName() : type.Name());
}

void TGLogger::SetFilterRule(const std::string& rule) {
  // Validation comes first, because a bad rule in the history would make every later category
  // creation throw.
  LoggerRuleProcessor::ValidateRule(rule);
  auto& s = Instance();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.rulesStartedToBegining.push_back(rule);
  // Still under the lock, so a category being created at the same time gets the rule once, by
  // replay or by this loop.
  for (const auto& c : s.categoryOrder) c->SetFilterRule(rule);
}

Plugin::PluginContainer& TGLogger::GetPluginContainer() { return *Instance().pluginContainer; }

Configuration& TGLogger::GetConfiguration() { return Instance().configuration; }

void TGLogger::ResetForTests() {
  auto& s = Instance();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The container and configuration are reset in place, so references handed out earlier stay
  // valid.
  s.pluginContainer->ClearPlugins();
  s.configuration = Configuration{};
  s.rulesStartedToBegining.clear();
  s.categoryOrder.clear();
  s.categories.clear();
}

}  // namespace TarvellGames::Framework::Logger
