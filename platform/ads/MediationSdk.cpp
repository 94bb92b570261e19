/*
 * Simulates ad loading and playback with countdowns, reporting through events. The game's calls
 * are logged and change state, while OnFrame runs down the load and play timers and raises what
 * falls due. Both Show methods take a ready ad and set showing_, which blocks another ad until
 * CloseAd clears it. Whatever may start a countdown calls SetIdle(false), and OnFrame goes idle
 * again once counting() finds none left.
 */
#include "platform/ads/MediationSdk.h"

#include "platform/scene/Settings.h"
#include "platform/ui/UI.h"

namespace Platform::Ads {

MediationSdk::MediationSdk() {
  mode_ = Settings::GetBool("MediationSdk.TestAds", false) ? Mode::TestAds : Mode::NoNetwork;
}

MediationSdk::~MediationSdk() = default;

MediationSdk& MediationSdk::Instance() { return Engine::Current().module<MediationSdk>(); }

void MediationSdk::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  std::string units;
  for (const auto& u : adUnits) units += (units.empty() ? "" : ",") + u;
  calls_.push_back("Init " + appKey + " " + units);
  initialized_ = true;
  SetIdle(false);
  // Outside TestAds the call is still logged and initialized_ is set, but no load begins.
  if (mode_ != Mode::TestAds) return;
  for (const auto& u : adUnits)
    if (u == "rewardedvideo" && !rewardedAvailable_) rewardedLoadLeft_ = kLoadSeconds;
}

void MediationSdk::ValidateIntegration() { calls_.push_back("ValidateIntegration"); }

void MediationSdk::LoadInterstitial() {
  calls_.push_back("LoadInterstitial");
  SetIdle(false);
  // A request made before Init is logged and then dropped, not queued for later.
  if (mode_ != Mode::TestAds || !initialized_) return;
  // Asking again during a load does not restart it: with 0.4 seconds left, it stays at 0.4.
  if (!interstitialReady_ && interstitialLoadLeft_ < 0) interstitialLoadLeft_ = kLoadSeconds;
}

void MediationSdk::ShowInterstitial(const std::string& placement) {
  calls_.push_back("ShowInterstitial " + placement);
  if (!interstitialReady_ || !showing_.empty()) {
    InterstitialShowFailed.Invoke("No ads to show");
    return;
  }
  interstitialReady_ = false;
  showing_ = "interstitial";
  OpenScreen();
  InterstitialOpened.Invoke();
  InterstitialShowSucceeded.Invoke();
}

void MediationSdk::ShowRewardedVideo() {
  calls_.push_back("ShowRewardedVideo");
  if (!rewardedAvailable_ || !showing_.empty()) {
    RewardedVideoShowFailed.Invoke(std::string("No ads to show"));
    return;
  }
  // Availability handlers run here, before showing_ is set, so they hear of the loss ahead of the
  // opened event.
  SetRewardedAvailable(false);
  showing_ = "rewarded";
  playLeft_ = kRewardedPlaySeconds;
  rewardedEnded_ = false;
  SetIdle(false);
  OpenScreen();
  RewardedVideoOpened.Invoke();
  RewardedVideoStarted.Invoke();
}

void MediationSdk::OnApplicationPause(bool paused) {
  calls_.push_back(paused ? "OnApplicationPause true" : "OnApplicationPause false");
  // Pausing freezes the countdowns where they are: a video with 3.2 seconds left still has 3.2 on
  // resume.
  paused_ = paused;
  SetIdle(false);
}

void MediationSdk::SetConsent(bool consent) {
  calls_.push_back(consent ? "SetConsent true" : "SetConsent false");
  consent_ = consent;
}

void MediationSdk::SetRewardedAvailable(bool available) {
  if (available == rewardedAvailable_) return;
  rewardedAvailable_ = available;
  RewardedVideoAvailabilityChanged.Invoke(available);
}

void MediationSdk::CloseAd() {
  if (showing_.empty()) return;
  SetIdle(false);
  // Copied because showing_ is cleared before the handlers run, which lets a closed handler show
  // the next ad.
  const std::string kind = showing_;
  showing_.clear();
  CloseScreen();
  if (kind == "interstitial") {
    InterstitialClosed.Invoke();
    return;
  }
  // Closed before it played to the end: no reward.
  if (!rewardedEnded_) RewardedVideoEnded.Invoke();
  playLeft_ = 0;
  if (mode_ == Mode::TestAds) rewardedLoadLeft_ = kLoadSeconds;
}

