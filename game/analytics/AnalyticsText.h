#pragma once
// Parameter texts of the game's analytics events: one invariant form for every
// number, whatever the device's language ("." as decimal point, no group
// separators), so that the same event reads the same on every device.
#include <cstdint>
#include <string>

namespace TarvellGames::Sowmere {

struct AnalyticsText {
  static std::string Of(int value) { return std::to_string(value); }
  static std::string Of(long value) { return std::to_string(value); }
  static std::string Of(long long value) { return std::to_string(value); }
  static std::string Of(unsigned long value) { return std::to_string(value); }
  static std::string Of(unsigned long long value) { return std::to_string(value); }
  // The shortest digits that read back as the same value, in plain notation
  // from 1e-4 up to 1e15 ("0.875", "1.3333334", "120") and as d.dddE+XX
  // beyond; "NaN", "Infinity", "-Infinity".
  static std::string Of(float value);
  static std::string Of(double value);
};

}  // namespace TarvellGames::Sowmere
