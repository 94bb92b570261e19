#pragma once
// The ad SDK's event relay: the callbacks an ad network SDK reports through,
// as events the network ad adapter subscribes to. No SDK is linked here, so
// nothing raises them in the game; tests raise them to play an SDK.
//
//   Platform::Subscription s = AdSdkRelay::Instance().InterstitialLoaded.Subscribe(handler);
//   AdSdkRelay::Instance().InterstitialLoaded.Invoke("unit id", "network", std::nullopt);
#include <any>
#include <optional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/OrderedMap.h"

namespace Platform::Ads {

// The SDK's extra data of a callback, in its order.
using NetworkData = Platform::OrderedMap<std::string, std::any>;
using Data = std::optional<NetworkData>;

class AdSdkRelay {
 public:
  static AdSdkRelay& Instance();

  // (ad unit id, network name, network data) unless noted.
  using Basic = Event<std::string, std::string, Data>;
  // (ad unit id, error message, network name, network data)
  using WithError = Event<std::string, std::string, std::string, Data>;

  Event<std::string> SdkInitialized;                                          // (ad unit id)
  Event<std::string, float, float, std::string, Data> BannerLoaded;           // (id, width, height, name, data)
  Basic BannerFailed, BannerCollapsed, BannerClicked, BannerExpanded;
  Event<std::string, bool> BannerVisibilityChanged;                           // (id, visible)
  Basic InterstitialLoaded, InterstitialDismissed;
  WithError InterstitialFailed;
  Basic InterstitialShown, InterstitialExpired, InterstitialClicked;
  WithError RewardedVideoFailedToPlay, RewardedVideoFailed;
  Basic RewardedVideoLoaded, RewardedVideoClosed, RewardedVideoShown;
  Event<std::string, std::string, float, std::string, Data> RewardedVideoReceivedReward;  // (id, currency, amount, name, data)
  Basic RewardedVideoExpired;

  // Number of listeners over all callbacks (a subscriber that went away left none).
  size_t ListenerCount() const;
};

}  // namespace Platform::Ads
