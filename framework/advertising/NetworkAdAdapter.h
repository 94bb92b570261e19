/*
 * Declares an ad service whose two sides meet in shared state: requests come in with info ids, and
 * relay handlers report the outcome later. Between them lie the load flags, the banner flags and
 * two queues, one for calls made before the SDK is ready and one for banner steps. UnitOfNetworkId
 * leads from a network id back to the ad unit, FireListeners takes events to the listener table,
 * and Track takes a unit with the callback's data. Work put off with DelayedCall is guarded by
 * alive_, because it can come due after the adapter has gone.
 */
#pragma once
// The framework's ad service over an ad SDK that reports through an event
// relay (Platform::Ads::AdSdkRelay). Until the relay reports the SDK
// initialised, every request waits in the late queue (an identical request
// that is already waiting moves to the queue's end: it is held once and
// runs in the caller's order); banner steps run one at a
// time through a queue that a create step locks until the banner loaded or
// failed. No request reaches an SDK: none is linked, so in the game the
// adapter never becomes ready.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/advertising/AdListeners.h"
#include "framework/advertising/AdUnitIDStore.h"
#include "framework/advertising/AdUtility.h"
#include "framework/advertising/IAdvertising.h"
#include "framework/core/logger/LogWriter.h"
#include "platform/core/Event.h"
#include "platform/ads/AdSdkRelay.h"

namespace TarvellGames::Framework::Advertising {

// Cannot be copied, because store_ is a unique_ptr, and the declared destructor leaves it without
// an implicit move. The adapter therefore keeps one address for its whole life, which matters
// because alive_ points to a cell that holds a raw adapter pointer.
class NetworkAdAdapter : public IAdvertising {
 public:
  static constexpr const char* LOG_CATEGORY = "TarvellGames.Ads.Adapter";
  // In seconds, the unit DelayedCall takes.
  static constexpr float RELOAD_DELAY_SECONDS = 1.0f;

  // Only the unit list, the default banner id and the rewarded video choice must be given. A
  // customTestIdList of nullopt means that no list was passed, which is distinct from passing an
  // empty one.
  NetworkAdAdapter(const AdUnitList& adUnitIds, std::string defaultBannerInfoId, bool usingRewardedVideo,
                   std::vector<std::string> interstitialsToPreload = {},
                   std::vector<std::string> rewardedVideosToPreload = {}, bool testMode = false,
                   std::optional<AdUnitList> customTestIdList = std::nullopt,
                   bool hideBannerWhenInterstitialShown = false);
  ~NetworkAdAdapter() override;

  // --- service
  void Awake() override;
  void Start() override {}
  void Destroy() override;
  void RegisterProvider(std::shared_ptr<Services::Analytics::IAnalyticsService> provider) override;
  void SetExtraAnalyticParameters(std::optional<AdUtility::Parameters> parameters);

  // --- IAdvertising
  bool IsBannerShown() override { return false; }
  void ShowBanner() override;
  void HideBanner() override;
  void SetBannerPosition(BannerPosition) override {}
  void ShowInterstitial(const std::string& infoId, bool reloadAfterDismiss) override;
  void PrepareInterstitial(const std::string& infoId) override;
  bool IsInterstitialLoaded(const std::string& infoId) override;
  bool IsInterstitialLoading(const std::string& infoId) override;
  bool CanShowInterstitial(const std::string& infoId) override;
  void EnableRewardedVideo() override;
  void PrepareRewardedVideo(const std::string& infoId) override;
  void ShowRewardedVideo(const std::string& infoId, bool reloadAfterDismiss) override;
  bool IsRewardedVideoLoaded(const std::string& infoId) override;
  bool IsRewardedVideoLoading(const std::string& infoId) override;
  bool CanShowRewardedVideo(const std::string&) override { return false; }
  void ResetListeners() override { listeners_.Reset(); }
  void AddListener(AdEvent eventType, AdListener callback, bool singleFire) override;
  void RemoveListener(AdEvent eventType, const AdListener& callback) override;

