#pragma once
// One analytics back end behind the analytics service. The service owns its
// adapters and calls them in list order.
#include <any>
#include <functional>
#include <optional>
#include <string>

#include "framework/core/analytics/IAnalyticsService.h"

namespace TarvellGames::Framework::Services::Analytics {

class AnalyticsService;

class IAnalyticsAdapter {
 public:
  virtual ~IAnalyticsAdapter() = default;
  // The owning service (not owned); null detaches the adapter.
  virtual void SetService(AnalyticsService* i_service) = 0;
  virtual IAnalyticsService* GetService() = 0;
  virtual std::any CreateServerRevenueEvent(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) = 0;
  virtual void TrackRevenue(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) = 0;
  virtual void TrackEvent(const std::string& i_eventName, const std::optional<AnalyticsParameters>& i_eventData) = 0;
  // A payload entry whose value is computed each time an event is built.
  virtual void AddConfigFromContext(const std::string& i_key, std::function<std::string()> i_data) = 0;
  virtual void RemoveConfigFromContext(const std::string& i_key) = 0;
  virtual void Start() = 0;
  virtual void Awake() = 0;
  virtual void Destroy() = 0;
  virtual bool IsReady() = 0;
  virtual std::string GetImplementationId() = 0;
  virtual void DestroyAnalyticsData() = 0;
};

}  // namespace TarvellGames::Framework::Services::Analytics
