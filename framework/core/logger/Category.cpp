/*
 * Holds one on/off flag per level for a named category. Filter rules are parsed by
 * LoggerRuleProcessor and written back through SetEnabled; the flags are independent relaxed
 * atomics, so a concurrent reader can see a rule half applied.
 */
#include "framework/core/logger/Category.h"

#include <stdexcept>

#include "framework/core/logger/LoggerRuleProcessor.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Logger {

namespace {
int Slot(LogLevel level) {
  const int i = static_cast<int>(level);
  return i >= 0 && i < kLogLevelCount ? i : -1;
}
}  // namespace

Category::Category(std::string category) : category_(std::move(category)) {
  if (category_.empty()) throw std::invalid_argument("Category cannot be empty or null.");
  for (int i = 0; i < kLogLevelCount; ++i)
    activityStates_[i].store(static_cast<LogLevel>(i) != LogLevel::Verbose, std::memory_order_relaxed);
}

bool Category::IsEnabled(LogLevel level) const {
  const int i = Slot(level);
  return i >= 0 && activityStates_[i].load(std::memory_order_relaxed);
}

void Category::SetEnabled(LogLevel level, bool state) {
  const int i = Slot(level);
  // A level outside the enumeration has no slot and is ignored here; IsEnabled reports it as off.
  if (i >= 0) activityStates_[i].store(state, std::memory_order_relaxed);
}

bool Category::SetFilterRule(const std::string& rule) {
  // Parsing finishes before the first flag changes, so a rule that throws leaves the category as
  // it was.
  const auto affected = LoggerRuleProcessor::GetAffectedLogLevelsByRule(rule, category_);
  for (const auto& [level, state] : affected) {
    SetEnabled(level, state);
    Platform::Console::Log(std::string("[Category] Setting Log Level: ") + LogLevelName(level) + " -> " +
                           (state ? "YES" : "NO"));
  }
  return !affected.empty();
}

}  // namespace TarvellGames::Framework::Logger
