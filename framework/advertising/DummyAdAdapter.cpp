/*
 * Stands in for a real ad service by logging requests through Log and raising ad events through
 * Fire before the call returns. No state changes beyond the listener table, so a show request
 * needs no earlier prepare.
 */
#include "framework/advertising/DummyAdAdapter.h"

#include "platform/core/Console.h"

namespace TarvellGames::Framework::Advertising {

void DummyAdAdapter::Log(const std::string& value) { Platform::Console::Log(std::string(_prefix) + value); }

void DummyAdAdapter::RegisterProvider(std::shared_ptr<Services::Analytics::IAnalyticsService>) {
  // The provider is not kept, so no ad event reaches analytics from here.
  Log("Analytics disabled for editor!");
}

void DummyAdAdapter::ShowBanner() {
  Log("Showing banner");
  Fire(AdEvent::BANNER_SHOWN);
}

void DummyAdAdapter::HideBanner() {
  Log("Hiding banner");
  Fire(AdEvent::BANNER_DISMISSED);
}

void DummyAdAdapter::SetBannerPosition(BannerPosition bannerPosition) {
  Log(std::string("Banner position is set to: ") + BannerPositionName(bannerPosition));
}

void DummyAdAdapter::ShowInterstitial(const std::string& infoId, bool) {
  Log("Showing interstitial of type: " + infoId);
  Fire(AdEvent::INTERSTITIAL_SHOWN);
  // The reload argument is ignored: no INTERSTITIAL_LOADED follows the dismissal.
  Fire(AdEvent::INTERSTITIAL_DISMISSED);
}

void DummyAdAdapter::PrepareInterstitial(const std::string& infoId) {
  Log("Preparing interstitial of type: " + infoId);
  Fire(AdEvent::INTERSTITIAL_LOADED);
}

void DummyAdAdapter::EnableRewardedVideo() { Log("Enabling rewarded video!"); }

// Unlike PrepareInterstitial, this fires no loaded event; callers have to ask
// IsRewardedVideoLoaded.
void DummyAdAdapter::PrepareRewardedVideo(const std::string&) { Log("Preparing rewarded video!"); }

void DummyAdAdapter::ShowRewardedVideo(const std::string&, bool) {
  Log("Showing rewarded video!");
  Fire(AdEvent::REWARDED_SHOWN);
  Fire(AdEvent::REWARDED_DISMISSED);
  // The reward comes after the dismissal, so a listener must not treat REWARDED_DISMISSED as proof
  // that no reward will follow.
  Fire(AdEvent::REWARDED_REWARD_RECEIVED);
}

void DummyAdAdapter::AddListener(AdEvent eventType, AdListener callback, bool singleFire) {
  listeners_.Add(eventType, std::move(callback), singleFire);
}

void DummyAdAdapter::RemoveListener(AdEvent eventType, const AdListener& callback) {
  listeners_.Remove(eventType, callback);
}

}  // namespace TarvellGames::Framework::Advertising
