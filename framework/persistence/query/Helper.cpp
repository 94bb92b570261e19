/*
 * Turns values and names into pieces of SQL text. Each typed ApplyLiteral overload writes one kind
 * of value, and the LiteralValue overload picks among them by the kind it holds. The trimming and
 * the OR scan work on finished condition text, so that conditions from different places can be
 * joined with AND and keep their grouping. Nothing here holds state, so the calls need no order.
 */
#include "framework/persistence/query/Helper.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

namespace {

// Being a template keeps float apart from double: 0.1f gives 0.1, while the same value widened to
// double would give 0.10000000149011612.
template <class F>
std::string NumberText(F value) {
  // to_chars would write nan or inf, which SQL reads as names; 9e999 is too large for a double and
  // so parses as infinity.
  if (std::isnan(value)) return "NULL";
  if (std::isinf(value)) return value > 0 ? "9e999" : "-9e999";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string Helper::ApplyAsAlias(const std::string& expression, const std::string& alias) {
  return alias.empty() ? expression : expression + " AS " + alias;
}

std::string Helper::ApplyFieldAlias(const std::string& expression, const std::string& alias) {
  return alias.empty() ? expression : alias + "." + expression;
}

std::string Helper::ApplyTableAlias(const std::string& expression, const std::string& alias) {
  return alias.empty() ? expression : expression + " " + alias;
}

std::string Helper::ApplyLiteral(const std::string& value) {
  std::string out = "'";
  out.reserve(value.size() + 2);
  for (char c : value) {
    out += c;
    // O'Brien becomes 'O''Brien'; a lone inner quote would end the literal early.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Without this overload a C string would go to the bool one, since pointer to bool is a standard
// conversion, and be written as 1.
std::string Helper::ApplyLiteral(const char* value) { return value == nullptr ? "''" : ApplyLiteral(std::string(value)); }

std::string Helper::ApplyLiteral(const std::optional<std::string>& value) { return value ? ApplyLiteral(*value) : "''"; }

std::string Helper::ApplyLiteral(int32_t value) { return std::to_string(value); }
std::string Helper::ApplyLiteral(int64_t value) { return std::to_string(value); }
std::string Helper::ApplyLiteral(float value) { return NumberText(value); }
std::string Helper::ApplyLiteral(double value) { return NumberText(value); }
std::string Helper::ApplyLiteral(bool value) { return value ? "1" : "0"; }

std::string Helper::ApplyLiteral(const DateTime& value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d %02d:%02d:%02d'", value.year, value.month, value.day, value.hour,
                value.minute, value.second);
  return buffer;
}

std::string Helper::ApplyLiteral(const LiteralValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "NULL";
  return std::visit(
      [](const auto& v) -> std::string {
        // std::visit compiles this lambda for monostate as well; without the branch,
        // ApplyLiteral(v) would convert it back to a LiteralValue and call this same overload.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          return "NULL";
        else
          return ApplyLiteral(v);
      },
      value);
}

std::string Helper::LeftLogicalOprTrim(const std::string& token) {
  size_t begin = 0;
  size_t end = token.size();
  while (begin < end && IsBlank(token[begin])) ++begin;
  while (end > begin && IsBlank(token[end - 1])) --end;
  for (const char* connective : {"AND", "OR"}) {
    const std::string c = connective;
    // Only a connective in capitals with a blank after it counts, so "ANDROID = 1" and a lone
    // "AND" stay whole.
    if (end - begin > c.size() && token.compare(begin, c.size(), c) == 0 && IsBlank(token[begin + c.size()])) {
      begin += c.size();
      while (begin < end && IsBlank(token[begin])) ++begin;
      // Without the break, "AND OR x" would lose both words instead of one.
      break;
    }
  }
  return token.substr(begin, end - begin);
}

std::string Helper::Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace TarvellGames::Framework::Services::Database::QueryBuilder

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

namespace {
// Bytes from 0x80 up belong to UTF-8 letters, so an OR touching one is part of a name. The cast is
// needed because a signed char is never that large.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text has the word OR at depth 0, outside quoted text and names.
bool HasTopLevelOr(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = text.find(close, i + 1);
      // An unclosed quote makes the rest of the text quoted, so no OR can follow.
      if (end == std::string::npos) return false;
      i = end;  // a doubled quote is two quoted runs in a row
      continue;
    }
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && (c == 'O' || c == 'o') && i + 1 < text.size() && (text[i + 1] == 'R' || text[i + 1] == 'r') &&
             (i == 0 || !IsWordChar(text[i - 1])) && (i + 2 == text.size() || !IsWordChar(text[i + 2])))
      return true;
  }
  return false;
}
}  // namespace

std::string Helper::ApplyRawCondition(const std::string& expression) {
  // "a = 1 OR b = 2" joined with "c = 3" would otherwise mean a = 1 OR (b = 2 AND c = 3). "(a OR
  // b) AND c" has its OR at depth 1 and stays as given.
  return HasTopLevelOr(expression) ? "(" + expression + ")" : expression;
}

std::vector<std::string> Helper::ApplyRawConditions(const std::vector<std::string>& expressions) {
  std::vector<std::string> out;
  out.reserve(expressions.size());
  for (const auto& e : expressions) out.push_back(ApplyRawCondition(e));
  return out;
}

}  // namespace TarvellGames::Framework::Services::Database::QueryBuilder
