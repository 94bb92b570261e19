/*
 * Collects enabled log entries in arrival order under a mutex, so that tests can look at them
 * afterwards. Sharing ownership keeps the entries alive after the logging call has ended.
 */
#include "framework/core/logger/Plugin/TestPlugin.h"

#include "framework/core/logger/LogFormatter.h"

namespace TarvellGames::Framework::Logger::Plugin {

void TestPlugin::Write(const std::shared_ptr<const LogFormatter>& entry) {
  if (!entry || !entry->isEnabled()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  stack_.push_back(entry);
}

std::shared_ptr<const LogFormatter> TestPlugin::Pop() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stack_.empty() ? nullptr : stack_.back();
}

void TestPlugin::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  stack_.clear();
}

std::vector<std::shared_ptr<const LogFormatter>> TestPlugin::stack() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, which later writes and Clear do not change.
  return stack_;
}

}  // namespace TarvellGames::Framework::Logger::Plugin
