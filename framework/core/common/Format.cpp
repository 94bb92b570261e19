/*
 * Fills numbered placeholders in a text in one pass from left to right. FormatComposite copies
 * plain characters and asks ParsePlaceholder about each single opening brace; a refusal comes back
 * as npos, and the brace is then copied like any other character.
 */
#include "framework/core/common/Format.h"

#include <cctype>
#include <cstdlib>

namespace TarvellGames::Framework::Common {

namespace {

// Parses "{index[,alignment][:format]}" starting at format[open] == '{'.
// Returns the position after the closing brace, or npos when it is not a placeholder.
size_t ParsePlaceholder(std::string_view f, size_t open, size_t& index, long& alignment) {
  size_t i = open + 1;
  // The digit must follow the brace directly, so "{name}" or the start of a JSON object is refused
  // at once.
  if (i >= f.size() || !std::isdigit(static_cast<unsigned char>(f[i]))) return std::string_view::npos;
  index = 0;
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
    index = index * 10 + static_cast<size_t>(f[i] - '0');
    // Checked after every digit, which stops a long run of digits before the multiplication can
    // overflow.
    if (index > 1000000) return std::string_view::npos;
    ++i;
  }
  while (i < f.size() && f[i] == ' ') ++i;
  alignment = 0;
  if (i < f.size() && f[i] == ',') {
    ++i;
    while (i < f.size() && f[i] == ' ') ++i;
    bool negative = false;
    if (i < f.size() && f[i] == '-') {
      negative = true;
      ++i;
    }
    if (i >= f.size() || !std::isdigit(static_cast<unsigned char>(f[i]))) return std::string_view::npos;
    long a = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
      a = a * 10 + (f[i] - '0');
      // Bounds the padding one placeholder can ask for, and keeps the sum from overflowing.
      if (a > 100000) return std::string_view::npos;
      ++i;
    }
    alignment = negative ? -a : a;
    while (i < f.size() && f[i] == ' ') ++i;
  }
  if (i < f.size() && f[i] == ':') {
    // A format for a text argument changes nothing; skip to the closing brace.
    while (i < f.size() && f[i] != '}' && f[i] != '{') ++i;
  }
  // A second opening brace inside the format part ends the skip above and is refused here, as is a
  // text that ends early.
  if (i >= f.size() || f[i] != '}') return std::string_view::npos;
  return i + 1;
}

}  // namespace

std::string FormatComposite(std::string_view f, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(f.size() + 16);
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and no argument
    // is inserted.
    if (c == '{' && i + 1 < f.size() && f[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    if (c == '}' && i + 1 < f.size() && f[i + 1] == '}') {
      out += '}';
      i += 2;
      continue;
    }
    if (c == '{') {
      size_t index = 0;
      long alignment = 0;
      const size_t end = ParsePlaceholder(f, i, index, alignment);
      if (end != std::string_view::npos && index < args.size()) {
        const std::string& arg = args[index];
        const size_t width = static_cast<size_t>(std::labs(alignment));
        // Width counts bytes and never shortens: "{0,-8}" with "abc" adds 5 spaces after it, while
        // "{0,2}" adds none. The comparison keeps the unsigned subtraction from wrapping.
        const size_t pad = width > arg.size() ? width - arg.size() : 0;
        if (alignment > 0) out.append(pad, ' ');
        // The argument goes straight to the output and is not scanned again, so braces inside it
        // stay as they are.
        out += arg;
        if (alignment < 0) out.append(pad, ' ');
        i = end;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace TarvellGames::Framework::Common
