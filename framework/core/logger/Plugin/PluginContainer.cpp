/*
 * Keeps a mutex-guarded list of plugins and passes log entries on to them. Each access to the list
 * takes the lock, but plugins are called with it released, so they may call back into the
 * container.
 */
#include "framework/core/logger/Plugin/PluginContainer.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/common/Type.h"

namespace TarvellGames::Framework::Logger::Plugin {

void PluginContainer::AddPlugin(std::shared_ptr<IPlugin> plugin) {
  if (!plugin) throw std::invalid_argument("The plugin cannot be null.");
  // The dynamic class counts, so a subclass of a registered plugin is a different type and is
  // accepted.
  const std::type_index type = typeid(*plugin);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& p : plugins_)
    if (std::type_index(typeid(*p)) == type)
      throw std::invalid_argument("The plugin of " + Common::Type(typeid(*plugin)).FullName() + " is already added.");
  plugins_.push_back(std::move(plugin));
}

// Matches by pointer, not by class: another instance of a registered class removes nothing.
void PluginContainer::RemovePlugin(const std::shared_ptr<IPlugin>& plugin) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(plugins_.begin(), plugins_.end(), plugin);
  if (it != plugins_.end()) plugins_.erase(it);
}

void PluginContainer::ClearPlugins() {
  std::lock_guard<std::mutex> lock(mutex_);
  plugins_.clear();
}

bool PluginContainer::HasPlugin() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !plugins_.empty();
}

// GetPlugin takes the mutex, which is not recursive, so this must not be called with it held.
bool PluginContainer::HasPlugin(std::type_index type) const { return GetPlugin(type) != nullptr; }

std::shared_ptr<IPlugin> PluginContainer::GetPlugin(std::type_index type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& p : plugins_)
    if (std::type_index(typeid(*p)) == type) return p;
  return nullptr;
}

void PluginContainer::Write(const std::shared_ptr<const LogFormatter>& entry) {
  // A plugin may add or remove plugins while it writes: walk a copy.
  std::vector<std::shared_ptr<IPlugin>> plugins;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    plugins = plugins_;
  }
  // The copy shares ownership: a plugin removed during the walk stays alive and still gets this
  // entry, while one added now first sees the next.
  for (const auto& p : plugins) p->Write(entry);
}

}  // namespace TarvellGames::Framework::Logger::Plugin
