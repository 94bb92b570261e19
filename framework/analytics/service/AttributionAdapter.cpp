/*
 * Reads the attribution tokens from the shared context and picks a revenue's currency. Start takes
 * its readiness from SetConfigFromContext, so a failed read here keeps the whole service from
 * becoming ready.
 */
#include "framework/analytics/service/AttributionAdapter.h"

namespace TarvellGames::Framework::Services::Analytics {

using Keys = AnalyticsServiceConsts::Context;

bool AttributionAdapter::SetConfigFromContext() {
  if (!Context::Context::GetInstance().HasContext(Keys::NAME)) {
    logger().Critical("The context 'AnalyticsService' is not defined. Analytics Service will not be initialized.");
    return false;
  }
  // The chain stops at the first failure, and tokens read before it keep their new values. Only
  // the app token must exist; a missing optional one leaves its field as it was. A present value
  // of the wrong type fails even when optional, since Nullable is not set: a revenue token stored
  // as const char* instead of std::string returns false.
  return AbstractAnalyticsAdapter::SetConfigFromContext(appToken, Keys::KEY__ATTRIBUTION_APP_TOKEN,
                                                        ConfigOptions::Required) &&
         AbstractAnalyticsAdapter::SetConfigFromContext(revenueEventToken, Keys::KEY__ATTRIBUTION_REVENUE_EVENT_TOKEN,
                                                        ConfigOptions::None) &&
         AbstractAnalyticsAdapter::SetConfigFromContext(attributionEventToken, Keys::KEY__ATTRIBUTION_EVENT_TOKEN,
                                                        ConfigOptions::None) &&
         AbstractAnalyticsAdapter::SetConfigFromContext(customEventTokenMap,
                                                        Keys::KEY__ATTRIBUTION_CUSTOM_EVENT_TOKEN_MAP,
                                                        ConfigOptions::None);
}

// A code that is present but empty is returned as it is; USD stands in only for a missing one.
std::string AttributionAdapter::getIsoCurrencyCode(const std::optional<AnalyticsParameters>& parameters) {
  if (!parameters) return DEFAULT_CURRENCY;
  auto it = parameters->find(PARAMETER__ISO_CURRENCY_CODE);
  return it == parameters->end() ? std::string(DEFAULT_CURRENCY) : it->second;
}

}  // namespace TarvellGames::Framework::Services::Analytics
