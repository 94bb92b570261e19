#pragma once
// Numbers as text in the one invariant form the game writes everywhere: "." as
// the decimal point, no group separators, whatever the device's language.
#include <cstdint>
#include <string>

namespace Platform::NumberText {

// The shortest digits that read back as the same value, in plain notation for
// magnitudes from 1e-4 up to below 1e15 ("0.875", "1.3333334", "120") and as
// d.dddE+XX beyond ("1E-05", "1E+20"); "NaN", "Infinity", "-Infinity", "-0".
std::string General(float value);
std::string General(double value);

enum class ParseResult { Ok, BadFormat, Overflow };
// An optional sign and decimal digits, white space (and NUL) around them allowed;
// `out` is written only on success.
ParseResult ParseInt32(const std::string& text, int32_t& out);

}  // namespace Platform::NumberText
