#pragma once
#include <array>
#include <atomic>
#include <string>

#include "framework/core/logger/LogLevel.h"

namespace TarvellGames::Framework::Logger {

// A named log category with one on/off flag per level. Writers of the same
// name share one Category, so a rule applied to it reaches all of them.
class Category {
 public:
  // Throws std::invalid_argument for an empty name.
  explicit Category(std::string category);
  Category(const Category&) = delete;
  Category& operator=(const Category&) = delete;

  const std::string& GetName() const { return category_; }
  const std::string& ToString() const { return category_; }

  bool IsEnabled(LogLevel level) const;
  void SetEnabled(LogLevel level, bool state);
  // Applies one filter rule; true when it changed the flag of at least one level.
  // Writes one console line per affected level. Throws for an invalid rule.
  bool SetFilterRule(const std::string& rule);

 private:
  std::string category_;
  // Flags may be read by a worker thread that logs while rules are set.
  std::array<std::atomic<bool>, kLogLevelCount> activityStates_;
};

}  // namespace TarvellGames::Framework::Logger
