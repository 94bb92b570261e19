/*
 * Connects the game's ad requests to the mediation SDK and turns the SDK's events into analytics,
 * debug tags and reward payouts. Rules code calls the port, whose adapter looks up the current
 * manager and forwards to it; the manager then asks the SDK, and the outcome returns through the
 * handlers set up in Subscribe. The current manager is a single static pointer set in Awake. The
 * reward balance travels separately, from the client this manager owns to the static
 * BalanceUpdated event.
 */
#include "game/ads/MediationManager.h"

#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"
#include "platform/scene/Settings.h"
#include "platform/ads/MediationSdk.h"

namespace TarvellGames::Sowmere {

namespace {
// Returns a reference to the pointer so that the same accessor serves for reading and for setting
// it.
MediationManager*& Current() {
  static MediationManager* current = nullptr;
  return current;
}
Platform::Ads::MediationSdk& Sdk() { return Platform::Ads::MediationSdk::Instance(); }

bool PlayerOwnsRemoveAds() {
  try {
    auto game = PlayerUtils::game();
    // A null game or player also counts as not owning it, so interstitials stay possible until a
    // player is loaded.
    return game && game->player && game->player->hasRemoveAds;
  } catch (const std::exception&) {
    return false;  // no game loaded yet
  }
}
}  // namespace

// Answers the rules through the port: the live manager, or "not ready".
class MediationManagerPortAdapter : public IMediationManagerPort {
 public:
  bool IsRewardedReady() override {
    auto* m = MediationManager::instance();
    return m && m->IsRewardedReady();
  }
  bool IsIntersReady() override {
    auto* m = MediationManager::instance();
    return m && m->IsIntersReady();
  }
  void ShowInterstitial(const std::string& placement) override {
    if (auto* m = MediationManager::instance()) m->ShowInterstitial(placement);
  }
  void LoadInterstitial() override {
    if (auto* m = MediationManager::instance()) m->LoadInterstitial();
  }
  // With no live manager the callback is dropped without being run, so the caller gets no reward
  // and no notice.
  void ShowRewardedVideo(std::function<void()> callback) override {
    if (auto* m = MediationManager::instance()) m->ShowRewardedVideo(std::move(callback));
  }
};

MediationManager* MediationManager::instance() { return Current(); }

std::string MediationManager::APP_KEY() { return Platform::Settings::GetString("MediationManager.APP_KEY", "7e4b2f0c1"); }

std::string MediationManager::SdkSuffix() {
  return "_" + Platform::Settings::GetString("MediationManager.SdkSuffix", "IS");
}

MediationManager::MediationManager()
    : balance_(std::make_unique<RewardBalanceClient>([](float balance) { BalanceUpdated().Invoke(balance); })) {}

Platform::Event<float>& MediationManager::BalanceUpdated() {
  // Static, so listeners can subscribe before a manager exists and stay subscribed when one is
  // replaced.
  static Platform::Event<float> event;
  return event;
}

MediationManager::~MediationManager() {
  // Clears the pointer only if it is still this manager's; a newer one that has taken over in
  // Awake must stay reachable.
  if (Current() == this) Current() = nullptr;
}

void MediationManager::Awake() {
  Current() = this;
  port_ = std::make_shared<MediationManagerPortAdapter>();
  MediationManagerPort::SetImplementation(port_);
}

void MediationManager::OnEnable() { Subscribe(); }

void MediationManager::Subscribe() {
  // Without this guard, enabling the object a second time would double each handler, and one
  // closed interstitial would request two loads.
  if (subscribed_) return;
  subscribed_ = true;
  auto& sdk = Sdk();
  auto add = [this](Platform::Subscription s) { subscriptions_.push_back(std::move(s)); };
  add(sdk.InterstitialReady.Subscribe([] {}));
  add(sdk.InterstitialLoadFailed.Subscribe([](std::string) {}));
  add(sdk.InterstitialShowSucceeded.Subscribe([this] { OnInterstitialShowSucceeded(); }));
  add(sdk.InterstitialShowFailed.Subscribe([](std::string) {}));
  add(sdk.InterstitialClicked.Subscribe([] {}));
  add(sdk.InterstitialOpened.Subscribe([] {}));
  add(sdk.InterstitialClosed.Subscribe([this] { OnInterstitialClosed(); }));
  add(sdk.RewardedVideoOpened.Subscribe([this] { OnRewardedOpened(); }));
  add(sdk.RewardedVideoAvailabilityChanged.Subscribe([](bool) {}));
  add(sdk.RewardedVideoStarted.Subscribe([] {}));
  add(sdk.RewardedVideoEnded.Subscribe([this] { OnRewardedEnded(); }));
  add(sdk.RewardedVideoRewarded.Subscribe([this](Platform::Ads::Placement) { OnRewarded(); }));
  add(sdk.RewardedVideoShowFailed.Subscribe([this](std::optional<std::string> e) { OnRewardedShowFailed(e); }));
}

void MediationManager::Start() {
  Sdk().Init(APP_KEY(), {"rewardedvideo", "interstitial"});
  Sdk().ValidateIntegration();
  SendUserInfo();
  SendAdsInfo();
}

void MediationManager::OnDestroy() {
  // The handlers capture this manager, so their subscriptions are given up before anything else.
  subscriptions_.clear();
  // Removes the port only while it is this manager's own; a later manager may already have
  // installed its adapter.
  if (MediationManagerPort::implementation() == port_) MediationManagerPort::SetImplementation(nullptr);
  if (Current() == this) Current() = nullptr;
}

void MediationManager::OnApplicationPause(bool paused) { Sdk().OnApplicationPause(paused); }

void MediationManager::Tag(const std::string& tag) { Platform::Console::LogError(tag); }

// Shows an interstitial if one is loaded; otherwise it only requests a load, so this call shows
// nothing and a later one can succeed. For an owner of "remove ads" it returns before either step.
// With the default suffix the tag reads "QV_DEBUG_SHOW_INTERS_IS".
void MediationManager::ShowInterstitial(const std::string& placement) {
  // A player who bought "remove ads" is never shown one, whoever asks.
  if (PlayerOwnsRemoveAds()) return;
  Tag("QV_DEBUG_SHOW_INTERS" + SdkSuffix());
  if (Sdk().IsInterstitialReady()) {
    AnalyticsManagerPort::LogEvent("AD_INTERSTITIAL_SHOW");
    Sdk().ShowInterstitial(placement);
  } else {
    LoadInterstitial();
  }
}

void MediationManager::LoadInterstitial() {
  Tag("QV_DEBUG_LOAD_INTERS" + SdkSuffix());
  AnalyticsManagerPort::LogEvent("AD_INTERSTITIAL_REQUEST");
  Sdk().LoadInterstitial();
}

bool MediationManager::IsIntersReady() const { return Sdk().IsInterstitialReady(); }
bool MediationManager::IsRewardedReady() const { return Sdk().IsRewardedVideoAvailable(); }

// When no video is available the new callback is discarded, and one stored by an earlier show
// stays as it was. The two boost refreshes at the end run in both cases.
void MediationManager::ShowRewardedVideo(OnRewardedCompleted callback) {
  if (Sdk().IsRewardedVideoAvailable()) {
    Tag("QV_DEBUG_SHOW_REWARDED" + SdkSuffix());
    // Stored first: an SDK that pays out within the show call pays this one.
    onCompleted = std::move(callback);
    Sdk().ShowRewardedVideo();
  } else {
    Tag("QV_DEBUG_FAIL_REWARDED" + SdkSuffix());
  }
  UiUtils::UpdateSeedBoost();
  UiUtils::UpdateHarvestAccelerate();
}

void MediationManager::OnInterstitialShowSucceeded() {
  Tag("QV_DEBUG_INTERS_SHOW_SUCCESS");
  // Separate from AD_INTERSTITIAL_SHOW, which is logged before the SDK is asked; comparing the two
  // counts tells how many requested shows really appeared.
  AnalyticsManagerPort::LogEvent("AD_INTERSTITIAL_SUCCESS");
}

// Requests the next interstitial as soon as one is closed, so that it can be ready for the next
// placement.
void MediationManager::OnInterstitialClosed() { LoadInterstitial(); }

void MediationManager::OnRewardedOpened() {
  AnalyticsManagerPort::LogEvent("AD_REWARD_BUTTON_SHOW");
  Tag("QV_DEBUG_OPEN_REWARDED" + SdkSuffix());
}

void MediationManager::OnRewardedEnded() {
  Tag("QV_DEBUG_SHOW_END_REWARDED" + SdkSuffix());
  AnalyticsManagerPort::LogEvent("AD_REWARD_BUTTON_CLOSE");
}

// Ending and paying out are separate SDK events, and only this one runs the callback. Because the
// slot is emptied first, a callback that itself starts another rewarded video can store a new
// callback without losing it.
void MediationManager::OnRewarded() {
  AnalyticsManagerPort::LogEvent("AD_REWARD_BUTTON_SUCCESS");
  Tag("QV_DEBUG_COMPLETED_REWARDED" + SdkSuffix());
  // Taken before it runs: a second payout of the same show pays nothing.
  if (auto pay = std::exchange(onCompleted, nullptr)) pay();
}

void MediationManager::OnRewardedShowFailed(const std::optional<std::string>& error) {
  Tag("QV_DEBUG_SHOW_FAIL_REWARDED" + SdkSuffix() + " " + error.value_or(""));
}

}  // namespace TarvellGames::Sowmere
