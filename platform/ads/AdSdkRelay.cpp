/*
 * Provides the one relay shared by the whole process, created on the first call of Instance, and
 * adds up the listeners of its events.
 */
#include "platform/ads/AdSdkRelay.h"

namespace Platform::Ads {

AdSdkRelay& AdSdkRelay::Instance() {
  static AdSdkRelay relay;
  return relay;
}

// The sum is written out by hand: an event added to the class must be added here too, or its
// listeners go uncounted.
size_t AdSdkRelay::ListenerCount() const {
  return SdkInitialized.count() + BannerLoaded.count() + BannerFailed.count() + BannerCollapsed.count() +
         BannerClicked.count() + BannerExpanded.count() + BannerVisibilityChanged.count() +
         InterstitialLoaded.count() + InterstitialDismissed.count() + InterstitialFailed.count() +
         InterstitialShown.count() + InterstitialExpired.count() + InterstitialClicked.count() +
         RewardedVideoFailedToPlay.count() + RewardedVideoFailed.count() + RewardedVideoLoaded.count() +
         RewardedVideoClosed.count() + RewardedVideoShown.count() + RewardedVideoReceivedReward.count() +
         RewardedVideoExpired.count();
}

}  // namespace Platform::Ads
