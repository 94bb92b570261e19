/*
 * Defines the framework's language codes, the helpers that name them and derive them from the
 * device, and the table that pairs the codes with their texts.
 */
#pragma once
#include <cstdint>
#include <string>

#include "framework/core/utils/CommonUtils.h"
#include "platform/device/Device.h"

namespace TarvellGames::Framework::Core {

// The numbers are written out, so a language added in the middle does not shift the others. NONE
// is 0, which is also what a value-initialised Language holds.
enum class Language : int32_t { NONE = 0, DE = 1, EN = 2, ES = 3, FR = 4, IT = 5, PT_BR = 6, RU = 7, TR = 8 };

class LanguageExtensions {
 public:
  // The language's own name ("Deutsch", "Türkçe", ...); "English" for any other value.
  static std::string GetName(Language language);
  // The device's system language; anything not listed is EN.
  static Language ToLanguage(Platform::SystemLanguage systemLanguage);
};

}  // namespace TarvellGames::Framework::Core

// Stands outside the namespace, hence the fully qualified names. A new enumerator needs its own
// pair here.
TG_ENUM_NAMES(TarvellGames::Framework::Core::Language, {TarvellGames::Framework::Core::Language::NONE, "NONE"},
              {TarvellGames::Framework::Core::Language::DE, "DE"}, {TarvellGames::Framework::Core::Language::EN, "EN"},
              {TarvellGames::Framework::Core::Language::ES, "ES"}, {TarvellGames::Framework::Core::Language::FR, "FR"},
              {TarvellGames::Framework::Core::Language::IT, "IT"},
              {TarvellGames::Framework::Core::Language::PT_BR, "PT_BR"},
              {TarvellGames::Framework::Core::Language::RU, "RU"}, {TarvellGames::Framework::Core::Language::TR, "TR"})
