/*
 * Parses filter rules and works out which levels of a category they set. Split separates the path
 * from the value, the path's form decides whether the category is meant, and what remains is read
 * as a level list. ValidateRule has no category to test with, so it judges by shape which paths
 * would throw for some name; it must stay in step with GetAffectedLogLevelsByRule.
 */
#include "framework/core/logger/LoggerRuleProcessor.h"

#include <algorithm>
#include <stdexcept>

namespace TarvellGames::Framework::Logger {

namespace {

std::string Trim(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// The anchored form "^([^=]+)=(0|false|1|true)$": splits it or throws.
void Split(const std::string& rule, std::string& path, bool& value) {
  const std::string trimmed = Trim(rule);
  const auto eq = trimmed.find('=');
  if (eq == std::string::npos || eq == 0) throw std::invalid_argument(LoggerRuleProcessor::INVALID_RULE_MESSAGE);
  // The first "=" splits, so a second one lands in the value and is refused, as is a space before
  // the value in "a.debug= 1".
  const std::string v = trimmed.substr(eq + 1);
  if (v == "0" || v == "false")
    value = false;
  else if (v == "1" || v == "true")
    value = true;
  else
    throw std::invalid_argument(LoggerRuleProcessor::INVALID_RULE_MESSAGE);
  path = trimmed.substr(0, eq);
}

std::string StripLeading(const std::string& s) {
  const auto b = s.find_first_not_of("*.");
  return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

const std::map<LogLevel, std::string>& LoggerRuleProcessor::logLevelStringMap() {
  static const std::map<LogLevel, std::string> map = {
      {LogLevel::Verbose, "verbose"}, {LogLevel::Debug, "debug"},       {LogLevel::Info, "info"},
      {LogLevel::Warning, "warning"}, {LogLevel::Critical, "critical"}, {LogLevel::Fatal, "fatal"},
      {LogLevel::Custom, "custom"},
  };
  return map;
}

std::map<LogLevel, bool> LoggerRuleProcessor::GetAffectedLogLevelsByRule(const std::string& rule,
                                                                        const std::string& categoryName) {
  std::string path;
  bool value = false;
  Split(rule, path, value);

  bool namesCategory = false;
  const auto wildcard = path.find("*.");
  if (wildcard == 0) {
    // every category
  } else if (wildcard != std::string::npos) {
    const std::string prefix = path.substr(0, wildcard);
    // The name must be longer than the prefix: "Net*.debug" applies to "Network" but not to "Net".
    if (categoryName.size() <= prefix.size() || categoryName.compare(0, prefix.size(), prefix) != 0) return {};
    path = path.substr(wildcard);
  } else {
    // The character after the name must be a dot, so "Network.debug" does not touch "Net". Names
    // may contain dots themselves: "Net.Http.debug" leaves ".debug" for category "Net.Http", while
    // for "Net" the remainder matches no level.
    if (path.size() <= categoryName.size() || path.compare(0, categoryName.size(), categoryName) != 0 ||
        path[categoryName.size()] != '.')
      return {};
    path = path.substr(categoryName.size());
    namesCategory = true;
  }

  const std::string levels = StripLeading(path);
  std::map<LogLevel, bool> affected;
  if (levels.empty()) {
    if (namesCategory) throw std::invalid_argument(MISSING_LEVEL_MESSAGE);
    for (const auto& [level, token] : logLevelStringMap()) affected[level] = value;
    return affected;
  }
  size_t start = 0;
  for (;;) {
    const auto bar = levels.find('|', start);
    const std::string token = levels.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // Tokens must match exactly, in lower case; an unknown one sets nothing and is not an error.
    for (const auto& [level, name] : logLevelStringMap())
      if (token == name) affected[level] = value;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return affected;
}

void LoggerRuleProcessor::ValidateRule(const std::string& rule) {
  std::string path;
  bool value = false;
  Split(rule, path, value);
  // Paths with a wildcard need no level list, so they cannot fail for lacking one.
  if (path.find("*.") != std::string::npos) return;
  // A rule that names its category needs a level list: it would fail for the
  // category spelled by everything before a "." that is followed only by "*" and ".".
  size_t tail = path.size();
  while (tail > 0 && (path[tail - 1] == '*' || path[tail - 1] == '.')) --tail;
  // Index 0 is skipped because a category name is never empty. For "Net." the tail is 3 and the
  // dot there throws; for "Net.debug" the tail is the full length and the loop does not run.
  for (size_t i = std::max<size_t>(tail, 1); i < path.size(); ++i)
    if (path[i] == '.') throw std::invalid_argument(MISSING_LEVEL_MESSAGE);
}

}  // namespace TarvellGames::Framework::Logger
