// The phrase tables and the choice of table.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/datapolicy/ui/Translator.h"

namespace {

namespace DP = TarvellGames::Framework::Services::DataPolicy;
using DP::SupportedLanguage;
using DP::Translator;

// Starts each test with a fresh logger and a fresh translator, since both are shared by the whole
// process. The language one test picks would otherwise be the starting point of the next.
class PhraseTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TarvellGames::Framework::Logger::TGLogger::ResetForTests();
    // The plugin is added after the logger reset, which would otherwise drop it, and before a test
    // switches languages, so that each switch is recorded.
    log = std::make_shared<TarvellGames::Framework::Logger::Plugin::TestPlugin>();
    TarvellGames::Framework::Logger::TGLogger::GetPluginContainer().AddPlugin(log);
    Translator::ResetForTests();
  }
  void TearDown() override {
    Translator::ResetForTests();
    TarvellGames::Framework::Logger::TGLogger::ResetForTests();
  }
  // Counts language switches by their log line, since a switch that changed nothing cannot be told
  // from the language alone. It depends on the wording of that message.
  int Switches() const {
    int n = 0;
    for (const auto& e : log->stack())
      if (e->message().find("Switching to language: ") != std::string::npos) ++n;
    return n;
  }
  std::shared_ptr<TarvellGames::Framework::Logger::Plugin::TestPlugin> log;
};

