#pragma once
// The attribution SDK's notice of the advertising id.
#include <string>

#include "framework/core/analytics/IAnalyticsService.h"

namespace TarvellGames::Framework::Services::Analytics {

class AttributionAdIdEvent : public AnalyticsImplementationEvent {
 public:
  explicit AttributionAdIdEvent(std::string i_adId)
      : AnalyticsImplementationEvent("AttributionAdIdEvent", std::any()), adId(std::move(i_adId)) {}

  std::string adId;
};

}  // namespace TarvellGames::Framework::Services::Analytics
