/*
 * Maps a language number to a newly built phrase table, which the caller owns.
 */
#include "framework/datapolicy/ui/PhraseTables.h"

namespace TarvellGames::Framework::Services::DataPolicy {

std::unique_ptr<Translator> SupportedLanguagePrototype::CreateTranslator(SupportedLanguage language) {
  using namespace Translations;
  switch (language) {
    case SupportedLanguage::EN: return std::make_unique<Table>(language, false, EnglishPhrases());
    case SupportedLanguage::FR: return std::make_unique<Table>(language, false, FrenchPhrases());
    case SupportedLanguage::DE: return std::make_unique<Table>(language, false, GermanPhrases());
    case SupportedLanguage::IT: return std::make_unique<Table>(language, false, ItalianPhrases());
    // True marks a language that needs the custom font; here these are Japanese, Korean, Russian
    // and Chinese.
    case SupportedLanguage::JP: return std::make_unique<Table>(language, true, JapanesePhrases());
    case SupportedLanguage::KR: return std::make_unique<Table>(language, true, KoreanPhrases());
    case SupportedLanguage::RU: return std::make_unique<Table>(language, true, RussianPhrases());
    case SupportedLanguage::ES: return std::make_unique<Table>(language, false, SpanishPhrases());
    case SupportedLanguage::CH: return std::make_unique<Table>(language, true, ChinesePhrases());
  }
  // Reached when the enum holds a number without a case, such as 11 from a cast; SwitchTranslation
  // then keeps the table it has.
  return nullptr;
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
