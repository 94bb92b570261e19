#pragma once
// Turns ad events into the analytics event "ad_request" with the parameters
// "type", "ad_unit_id" (the info id), "network_type" and, when the network
// data names its unit, "<short name>_adUnitID" (the short name is the setting
// "AdUtility.NetworkShortName"), then the extra parameters in their order.
#include <memory>
#include <optional>
#include <string>

#include "framework/advertising/AdTypes.h"
#include "framework/core/analytics/IAnalyticsService.h"

namespace TarvellGames::Framework::Advertising {

class AdUtility {
 public:
  using Parameters = Services::Analytics::AnalyticsParameters;
  static constexpr const char* EVENT_NAME = "ad_request";

  void RegisterProvider(std::shared_ptr<Services::Analytics::IAnalyticsService> provider);
  // Null clears the map.
  void SetExtraAnalyticParameters(std::optional<Parameters> parameters);
  // Sends nothing without an analytics service. An extra parameter that repeats
  // a key of the event is the caller's error: it is logged and the event is not
  // sent (ad callbacks go on to tell their listeners).
  void TrackAdEvent(const std::string& type, const std::string& adUnitID,
                    const std::optional<std::string>& networkType, const std::optional<NetworkData>& networkData);
  // Adds the extra parameters in their order; throws std::invalid_argument
  // for a key the map already has.
  void AppendAnalyticsParameters(Parameters& parameters) const;

  static std::string NetworkShortName();

 private:
  std::shared_ptr<Services::Analytics::IAnalyticsService> analytics_;
  std::optional<Parameters> extra_;
};

}  // namespace TarvellGames::Framework::Advertising
