#pragma once
// The adapter of the maker's analytics event SDK. Its start step reads the
// SDK's configuration from the context "AnalyticsService" and builds the SDK
// (TAnalytics) over it: then it is ready and hands every event to the SDK's
// buffer. A configuration that cannot be read, or SDK settings that are
// missing, leave it not ready (logged). Payload additions reach the SDK too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/analytics/sdk/TAConfig.h"
#include "framework/analytics/sdk/TAnalytics.h"
#include "framework/analytics/service/AbstractAnalyticsAdapter.h"
#include "platform/core/Event.h"

namespace TarvellGames::Framework::Services::Analytics {

class TarvellAnalyticsAdapter : public AbstractAnalyticsAdapter {
 public:
  static constexpr const char* IMPLEMENTATION_ID = "TarvellAnalytics";
  // The event SDK's files in the persistent data directory: the SDK's own list.
  static constexpr const auto& SDK_FILES = TGAnalytics::SDK::TAnalytics::FILES;

  TarvellAnalyticsAdapter();

  void SetService(AnalyticsService* i_service) override;
  void Start() override;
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

  // What the SDK of the loaded analytics service holds, for a person to see.
  struct Counts {
    bool running = false;  // the SDK was built and its data not destroyed
    size_t queued = 0;     // events in its buffer, not yet taken by the back end
    uint64_t sent = 0;     // events the back end took in this run
    uint64_t dropped = 0;  // events dropped because the buffer was full
    int64_t session = 0;   // the session index, 0 while paused
  };
  // Null when no analytics service with this adapter is loaded.
  static std::optional<Counts> LoadedCounts();

  // The running SDK, or null before the start step or when it could not be built.
  TGAnalytics::SDK::TAnalytics* sdk() const { return sdk_.get(); }

 private:
  void OnImplementationEventReceived(const std::shared_ptr<AnalyticsImplementationEvent>& e);

  Platform::Subscription implementationEvents_;
  std::unique_ptr<TGAnalytics::SDK::TAnalytics> sdk_;
};

}  // namespace TarvellGames::Framework::Services::Analytics
