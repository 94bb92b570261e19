/*
 * Reads the SDK's encryption and buffer settings, with a fallback for the buffer size.
 */
#include "framework/analytics/sdk/SdkSettings.h"

#include "platform/scene/Settings.h"

namespace TGAnalytics::SDK {

Crypter SdkSettings::MakeCrypter() {
  return Crypter(Crypter::KeyFromSetting(SETTING__ENCRYPTION_KEY), Crypter::IvFromSetting(SETTING__ENCRYPTION_IV));
}

size_t SdkSettings::MaxBufferedEvents() {
  const double value = Platform::Settings::GetNumber(SETTING__MAX_BUFFERED_EVENTS, DEFAULT_MAX_BUFFERED_EVENTS);
  // Values below 1 give the default of 5000, and fractions are cut: 2.9 becomes 2.
  return value >= 1 ? static_cast<size_t>(value) : DEFAULT_MAX_BUFFERED_EVENTS;
}

}  // namespace TGAnalytics::SDK
