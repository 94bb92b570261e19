/*
 * Stands in for a real back end by writing a log line for each call and sending nothing. Start
 * makes it ready without reading any configuration, so it does not hold up a service that lists
 * it. The lines go through Line, which gives them one level and colour.
 */
#include "framework/analytics/service/MockAnalyticsAdapter.h"

#include "framework/core/logger/TGLogger.h"

namespace TarvellGames::Framework::Services::Analytics {

void MockAnalyticsAdapter::Line(const std::string& text) {
  logger().Log(Logger::LogLevel::Custom, text, Logger::TGLogger::DEFAULT_MOCK_LOG_COLOR);
}

void MockAnalyticsAdapter::Start() {
  isReady = true;
  Line("Mock Analytics starting.");
}

void MockAnalyticsAdapter::Destroy() { Line("Mock Analytics destroying."); }

// The empty any looks the same to callers as an unknown implementation id.
std::any MockAnalyticsAdapter::CreateServerRevenueEvent(int i_amount, const std::optional<AnalyticsParameters>&) {
  Line("Creating Server Revenue Event: " + std::to_string(i_amount));
  return {};
}

void MockAnalyticsAdapter::TrackRevenue(int i_amount, const std::optional<AnalyticsParameters>&) {
  Line("Tracking Revenue: " + std::to_string(i_amount));
}

void MockAnalyticsAdapter::TrackEvent(const std::string& i_eventName, const std::optional<AnalyticsParameters>&) {
  Line("Tracking Event: " + i_eventName);
}

// Only the key is logged; the function is neither kept nor called.
void MockAnalyticsAdapter::AddConfigFromContext(const std::string& i_key, std::function<std::string()>) {
  Line("Adding config from context: " + i_key);
}

void MockAnalyticsAdapter::RemoveConfigFromContext(const std::string& i_key) {
  Line("Removing config from context: " + i_key);
}

void MockAnalyticsAdapter::DestroyAnalyticsData() { Line("Destroy Analytics Data called..."); }

}  // namespace TarvellGames::Framework::Services::Analytics
