/*
 * Builds the parameters of an ad event and sends them to the registered analytics service. The
 * event's own keys go in first and the extra ones last, so a clash is found before anything is
 * sent.
 */
#include "framework/advertising/AdUtility.h"

#include <stdexcept>

#include "platform/core/Console.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Advertising {

void AdUtility::RegisterProvider(std::shared_ptr<Services::Analytics::IAnalyticsService> provider) {
  analytics_ = std::move(provider);
}

void AdUtility::SetExtraAnalyticParameters(std::optional<Parameters> parameters) { extra_ = std::move(parameters); }

std::string AdUtility::NetworkShortName() { return Platform::Settings::GetString("AdUtility.NetworkShortName", "nw"); }

void AdUtility::AppendAnalyticsParameters(Parameters& parameters) const {
  if (!extra_) return;
  for (const auto& [key, value] : *extra_) {
    // The check runs key by key, so extras ahead of the repeated one are already in the map when
    // this throws; TrackAdEvent drops its map then.
    if (parameters.contains(key)) throw std::invalid_argument("An item with the same key has already been added: " + key);
    parameters.insert_or_assign(key, value);
  }
}

void AdUtility::TrackAdEvent(const std::string& type, const std::string& adUnitID,
                             const std::optional<std::string>& networkType,
                             const std::optional<NetworkData>& networkData) {
  if (!analytics_) return;
  Parameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("ad_unit_id", adUnitID);
  // A missing network name is sent as empty text, so the key is present in each event.
  p.insert_or_assign("network_type", networkType.value_or(""));
  if (networkData) {
    auto id = networkData->find("adUnitID");
    if (id != networkData->end()) p.insert_or_assign(NetworkShortName() + "_adUnitID", NetworkDataValueText(id->second));
  }
  try {
    AppendAnalyticsParameters(p);
  } catch (const std::invalid_argument& e) {
    Platform::Console::LogError(std::string("[AdUtility] ") + e.what());
    return;
  }
  analytics_->TrackEvent(EVENT_NAME, p);
}

}  // namespace TarvellGames::Framework::Advertising