// What a phrase must keep in every language: its placeholders, its link ids
// and balanced bold, colour and link tags.
std::multiset<std::string> Marks(const std::string& text) {
  // A multiset, because a mark that occurs twice in English must occur twice in the translation
  // too. Order is ignored, as word order differs between languages.
  std::multiset<std::string> marks;
  static const std::regex mark(R"(\{[0-9]\}|<link="[A-Za-z]+">)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it)
    marks.insert(it->str());
  return marks;
}
// Opening tags minus closing ones: "<color=#fff>a</color>" gives 1 - 1 = 0.
int Balance(const std::string& text, const std::string& tag) {
  int open = 0;
  for (size_t at = text.find("<" + tag); at != std::string::npos; at = text.find("<" + tag, at + 1)) {
    // The character after the name tells the tag from a longer one that starts the same: for "b",
    // "<b>" counts but "<br>" does not. At the end of the text this reads the terminating zero,
    // which matches neither.
    const char next = text[at + 1 + tag.size()];
    if (next == '>' || next == '=') ++open;
  }
  int close = 0;
  for (size_t at = text.find("</" + tag + ">"); at != std::string::npos; at = text.find("</" + tag + ">", at + 1))
    ++close;
  return open - close;
}

TEST_F(PhraseTableTest, EveryTableHasEveryKeyWithTheSamePlaceholdersLinksAndTags) {
  // English is the reference that the other tables are measured against.
  const auto english = DP::SupportedLanguagePrototype::CreateTranslator(SupportedLanguage::EN);
  // A phrase added to the list or taken from it needs this number changed, and the one for the
  // tables below.
  ASSERT_EQ(DP::Phrase::All().size(), 50u);
  for (int number : DP::SupportedLanguagePrototype::ToIntArray()) {
    const auto table = DP::SupportedLanguagePrototype::CreateTranslator(static_cast<SupportedLanguage>(number));
    ASSERT_TRUE(table);
    SCOPED_TRACE(DP::SupportedLanguageName(table->Language()));
    EXPECT_EQ(static_cast<int>(table->Language()), number);
    EXPECT_EQ(table->Phrases().size(), 50u);
    // Asks for each key by name, so a table with the right count but a misspelt key still fails.
    for (const std::string& key : DP::Phrase::All()) {
      ASSERT_TRUE(table->HasPhrase(key)) << key;
      const std::string text = table->GetPhrase(key);
      EXPECT_FALSE(text.empty()) << key;
      EXPECT_EQ(Marks(text), Marks(english->GetPhrase(key))) << key;
      // Compared with the English balance and not with zero, so a phrase that leaves a tag open
      // there must do the same in each language.
      for (const char* tag : {"b", "color", "link"})
        EXPECT_EQ(Balance(text, tag), Balance(english->GetPhrase(key), tag)) << key << " " << tag;
    }
  }
}

// Pins the short labels in each language, so that swapped rows, such as accept and deny, are
// caught. The test above would pass them, because they carry no marks.
TEST_F(PhraseTableTest, TheButtonLabelsReadAsTheirMeaning) {
  struct Labels {
    SupportedLanguage language;
    const char *accept, *consentAccept, *deny, *ok, *on, *off;
  };
  const std::vector<Labels> cases{
      {SupportedLanguage::EN, "ACCEPT", "Agree", "Decline", "Ok", "ON", "OFF"},
      {SupportedLanguage::FR, "Accepter", "Accepter", "Refuser", "Ok", "Oui", "Non"},
      {SupportedLanguage::DE, "Annehmen", "Zustimmen", "Ablehnen", "Ok", "Ja", "Nein"},
      {SupportedLanguage::IT, "ACCETTA", "Accetta", "Rifiuta", "Ok", "Sì", "No"},
      {SupportedLanguage::JP, "許可する", "同意", "拒否", "Ok", "ON", "OFF"},
      {SupportedLanguage::KR, "수락", "동의", "거절", "확인", "ON", "OFF"},
      {SupportedLanguage::RU, "Принять", "Согласиться", "Отклонить", "Ok", "ON", "OFF"},
      {SupportedLanguage::ES, "Aceptar", "Aceptar", "Rechazar", "OK", "Sí", "No"},
      {SupportedLanguage::CH, "接受", "同意", "拒绝", "确定", "ON", "OFF"},
  };
  for (const auto& c : cases) {
    const auto t = DP::SupportedLanguagePrototype::CreateTranslator(c.language);
    SCOPED_TRACE(DP::SupportedLanguageName(c.language));
    EXPECT_EQ(t->GetPhrase("Notice_Accept"), c.accept);
    EXPECT_EQ(t->GetPhrase("Consent_Accept"), c.consentAccept);
    EXPECT_EQ(t->GetPhrase("Consent_Deny"), c.deny);
    EXPECT_EQ(t->GetPhrase("Consent_Ok"), c.ok);
    EXPECT_EQ(t->GetPhrase("Consent_On"), c.on);
    EXPECT_EQ(t->GetPhrase("Consent_Off"), c.off);
  }
}

TEST_F(PhraseTableTest, TheSystemLanguageChoosesTheTable) {
  // Names without a table of their own, here traditional Chinese and Portuguese, fall back to
  // English.
  const std::vector<std::pair<std::string, SupportedLanguage>> cases{
      {"French", SupportedLanguage::FR},      {"German", SupportedLanguage::DE},
      {"Japanese", SupportedLanguage::JP},    {"ChineseSimplified", SupportedLanguage::CH},
      {"ChineseTraditional", SupportedLanguage::EN}, {"Portuguese", SupportedLanguage::EN},
      {"Spanish", SupportedLanguage::ES},
  };
  for (const auto& [name, expected] : cases) {
    Translator::SwitchTranslationViaSystemLanguageString(name);
    EXPECT_EQ(Translator::Instance().Language(), expected) << name;
  }
  // Italian is set first so that the two outcomes can be told apart: a text that is no language
  // name must leave the table alone, while a fallback would show up as English.
  Translator::SwitchTranslation(SupportedLanguage::IT);
  // Names are matched with their exact case, and locale codes are not accepted.
  for (const char* notALanguage : {"french", "fr_FR", ""}) {
    Translator::SwitchTranslationViaSystemLanguageString(notALanguage);
    EXPECT_EQ(Translator::Instance().Language(), SupportedLanguage::IT) << notALanguage;
  }
}

TEST_F(PhraseTableTest, SwitchingToTheCurrentLanguageKeepsTheTable) {
  EXPECT_EQ(Translator::Instance().Language(), SupportedLanguage::EN);
  EXPECT_FALSE(Translator::Instance().NeedsCustomFont());
  Translator::SwitchTranslation(SupportedLanguage::FR);
  // Comparing addresses shows whether the table was built again, which the language alone would
  // not tell.
  const Translator* first = &Translator::Instance();
  Translator::SwitchTranslation(SupportedLanguage::FR);
  EXPECT_EQ(&Translator::Instance(), first);
  // Two calls for French but one switch: the second call must neither build a table nor log.
  EXPECT_EQ(Switches(), 1);
  // Japanese needs a font of its own, unlike the English table at the start.
  Translator::SwitchTranslation(SupportedLanguage::JP);
  EXPECT_TRUE(Translator::Instance().NeedsCustomFont());
}

TEST_F(PhraseTableTest, PhrasesAreFormattedAndMissingOnesShowTheirKey) {
  const Translator& en = Translator::Instance();
  const std::string body = en.GetPhrase("Consent_Body", {"Corvaxa"});
  EXPECT_NE(body.find("advertising from Corvaxa and our ad partners"), std::string::npos);
  EXPECT_EQ(body.find("{0}"), std::string::npos);
  // A missing phrase gives its key in braces, so the gap is visible on screen and nothing fails.
  // Arguments are listed after it, parted by commas.
  EXPECT_EQ(en.GetPhrase("No_Such_Key"), "{No_Such_Key}");
  EXPECT_EQ(en.GetPhrase("No_Such_Key", {"Corvaxa"}), "{No_Such_Key with ARGS  Corvaxa}");
  EXPECT_EQ(en.GetPhrase("No_Such_Key", {"a", "b"}), "{No_Such_Key with ARGS  a, b}");
  EXPECT_EQ(en.GetPhrase("Notice_Accept", {}), "ACCEPT");
  // One argument for two placeholders: the second stays as it is.
  EXPECT_NE(en.GetPhrase("Notice_BodyForExistingPlayers", {"Sowmere"}).find("{1}"), std::string::npos);
}

TEST_F(PhraseTableTest, AServerDocumentReplacesOnlyKnownPhrases) {
  Translator& en = Translator::Instance();
  // The document changes phrases the table already has. An unknown key such as Made_Up must not be
  // added, so a server cannot bring in new phrases.
  en.SetTranslationsFromJSON(R"({"languageText":{"language":"EN","Error_Ok":"Fine","Made_Up":"x"}})");
  EXPECT_EQ(en.GetPhrase("Error_Ok"), "Fine");
  EXPECT_FALSE(en.HasPhrase("Made_Up"));
  // An empty text, a wrong outer type and a phrase that is not a string must all be ignored
  // without an error. The earlier replacement has to survive, so a bad document does not reset the
  // table either.
  for (const char* odd : {"", "[]", R"({"languageText":3})", R"({"languageText":{"Error_Ok":1}})"}) {
    en.SetTranslationsFromJSON(odd);
    EXPECT_EQ(Translator::Instance().GetPhrase("Error_Ok"), "Fine") << odd;
  }
}

}  // namespace
