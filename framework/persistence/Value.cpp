/*
 * Turns the service's values and their kinds into text and back. Both directions branch on the
 * kind, which the text itself does not carry, so a caller must keep the kind beside the text to
 * read it again. Parsing accepts a text only as a whole and otherwise returns nothing, without
 * throwing for malformed input. No state is kept between calls.
 */
#include "framework/persistence/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace TarvellGames::Framework::Services::Database {

const char* TypeName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int: return "System.Int32";
    case ValueKind::Long: return "System.Int64";
    case ValueKind::Float: return "System.Single";
    case ValueKind::Text: return "System.String";
    case ValueKind::Bool: return "System.Boolean";
  }
  return "";
}

std::optional<ValueKind> KindOfTypeName(const std::string& typeName) {
  for (ValueKind kind : kValueKinds)
    if (typeName == TypeName(kind)) return kind;
  return std::nullopt;
}

namespace {

// Precision 0 selects the shortest digits that read back to the same float. A positive one limits
// the significant digits: 12345678 with 7 becomes "1.234568E+07".
std::string FloatText(float value, int precision) {
  // to_chars would spell these "nan" and "inf", so the stored names are written by hand.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  auto result = precision > 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

template <class I>
std::optional<I> ParseInteger(const std::string& text) {
  I value{};
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+7" reads as 7.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // Overflow and leftover characters both fail: as int32_t, "2147483648" is out of range and "12a"
  // stops before its end.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

}  // namespace

std::string FloatText7(float value) { return FloatText(value, 7); }
std::string FloatTextExact(float value) { return FloatText(value, 0); }

std::string ValueText(const Value& value) {
  // The kind comes from the variant's own index, so the std::get of each case matches the held
  // alternative.
  switch (KindOf(value)) {
    case ValueKind::Int: return std::to_string(std::get<int32_t>(value));
    case ValueKind::Long: return std::to_string(std::get<int64_t>(value));
    case ValueKind::Float: return FloatText7(std::get<float>(value));
    case ValueKind::Text: return std::get<std::string>(value);
    case ValueKind::Bool: return std::get<bool>(value) ? "True" : "False";
  }
  return {};
}

std::optional<Value> ParseValue(ValueKind kind, const std::string& text) {
  switch (kind) {
    case ValueKind::Int:
      if (auto v = ParseInteger<int32_t>(text)) return Value(*v);
      return std::nullopt;
    case ValueKind::Long:
      if (auto v = ParseInteger<int64_t>(text)) return Value(*v);
      return std::nullopt;
    case ValueKind::Float: {
      if (text == "NaN") return Value(std::numeric_limits<float>::quiet_NaN());
      if (text == "Infinity") return Value(std::numeric_limits<float>::infinity());
      if (text == "-Infinity") return Value(-std::numeric_limits<float>::infinity());
      float v = 0;
      const char* begin = text.data();
      const char* end = begin + text.size();
      if (begin != end && *begin == '+') ++begin;
      auto [ptr, ec] = std::from_chars(begin, end, v);
      if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
      return Value(v);
    }
    // Every text is valid as itself, also the empty one.
    case ValueKind::Text: return Value(text);
    case ValueKind::Bool:
      // The case must match: "true" gives nothing.
      if (text == "True") return Value(true);
      if (text == "False") return Value(false);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace TarvellGames::Framework::Services::Database
