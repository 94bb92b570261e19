/*
 * Makes each non-English table from a fresh copy of the English phrases with six button labels
 * replaced, so titles and bodies stay English.
 */
#include "framework/datapolicy/ui/PhraseTables.h"

namespace TarvellGames::Framework::Services::DataPolicy::Translations {

namespace {
// English texts under the language's own button labels.
std::map<std::string, std::string> WithLabels(std::initializer_list<const char*> labels) {
  auto phrases = EnglishPhrases();
  // The order here is the order of the labels in every call below: for French the third label,
  // Refuser, goes to Consent_Deny and the fifth, Oui, to Consent_On.
  const char* keys[] = {"Notice_Accept", "Consent_Accept", "Consent_Deny", "Consent_Ok", "Consent_On", "Consent_Off"};
  size_t i = 0;
  // A list must have at most six labels, because i indexes keys directly; with a shorter list the
  // last keys would keep their English text.
  for (const char* label : labels) phrases[keys[i++]] = label;
  return phrases;
}
}  // namespace

std::map<std::string, std::string> FrenchPhrases() { return WithLabels({"Accepter", "Accepter", "Refuser", "Ok", "Oui", "Non"}); }
std::map<std::string, std::string> GermanPhrases() { return WithLabels({"Annehmen", "Zustimmen", "Ablehnen", "Ok", "Ja", "Nein"}); }
std::map<std::string, std::string> ItalianPhrases() { return WithLabels({"ACCETTA", "Accetta", "Rifiuta", "Ok", "Sì", "No"}); }
std::map<std::string, std::string> JapanesePhrases() { return WithLabels({"許可する", "同意", "拒否", "Ok", "ON", "OFF"}); }
std::map<std::string, std::string> KoreanPhrases() { return WithLabels({"수락", "동의", "거절", "확인", "ON", "OFF"}); }
std::map<std::string, std::string> RussianPhrases() { return WithLabels({"Принять", "Согласиться", "Отклонить", "Ok", "ON", "OFF"}); }
std::map<std::string, std::string> SpanishPhrases() { return WithLabels({"Aceptar", "Aceptar", "Rechazar", "OK", "Sí", "No"}); }
std::map<std::string, std::string> ChinesePhrases() { return WithLabels({"接受", "同意", "拒绝", "确定", "ON", "OFF"}); }

}  // namespace TarvellGames::Framework::Services::DataPolicy::Translations