  // --- own operations
  void DestroyBanner();
  void ResetInterstitial(const std::string& infoId);
  std::string GetAbsoluteInfoId(const std::string& infoId);
  bool notifyConsentStatusChange() { return true; }
  void LoadNetworkPlugins() {}
  // Acts on store_ directly and does not pass through Defer, as do RestoreTestModeIdList and
  // TestMode, so the change reaches the store at once even while requests are still waiting for
  // the SDK.
  void SetCustomTestModeIdList(const AdUnitList& list) { store_->SetCustomTestModeIdList(list); }
  void RestoreTestModeIdList() { store_->RestoreTestModeIdList(); }

  const std::string& ActiveBannerType() const { return activeBannerType_; }
  void ActiveBannerType(std::string value) { activeBannerType_ = std::move(value); }
  bool AdsEnabled() const { return adsEnabled_; }
  // Only sets the flag: the call itself neither hides a banner that is up nor empties a queue.
  void AdsEnabled(bool value) { adsEnabled_ = value; }
  bool RewardedVideosInitialized() const { return rewardedVideosInitialized_; }
  bool HideBannerWhenInterstitialShown() const { return hideBannerWhenInterstitialShown_; }
  void HideBannerWhenInterstitialShown(bool value);
  bool TestMode() const { return store_->GetTestMode(); }
  void TestMode(bool value) { store_->SetTestMode(value); }

  // --- state, for tests and the host
  bool sdkReady() const { return sdkReady_; }
  size_t lateQueueLength() const { return lateQueue_.size(); }
  size_t bannerQueueLength() const { return bannerQueue_.size(); }
  bool bannerLocked() const { return bannerLock_; }
  bool bannerExists() const { return bannerExists_; }
  bool bannerVisible() const { return bannerVisible_; }
  bool isInterstitialShown() const { return isInterstitialShown_; }
  // Hands out the adapter's own store for changes too, so the reference must not outlive the
  // adapter.
  AdUnitIDStore& store() { return *store_; }
  const AdListeners& listeners() const { return listeners_; }

 private:
  // A std::function cannot be compared with another, so the key is what makes two waiting requests
  // identical. With the requests A, B, A, the second A takes the place of the first and the queue
  // runs B, then A.
  struct Pending {
    std::string key;
    std::function<void()> run;
  };
  // Queues the call while the SDK is not ready; true when it was held back.
  bool Defer(const std::string& operation, const std::string& argument, std::function<void()> run);
  std::shared_ptr<AdUnitInfo> GetAdUnitInfo(const std::string& infoId);
  // Relay callbacks name a unit by its network id while callers of IAdvertising use info ids, so
  // the two lookups are not interchangeable. The callback argument carries the name of the handler
  // that asks.
  std::shared_ptr<AdUnitInfo> UnitOfNetworkId(const std::string& networkId, const char* callback);
  // Has to respect bannerLock_: a show or hide step that overtook a pending create step would act
  // on a banner that has not loaded yet.
  void DequeueBannerOperation();
  void CreateNetworkBanner();
  void ShowNetworkBanner();
  void HideNetworkBanner();
  void DestroyNetworkBanner();
  void FireListeners(AdEvent e, const AdEventData& data);
  void Track(const char* type, const AdUnitInfo& unit, const std::string& networkName,
             const Platform::Ads::Data& data);
  void DelayedCall(float seconds, std::function<void()> operation);
  // Takes the map as const, so asking about a unit that has no entry cannot add one, as operator[]
  // on a mutable map would.
  static bool Flag(const std::map<std::string, bool>& flags, const std::string& key);

