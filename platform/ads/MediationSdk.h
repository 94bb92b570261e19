#pragma once
// The ad mediation SDK through which the game shows interstitials and
// rewarded videos, as an engine module (one per engine):
//
//   auto& sdk = Platform::Ads::MediationSdk::Instance();
//   Platform::Subscription s = sdk.RewardedVideoRewarded.Subscribe([](const Placement& p) { ... });
//   sdk.Init(appKey, {"rewardedvideo", "interstitial"});
//
// No ad network is configured here, so by default nothing is ever ready
// (NoNetwork). In TestAds mode (the setting "MediationSdk.TestAds", the host's
// --test-ads) it serves test ads as an SDK's test mode does: a load is ready
// one second of game time after it was asked for (a rewarded video loads by
// itself after Init and after each close), a shown ad covers the screen with
// the object "TestAd" until its button "TestAdClose" is pressed, and a
// rewarded video pays out once it has played five seconds. Every call is
// recorded, so tests read what the game asked for.
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace Platform::Ads {

struct Placement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
};

class MediationSdk : public EngineModule {
 public:
  enum class Mode { NoNetwork, TestAds };
  static constexpr float kLoadSeconds = 1.0f;
  static constexpr float kRewardedPlaySeconds = 5.0f;
  static constexpr const char* kScreenName = "TestAd";
  static constexpr const char* kCloseButtonName = "TestAdClose";

  MediationSdk();
  ~MediationSdk() override;
  static MediationSdk& Instance();

  // --- calls the game makes
  void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
  void ValidateIntegration();
  bool IsInterstitialReady() const { return interstitialReady_; }
  void LoadInterstitial();
  void ShowInterstitial(const std::string& placement);
  bool IsRewardedVideoAvailable() const { return rewardedAvailable_; }
  void ShowRewardedVideo();
  void OnApplicationPause(bool paused);
  // The player's consent to personalised ads; unknown until told.
  void SetConsent(bool consent);
  std::optional<bool> consent() const { return consent_; }

  // --- callbacks
  Event<> InterstitialReady;
  Event<std::string> InterstitialLoadFailed;  // (error)
  Event<> InterstitialShowSucceeded;
  Event<std::string> InterstitialShowFailed;  // (error)
  Event<> InterstitialClicked;
  Event<> InterstitialOpened;
  Event<> InterstitialClosed;
  Event<> RewardedVideoOpened;
  Event<bool> RewardedVideoAvailabilityChanged;
  Event<> RewardedVideoStarted;
  Event<> RewardedVideoEnded;
  Event<Placement> RewardedVideoRewarded;
  Event<std::optional<std::string>> RewardedVideoShowFailed;  // (error, when the SDK gives one)

  // --- the stand-in
  Mode mode() const { return mode_; }
  void SetMode(Mode mode) {
    mode_ = mode;
    SetIdle(false);
  }
  bool initialized() const { return initialized_; }
  bool paused() const { return paused_; }
  // "interstitial" or "rewarded" while a test ad covers the screen, else "".
  const std::string& showing() const { return showing_; }
  // Seconds a showing rewarded video still has to play (0 once it paid out).
  float rewardedSecondsLeft() const { return playLeft_; }
  // Closes the test ad on screen (what its close button does).
  void CloseAd();
  // Every call in order: "Init <key> <units>", "LoadInterstitial", "ShowInterstitial <placement>", ...
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // Plays an SDK in tests: a load that finished.
  void SetInterstitialReady(bool ready) { interstitialReady_ = ready; }
  void SetRewardedAvailable(bool available);

  void OnFrame(FramePhase phase) override;
  unsigned framePhases() const override { return PhaseBit(FramePhase::Poll); }

 private:
  void OpenScreen();
  void CloseScreen();
  // Whether a load or a showing rewarded video counts down in the frames.
  bool counting() const;

  Mode mode_ = Mode::NoNetwork;
  bool initialized_ = false;
  bool paused_ = false;
  std::optional<bool> consent_;
  bool interstitialReady_ = false;
  bool rewardedAvailable_ = false;
  float interstitialLoadLeft_ = -1;  // < 0: no load under way
  float rewardedLoadLeft_ = -1;
  std::string showing_;
  float playLeft_ = 0;
  bool rewardedEnded_ = false;
  Ref<GameObject> screen_;
  std::vector<std::string> calls_;
};

}  // namespace Platform::Ads
