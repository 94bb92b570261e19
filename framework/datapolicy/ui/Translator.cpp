/*
 * Keeps the one current phrase table of the process and answers phrase lookups from it. Each way
 * of switching ends in SwitchTranslation: a system language becomes its name, the name is parsed
 * to a number, and the number selects a supported language or English. Phrases, server
 * replacements and the font found belong to a table object, so a switch to another language starts
 * again from the built-in texts. References from Instance hold until the next switch or reset.
 */
#include "framework/datapolicy/ui/Translator.h"

#include <nlohmann/json.hpp>

#include "framework/core/common/Format.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/scene/Resources.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {

std::unique_ptr<Translator>& Current() {
  static std::unique_ptr<Translator> instance;
  return instance;
}

const Logger::LogWriter& Log() {
  static Logger::LogWriter writer;
  // Asked for again on later calls as long as the writer is not valid.
  if (!writer.valid()) writer = Logger::TGLogger::GetLogWriter("Translator");
  return writer;
}

}  // namespace

const char* SupportedLanguageName(SupportedLanguage language) {
  switch (language) {
    case SupportedLanguage::EN: return "EN";
    case SupportedLanguage::FR: return "FR";
    case SupportedLanguage::DE: return "DE";
    case SupportedLanguage::IT: return "IT";
    case SupportedLanguage::JP: return "JP";
    case SupportedLanguage::KR: return "KR";
    case SupportedLanguage::RU: return "RU";
    case SupportedLanguage::ES: return "ES";
    case SupportedLanguage::CH: return "CH";
  }
  return "EN";
}

Translator& Translator::Instance() {
  auto& current = Current();
  if (!current) current = SupportedLanguagePrototype::CreateTranslator(SupportedLanguage::EN);
  return *current;
}

void Translator::ResetForTests() { Current().reset(); }

void Translator::SwitchTranslation(SupportedLanguage language) {
  auto& current = Current();
  // Asking for the language already in use keeps the table together with the phrases a server
  // document has replaced in it.
  if (current && current->Language() == language) return;
  auto table = SupportedLanguagePrototype::CreateTranslator(language);
  // A number without a table leaves the current one in place.
  if (!table) return;
  current = std::move(table);
  Log().Debug(std::string("Switching to language: ") + SupportedLanguageName(language));
}

void Translator::SwitchTranslationViaSystemLanguage(Platform::SystemLanguage language) {
  SwitchTranslationViaSystemLanguageString(Platform::SystemLanguageName(language));
}

void Translator::SwitchTranslationViaSystemLanguageString(const std::string& systemLanguage) {
  const auto language = Platform::ParseSystemLanguage(systemLanguage);
  if (!language) return;
  const int number = static_cast<int>(*language);
  SupportedLanguage chosen = SupportedLanguage::EN;
  // French is parsed to 14, which is in the list, so FR is chosen; a language that parses but is
  // not listed keeps EN.
  for (int supported : SupportedLanguagePrototype::ToIntArray())
    if (supported == number) chosen = static_cast<SupportedLanguage>(number);
  SwitchTranslation(chosen);
}

std::string Translator::GetPhrase(const std::string& phraseKey) const {
  auto it = phraseMap.find(phraseKey);
  return it == phraseMap.end() ? "{" + phraseKey + "}" : it->second;
}

std::string Translator::GetPhrase(const std::string& phraseKey, const std::vector<std::string>& parameters) const {
  // Without parameters the text is returned unformatted, so a placeholder such as {0} stays
  // visible.
  if (parameters.empty()) return GetPhrase(phraseKey);
  auto it = phraseMap.find(phraseKey);
  if (it == phraseMap.end()) {
    std::string out = "{" + phraseKey + " with ARGS ";
    // A missing key K with parameters a and b reads as {K with ARGS a, b}, with two spaces after
    // ARGS.
    for (size_t i = 0; i < parameters.size(); ++i) out += (i ? ", " : " ") + parameters[i];
    return out + "}";
  }
  return Common::FormatComposite(it->second, parameters);
}

std::shared_ptr<FontAsset> Translator::GetCustomFontAsset() {
  if (!fontLoaded_) {
    // Set before the search, so that a table for which neither asset exists does not search again.
    fontLoaded_ = true;
    for (const char* name : {"GDPRAssets/GDPRCustomFontAsset_Spec", "GDPRCustomFontAsset"})
      if (Platform::Resources::LoadText(name)) {
        customFontAsset_ = std::make_shared<FontAsset>(FontAsset{name});
        break;
      }
  }
  return customFontAsset_;
}

void Translator::SetTranslationsFromJSON(const std::string& jsonText) {
  // With false as the last argument, bad JSON gives a discarded value instead of an exception.
  const nlohmann::json document = nlohmann::json::parse(jsonText, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return;
  auto member = document.find("languageText");
  if (member == document.end()) return;
  nlohmann::json texts = *member;
  if (texts.is_string()) texts = nlohmann::json::parse(texts.get<std::string>(), nullptr, false);
  if (texts.is_discarded() || !texts.is_object()) return;
  // All values are checked before the first is written, so one number or null among the texts
  // leaves every phrase as it was.
  for (const auto& [key, value] : texts.items())
    if (!value.is_string()) return;
  for (const auto& [key, value] : texts.items()) {
    if (key == "language") {
      if (value.get<std::string>() != SupportedLanguageName(Language()))
        SwitchTranslationViaSystemLanguageString(value.get<std::string>());
      continue;
    }
    auto it = phraseMap.find(key);
    if (it == phraseMap.end()) {
      Log().Warning("Key is not exists in translation: " + key);
      continue;
    }
    it->second = value.get<std::string>();
  }
}

// These are the SupportedLanguage values; a language added to the enum alone would not be matched
// by name and would give English.
std::vector<int> SupportedLanguagePrototype::ToIntArray() { return {10, 14, 15, 21, 22, 23, 30, 34, 40}; }

const std::vector<std::string>& Phrase::All() {
  // Kept by hand beside the constants: the macro declares each name but does not list it here.
  static const std::vector<std::string> keys{
      Notice_Title, Notice_BodyForNewPlayers, Notice_BodyForExistingPlayers, Notice_Accept, Consent_Title,
      Consent_Body, Consent_Accept, Consent_Deny, Consent_Ok, Consent_On, Consent_Off, ShowMyData_Title,
      ShowMyData_Body, ShowMyData_EmailTitle, ShowMyData_EnterCode, ShowMyData_Submit, ShowMyData_EmailMessage,
      PrivacySettings_TermsOfService, PrivacySettings_PrivacySettings, PrivacySettings_ChangeConsentStatus,
      PrivacySettings_DeleteMyData, PrivacySettings_ShowMyData, DeleteMyData_Title, DeleteMyData_Body,
      DeleteMyData_ConfirmationBody, DeleteMyData_Yes, DeleteMyData_Cancel, DeleteMyDataConfirmation_Title,
      DeleteMyDataConfirmation_Body, DeleteMyDataConfirmation_ConfirmationBody, DeleteMyDataConfirmation_Yes,
      DeleteMyDataConfirmation_Cancel, DeletedData_Title, DeletedData_Body, DeletedData_Ok, Success_Title,
      Success_Body, Success_Ok, Confirmation_Title, Confirmation_Body, Confirmation_Code,
      Confirmation_RequestNewCode, Confirmation_Submit, Confirmation_CodeMessage, Error_Title, Error_Body, Error_Ok,
      Connection_Error_Title, Connection_Error_Body, Connection_Error_Ok};
  return keys;
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
