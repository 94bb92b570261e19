/*
 * Turns ad requests and ad SDK callbacks into per-unit state, listener events and analytics. Show,
 * hide, prepare and reset requests made before the SDK is ready wait in lateQueue_ until
 * finishSdkInitialization replays them. Awake subscribes the handlers to the relay; the ad
 * handlers find the unit by its network id, drop unknown ids, adjust flags where needed and fire
 * the matching event. Banner steps pass through bannerQueue_, which stands still between a
 * banner's creation and its loaded or failed callback. Loaded and loading flags are keyed by the
 * unit's own infoId.
 */
#include "framework/advertising/NetworkAdAdapter.h"

#include <algorithm>

#include "framework/core/events/EventDispatcher.h"
#include "framework/core/events/SceneAttachment.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Task.h"

namespace TarvellGames::Framework::Advertising {

namespace {
using Platform::Ads::Data;
constexpr const char* CONSENT_EVENT = "gdpr-consent-change";

// The parameters are taken by value because the coroutine resumes after its caller has returned.
// The token is tested after the wait, not before: if the adapter has been destroyed or has
// replaced its token meanwhile, lock() gives null and the operation, which holds a raw adapter
// pointer, is not run.
Platform::Task WaitAndRun(float seconds, std::weak_ptr<NetworkAdAdapter*> alive, std::function<void()> operation) {
  co_await Platform::WaitSeconds(seconds);
  if (alive.lock()) operation();
}
}  // namespace

NetworkAdAdapter::NetworkAdAdapter(const AdUnitList& adUnitIds, std::string defaultBannerInfoId,
                                   bool usingRewardedVideo, std::vector<std::string> interstitialsToPreload,
                                   std::vector<std::string> rewardedVideosToPreload, bool testMode,
                                   std::optional<AdUnitList> customTestIdList, bool hideBannerWhenInterstitialShown)
    : log_(Logger::TGLogger::GetLogWriter(LOG_CATEGORY)),
      store_(std::make_unique<AdUnitIDStore>(adUnitIds, testMode)),
      activeBannerType_(std::move(defaultBannerInfoId)),
      rewardedVideosEnabled_(usingRewardedVideo),
      interstitialsToPreload_(std::move(interstitialsToPreload)),
      rewardedVideosToPreload_(std::move(rewardedVideosToPreload)),
      alive_(std::make_shared<NetworkAdAdapter*>(this)) {
  // Custom test ids count only in test mode; a list given with testMode false is ignored.
  if (customTestIdList && testMode) store_->SetCustomTestModeIdList(*customTestIdList);
  HideBannerWhenInterstitialShown(hideBannerWhenInterstitialShown);
}

NetworkAdAdapter::~NetworkAdAdapter() {
  // Ending the token makes delayed calls that resume later do nothing. The consent reference is
  // empty when Destroy has already removed the listener, so it is not removed twice.
  alive_.reset();
  if (!consentListenerRef_.empty())
    Core::EventSystem::EventDispatcher::RemoveEventListener(CONSENT_EVENT, consentListenerRef_);
}

void NetworkAdAdapter::Awake() {
  // Requests queued before Awake are dropped here, so Awake has to come before the first request.
  // It also has to come before the SDK reports ready, since the subscriptions below are what lead
  // to OnSdkInitialized.
  bannerQueue_.clear();
  lateQueue_.clear();
  interstitialLoaded_.clear();
  interstitialLoading_.clear();
  rewardedVideoLoaded_.clear();
  rewardedVideoLoading_.clear();
  // Consent decisions do not reach this SDK: the mediation layer takes them.
  consentListenerRef_ = Core::EventSystem::EventDispatcher::AddEventListener(
      CONSENT_EVENT, [](const std::string&, const Core::EventSystem::EventPayload*) {}, false,
      ListenerKey(this, "OnConsentStatusChanged"));

  auto& r = Platform::Ads::AdSdkRelay::Instance();
  // Subscriptions of an earlier Awake go first; kept, they would make one SDK callback run its
  // handler twice.
  subscriptions_.clear();
  auto add = [this](Platform::Subscription s) { subscriptions_.push_back(std::move(s)); };
  add(r.SdkInitialized.Subscribe([this](std::string id) { OnSdkInitialized(id); }));
  add(r.BannerLoaded.Subscribe([this](std::string id, float w, float h, std::string n, Data d) { BannerReady(id, w, h, n, d); }));
  add(r.BannerFailed.Subscribe([this](std::string id, std::string n, Data d) { BannerFailed(id, n, d); }));
  add(r.BannerCollapsed.Subscribe([this](std::string id, std::string n, Data d) { BannerCollapsed(id, n, d); }));
  add(r.BannerClicked.Subscribe([this](std::string id, std::string n, Data d) { BannerClicked(id, n, d); }));
  // An expanded banner is handled as a click: it is tracked as "click" and fires BANNER_CLICKED.
  add(r.BannerExpanded.Subscribe([this](std::string id, std::string n, Data d) { BannerClicked(id, n, d); }));
  add(r.BannerVisibilityChanged.Subscribe([this](std::string id, bool v) { BannerVisibilityChanged(id, v); }));
  add(r.InterstitialLoaded.Subscribe([this](std::string id, std::string n, Data d) { InterstitialReady(id, n, d); }));
  add(r.InterstitialDismissed.Subscribe([this](std::string id, std::string n, Data d) { InterstitialDismissed(id, n, d); }));
  add(r.InterstitialFailed.Subscribe(
      [this](std::string id, std::string e, std::string n, Data d) { InterstitialFailed(id, e, n, d); }));
  add(r.InterstitialShown.Subscribe([this](std::string id, std::string n, Data d) { InterstitialShown(id, n, d); }));
  add(r.InterstitialExpired.Subscribe([this](std::string id, std::string n, Data d) { InterstitialExpired(id, n, d); }));
  add(r.InterstitialClicked.Subscribe([this](std::string id, std::string n, Data d) { InterstitialClicked(id, n, d); }));
  add(r.RewardedVideoFailedToPlay.Subscribe(
      [this](std::string id, std::string e, std::string n, Data d) { OnRewardedVideoFailedToPlay(id, e, n, d); }));
  add(r.RewardedVideoFailed.Subscribe(
      [this](std::string id, std::string e, std::string n, Data d) { OnRewardedVideoFailed(id, e, n, d); }));
  add(r.RewardedVideoLoaded.Subscribe([this](std::string id, std::string n, Data d) { OnRewardedVideoReady(id, n, d); }));
  add(r.RewardedVideoClosed.Subscribe([this](std::string id, std::string n, Data d) { OnRewardedVideoClosed(id, n, d); }));
  add(r.RewardedVideoShown.Subscribe([this](std::string id, std::string n, Data d) { OnRewardedVideoShown(id, n, d); }));
  add(r.RewardedVideoReceivedReward.Subscribe([this](std::string id, std::string c, float a, std::string n, Data d) {
    OnRewardedVideoReceivedReward(id, c, a, n, d);
  }));
  add(r.RewardedVideoExpired.Subscribe([this](std::string id, std::string n, Data d) { OnRewardedExpired(id, n, d); }));
  ResetListeners();
  log_.Debug("NetworkAdAdapter is awake.");
}

void NetworkAdAdapter::Destroy() {
  // Emptying the reference tells the destructor that the listener is gone. Further down alive_
  // gets a new token instead of null, so that calls delayed after another Awake can run again.
  // sdkReady_ and the banner flags keep their values.
  if (!consentListenerRef_.empty()) {
    Core::EventSystem::EventDispatcher::RemoveEventListener(CONSENT_EVENT, consentListenerRef_);
    consentListenerRef_.clear();
  }
  subscriptions_.clear();
  // Calls still waiting for their delay come to nothing.
  alive_ = std::make_shared<NetworkAdAdapter*>(this);
}

void NetworkAdAdapter::RegisterProvider(std::shared_ptr<Services::Analytics::IAnalyticsService> provider) {
  adUtility_.RegisterProvider(std::move(provider));
}

void NetworkAdAdapter::SetExtraAnalyticParameters(std::optional<AdUtility::Parameters> parameters) {
  adUtility_.SetExtraAnalyticParameters(std::move(parameters));
}

void NetworkAdAdapter::HideBannerWhenInterstitialShown(bool value) {
  hideBannerWhenInterstitialShown_ = value;
  if (value && isInterstitialShown_) {
    HideBanner();
    // Set after HideBanner, because HideNetworkBanner clears this flag when it runs within that
    // call. InterstitialDismissed reads it to decide whether the banner comes back.
    bannerHiddenForInterstitial_ = true;
  }
}

// --- helpers

bool NetworkAdAdapter::Defer(const std::string& operation, const std::string& argument, std::function<void()> run) {
  // False tells the caller to carry on; true means the request was queued and the caller must
  // return at once. The stored function calls the same method again and gets past this test once
  // sdkReady_ is set. Show, Hide, Show before that point leaves Hide, Show in the queue.
  if (sdkReady_) return false;
  // Two requests are equal only if operation and argument both match. ShowInterstitial adds its
  // reload choice to the argument, so INTERSTITIAL with true (ending in 1) and with false (ending
  // in 0) wait as separate entries.
  const std::string key = operation + "\n" + argument;
  // The equal request waiting earlier goes, so the queue stays bounded and
  // the caller's last request (Show after Hide) is replayed last.
  const auto waiting = std::find_if(lateQueue_.begin(), lateQueue_.end(), [&](const Pending& p) { return p.key == key; });
  if (waiting != lateQueue_.end()) {
    log_.Debug("SDK is not ready. " + operation + "() Already in queue; moved to its end.");
    lateQueue_.erase(waiting);
  } else {
    log_.Debug("SDK is not ready. " + operation + "() Putting into queue.");
  }
  lateQueue_.push_back({key, std::move(run)});
  return true;
}

std::shared_ptr<AdUnitInfo> NetworkAdAdapter::GetAdUnitInfo(const std::string& infoId) {
  bool found = false;
  auto unit = store_->GetAdUnitInfo(infoId, found);
  // Null with found set means that the store knows the id but gives no unit for it; that case
  // stays silent. Callers take null as a reason to drop the request.
  if (!unit && !found)
    log_.Warning("This Info Id (" + infoId + ") is not registered to AdUnitIDStore. Please check your code!");
  return unit;
}

std::shared_ptr<AdUnitInfo> NetworkAdAdapter::UnitOfNetworkId(const std::string& networkId, const char* callback) {
  // SDK callbacks carry the network's id, while the flags are keyed by infoId, so handlers come
  // through here first. On null they return before touching any state.
  auto unit = store_->GetAdUnitInfoByAdUnitId(networkId);
  if (!unit) log_.Warning(std::string(callback) + " reported for an unknown ad unit id '" + networkId + "', ignored.");
  return unit;
}

bool NetworkAdAdapter::Flag(const std::map<std::string, bool>& flags, const std::string& key) {
  // Looks up with find, so asking about a unit adds no entry; a unit never prepared reads as
  // false.
  auto it = flags.find(key);
  return it != flags.end() && it->second;
}

std::string NetworkAdAdapter::GetAbsoluteInfoId(const std::string& infoId) {
  // The flag maps use the unit's own infoId as key, which may differ from the id the caller
  // passes. An unknown id is returned unchanged and without the warning of GetAdUnitInfo, so state
  // queries can be made freely.
  auto unit = store_->GetAdUnitInfo(infoId);
  return unit ? unit->infoId : infoId;
}

void NetworkAdAdapter::FireListeners(AdEvent e, const AdEventData& data) {
  log_.Debug(std::string("Firing ") + AdEventName(e) + " event!");
  // The pointer leads to an object that usually lives only for the calling statement; a listener
  // that needs the data later has to copy it.
  listeners_.Fire(e, &data);
}

void NetworkAdAdapter::Track(const char* type, const AdUnitInfo& unit, const std::string& networkName,
                             const Data& data) {
  adUtility_.TrackAdEvent(type, unit.infoId, networkName, data);
}

// Hands the operation a weak reference to the current token, so that Destroy or the destructor
// cancels it without having to keep a list of waiting calls.
void NetworkAdAdapter::DelayedCall(float seconds, std::function<void()> operation) {
  (void)SceneAttach::SceneAttachment::AttachTask(WaitAndRun(seconds, alive_, std::move(operation)));
}

void NetworkAdAdapter::AddListener(AdEvent eventType, AdListener callback, bool singleFire) {
  listeners_.Add(eventType, std::move(callback), singleFire);
}

void NetworkAdAdapter::RemoveListener(AdEvent eventType, const AdListener& callback) {
  listeners_.Remove(eventType, callback);
}

// --- banners

void NetworkAdAdapter::ShowBanner() {
  if (Defer("ShowBanner", "", [this] { ShowBanner(); })) return;
  // Tested after the deferral, so a queued request is judged by adsEnabled_ as it stands at the
  // replay, not when it was made.
  if (!adsEnabled_) return;
  // Creation and display are separate steps. For a first banner the create step takes the lock and
  // the show step waits for BannerReady or BannerFailed. If a banner exists and nothing is locked,
  // both steps run within this call.
  bannerQueue_.push_back([this] { CreateNetworkBanner(); });
  bannerQueue_.push_back([this] { ShowNetworkBanner(); });
  DequeueBannerOperation();
}

void NetworkAdAdapter::HideBanner() {
  if (Defer("HideBanner", "", [this] { HideBanner(); })) return;
  // adsEnabled_ plays no part here, so a banner can still be hidden after ads are switched off.
  bannerQueue_.push_back([this] { HideNetworkBanner(); });
  DequeueBannerOperation();
}

void NetworkAdAdapter::DestroyBanner() {
  if (Defer("DestroyBanner", "", [this] { DestroyBanner(); })) return;
  // Hiding first also clears bannerHiddenForInterstitial_, so an interstitial dismissed later does
  // not bring the destroyed banner back.
  bannerQueue_.push_back([this] { HideNetworkBanner(); });
  bannerQueue_.push_back([this] { DestroyNetworkBanner(); });
  DequeueBannerOperation();
}

void NetworkAdAdapter::DequeueBannerOperation() {
  // The lock is tested again before each step, since the step just run may have set it: with
  // create and show queued, the loop stops after create and leaves show at the front.
  while (!bannerQueue_.empty() && !bannerLock_) {
    auto step = std::move(bannerQueue_.front());
    bannerQueue_.pop_front();
    step();
  }
}

void NetworkAdAdapter::CreateNetworkBanner() {
  if (activeBannerType_.empty()) {
    log_.Critical(
        "Trying to display a banner without setting the banner type! Please set NetworkAdAdapter.ActiveBannerType "
        "to the banner unit ID you wish to use!");
    return;
  }
  if (!GetAdUnitInfo(activeBannerType_)) return;
  if (bannerExists_) {
    log_.Warning("Trying to create a banner when one already exists! Ignoring request...");
    return;
  }
  // bannerExists_ turns later create steps away, and bannerLock_ holds back the steps queued
  // behind this one until the load is reported. The returns above leave the lock alone, so a
  // refused creation does not stall the queue.
  bannerExists_ = true;
  bannerLock_ = true;
}

void NetworkAdAdapter::ShowNetworkBanner() {
  if (GetAdUnitInfo(activeBannerType_)) bannerVisible_ = true;
}

void NetworkAdAdapter::HideNetworkBanner() {
  if (!GetAdUnitInfo(activeBannerType_)) return;
  bannerVisible_ = false;
  // Any hide cancels the banner's planned return after an interstitial;
  // HideBannerWhenInterstitialShown sets the flag again after its own hide.
  bannerHiddenForInterstitial_ = false;
}

void NetworkAdAdapter::DestroyNetworkBanner() {
  if (GetAdUnitInfo(activeBannerType_)) bannerExists_ = false;
}

// --- interstitials

void NetworkAdAdapter::PrepareInterstitial(const std::string& infoId) {
  if (Defer("PrepareInterstitial", infoId, [this, infoId] { PrepareInterstitial(infoId); })) return;
  auto unit = GetAdUnitInfo(infoId);
  if (!unit) return;
  const std::string& id = unit->infoId;
  // One load per unit at a time: the flag stays set until InterstitialReady or InterstitialFailed
  // clears it. A unit that is already loaded is not turned away.
  if (Flag(interstitialLoading_, id)) {
    log_.Debug("Already loading interstitial for type: " + id + ", skipping prepare request...");
    return;
  }
  log_.Debug("Loading interstitial: " + id);
  interstitialLoading_[id] = true;
}

void NetworkAdAdapter::ShowInterstitial(const std::string& infoId, bool reloadAfterDismiss) {
  if (Defer("ShowInterstitial", infoId + (reloadAfterDismiss ? "\n1" : "\n0"),
            [this, infoId, reloadAfterDismiss] { ShowInterstitial(infoId, reloadAfterDismiss); }))
    return;
  auto unit = GetAdUnitInfo(infoId);
  if (!unit) return;
  const std::string& id = unit->infoId;
  const bool loaded = Flag(interstitialLoaded_, id);
  // There are three outcomes. Loaded with ads on marks the interstitial as shown and keeps the
  // reload choice for the dismissal. Loaded with ads off does nothing, without a log line. Not
  // loaded starts a load whatever adsEnabled_ says, and the caller has to ask again once
  // INTERSTITIAL_LOADED has fired.
  if (adsEnabled_ && loaded) {
    log_.Debug("Showing interstital of type: " + id);
    isInterstitialShown_ = true;
    loadInterstitialOnDismissed_ = reloadAfterDismiss;
  } else if (!loaded) {
    log_.Warning("Can't show interstitial of type " + id + " as it hasn't been loaded yet, retrying the load...");
    PrepareInterstitial(id);
  }
}

bool NetworkAdAdapter::IsInterstitialLoaded(const std::string& infoId) {
  return Flag(interstitialLoaded_, GetAbsoluteInfoId(infoId));
}
bool NetworkAdAdapter::IsInterstitialLoading(const std::string& infoId) {
  return Flag(interstitialLoading_, GetAbsoluteInfoId(infoId));
}
bool NetworkAdAdapter::CanShowInterstitial(const std::string& infoId) {
  return adsEnabled_ && IsInterstitialLoaded(infoId);
}

void NetworkAdAdapter::ResetInterstitial(const std::string& infoId) {
  if (Defer("ResetInterstitial", infoId, [this, infoId] { ResetInterstitial(infoId); })) return;
  auto unit = GetAdUnitInfo(infoId);
  if (!unit) return;
  const std::string id = unit->infoId;
  // A load in progress is left to finish, and its flags stay as they are.
  if (Flag(interstitialLoading_, id)) return;
  interstitialLoaded_[id] = false;
  // Uses up the reload asked for by ShowInterstitial. After a show with reload and then a reset,
  // the unit is loading and the flag is false, so InterstitialDismissed does not ask for a second
  // load.
  if (loadInterstitialOnDismissed_) {
    PrepareInterstitial(id);
    loadInterstitialOnDismissed_ = false;
  }
}

// --- rewarded videos

void NetworkAdAdapter::EnableRewardedVideo() {
  // This call is not deferred and may come before the SDK is ready. The repeat from
  // finishSdkInitialization then changes nothing.
  if (rewardedVideosInitialized_) {
    log_.Debug("Rewarded videos already enabled!");
    return;
  }
  log_.Debug("Rewarded videos enabled!");
  rewardedVideosInitialized_ = true;
}

void NetworkAdAdapter::PrepareRewardedVideo(const std::string& infoId) {
  if (Defer("PrepareRewardedVideo", infoId, [this, infoId] { PrepareRewardedVideo(infoId); })) return;
  auto unit = GetAdUnitInfo(infoId);
  if (!unit) return;
  const std::string id = unit->infoId;
  if (!rewardedVideosInitialized_) {
    log_.Warning("Can't perform rewarded operations when rewarded videos aren't initialized!");
    // Reuses the SDK failure handler, so the flags are cleared and REWARDED_FAILED fires before
    // this call returns. The handler looks units up by network id, hence adUnitId and not infoId.
    OnRewardedVideoFailed(unit->adUnitId, "", "", std::nullopt);
    return;
  }
  // The flag is cleared by the ready, failed and failed-to-play handlers; until then further
  // requests for the unit are dropped.
  if (Flag(rewardedVideoLoading_, id)) {
    log_.Debug("Already loading rewarded video for ad unit: " + id + "! Skipping prepare request...");
    return;
  }
  log_.Debug("Preparing rewarded video: '" + id + "'!");
  rewardedVideoLoading_[id] = true;
}

void NetworkAdAdapter::ShowRewardedVideo(const std::string& infoId, bool reloadAfterDismiss) {
  if (Defer("ShowRewardedVideo", infoId + (reloadAfterDismiss ? "\n1" : "\n0"),
            [this, infoId, reloadAfterDismiss] { ShowRewardedVideo(infoId, reloadAfterDismiss); }))
    return;
  auto unit = GetAdUnitInfo(infoId);
  if (!unit) return;
  const std::string id = unit->infoId;
  if (!rewardedVideosInitialized_) {
    log_.Warning("Can't perform rewarded operations when rewarded videos aren't initialized!");
    OnRewardedVideoFailed(unit->adUnitId, "", "", std::nullopt);
    return;
  }
  // Unlike ShowInterstitial, this does not look at adsEnabled_, so rewarded videos can be shown
  // with ads switched off. If nothing is loaded, the reload choice is not stored and only a load
  // is started.
  if (Flag(rewardedVideoLoaded_, id)) {
    log_.Debug("Showing rewarded video: '" + id + "'!");
    loadRewardedVideoOnDismissed_ = reloadAfterDismiss;
  } else {
    log_.Warning("[NetworkAdAdapter] Can't show rewarded of type " + id +
                 " as it hasn't been loaded yet, retrying the load...");
    PrepareRewardedVideo(id);
  }
}

bool NetworkAdAdapter::IsRewardedVideoLoaded(const std::string& infoId) {
  return Flag(rewardedVideoLoaded_, GetAbsoluteInfoId(infoId));
}
bool NetworkAdAdapter::IsRewardedVideoLoading(const std::string& infoId) {
  return Flag(rewardedVideoLoading_, GetAbsoluteInfoId(infoId));
}

// --- relay handlers

void NetworkAdAdapter::OnSdkInitialized(const std::string&) {
  log_.Debug("Ad SDK is initialized.");
  finishSdkInitialization();
}

void NetworkAdAdapter::finishSdkInitialization() {
  // Has to come first: listeners, preloads and replayed requests below all pass through Defer and
  // would otherwise be queued again.
  sdkReady_ = true;
  log_.Debug("NetworkAdAdapter is initialized.");
  FireListeners(AdEvent::INITIALIZED, AdEventData());
  // Preloads run ahead of the queue, so a waiting PrepareInterstitial for the same unit finds its
  // loading flag set and is skipped.
  for (const auto& id : interstitialsToPreload_) PrepareInterstitial(id);
  if (rewardedVideosEnabled_) {
    EnableRewardedVideo();
    for (const auto& id : rewardedVideosToPreload_) PrepareRewardedVideo(id);
  }
  if (lateQueue_.empty()) return;
  log_.Debug("Flushing Queue for API calls.");
  // The count is fixed before the loop, so at most the requests waiting now are replayed. The test
  // for an empty queue covers a replay that shortens it, for example through a listener that calls
  // Awake.
  const size_t n = lateQueue_.size();
  for (size_t i = 0; i < n && !lateQueue_.empty(); ++i) {
    // Taken out before it runs, so the request may change the queue without destroying the
    // function being executed.
    auto next = std::move(lateQueue_.front());
    lateQueue_.pop_front();
    next.run();
  }
}

void NetworkAdAdapter::BannerReady(const std::string& networkId, float w, float h, const std::string& name,
                                   const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Banner loaded");
  if (!unit) return;
  // The lock is still held while listeners run. A HideBanner called from one is queued behind the
  // waiting show step and takes effect in the drain below, not at once.
  FireListeners(AdEvent::BANNER_SHOWN, AdBannerShownEventData(unit, name, d, w, h));
  bannerLock_ = false;
  DequeueBannerOperation();
  // Must follow the drain: for a first banner it is the waiting show step that sets
  // bannerVisible_, and an earlier test would read false. With show and then hide queued, it ends
  // false, no impression is tracked and the banner is hidden again.
  if (bannerVisible_) {
    Track("impression", *unit, name, d);
  } else {
    log_.Warning("Banner tried to be loaded. Banner wanted to be remain hidden by the developer. So gonna hide again.");
    HideBanner();
  }
}

void NetworkAdAdapter::BannerFailed(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Banner failed");
  if (!unit) return;
  log_.Warning("Banner failed to load!");
  FireListeners(AdEvent::BANNER_FAILED, AdErrorEventData(unit, name, d, ""));
  // A failed load has to release the lock as well, or the steps behind the create step would never
  // run.
  bannerLock_ = false;
  DequeueBannerOperation();
}

void NetworkAdAdapter::BannerCollapsed(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Banner collapsed");
  if (!unit) return;
  FireListeners(AdEvent::BANNER_DISMISSED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::BannerClicked(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Banner clicked");
  if (!unit) return;
  Track("click", *unit, name, d);
  log_.Debug("Banner clicked for unit id: '" + unit->infoId + "' with network name: " + name);
  FireListeners(AdEvent::BANNER_CLICKED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::BannerVisibilityChanged(const std::string& networkId, bool visible) {
  auto unit = UnitOfNetworkId(networkId, "Banner visibility changed");
  if (!unit) return;
  log_.Debug("Banner visibility changed for unit id: '" + unit->infoId +
             "' with visibility: " + (visible ? "True" : "False"));
  // bannerVisible_ is left alone: it holds what the caller asked for, not what the SDK reports.
  FireListeners(AdEvent::BANNER_VISIBILITY_CHANGED, AdEventVisibilityData(unit, visible, std::nullopt, std::nullopt));
}

void NetworkAdAdapter::InterstitialReady(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Interstitial loaded");
  if (!unit) return;
  const std::string id = unit->infoId;
  log_.Debug("Interstitial of type '" + id + "' loaded and ready!");
  // The flags change before the event fires, so a listener of INTERSTITIAL_LOADED can call
  // ShowInterstitial straight away and find the unit loaded.
  interstitialLoaded_[id] = true;
  interstitialLoading_[id] = false;
  FireListeners(AdEvent::INTERSTITIAL_LOADED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::InterstitialFailed(const std::string& networkId, const std::string& error,
                                          const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Interstitial failed");
  if (!unit) return;
  const std::string id = unit->infoId;
  log_.Warning("Failed to load interstitial of type: " + id + " error: " + error);
  interstitialLoaded_[id] = false;
  // Without this, later prepare requests for the unit would be skipped as already loading. No
  // retry starts here; that is left to listeners or to the next show request.
  interstitialLoading_[id] = false;
  FireListeners(AdEvent::INTERSTITIAL_FAILED, AdErrorEventData(unit, name, d, error));
}

void NetworkAdAdapter::InterstitialShown(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Interstitial shown");
  if (!unit) return;
  Track("impression", *unit, name, d);
  // No flag changes here, because ShowInterstitial set isInterstitialShown_ when the request was
  // made.
  FireListeners(AdEvent::INTERSTITIAL_SHOWN, AdEventData(unit, name, d));
}

void NetworkAdAdapter::InterstitialExpired(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Interstitial expired");
  if (!unit) return;
  const std::string id = unit->infoId;
  log_.Warning("Interstitial of type: " + id + " expired!");
  interstitialLoaded_[id] = false;
  // The reload starts before the event, so listeners of INTERSTITIAL_EXPIRED see the unit as not
  // loaded but loading.
  PrepareInterstitial(id);
  FireListeners(AdEvent::INTERSTITIAL_EXPIRED, AdErrorEventData(unit, name, d, ""));
}

void NetworkAdAdapter::InterstitialDismissed(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Interstitial dismissed");
  if (!unit) return;
  const std::string id = unit->infoId;
  isInterstitialShown_ = false;
  if (bannerHiddenForInterstitial_) {
    bannerHiddenForInterstitial_ = false;
    // The banner still exists, so in ShowBanner the create step is refused without taking the lock
    // and the show step makes it visible. adsEnabled_ is tested when the delay ends, so ads
    // switched off meanwhile keep it hidden.
    DelayedCall(RELOAD_DELAY_SECONDS, [this] { ShowBanner(); });
  }
  log_.Debug("Interstitial of type " + id + " dismissed!");
  interstitialLoaded_[id] = false;
  // Runs after the loaded flag is cleared and before the event: after a show with reload,
  // listeners find the unit loading already. The flag is cleared so that one show leads to one
  // reload.
  if (loadInterstitialOnDismissed_) {
    PrepareInterstitial(id);
    loadInterstitialOnDismissed_ = false;
  }
  FireListeners(AdEvent::INTERSTITIAL_DISMISSED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::InterstitialClicked(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Interstitial clicked");
  if (!unit) return;
  Track("click", *unit, name, d);
  log_.Debug("Interstitial of type " + unit->infoId + " clicked!");
  FireListeners(AdEvent::INTERSTITIAL_CLICKED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::OnRewardedVideoReady(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Rewarded video loaded");
  if (!unit) return;
  const std::string id = unit->infoId;
  log_.Debug("Rewarded video for unit id: '" + id + "' loaded and ready!");
  // As with interstitials, the flags are set before the event so that a listener can show the
  // video at once.
  rewardedVideoLoaded_[id] = true;
  rewardedVideoLoading_[id] = false;
  FireListeners(AdEvent::REWARDED_LOADED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::OnRewardedVideoFailed(const std::string& networkId, const std::string&,
                                             const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Rewarded video failed");
  if (!unit) return;
  const std::string id = unit->infoId;
  log_.Debug("Rewarded video for unit id: '" + id + "' failed!");
  // Also reached from PrepareRewardedVideo and ShowRewardedVideo while rewarded videos are not
  // enabled, so this must not assume that a load was under way.
  rewardedVideoLoaded_[id] = false;
  rewardedVideoLoading_[id] = false;
  FireListeners(AdEvent::REWARDED_FAILED, AdEventData(unit, name, d));
}

void NetworkAdAdapter::OnRewardedVideoFailedToPlay(const std::string& networkId, const std::string&,
                                                   const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Rewarded video failed to play");
  if (!unit) return;
  const std::string id = unit->infoId;
  Track("failedToPlay", *unit, name, d);
  log_.Warning("Rewarded video for unit id: '" + id + "' failed to play!");
  // The video that failed counts as used up: the next ShowRewardedVideo finds nothing loaded and
  // starts a new load.
  rewardedVideoLoaded_[id] = false;
  rewardedVideoLoading_[id] = false;
  FireListeners(AdEvent::REWARDED_FAILED_TO_PLAY, AdEventData(unit, name, d));
}

void NetworkAdAdapter::OnRewardedVideoReceivedReward(const std::string& networkId, const std::string& currency,
                                                     float amount, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Reward received");
  if (!unit) return;
  log_.Debug("Rewarded video for unit id: '" + unit->infoId + "' returned a reward!");
  // Changes no flags and does not depend on the closed callback, so listeners get reward and
  // dismissal in whatever order the SDK reports them.
  FireListeners(AdEvent::REWARDED_REWARD_RECEIVED, RewardReceivedEventData(unit, name, d, currency, amount));
}

void NetworkAdAdapter::OnRewardedVideoClosed(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Rewarded video closed");
  if (!unit) return;
  const std::string id = unit->infoId;
  log_.Debug("Rewarded video for unit id: '" + id + "' closed!");
  rewardedVideoLoaded_[id] = false;
  // Fires ahead of the reload, the reverse of InterstitialDismissed. A listener that prepares the
  // unit itself sets the loading flag, and if that load is still running when the delay ends, the
  // second prepare is skipped.
  FireListeners(AdEvent::REWARDED_DISMISSED, AdEventData(unit, name, d));
  if (loadRewardedVideoOnDismissed_) {
    // The id is captured by value because this handler and its locals are gone when the delay
    // ends; the token in DelayedCall covers the adapter pointer.
    DelayedCall(RELOAD_DELAY_SECONDS, [this, id] {
      PrepareRewardedVideo(id);
      loadRewardedVideoOnDismissed_ = false;
    });
  }
}

void NetworkAdAdapter::OnRewardedVideoShown(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Rewarded video shown");
  if (!unit) return;
  log_.Debug("Rewarded video shown for unit id: '" + networkId + "'");
  Track("impression", *unit, name, d);
  FireListeners(AdEvent::REWARDED_SHOWN, AdEventData(unit, name, d));
}

void NetworkAdAdapter::OnRewardedExpired(const std::string& networkId, const std::string& name, const Data& d) {
  auto unit = UnitOfNetworkId(networkId, "Rewarded video expired");
  if (!unit) return;
  const std::string id = unit->infoId;
  Track("expire", *unit, name, d);
  log_.Debug("Rewarded of type: " + id + " expired!");
  // Cleared before the reload and the event, so a listener cannot take the expired video for a
  // loaded one.
  rewardedVideoLoaded_[id] = false;
  PrepareRewardedVideo(id);
  FireListeners(AdEvent::REWARDED_EXPIRED, AdErrorEventData(unit, name, d, ""));
}

}  // namespace TarvellGames::Framework::Advertising