bool MediationSdk::counting() const {
  return mode_ == Mode::TestAds && !paused_ &&
         (interstitialLoadLeft_ >= 0 || rewardedLoadLeft_ >= 0 || (showing_ == "rewarded" && !rewardedEnded_));
}

void MediationSdk::OnFrame(FramePhase phase) {
  // The frames pass the SDK by while nothing counts down; what starts a count wakes it.
  struct Recheck {
    MediationSdk& sdk;
    // The destructor runs on every return, after the event handlers, so a load started inside a
    // handler keeps the frames coming.
    ~Recheck() { sdk.SetIdle(!sdk.counting()); }
  } recheck{*this};
  if (phase != FramePhase::Poll || mode_ != Mode::TestAds || paused_) return;
  const float dt = Time::unscaledDeltaTime();
  if (interstitialLoadLeft_ >= 0 && (interstitialLoadLeft_ -= dt) <= 0) {
    // Reset before the event, so a handler that shows this ad and requests another does not have
    // its new countdown overwritten.
    interstitialLoadLeft_ = -1;
    interstitialReady_ = true;
    InterstitialReady.Invoke();
  }
  if (rewardedLoadLeft_ >= 0 && (rewardedLoadLeft_ -= dt) <= 0) {
    rewardedLoadLeft_ = -1;
    SetRewardedAvailable(true);
  }
  // A video shown from the availability handler above already loses this frame's time: 5 seconds
  // less a dt of 0.02 leaves 4.98.
  if (showing_ == "rewarded" && !rewardedEnded_ && (playLeft_ -= dt) <= 0) {
    playLeft_ = 0;
    // Set before the events so that CloseAd, even called from a handler, does not raise
    // RewardedVideoEnded again. The ad stays on screen until closed.
    rewardedEnded_ = true;
    RewardedVideoEnded.Invoke();
    RewardedVideoRewarded.Invoke(Placement{"DefaultRewardedVideo", "Virtual Item", 1});
  }
}

void MediationSdk::OpenScreen() {
  if (mode_ != Mode::TestAds) return;
  GameObject& screen = GameObject::Create(kScreenName);
  // The screen must outlive a scene change, since its button is the player's way to clear
  // showing_.
  GameObject::DontDestroyOnLoad(&screen);
  auto& canvas = screen.AddComponent<UI::Canvas>();
  canvas.sortingOrder = 32000;
  auto& rect = UI::RectTransform::Of(screen);
  rect.setAnchors({0, 0}, {1, 1});
  screen.AddComponent<UI::Image>().color = Color(0.1f, 0.1f, 0.12f, 0.95f);
  auto& labelGo = GameObject::Create("TestAdText", &screen);
  UI::RectTransform::Of(labelGo).setAnchors({0, 0}, {1, 1});
  auto& label = labelGo.AddComponent<UI::Text>();
  // Relies on the Show methods setting showing_ before they call OpenScreen.
  label.text = showing_ == "rewarded" ? "Test rewarded video" : "Test interstitial";
  label.fontSize = 60;
  label.alignment = UI::TextAnchor::MiddleCenter;
  label.color = Color::white();
  label.raycastTarget = false;
  auto& close = GameObject::Create(kCloseButtonName, &screen);
  auto& closeRect = UI::RectTransform::Of(close);
  closeRect.setAnchors({1, 1}, {1, 1});
  closeRect.setSizeDelta({120, 120});
  closeRect.setAnchoredPosition({-90, -90});
  close.AddComponent<UI::Image>().color = Color(0.85f, 0.85f, 0.85f, 1.0f);
  auto& xGo = GameObject::Create("Label", &close);
  UI::RectTransform::Of(xGo).setAnchors({0, 0}, {1, 1});
  auto& x = xGo.AddComponent<UI::Text>();
  x.text = "X";
  x.fontSize = 60;
  x.alignment = UI::TextAnchor::MiddleCenter;
  x.color = Color(0.1f, 0.1f, 0.12f, 1.0f);
  x.raycastTarget = false;
  auto& button = close.AddComponent<UI::Button>();
  button.onClick.AddPersistentListener([] { MediationSdk::Instance().CloseAd(); });
  screen_ = screen.ref();
}

void MediationSdk::CloseScreen() {
  // There is no object to destroy when the ad was shown outside TestAds.
  if (auto* s = screen_.get()) GameObject::Destroy(s);
  screen_ = {};
}

}  // namespace Platform::Ads
