#pragma once
// JSON text written by hand where building a value tree first would cost a
// copy of everything: strings quoted and escaped as the JSON writer escapes
// them (the two-letter forms, other control characters as \u00XX, every
// other character as it is).
#include <string>
#include <string_view>

namespace Platform {

// Well-formed UTF-8 only (no overlong forms, no surrogates), which is what the JSON writer accepts.
bool IsUtf8(std::string_view s);

// Appends `s` quoted and escaped. False, with nothing appended, when `s` is
// not well-formed UTF-8.
bool AppendJsonString(std::string& out, std::string_view s);

}  // namespace Platform
