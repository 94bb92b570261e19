#pragma once
// The consent dialogs' phrase tables. One table is current for the whole
// process (English until a switch); the consent service picks it from the
// device's system language at start. A key the table lacks reads as the key
// in braces, so a missing text shows on screen.
//
//   Translator::SwitchTranslationViaSystemLanguage(Platform::Device::systemLanguage());
//   label.text = Translator::Instance().GetPhrase(Phrase::Consent_Title);
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Device.h"

namespace TarvellGames::Framework::Services::DataPolicy {

// The languages with a table; each value is the engine's number of the language.
enum class SupportedLanguage : int32_t { EN = 10, FR = 14, DE = 15, IT = 21, JP = 22, KR = 23, RU = 30, ES = 34, CH = 40 };
const char* SupportedLanguageName(SupportedLanguage language);

// A font for scripts the dialogs' default font lacks (a named asset).
struct FontAsset {
  std::string name;
};

class Translator {
 public:
  Translator() = default;
  virtual ~Translator() = default;

  virtual SupportedLanguage Language() const { return SupportedLanguage::EN; }
  virtual bool NeedsCustomFont() const { return false; }

  // The current table; an English one is made on first use.
  static Translator& Instance();
  static void SwitchTranslation(SupportedLanguage language);
  static void SwitchTranslationViaSystemLanguage(Platform::SystemLanguage language);
  // The engine's exact language name ("French"); an unsupported language gives
  // English, a text that names no language changes nothing.
  static void SwitchTranslationViaSystemLanguageString(const std::string& systemLanguage);

  std::string GetPhrase(const std::string& phraseKey) const;
  // {0}, {1} ... are replaced by the parameters.
  std::string GetPhrase(const std::string& phraseKey, const std::vector<std::string>& parameters) const;
  bool HasPhrase(const std::string& phraseKey) const { return phraseMap.count(phraseKey) != 0; }
  const std::map<std::string, std::string>& Phrases() const { return phraseMap; }

  // The custom font ("GDPRAssets/GDPRCustomFontAsset_Spec", else
  // "GDPRCustomFontAsset"), loaded on first request; null when neither exists.
  std::shared_ptr<FontAsset> GetCustomFontAsset();

  // Replaces phrases from a server document {"languageText": {"language": ..., key: text, ...}}
  // (the member may also be that object as JSON text). Unknown keys are
  // skipped with a warning; a document of another shape changes nothing.
  void SetTranslationsFromJSON(const std::string& jsonText);

  // Forgets the current table (tests).
  static void ResetForTests();

 protected:
  std::map<std::string, std::string> phraseMap;

 private:
  std::shared_ptr<FontAsset> customFontAsset_;
  bool fontLoaded_ = false;
};

class SupportedLanguagePrototype {
 public:
  // A new table of that language; null for a number without one.
  static std::unique_ptr<Translator> CreateTranslator(SupportedLanguage language);
  static std::vector<int> ToIntArray();
};

// The phrase keys; each constant's value is its own name.
struct Phrase {
#define TG_PHRASE(name) static constexpr const char* name = #name;
  TG_PHRASE(Notice_Title)
  TG_PHRASE(Notice_BodyForNewPlayers)
  TG_PHRASE(Notice_BodyForExistingPlayers)
  TG_PHRASE(Notice_Accept)
  TG_PHRASE(Consent_Title)
  TG_PHRASE(Consent_Body)
  TG_PHRASE(Consent_Accept)
  TG_PHRASE(Consent_Deny)
  TG_PHRASE(Consent_Ok)
  TG_PHRASE(Consent_On)
  TG_PHRASE(Consent_Off)
  TG_PHRASE(ShowMyData_Title)
  TG_PHRASE(ShowMyData_Body)
  TG_PHRASE(ShowMyData_EmailTitle)
  TG_PHRASE(ShowMyData_EnterCode)
  TG_PHRASE(ShowMyData_Submit)
  TG_PHRASE(ShowMyData_EmailMessage)
  TG_PHRASE(PrivacySettings_TermsOfService)
  TG_PHRASE(PrivacySettings_PrivacySettings)
  TG_PHRASE(PrivacySettings_ChangeConsentStatus)
  TG_PHRASE(PrivacySettings_DeleteMyData)
  TG_PHRASE(PrivacySettings_ShowMyData)
  TG_PHRASE(DeleteMyData_Title)
  TG_PHRASE(DeleteMyData_Body)
  TG_PHRASE(DeleteMyData_ConfirmationBody)
  TG_PHRASE(DeleteMyData_Yes)
  TG_PHRASE(DeleteMyData_Cancel)
  TG_PHRASE(DeleteMyDataConfirmation_Title)
  TG_PHRASE(DeleteMyDataConfirmation_Body)
  TG_PHRASE(DeleteMyDataConfirmation_ConfirmationBody)
  TG_PHRASE(DeleteMyDataConfirmation_Yes)
  TG_PHRASE(DeleteMyDataConfirmation_Cancel)
  TG_PHRASE(DeletedData_Title)
  TG_PHRASE(DeletedData_Body)
  TG_PHRASE(DeletedData_Ok)
  TG_PHRASE(Success_Title)
  TG_PHRASE(Success_Body)
  TG_PHRASE(Success_Ok)
  TG_PHRASE(Confirmation_Title)
  TG_PHRASE(Confirmation_Body)
  TG_PHRASE(Confirmation_Code)
  TG_PHRASE(Confirmation_RequestNewCode)
  TG_PHRASE(Confirmation_Submit)
  TG_PHRASE(Confirmation_CodeMessage)
  TG_PHRASE(Error_Title)
  TG_PHRASE(Error_Body)
  TG_PHRASE(Error_Ok)
  TG_PHRASE(Connection_Error_Title)
  TG_PHRASE(Connection_Error_Body)
  TG_PHRASE(Connection_Error_Ok)
#undef TG_PHRASE
  // All 50, in table order.
  static const std::vector<std::string>& All();
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
