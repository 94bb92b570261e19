#pragma once
// The analytics service as the rest of the framework and the game see it: named
// events and revenue with text parameters, handed on to the service's analytics
// back ends. It sits in the core so that lower libraries (the persistency
// service reports inconsistencies through it) can reach it by interface:
//
//   auto analytics = ServiceLocator::Instance().TryGetService<IAnalyticsService>();
//   if (analytics) analytics->TrackEvent("data_adapter_inconsistency", AnalyticsParameters{{"key", key}});
//   analytics->TrackEvent("event_day_7", std::nullopt);   // an event without parameters
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/core/services/IService.h"
#include "platform/core/OrderedMap.h"

namespace TarvellGames::Framework::Services::Analytics {

// Event and revenue parameters, text to text, in the order the caller added them.
using AnalyticsParameters = Platform::OrderedMap<std::string, std::string>;

// The value of a parameter that is present with no value: the event SDK sends
// it as null. A lone NUL, which no parameter text holds.
inline const std::string ANALYTICS_NULL_VALUE(1, '\0');

// A notice from one analytics back end to the others, passed through the service.
class AnalyticsImplementationEvent {
 public:
  AnalyticsImplementationEvent(std::string i_type, std::any i_data) : type(std::move(i_type)), data(std::move(i_data)) {}
  virtual ~AnalyticsImplementationEvent() = default;

  std::string type;
  std::any data;
};

class IAnalyticsService : public virtual IService {
 public:
  // The revenue record built by the back end whose implementation id is given;
  // an empty value when the id is empty or no back end has it.
  virtual std::any CreateServerRevenueEvent(const std::string& i_implementation, int i_amount,
                                            const std::optional<AnalyticsParameters>& i_parameters) = 0;
  virtual void TrackRevenue(int amount, const std::optional<AnalyticsParameters>& parameters) = 0;
  // Refused, with a critical log line, while the service is not ready.
  virtual void TrackEvent(const std::string& eventName, const std::optional<AnalyticsParameters>& eventData) = 0;
  virtual void PublishEvent(std::shared_ptr<AnalyticsImplementationEvent> e) = 0;
  // Deletes the analytics data kept on the device.
  virtual void DestroyAnalyticsData() = 0;
  // True once every back end is ready; until then events are dropped. The
  // persistency service asks before it counts a report as delivered.
  virtual bool IsReady() const = 0;
};

}  // namespace TarvellGames::Framework::Services::Analytics
