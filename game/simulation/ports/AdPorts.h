#pragma once
// The game's ad manager and the ad mediation manager, as the simulation sees
// them. Both live in the ads area, the top of the game; each implements its
// port interface and registers it at start-up. With nothing registered every
// call does nothing and every query answers false.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace TarvellGames::Sowmere {

// The game's ad service (AdManager).
class IAdManagerPort {
 public:
  virtual ~IAdManagerPort() = default;
  virtual void Initialize() {}
  virtual void OnNewSession() {}
  virtual void PrepareInterstitial() {}
  virtual void PrepareRewardedVideo() {}
  virtual void ShowBanner() {}
  virtual void ShowInterstitialFromOrder() {}
  virtual void ShowInterstitialFromStore() {}
  // Runs `callback` when the video pays out; asks for a load when none can be shown.
  virtual void ShowRewardedVideo(std::function<void()> /*callback*/) {}
  virtual bool CanShowRewardedVideo() { return false; }
};

class AdManagerPort {
 public:
  static void SetImplementation(std::shared_ptr<IAdManagerPort> implementation);
  static std::shared_ptr<IAdManagerPort> implementation();

  static void Initialize();
  static void OnNewSession();
  static void PrepareInterstitial();
  static void PrepareRewardedVideo();
  static void ShowBanner();
  static void ShowInterstitialFromOrder();
  static void ShowInterstitialFromStore();
  static void ShowRewardedVideo(std::function<void()> callback);
  static bool CanShowRewardedVideo();
};

// The ad mediation wrapper (MediationManager).
class IMediationManagerPort {
 public:
  virtual ~IMediationManagerPort() = default;
  virtual bool IsRewardedReady() { return false; }
  virtual bool IsIntersReady() { return false; }
  virtual void ShowInterstitial(const std::string& /*placement*/) {}
  virtual void LoadInterstitial() {}
  // Runs `callback` when the video pays out.
  virtual void ShowRewardedVideo(std::function<void()> /*callback*/) {}
};

class MediationManagerPort {
 public:
  static void SetImplementation(std::shared_ptr<IMediationManagerPort> implementation);
  static std::shared_ptr<IMediationManagerPort> implementation();

  static bool IsRewardedReady();
  static bool IsIntersReady();
  static void ShowInterstitial(const std::string& placement);
  static void LoadInterstitial();
  static void ShowRewardedVideo(std::function<void()> callback);
};

// The rewarded boost menus (UiUtils::Rewarded), served by the ads area.
class IRewardedUiPort {
 public:
  virtual ~IRewardedUiPort() = default;
  virtual void ShowRewardedBoostMenu(const std::string& /*type*/) {}
  virtual void OnRewardedSeedBoostButtonClicked() {}
  virtual void OnRewardedHarvestBoostButtonClicked() {}
};

class RewardedUiPort {
 public:
  static void SetImplementation(std::shared_ptr<IRewardedUiPort> implementation);
  static std::shared_ptr<IRewardedUiPort> implementation();
};

// The reward balance's screens (the cash offers, the withdraw page), served by
// the ads area; the menus below it reach them here.
class IRewardBalancePort {
 public:
  virtual ~IRewardBalancePort() = default;
  // The upgrade counter of the cash offer (every fifth upgrade shows it).
  virtual void ShowAdsRewardMenu() {}
  // Opens the withdraw page.
  virtual void OnWithdraw() {}
  // Whether the balance and its offers show (the remote switch and a service).
  virtual bool IsShowBalance() { return false; }
  // The cash offer's sentence; "" when there is no offer.
  virtual std::string OfferSentence() { return ""; }
  // The watch steps of a cash offer shown at `from` (world position);
  // onPaid runs once the video paid and the reward was credited.
  virtual void WatchCashOffer(const Platform::Vector3& /*from*/, std::function<void()> /*onPaid*/) {}
};

class RewardBalancePort {
 public:
  static void SetImplementation(std::shared_ptr<IRewardBalancePort> implementation);
  static std::shared_ptr<IRewardBalancePort> implementation();

  static void ShowAdsRewardMenu();
  static void OnWithdraw();
  static bool IsShowBalance();
  static std::string OfferSentence();
  static void WatchCashOffer(const Platform::Vector3& from, std::function<void()> onPaid);
};

}  // namespace TarvellGames::Sowmere
