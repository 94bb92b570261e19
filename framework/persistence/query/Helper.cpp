#include "framework/persistence/query/Helper.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

namespace {

template <class F>
std::string NumberText(F value) {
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
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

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
    if (end - begin > c.size() && token.compare(begin, c.size(), c) == 0 && IsBlank(token[begin + c.size()])) {
      begin += c.size();
      while (begin < end && IsBlank(token[begin])) ++begin;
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