  // relay handlers
  void OnSdkInitialized(const std::string& id);
  void finishSdkInitialization();
  void BannerReady(const std::string& id, float w, float h, const std::string& name, const Platform::Ads::Data& d);
  void BannerFailed(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void BannerCollapsed(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void BannerClicked(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void BannerVisibilityChanged(const std::string& id, bool visible);
  void InterstitialReady(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void InterstitialDismissed(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void InterstitialFailed(const std::string& id, const std::string& error, const std::string& name,
                          const Platform::Ads::Data& d);
  void InterstitialShown(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void InterstitialExpired(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void InterstitialClicked(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  // Rewarded videos have two failure handlers with the same arguments, where interstitials have
  // one, so a change to failure handling must consider both.
  void OnRewardedVideoFailedToPlay(const std::string& id, const std::string& error, const std::string& name,
                                   const Platform::Ads::Data& d);
  void OnRewardedVideoFailed(const std::string& id, const std::string& error, const std::string& name,
                             const Platform::Ads::Data& d);
  void OnRewardedVideoReady(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void OnRewardedVideoClosed(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void OnRewardedVideoShown(const std::string& id, const std::string& name, const Platform::Ads::Data& d);
  void OnRewardedVideoReceivedReward(const std::string& id, const std::string& currency, float amount,
                                     const std::string& name, const Platform::Ads::Data& d);
  void OnRewardedExpired(const std::string& id, const std::string& name, const Platform::Ads::Data& d);

  Logger::LogWriter log_;
  // Builds and sends the "ad_request" events. It sends nothing until a provider is registered, and
  // extra parameters must not repeat a key of the event itself, such as "type": that event is then
  // dropped and an error is logged.
  AdUtility adUtility_;
  std::unique_ptr<AdUnitIDStore> store_;
  std::string activeBannerType_;
  bool adsEnabled_ = true;
  bool rewardedVideosInitialized_ = false;
  bool rewardedVideosEnabled_ = false;
  std::vector<std::string> interstitialsToPreload_;
  std::vector<std::string> rewardedVideosToPreload_;
  // Loaded and loading are tracked apart because a unit can be neither, for instance before its
  // first request. Each ad format has its own pair of maps, so an id is looked up only among units
  // of that format.
  std::map<std::string, bool> interstitialLoaded_, interstitialLoading_, rewardedVideoLoaded_, rewardedVideoLoading_;
  // Existing and visible are separate states, since a hidden banner still exists and can be shown
  // again without a new create step.
  bool bannerExists_ = false, bannerVisible_ = false, bannerLock_ = false;
  // Holds bare closures without a key, unlike lateQueue_, so equal banner steps cannot be
  // recognised here and each queued step stays a step of its own.
  std::deque<std::function<void()>> bannerQueue_;
  std::deque<Pending> lateQueue_;
  bool sdkReady_ = false;
  bool isInterstitialShown_ = false;
  bool hideBannerWhenInterstitialShown_ = false;
  // Kept beside bannerVisible_, which alone could not tell a banner hidden for an interstitial
  // from one that the caller hid.
  bool bannerHiddenForInterstitial_ = false;
  // The reload choice comes with the show call but matters only at the dismissal, which is
  // reported later, so it has to be kept in between. There is one flag per ad format and not one
  // per ad unit.
  bool loadInterstitialOnDismissed_ = false;
  bool loadRewardedVideoOnDismissed_ = false;
  // True turns on deduplication: adding the same receiver and operation twice for an event keeps
  // one registration, so the callback runs once per firing. With false, both would run.
  AdListeners listeners_{true};
  // Members are destroyed in reverse order of declaration, so alive_ goes first, then the
  // subscriptions, and only then the listeners, queues and maps above. Keep new state that
  // handlers or delayed calls use above this line.
  std::vector<Platform::Subscription> subscriptions_;
  std::string consentListenerRef_;
  // Delayed calls hold this weakly: one that comes due after the adapter is
  // gone (or destroyed as a service) does nothing.
  std::shared_ptr<NetworkAdAdapter*> alive_;
};

}  // namespace TarvellGames::Framework::Advertising
