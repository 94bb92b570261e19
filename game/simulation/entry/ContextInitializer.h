#pragma once
// Writes the configuration contexts of the analytics, A/B test (the game's
// data variant test) and data-policy services before the bootstrap runs. The tokens and the data-policy API's shared secret
// are deployment configuration and come from the settings:
//   "AnalyticsService.AttributionAppToken", "AnalyticsService.AttributionAttributionEventToken",
//   "AnalyticsService.AttributionRevenueEventToken",
//   "AnalyticsService.AttributionCustomEventTokenMap.<event name>" (one per milestone event),
//   "GDPRClientService.HashSecretCode".
// None of them is ever logged. Every write keeps a value already there.
#include <string>

class ContextInitializer {
 public:
  // The milestone events that have an attribution token.
  static constexpr const char* kCustomTokenEvents[] = {"event_day_7", "event_day_30", "event_tutorial_complete"};

  static void Initialize();
  // The platform preferences' "game_index" (0 when absent) in decimal.
  static std::string getGameIndex();
};
