#pragma once
// The persisted history of app versions that ran on the device, as JSON whose
// keys are the field names (enumerations as numbers, no indentation).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace TarvellGames::Framework::Core::App {

enum class EnumAction : int32_t { INSTALL = 0, UPDATE = 1 };

struct VersionChangeRecord {
  int32_t Index = 0;  // 1 for the first record, then +1 per change
  EnumAction Action = EnumAction::INSTALL;
  std::string Timestamp;  // Unix seconds, decimal
  std::string FromVersion;
  int32_t FromBuildNumber = 0;
  std::string ToVersion;
  int32_t ToBuildNumber = 0;

  nlohmann::ordered_json ToJson() const;
  // Its JSON text.
  std::string ToLogString() const;
};

struct VersionTrackData {
  std::vector<VersionChangeRecord> VersionChangeHistory;  // oldest first
  std::string LastTrackedVersion;
  int32_t LastTrackedBuildNumber = 0;
  int32_t CurrentIndex = 0;

  nlohmann::ordered_json ToJson() const;
  std::string ToLogString() const;
  // The record of a stored text; nothing (and why in `error`) for a text that
  // is not such a record. Absent members keep their defaults; null texts read
  // as empty and a null history as none.
  static std::optional<VersionTrackData> Parse(const std::string& text, std::string& error);
};

}  // namespace TarvellGames::Framework::Core::App
