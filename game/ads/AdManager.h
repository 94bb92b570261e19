#pragma once
// The game's ad service: preloads the interstitial and the rewarded video
// through the framework ad service (IAdvertising), wraps its rewarded video
// with one pending reward callback, shows the banner, and asks the mediation
// manager for an interstitial after every completed order ("order_click") and
// every shop opening outside tutorials ("storage_click"). A player who owns
// "remove ads" gets no banner and no interstitial. The ad rules are kept with
// the configuration; none of them limits the interstitials.
//
// Registered in the service locator under its own type and serving
// AdManagerPort while it lives.
#include <functional>
#include <memory>
#include <string>

#include "framework/advertising/IAdvertising.h"
#include "framework/core/services/IService.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/records/ConfigRecords.h"
#include "platform/core/DateTime.h"

namespace TarvellGames::Sowmere {

// A game-level ad provider interface; nothing implements it (AdManager offers
// these operations, but ShowInterstitial, without declaring it).
class IAdProvider : public virtual Framework::Services::IProvider {
 public:
  virtual void PrepareRewardedVideo() = 0;
  virtual bool CanShowRewardedVideo() = 0;
  virtual void ShowRewardedVideo(std::function<void()> callback) = 0;
  virtual void PrepareInterstitial() = 0;
  virtual bool CanShowInterstitial() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool IsBannerShown() = 0;
  virtual void SetBannerPosition(Framework::Advertising::BannerPosition position) = 0;
};

class AdManager : public virtual Framework::Services::IProvider,
                  public IAdManagerPort,
                  public std::enable_shared_from_this<AdManager> {
 public:
  static constexpr const char* INTERSTITIAL = "INTERSTITIAL";
  static constexpr const char* REWARDED_VID = "REWARDED_VID";

  // Whether a tutorial is being played now (the shop's interstitial waits for
  // its end): the game's tutorial controller has an active step, unless a
  // query is installed (tests).
  static void SetTutorialActiveQuery(std::function<bool()> query);
  static bool TutorialRunning();

  void Awake() override {}
  void Start() override;
  void Destroy() override;

  void Initialize() override;
  void OnNewSession() override;
  void SetInitialOrderInterstitialCounter();
  AdRule GetAdRule() const;

  bool CanShowInterstitial();
  bool CanShowRewardedVideo() override;
  void PrepareInterstitial() override;
  void PrepareRewardedVideo() override;
  void ShowRewardedVideo(std::function<void()> callback) override;
  void ShowBanner() override;
  void HideBanner();
  bool IsBannerShown();
  void SetBannerPosition(Framework::Advertising::BannerPosition position);
  void ShowInterstitialFromOrder() override;
  void ShowInterstitialFromStore() override;
  // Hides the banner when the player owns "remove ads".
  void OnPlayerFlagsChanged();
  static std::string LogAdEventData(const Framework::Advertising::AdEventData& data);

  int orderInterstitialCounter = 0;
  int storeInterstitialCounter = 0;
  Platform::DateTime previousIntersitialShowTime;
  bool hasPendingReward() const { return static_cast<bool>(showCallback); }

 private:
  std::shared_ptr<Framework::Advertising::IAdvertising> Ads() const;
  void HandleOnVideoLoaded(Framework::Advertising::AdEvent, const Framework::Advertising::AdEventData*) {}
  void HandleOnRewardedReceived(Framework::Advertising::AdEvent, const Framework::Advertising::AdEventData*);
  static bool RemoveAds();

  std::function<void()> showCallback;
  bool listening_ = false;
  bool flagListener_ = false;
};

}  // namespace TarvellGames::Sowmere
