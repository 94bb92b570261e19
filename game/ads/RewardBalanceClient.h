#pragma once
// The reward-balance web service: the player's money balance for watched
// videos, the list of paid placements, the report of a paid video and a
// withdrawal request. Four JSON POST requests (form-escaped, as the engine
// sends form data) to the base address in the setting "RewardBalance.Url";
// without one nothing is sent and the offers stay hidden. Every request times
// out ("RewardBalance.TimeoutSeconds", 20 by default); a reply that cannot be
// read is a failure and changes nothing: numbers must be whole texts or JSON
// numbers, counts and ids whole and within int, amounts finite and within
// [0, MAX_AMOUNT]. The device id is the account's only
// key, so no log line shows it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/network/Http.h"

namespace TarvellGames::Sowmere {

struct UserReward {
  float amount = 0;
};
struct UserDataInfo {
  std::optional<std::string> user_id;
  UserReward rewards;
};
struct UserInfo {
  std::optional<UserDataInfo> data;
};
struct AdsDataInfo {
  int id = 0;
  std::string type;
  int next_count = 0;
  float reward = 0;
  std::string placement_key;
};
struct AdsInfoData {
  std::optional<std::vector<AdsDataInfo>> data;  // absent until the first reply
  int header_status_code = 0;
};

class RewardBalanceClient {
 public:
  static constexpr const char* APP_ID = "771";
  static constexpr const char* USER_PATH = "/api_get_user.php";
  static constexpr const char* REWARDS_PATH = "/api_get_rewards.php";
  static constexpr const char* CALLBACK_PATH = "/api_get_ccb.php";
  static constexpr const char* PAYMENT_PATH = "/api_get_payment.php";
  // The largest balance or reward read (a float still holds its cents).
  static constexpr double MAX_AMOUNT = 100000.0;

  // onBalance: the balance to show after each balance reply.
  explicit RewardBalanceClient(std::function<void(float)> onBalance = {});
  ~RewardBalanceClient();
  RewardBalanceClient(const RewardBalanceClient&) = delete;
  RewardBalanceClient& operator=(const RewardBalanceClient&) = delete;

  // The service's base address, or nothing when none is set.
  static std::optional<std::string> BaseUrl();
  static bool Configured() { return BaseUrl().has_value(); }

  void SendUserInfo();
  void SendAdsInfo();
  void SendCallback(const std::string& placementKey, double amount);
  void SendPaymentRequest(double amount, const std::string& method, const std::string& account);

  // The withdraw page of this device, or nothing without a base address.
  static std::optional<std::string> WithdrawUrl();
  // The text with the device id (and its Base64 form) hidden.
  static std::string Masked(const std::string& text);
  // Base64 of the UTF-8 bytes.
  static std::string Base64Encode(const std::string& plainText);

  // The first paid placement, when the list holds one.
  const AdsDataInfo* FirstOffer() const;
  size_t running() const { return running_.size(); }

  UserInfo userInfo;
  AdsInfoData adsData;
  float currentBalance = 0;
  std::function<void(float)> onBalance;

 private:
  using Done = std::function<void(const Platform::HttpOperation&)>;
  void Post(const std::string& path, const std::string& json, Done done);
  void OnUserInfo(const Platform::HttpOperation& op);

  std::vector<std::shared_ptr<Platform::HttpOperation>> running_;
  std::shared_ptr<RewardBalanceClient*> alive_;
};

}  // namespace TarvellGames::Sowmere
