#pragma once
// Aliases, SQL literals and connective trimming shared by every part of the
// SELECT builder.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Clock.h"

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

// A calendar date and time, written as it is (no time-zone conversion).
using DateTime = Platform::CivilTime;

// An untyped value for a literal; std::monostate is "absent".
using LiteralValue = std::variant<std::monostate, std::string, int32_t, int64_t, float, double, bool, DateTime>;

class Helper {
 public:
  // expression, or expression + " AS " + alias
  static std::string ApplyAsAlias(const std::string& expression, const std::string& alias);
  // expression, or alias + "." + expression
  static std::string ApplyFieldAlias(const std::string& expression, const std::string& alias);
  // expression, or expression + " " + alias
  static std::string ApplyTableAlias(const std::string& expression, const std::string& alias);

  // Texts in single quotes with inner quotes doubled (absent: ''), date-times as
  // 'yyyy-MM-dd HH:mm:ss', bools 1 and 0, numbers in plain invariant decimal
  // (floats in their shortest exact form; infinities as 9e999, NaN as NULL).
  static std::string ApplyLiteral(const std::string& value);
  static std::string ApplyLiteral(const char* value);
  static std::string ApplyLiteral(const std::optional<std::string>& value);
  static std::string ApplyLiteral(int32_t value);
  static std::string ApplyLiteral(int64_t value);
  static std::string ApplyLiteral(float value);
  static std::string ApplyLiteral(double value);
  static std::string ApplyLiteral(bool value);
  static std::string ApplyLiteral(const DateTime& value);
  // By the kind it holds; an absent value is NULL.
  static std::string ApplyLiteral(const LiteralValue& value);

  template <class V>
  static std::vector<std::string> ApplyLiteralList(const std::vector<V>& values) {
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const auto& v : values) out.push_back(ApplyLiteral(v));
    return out;
  }
  template <class V>
  static std::vector<LiteralValue> ToObjectArray(const std::vector<V>& values) {
    return std::vector<LiteralValue>(values.begin(), values.end());
  }

  // The token without blanks at its ends and without one leading "AND" or "OR"
  // (followed by whitespace). Only the very start is looked at, never a line
  // inside the text, so quoted text is never changed.
  static std::string LeftLogicalOprTrim(const std::string& token);

  static std::string Join(const std::vector<std::string>& parts, const std::string& separator);

  // A raw condition as one term among AND-joined ones: in parentheses when it
  // holds an OR outside parentheses and quotes (which binds looser than AND),
  // else as given.
  static std::string ApplyRawCondition(const std::string& expression);
  static std::vector<std::string> ApplyRawConditions(const std::vector<std::string>& expressions);
};

}  // namespace TarvellGames::Framework::Services::Database::QueryBuilder
