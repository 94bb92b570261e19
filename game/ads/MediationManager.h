#pragma once
// The scene component through which the game really shows ads: interstitials
// for a placement and rewarded videos whose payout runs the caller's callback,
// over the platform's mediation SDK (Platform::Ads::MediationSdk). It owns the
// reward-balance client, which it starts when the scene starts.
//
// One reward callback is pending at a time: it is stored before the SDK is
// asked to show, runs at most once, on the first payout after that, and a
// payout without a pending callback runs nothing. The SDK's callbacks are
// subscribed once, however often the object is enabled. A player who owns
// "remove ads" is shown no interstitial.
//
// Its own analytics events go out as bare names (AnalyticsManagerPort), its
// debug tags to the engine's log at error level. It serves
// MediationManagerPort while it lives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/RewardBalanceClient.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class MediationManager : public Platform::Component {
 public:
  using OnRewardedCompleted = std::function<void()>;

  // The manager made last, or null when there is none.
  static MediationManager* instance();
  // The mediation SDK's key of this app (the setting "MediationManager.APP_KEY").
  static std::string APP_KEY();
  // "_" and the SDK's short name (the setting "MediationManager.SdkSuffix").
  static std::string SdkSuffix();
  // Raised with the service's balance after each balance reply (the balance
  // label follows it).
  static Platform::Event<float>& BalanceUpdated();

  MediationManager();
  ~MediationManager() override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void ShowInterstitial(const std::string& placement);
  void LoadInterstitial();
  bool IsIntersReady() const;
  bool IsRewardedReady() const;
  bool IsLoaded() const { return IsRewardedReady(); }
  void ShowRewardedVideo(OnRewardedCompleted callback);
  bool hasPendingReward() const { return static_cast<bool>(onCompleted); }

  // The reward balance (see RewardBalanceClient).
  RewardBalanceClient& rewardBalance() { return *balance_; }
  void SendUserInfo() { balance_->SendUserInfo(); }
  void SendAdsInfo() { balance_->SendAdsInfo(); }
  void SendCallback(const std::string& placementKey, double amount) { balance_->SendCallback(placementKey, amount); }
  void SendPaymentRequest(double amount, const std::string& method, const std::string& account) {
    balance_->SendPaymentRequest(amount, method, account);
  }

 private:
  void Subscribe();
  static void Tag(const std::string& tag);
  void OnInterstitialShowSucceeded();
  void OnInterstitialClosed();
  void OnRewardedOpened();
  void OnRewardedEnded();
  void OnRewarded();
  void OnRewardedShowFailed(const std::optional<std::string>& error);

  OnRewardedCompleted onCompleted;
  std::unique_ptr<RewardBalanceClient> balance_;
  std::vector<Platform::Subscription> subscriptions_;
  bool subscribed_ = false;
  std::shared_ptr<class MediationManagerPortAdapter> port_;
};

}  // namespace TarvellGames::Sowmere
