#pragma once
// The A/B test client's records: the test instance the back end hands out
// (also kept as the player's current test), the history of tests left, and
// the register bookkeeping. Each is kept as JSON text in the persistency
// service; text that cannot be read parses to nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/abtest/IABTestService.h"

namespace TarvellGames::Framework::Services::ABTest {

struct ABTestConsts {
  // Server-side test status.
  static constexpr const char* TEST_STATUS_DRAFT = "DRAFT";
  static constexpr const char* TEST_STATUS_PUBLISHED = "PUBLISHED";
  static constexpr const char* TEST_STATUS_STOPPED = "STOPPED";
  static constexpr const char* TEST_STATUS_COMPLETED = "COMPLETED";
  static constexpr const char* TEST_STATUS_LIMIT_REACHED = "LIMIT_REACHED";
  static constexpr const char* TEST_STATUS_EXPIRED = "EXPIRED";
  static constexpr const char* TEST_STATUS_ABORTED = "ABORTED";
  static constexpr const char* TEST_STATUS_USERS_RELEASED = "USERS_RELEASED";
  // Client-side instance status.
  static constexpr const char* INSTANCE_STATUS_ASSIGNED = "ASSIGNED";
  static constexpr const char* INSTANCE_STATUS_ACCEPTED = "ACCEPTED";
  static constexpr const char* INSTANCE_STATUS_REJECTED = "REJECTED";
  // User type.
  static constexpr const char* USER_TYPE_NEW_USER = "NEW_USER";
  static constexpr const char* USER_TYPE_EXISTING_USER = "EXISTING_USER";
  // Reject reasons.
  static constexpr const char* REJECT_UNKNOWN = "UNKNOWN";
  static constexpr const char* REJECT_TIMEOUT = "TIMEOUT";
  static constexpr const char* REJECT_ALREADY_IN_TEST = "ALREADY_IN_TEST";
  static constexpr const char* REJECT_HTTP_ERROR = "HTTP_ERROR";
  static constexpr const char* REJECT_INVALID_JSON = "INVALID_JSON";
  static constexpr const char* REJECT_INVALID_VARIANT = "INVALID_VARIANT";
  static constexpr const char* REJECT_NO_CLIENT_TEST_INSTANCE_IMPL = "NO_CLIENT_TEST_INSTANCE_IMPL";
  static constexpr const char* REJECT_CLIENT_FORCED_TO_REJECT = "CLIENT_FORCED_TO_REJECT";
  // Client error codes.
  static constexpr int ERROR_UNKNOWN = 900;
  static constexpr int ERROR_TIMEOUT = 901;
  static constexpr int ERROR_ALREADY_IN_TEST = 902;
  static constexpr int ERROR_HTTP_ERROR = 903;
  static constexpr int ERROR_INVALID_JSON = 904;
  static constexpr int ERROR_INVALID_VARIANT = 905;
  static constexpr int ERROR_NO_CLIENT_TEST_INSTANCE_IMPL = 906;

  // Persisted keys.
  static constexpr const char* PERSIST_KEY_CONFIG = "sttg/abservice/config";
  static constexpr const char* PERSIST_KEY_CURRENT_TEST = "sttg/abservice/abconfig";
  static constexpr const char* PERSIST_KEY_HISTORY = "sttg/abservice/abtest_history";

  static constexpr const char* SDK_VERSION = "2.3.0";
};

class ABTestInstanceData {
 public:
  ABTestInstanceData() = default;
  ABTestInstanceData(std::string testKey, std::string variantKey, std::shared_ptr<const nlohmann::json> variantData,
                     std::string testStatus, std::string registerTimestamp, std::string leaveTimestamp,
                     std::string testStartTimestamp, std::string testEndTimestamp, std::string testInstanceStatus,
                     std::string registerAppVersion, std::string registerBuildNumber, std::string testSlug);

  std::string TestKey;
  std::string VariantKey;
  std::shared_ptr<const nlohmann::json> VariantData;  // a JSON object, or null
  std::string TestStatus;
  std::string RegisterTimestamp;
  std::string LeaveTimestamp;
  std::string TestStartTimestamp;
  std::string TestEndTimestamp;
  std::string TestInstanceStatus;
  std::string RegisterAppVersion;
  std::string RegisterBuildNumber;
  std::string TestSlug;

  // The variant data as JSON text, or nothing without it.
  std::optional<std::string> VariandDataAsStr() const;
  std::optional<std::map<std::string, nlohmann::json>> VariandDataAsDict() const;
  // Every field copied; the variant data object is shared.
  std::shared_ptr<ABTestInstanceData> Clone() const;

  nlohmann::ordered_json ToJson() const;
  std::string ToJsonText() const;
  // The record of a JSON object (member names regardless of case); null for
  // anything else, for the text "null" and for members of the wrong kind.
  static std::shared_ptr<ABTestInstanceData> FromJson(const nlohmann::json& object);
  static std::shared_ptr<ABTestInstanceData> FromJsonText(const std::string& text);
};

class ABTestInstanceHistoryData {
 public:
  ABTestInstanceHistoryData() = default;
  ABTestInstanceHistoryData(std::string testKey, std::string variantKey, std::string registerTimestamp,
                            std::string registerAppVersion, std::string registerBuildNumber,
                            std::string leaveTimestamp, std::string leaveAppVersion, std::string leaveBuildNumber,
                            std::string testSlug);
  // From an instance (its key, variant, register values and slug) and the leave values; a null instance
  // gives an empty record.
  ABTestInstanceHistoryData(const std::shared_ptr<ABTestInstanceData>& instance, std::string leaveTimestamp,
                            std::string leaveAppVersion, std::string leaveBuildNumber);

  std::string TestKey;
  std::string VariantKey;
  std::string RegisterTimestamp;
  std::string RegisterAppVersion;
  std::string RegisterBuildNumber;
  std::string LeaveTimestamp;
  std::string LeaveAppVersion;
  std::string LeaveBuildNumber;
  std::string TestSlug;

  std::shared_ptr<ABTestInstanceHistoryData> Clone() const { return std::make_shared<ABTestInstanceHistoryData>(*this); }

  using List = std::vector<std::shared_ptr<ABTestInstanceHistoryData>>;
  static std::string ToJsonText(const List& list);
  // Null when the text is not a JSON array of history objects.
  static std::optional<List> ListFromJsonText(const std::string& text);
};

struct ABTestUserData {
  std::shared_ptr<ABTestInstanceData> currentInstance;
  std::optional<ABTestInstanceHistoryData::List> historyData;
};

class ABTestConfigData {
 public:
  int64_t LastRegisterCalledTimestamp = -1;  // Unix seconds; -1 = never
  std::optional<std::vector<std::string>> ForcedExitButNotNotifiedTestKeyList;

  std::shared_ptr<ABTestConfigData> Clone() const { return std::make_shared<ABTestConfigData>(*this); }
  std::string ToJsonText() const;
  static std::shared_ptr<ABTestConfigData> FromJsonText(const std::string& text);
};

}  // namespace TarvellGames::Framework::Services::ABTest
