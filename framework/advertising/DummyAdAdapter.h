#pragma once
// An ad service without any ad SDK: every request writes one line to the
// engine's log and fires, within the call, the events a real adapter would
// fire later, each with no payload (null). Every query answers as if an ad
// were loaded. Listeners are not deduplicated.
#include <memory>
#include <string>

#include "framework/advertising/AdListeners.h"
#include "framework/advertising/IAdvertising.h"

namespace TarvellGames::Framework::Advertising {

class DummyAdAdapter : public IAdvertising {
 public:
  static constexpr const char* _prefix = "[DummyAdAdapter] ";

  void Awake() override {}
  void Start() override { ResetListeners(); }
  void Destroy() override {}
  void RegisterProvider(std::shared_ptr<Services::Analytics::IAnalyticsService>) override;
  void OnAdSettingChange() {}

  bool IsBannerShown() override { return true; }
  void ShowBanner() override;
  void HideBanner() override;
  void SetBannerPosition(BannerPosition bannerPosition) override;
  void ShowInterstitial(const std::string& infoId, bool reloadAfterDismiss) override;
  void PrepareInterstitial(const std::string& infoId) override;
  bool IsInterstitialLoaded(const std::string&) override { return true; }
  bool IsInterstitialLoading(const std::string&) override { return false; }
  bool CanShowInterstitial(const std::string&) override { return true; }
  void EnableRewardedVideo() override;
  void PrepareRewardedVideo(const std::string& infoId) override;
  void ShowRewardedVideo(const std::string& infoId, bool reloadAfterDismiss) override;
  bool IsRewardedVideoLoaded(const std::string&) override { return true; }
  bool IsRewardedVideoLoading(const std::string&) override { return false; }
  bool CanShowRewardedVideo(const std::string&) override { return true; }
  void ResetListeners() override { listeners_.Reset(); }
  void AddListener(AdEvent eventType, AdListener callback, bool singleFire) override;
  void RemoveListener(AdEvent eventType, const AdListener& callback) override;

  static void Log(const std::string& value);

 private:
  void Fire(AdEvent e) { listeners_.Fire(e, nullptr); }
  // Made at construction too, so a call before the start step finds them.
  AdListeners listeners_{false};
};

}  // namespace TarvellGames::Framework::Advertising
