#pragma once
// An adapter that only writes log lines (at the custom level, in the mock
// colour) and is ready once started. Nothing in the game uses it.
#include <string>

#include "framework/analytics/service/AbstractAnalyticsAdapter.h"

namespace TarvellGames::Framework::Services::Analytics {

class MockAnalyticsAdapter : public AbstractAnalyticsAdapter {
 public:
  static constexpr const char* IMPLEMENTATION_ID = "Mock";

  void Start() override;
  void Destroy() override;
  std::any CreateServerRevenueEvent(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) override;
  void TrackRevenue(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) override;
  void TrackEvent(const std::string& i_eventName, const std::optional<AnalyticsParameters>& i_eventData) override;
  void AddConfigFromContext(const std::string& i_key, std::function<std::string()> i_data) override;
  void RemoveConfigFromContext(const std::string& i_key) override;
  std::string GetImplementationId() override { return IMPLEMENTATION_ID; }
  void DestroyAnalyticsData() override;

 private:
  void Line(const std::string& text);
};

}  // namespace TarvellGames::Framework::Services::Analytics
