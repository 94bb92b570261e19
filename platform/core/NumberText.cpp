/*
 * Turns floating-point values into text by taking the digits and exponent from std::to_chars and
 * laying them out anew, and reads 32-bit integers by hand. Both General overloads share one
 * template, so each type gets its own shortest digits. Neither direction depends on the locale.
 */
#include "platform/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Platform::NumberText {

namespace {

template <class T>
std::string Format(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // -0.0 == 0 holds, so only signbit can tell the two zeros apart.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const auto e = sci.find('e');
  // stoi takes the sign and leading zeros, so "e-05" gives -5.
  const int exp = std::stoi(sci.substr(e + 1));
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (exp >= 15 || exp < -4) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += eb;
  } else if (exp < 0) {
    // 0.00125 has digits "125" and exponent -3, so two zeros go after the point.
    out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  } else {
    // Exponent 2 means three integer digits: "12" is padded to "120", while "12345" splits into
    // "123.45".
    const size_t intLen = static_cast<size_t>(exp) + 1;
    if (digits.size() <= intLen)
      out = digits + std::string(intLen - digits.size(), '0');
    else
      out = digits.substr(0, intLen) + "." + digits.substr(intLen);
  }
  return negative ? "-" + out : out;
}

}  // namespace

std::string General(float value) { return Format(value); }
std::string General(double value) { return Format(value); }

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }
}  // namespace

ParseResult ParseInt32(const std::string& text, int32_t& out) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  size_t i = b;
  bool negative = false;
  // Takes one sign at most; a second one fails the digit check below.
  if (i < e && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= e) return ParseResult::BadFormat;
  int64_t value = 0;
  bool overflow = false;
  for (; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') return ParseResult::BadFormat;
    if (!overflow) {
      value = value * 10 + (text[i] - '0');
      // Lets 2147483648 through, since it is valid after a minus. Past that, adding digits stops
      // so that value cannot overflow, but the scan goes on: a later stray character still makes
      // the result BadFormat.
      if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) overflow = true;
    }
  }
  if (negative) value = -value;
  // Rejects 2147483648 when it had no minus sign.
  if (overflow || value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    return ParseResult::Overflow;
  out = static_cast<int32_t>(value);
  return ParseResult::Ok;
}

}  // namespace Platform::NumberText
