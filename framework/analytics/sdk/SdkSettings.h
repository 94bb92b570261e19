#pragma once
// The event SDK's settings: the key and IV shared by its local store and its
// event buffer, and the most events its buffer keeps.
#include <cstddef>

#include "framework/core/crypto/Crypter.h"

namespace TGAnalytics::SDK {

struct SdkSettings {
  static constexpr const char* SETTING__ENCRYPTION_KEY = "TAnalytics.EncryptionKey";
  static constexpr const char* SETTING__ENCRYPTION_IV = "TAnalytics.EncryptionIV";
  static constexpr const char* SETTING__MAX_BUFFERED_EVENTS = "TAnalytics.MaxBufferedEvents";
  static constexpr size_t DEFAULT_MAX_BUFFERED_EVENTS = 5000;

  // Throws std::invalid_argument when the key or IV setting is missing or malformed.
  static Crypter MakeCrypter();
  static size_t MaxBufferedEvents();
};

}  // namespace TGAnalytics::SDK
