/*
 * Two plain switches: one turns the framework's language value into a display name, the other
 * turns the platform's system language into the framework's value. Both fall back to English, so a
 * caller gets a usable result for any input.
 */
#include "framework/core/utils/Language.h"

namespace TarvellGames::Framework::Core {

std::string LanguageExtensions::GetName(Language language) {
  switch (language) {
    case Language::DE: return "Deutsch";
    case Language::EN: return "English";
    case Language::ES: return "Español";
    case Language::FR: return "Français";
    case Language::IT: return "Italiano";
    case Language::PT_BR: return "Português (BR)";
    case Language::RU: return "русский язык";
    case Language::TR: return "Türkçe";
    // NONE lands here too, as does an integer cast to Language that matches no enumerator.
    default: return "English";
  }
}

Language LanguageExtensions::ToLanguage(Platform::SystemLanguage systemLanguage) {
  using Platform::SystemLanguage;
  switch (systemLanguage) {
    case SystemLanguage::English: return Language::EN;
    case SystemLanguage::French: return Language::FR;
    case SystemLanguage::German: return Language::DE;
    case SystemLanguage::Italian: return Language::IT;
    // PT_BR is the one Portuguese value in Language, so a Portuguese device gets the Brazilian
    // variant.
    case SystemLanguage::Portuguese: return Language::PT_BR;
    case SystemLanguage::Russian: return Language::RU;
    case SystemLanguage::Spanish: return Language::ES;
    case SystemLanguage::Turkish: return Language::TR;
    default: return Language::EN;
  }
}

}  // namespace TarvellGames::Framework::Core
