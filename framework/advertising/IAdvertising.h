#pragma once
// The framework's ad service: banners, interstitials and rewarded videos by
// info id ("BANNER", "INTERSTITIAL", "REWARDED_VID"), and listeners of ad
// events. When an event fires, its single-fire callbacks run first (in the
// order added, each removed as it runs), then its persistent callbacks in the
// order added. RemoveListener touches persistent registrations only.
#include <memory>
#include <string>

#include "framework/advertising/AdTypes.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Advertising {

class IAdvertising : public virtual Services::IProvider,
                     public Services::IHasOPDependency<Services::Analytics::IAnalyticsService> {
 public:
  virtual bool IsBannerShown() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void SetBannerPosition(BannerPosition bannerPosition) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, bool reloadAfterDismiss) = 0;
  virtual void PrepareInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialLoaded(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialLoading(const std::string& adUnitId) = 0;
  virtual bool CanShowInterstitial(const std::string& adUnitId) = 0;
  virtual void EnableRewardedVideo() = 0;
  virtual void PrepareRewardedVideo(const std::string& adUnitId) = 0;
  virtual void ShowRewardedVideo(const std::string& adUnitId, bool reloadAfterDismiss) = 0;
  virtual bool IsRewardedVideoLoaded(const std::string& unitType) = 0;
  virtual bool IsRewardedVideoLoading(const std::string& unitType) = 0;
  virtual bool CanShowRewardedVideo(const std::string& unitType) = 0;
  virtual void ResetListeners() = 0;
  virtual void AddListener(AdEvent eventType, AdListener callback, bool singleFire) = 0;
  virtual void RemoveListener(AdEvent eventType, const AdListener& callback) = 0;
};

}  // namespace TarvellGames::Framework::Advertising

