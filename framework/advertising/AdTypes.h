#pragma once
// The ad layer's shared vocabulary: events and their payloads, ad unit
// records and the listener callbacks of IAdvertising.
//
// Payloads are passed as `const AdEventData*`: the dummy adapter fires with
// none, so a listener that reads `adUnitInfo` checks for null first. A
// subclass payload is found with dynamic_cast:
//
//   if (auto* shown = dynamic_cast<const AdBannerShownEventData*>(data)) use(shown->width);
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/events/ListenerKey.h"
#include "platform/core/OrderedMap.h"

namespace TarvellGames::Framework::Advertising {

enum class AdEvent : int32_t {
  INITIALIZED = 0,
  INTERSTITIAL_LOADED = 1,
  INTERSTITIAL_SHOWN = 2,
  INTERSTITIAL_DISMISSED = 3,
  INTERSTITIAL_FAILED = 4,
  INTERSTITIAL_EXPIRED = 5,
  INTERSTITIAL_CLICKED = 6,
  BANNER_SHOWN = 7,
  BANNER_DISMISSED = 8,
  BANNER_FAILED = 9,
  BANNER_CLICKED = 10,
  BANNER_VISIBILITY_CHANGED = 11,
  REWARDED_LOADED = 12,
  REWARDED_SHOWN = 13,
  REWARDED_DISMISSED = 14,
  REWARDED_FAILED = 15,
  REWARDED_FAILED_TO_PLAY = 16,
  REWARDED_REWARD_RECEIVED = 17,
  REWARDED_EXPIRED = 18,
  REWARDED_CLICKED = 19,
};
inline constexpr int kAdEventCount = 20;

// The spelling of the first value is part of the texts the store prints.
enum class AdType : int32_t { UNKOWN = 0, BANNER = 1, INTERSTITIAL = 2, REWARDED_VIDEO = 3 };
enum class AdDeviceType : int32_t { MOBILE = 0, TABLET = 1 };
enum class BannerPosition : int32_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Centered = 3,
  BottomLeft = 4,
  BottomCenter = 5,
  BottomRight = 6,
};

const char* AdEventName(AdEvent e);
const char* AdTypeName(AdType t);
const char* AdDeviceTypeName(AdDeviceType t);
const char* BannerPositionName(BannerPosition p);

struct AdUnitInfo {
  AdUnitInfo() = default;
  AdUnitInfo(AdDeviceType i_deviceType, std::string i_infoId, std::string i_adUnitId, AdType i_adType)
      : deviceType(i_deviceType), infoId(std::move(i_infoId)), adUnitId(std::move(i_adUnitId)), adType(i_adType) {}

  AdDeviceType deviceType = AdDeviceType::MOBILE;
  std::string infoId;
  std::string adUnitId;  // empty: the unit is not configured
  AdType adType = AdType::UNKOWN;

  // "AdUnitInfo(MOBILE, BANNER, <id>, BANNER)"
  std::string ToString() const;
};

// The SDK's extra data of an event, in the order it gave them.
using NetworkData = Platform::OrderedMap<std::string, std::any>;
// Text of one network data value (text, numbers, bools; other kinds read as empty).
std::string NetworkDataValueText(const std::any& value);

class AdEventData {
 public:
  AdEventData() = default;
  AdEventData(std::shared_ptr<AdUnitInfo> i_adUnitInfo, std::optional<std::string> i_networkName,
              std::optional<NetworkData> i_networkData)
      : adUnitInfo(std::move(i_adUnitInfo)),
        networkName(std::move(i_networkName)),
        networkData(std::move(i_networkData)) {}
  virtual ~AdEventData() = default;

  std::shared_ptr<AdUnitInfo> adUnitInfo;
  std::optional<std::string> networkName;
  std::optional<NetworkData> networkData;
};

class AdBannerShownEventData : public AdEventData {
 public:
  AdBannerShownEventData() = default;
  AdBannerShownEventData(std::shared_ptr<AdUnitInfo> info, std::optional<std::string> name,
                         std::optional<NetworkData> data, std::optional<float> i_width, std::optional<float> i_height)
      : AdEventData(std::move(info), std::move(name), std::move(data)) {
    if (i_width) width = *i_width;
    if (i_height) height = *i_height;
  }
  float width = 0;
  float height = 0;
};

class AdErrorEventData : public AdEventData {
 public:
  AdErrorEventData() = default;
  AdErrorEventData(std::shared_ptr<AdUnitInfo> info, std::optional<std::string> name, std::optional<NetworkData> data,
                   std::string i_errorString)
      : AdEventData(std::move(info), std::move(name), std::move(data)), errorString(std::move(i_errorString)) {}
  std::string errorString;
};

class AdEventVisibilityData : public AdEventData {
 public:
  AdEventVisibilityData() = default;
  // The flag comes second.
  AdEventVisibilityData(std::shared_ptr<AdUnitInfo> info, bool i_visibility, std::optional<std::string> name,
                        std::optional<NetworkData> data)
      : AdEventData(std::move(info), std::move(name), std::move(data)), visibility(i_visibility) {}
  bool visibility = false;
};

class RewardReceivedEventData : public AdEventData {
 public:
  RewardReceivedEventData() = default;
  RewardReceivedEventData(std::shared_ptr<AdUnitInfo> info, std::optional<std::string> name,
                          std::optional<NetworkData> data, std::string i_currencyType, std::optional<float> i_amount)
      : AdEventData(std::move(info), std::move(name), std::move(data)), currencyType(std::move(i_currencyType)) {
    if (i_amount) amount = *i_amount;
  }
  std::string currencyType;
  float amount = 0;
};

using AdEventAction = std::function<void(AdEvent, const AdEventData*)>;

// A listener callback with its identity: two callbacks are the same
// registration when their keys (receiver and operation) are equal, so a caller
// removes a listener by building a new one for the same receiver and operation:
//
//   ads->AddListener(AdEvent::REWARDED_LOADED, AdListener(this, "OnLoaded", [this](auto e, auto* d) { ... }), false);
//   ads->RemoveListener(AdEvent::REWARDED_LOADED, AdListener(this, "OnLoaded"));
class AdListener {
 public:
  AdListener() = default;
  AdListener(const void* receiver, std::string operation, AdEventAction action = {})
      : key_(receiver, std::move(operation)), action_(std::move(action)) {}
  AdListener(ListenerKey key, AdEventAction action) : key_(std::move(key)), action_(std::move(action)) {}

  const ListenerKey& key() const { return key_; }
  const AdEventAction& action() const { return action_; }
  explicit operator bool() const { return static_cast<bool>(action_); }
  void operator()(AdEvent e, const AdEventData* data) const {
    if (action_) action_(e, data);
  }
  bool SameAs(const AdListener& other) const { return !key_.IsNull() && key_ == other.key_; }

 private:
  ListenerKey key_;
  AdEventAction action_;
};

}  // namespace TarvellGames::Framework::Advertising
