/*
 * Declares the translator class behind every built-in table and the functions that supply its
 * phrases; CreateTranslator pairs the two.
 */
#pragma once
// The nine built-in phrase tables.
#include "framework/datapolicy/ui/Translator.h"

namespace TarvellGames::Framework::Services::DataPolicy::Translations {

// Language and font flag are fixed at construction, while the phrases sit in the base class, whose
// lookups and server replacements work on them.
class Table : public Translator {
 public:
  Table(SupportedLanguage language, bool needsCustomFont, std::map<std::string, std::string> phrases)
      : language_(language), needsCustomFont_(needsCustomFont) {
    // Assigned in the body because a base class member cannot be named in this initializer list.
    phraseMap = std::move(phrases);
  }
  SupportedLanguage Language() const override { return language_; }
  bool NeedsCustomFont() const override { return needsCustomFont_; }

 private:
  SupportedLanguage language_;
  bool needsCustomFont_;
};

std::map<std::string, std::string> EnglishPhrases();
std::map<std::string, std::string> FrenchPhrases();
std::map<std::string, std::string> GermanPhrases();
std::map<std::string, std::string> ItalianPhrases();
std::map<std::string, std::string> JapanesePhrases();
std::map<std::string, std::string> KoreanPhrases();
std::map<std::string, std::string> RussianPhrases();
std::map<std::string, std::string> SpanishPhrases();
std::map<std::string, std::string> ChinesePhrases();

}  // namespace TarvellGames::Framework::Services::DataPolicy::Translations
