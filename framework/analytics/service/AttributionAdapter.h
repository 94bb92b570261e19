#pragma once
// The adapter of the platform's install-attribution SDK. Only its tokens and
// the revenue currency rule are defined and every call is empty, as the
// platform's SDK does with no network set up; it is ready once its tokens
// were read at start, so that the service can hand events to the others.
#include <string>

#include "framework/analytics/service/AbstractAnalyticsAdapter.h"

namespace TarvellGames::Framework::Services::Analytics {

class AttributionAdapter : public AbstractAnalyticsAdapter {
 public:
  static constexpr const char* IMPLEMENTATION_ID = "Attribution";
  static constexpr const char* PARAMETER__ISO_CURRENCY_CODE = "isoCurrencyCode";
  static constexpr const char* DEFAULT_CURRENCY = "USD";

  void Start() override { isReady = SetConfigFromContext(); }
  std::any CreateServerRevenueEvent(int, const std::optional<AnalyticsParameters>&) override { return {}; }
  void TrackRevenue(int, const std::optional<AnalyticsParameters>&) override {}
  void TrackEvent(const std::string&, const std::optional<AnalyticsParameters>&) override {}
  void AddConfigFromContext(const std::string&, std::function<std::string()>) override {}
  void RemoveConfigFromContext(const std::string&) override {}
  std::string GetImplementationId() override { return IMPLEMENTATION_ID; }
  void DestroyAnalyticsData() override {}

  // Reads the tokens from the context "AnalyticsService"; false at the first one that cannot be read.
  bool SetConfigFromContext();
  // The revenue's currency: the "isoCurrencyCode" parameter, else "USD".
  static std::string getIsoCurrencyCode(const std::optional<AnalyticsParameters>& parameters);

  const std::string& AppToken() const { return appToken; }
  const std::string& RevenueEventToken() const { return revenueEventToken; }
  const std::string& AttributionEventToken() const { return attributionEventToken; }
  const AttributionTokenMap& CustomEventTokenMap() const { return customEventTokenMap; }

 private:
  std::string appToken;
  std::string revenueEventToken;
  std::string attributionEventToken;
  AttributionTokenMap customEventTokenMap;
};

}  // namespace TarvellGames::Framework::Services::Analytics
