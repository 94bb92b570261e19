#pragma once
// The adapter of the maker's analytics event SDK. It keeps the SDK's
// configuration (payload additions included) but never becomes ready: its
// start step does nothing, so the service it belongs to stays not ready.
#include <memory>
#include <string>

#include "framework/analytics/sdk/TAConfig.h"
#include "framework/analytics/service/AbstractAnalyticsAdapter.h"
#include "platform/Event.h"

namespace TarvellGames::Framework::Services::Analytics {

class TarvellAnalyticsAdapter : public AbstractAnalyticsAdapter {
 public:
  static constexpr const char* IMPLEMENTATION_ID = "TarvellAnalytics";
  // The event SDK's files in the persistent data directory.
  static constexpr const char* SDK_FILES[] = {"tarvell_analytics_store", "tarvell_analytics_store.signature",
                                              "tarvell_analytics_store.tmp", "tarvell_analytics_buffer"};

  TarvellAnalyticsAdapter();

  void SetService(AnalyticsService* i_service) override;
  void Destroy() override;

  std::any CreateServerRevenueEvent(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) override;
  void TrackRevenue(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) override;
  void TrackEvent(const std::string& i_eventName, const std::optional<AnalyticsParameters>& i_eventData) override;
  void AddConfigFromContext(const std::string& i_key, std::function<std::string()> i_data) override;
  void RemoveConfigFromContext(const std::string& i_key) override;
  std::string GetImplementationId() override { return IMPLEMENTATION_ID; }
  void DestroyAnalyticsData() override;

  // Fills the configuration from the app settings, the user service and the
  // context "AnalyticsService"; false at the first value that cannot be read.
  bool SetConfigFromContext();

  TGAnalytics::SDK::TAConfig config;

 private:
  void OnImplementationEventReceived(const std::shared_ptr<AnalyticsImplementationEvent>& e);

  Platform::Subscription implementationEvents_;
};

}  // namespace TarvellGames::Framework::Services::Analytics
