#pragma once
// Filter rules: "<path>=<0|false|1|true>", where the path is
//   "*.<levels>"             every category,
//   "<prefix>*.<levels>"     categories whose name starts with prefix (and is longer),
//   "<category>.<levels>"    that category alone (the level list is required),
// and <levels> is a "|"-separated list of "verbose", "debug", "info", "warning",
// "critical", "fatal", "custom" (an empty list after a wildcard means every level).
#include <map>
#include <string>
#include <string_view>

#include "framework/core/logger/LogLevel.h"

namespace TarvellGames::Framework::Logger {

class LoggerRuleProcessor {
 public:
  static constexpr const char* INVALID_RULE_MESSAGE = "Invalid Rule. For example: category.subcategory=true";
  static constexpr const char* MISSING_LEVEL_MESSAGE =
      "Invalid rule for Logger. You should also enter a log level at the end of rule. For Example: "
      "logcategory.debug|info|verbose";

  // The rule token of each level: its name in lower case.
  static const std::map<LogLevel, std::string>& logLevelStringMap();

  // The levels the rule sets for the category, with their new value; empty when
  // the rule does not apply to it. Throws std::invalid_argument for an invalid rule.
  // A level named twice in one rule counts once.
  static std::map<LogLevel, bool> GetAffectedLogLevelsByRule(const std::string& rule,
                                                            const std::string& categoryName);

  // Throws std::invalid_argument when the rule is invalid for some category, so
  // that a rule accepted once can be applied to every category made later.
  static void ValidateRule(const std::string& rule);
};

}  // namespace TarvellGames::Framework::Logger
