/*
 * Tests the older file store from outside, through its two files, the preferences and the console
 * log. Each case prepares that state, wakes a store and checks what it restored or backed up.
 * Files are written with the same key, IV and salt settings the store names, so the signature can
 * be made right or wrong on purpose. Restarts are simulated by saving the preferences and
 * resetting the engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/crypto/Crypter.h"
#include "framework/persistence/legacy/FilePersistence.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"

namespace {

using TarvellGames::Framework::Services::Database::Crypter;
using TarvellGames::Prototype::Util::FilePersistence;
namespace fs = std::filesystem;

class FilePersistenceTest : public Platform::Testing::EngineFixture {
 protected:
  // The resource root is set before the settings are reloaded, and the key, IV and salt helpers
  // read those settings.
  void SetUp() override {
    EngineFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
  }
  static Crypter TheCrypter() {
    return Crypter(Crypter::KeyFromSetting(FilePersistence::SETTING__KEY),
                   Crypter::IvFromSetting(FilePersistence::SETTING__IV));
  }
  static std::string Salt() { return Platform::Settings::GetString(FilePersistence::SETTING__SALT, ""); }
  // The two files as the older game left them: the data lines and the signature over them.
  static void WriteFiles(const std::vector<std::string>& lines, const std::string& signedText) {
    // Each line is encrypted separately, while the signature is the encrypted hash of plain text
    // chosen by the caller. Both streams are closed by the time this returns, so a store woken
    // next finds the whole content.
    const Crypter crypter = TheCrypter();
    std::ofstream data(FilePersistence::filePath(), std::ios::trunc);
    for (const auto& line : lines) data << crypter.encrypt(line) << "\n";
    std::ofstream(FilePersistence::signaturePath(), std::ios::trunc)
        << crypter.encrypt(TGAnalytics::SDK::MD5Tool::CalculateMD5Hash(signedText)) << "\n";
  }
  static void Restart() {
    // Saved before the reset so that the backup is there for the next store.
    Platform::Preferences::Save();
    Platform::Engine::Reset();
  }
  // Construction alone does not start the store here; Awake is called explicitly, as restoring and
  // migration are expected after it.
  std::unique_ptr<FilePersistence> Wake() {
    auto store = std::make_unique<FilePersistence>();
    store->Awake();
    return store;
  }
  Platform::ConsoleCapture console;
};

TEST_F(FilePersistenceTest, FirstStartCreatesBothFilesEmptyAndMarksTheMigration) {
  auto store = Wake();
  EXPECT_FALSE(store->restored());
  EXPECT_TRUE(fs::exists(FilePersistence::filePath()));
  EXPECT_EQ(fs::file_size(FilePersistence::signaturePath()), 0u);
  EXPECT_EQ(store->GetString("is_old_data_migrated", ""), "true");
  EXPECT_FALSE(Platform::Preferences::HasKey(FilePersistence::USING_BACKUP_KEY)) << "until the first persist";
}

// The accepted signature covers the salt, all lines in order, and the salt again. The two refused
// cases each drop one part of that.
TEST_F(FilePersistenceTest, SignedFilesRestoreTheLastLineAndAnyOtherSignatureIsRefused) {
  const std::vector<std::string> lines{R"({"a":"1","b":"x"})", R"({"a":"2"})"};
  struct Case {
    std::string name;
    std::string signedText;
    bool restored;
  };
  for (const Case& c : std::vector<Case>{{"matching", Salt() + lines[0] + lines[1] + Salt(), true},
                                         {"without the salt", lines[0] + lines[1], false},
                                         {"one line left out", Salt() + lines[1] + Salt(), false}}) {
    SCOPED_TRACE(c.name);
    WriteFiles(lines, c.signedText);
    auto store = Wake();
    EXPECT_EQ(store->restored(), c.restored);
    if (c.restored) {
      // Key a is 1 in the first line and 2 in the last. Key b stands only in the first, so its
      // absence shows that lines are not merged.
      EXPECT_EQ(store->GetString("a", ""), "2");
      EXPECT_FALSE(store->HasKey("b")) << "earlier lines only enter the signature";
      EXPECT_TRUE(console.Contains("[PERSISTENCE] Successfully restored. (" + FilePersistence::filePath() + ")"));
    } else {
      EXPECT_FALSE(store->HasKey("a"));
      // A refused restore leaves the store as on a first start, with the migration mark set.
      EXPECT_EQ(store->GetString("is_old_data_migrated", ""), "true");
    }
  }
  // A damaged line or a line of another key: nothing restored, no crash.
  std::ofstream(FilePersistence::filePath(), std::ios::trunc) << "%%%\n";
  EXPECT_FALSE(Wake()->restored());
}

TEST_F(FilePersistenceTest, WritesAreBackedUpInThePreferencesAndLaidOverAtTheNextStart) {
  {
    // The inner block destroys the store before the preferences are read, so the checks see only
    // what it left behind.
    auto store = Wake();
    store->SetInt("a", 3, true);
    store->SetFloat("f", 1.5f, false);
    store->SetBool("b", true, false);
    // The value is 1099511627776, beyond 32 bits. This last call passes true, and the backup then
    // also holds f and b, which were set with false.
    store->SetLong("l", 1LL << 40, true);
  }
  EXPECT_EQ(Platform::Preferences::GetString("a"), "3");
  EXPECT_EQ(Platform::Preferences::GetString("f"), "1.5");
  EXPECT_EQ(Platform::Preferences::GetString("b"), "True");
  // The key list is sorted and joined with "||", whatever the order of the writes.
  EXPECT_EQ(Platform::Preferences::GetString(FilePersistence::BACKUP_KEYSTORAGE), "a||b||f||is_old_data_migrated||l");
  EXPECT_EQ(Platform::Preferences::GetInt(FilePersistence::USING_BACKUP_KEY), 1);

  // The next start (files still empty, old game data present) keeps the backup.
  Platform::Preferences::SetInt("bestScore", 10);
  Restart();
  auto store = Wake();
  EXPECT_TRUE(console.Contains("[PERSISTENCE] Previous backup detected for Persistence DB, loading..."));
  EXPECT_EQ(store->GetInt("a", 0), 3);
  EXPECT_FLOAT_EQ(store->GetFloat("f", 0), 1.5f);
  EXPECT_TRUE(store->GetBool("b", false));
  EXPECT_EQ(store->GetLong("l", 0), 1LL << 40);
  EXPECT_EQ(store->GetString("is_old_data_migrated", ""), "true") << "the backup holds the first run's mark";

  // Removing a key updates the stored list at once, with no further write.
  store->Remove("a");
  EXPECT_EQ(Platform::Preferences::GetString(FilePersistence::BACKUP_KEYSTORAGE), "b||f||is_old_data_migrated||l");
  store->ClearBackup();
  EXPECT_EQ(Platform::Preferences::GetInt(FilePersistence::USING_BACKUP_KEY), 0);
  EXPECT_FALSE(Platform::Preferences::HasKey("f"));
  EXPECT_FALSE(fs::exists(FilePersistence::filePath()) && fs::file_size(FilePersistence::filePath()) > 0)
      << "the store never writes its own files";
}

TEST_F(FilePersistenceTest, ListenersHearOnceAtOnceThenEveryChangeUntilRemoved) {
  auto store = Wake();
  int calls = 0;
  // The callback holds calls by reference. The count goes to 1 on registration and to 2 on the
  // write to k; the write to other adds nothing, nor does the one after removal.
  const auto id = store->AddKeyListener("k", [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  store->SetString("k", "v", false);
  store->SetString("other", "v", false);
  EXPECT_EQ(calls, 2);
  store->RemoveKeyListener("k", id);
  store->SetString("k", "w", false);
  EXPECT_EQ(calls, 2);
}

TEST_F(FilePersistenceTest, TypedReadsOfTextThatDoesNotParseFail) {
  auto store = Wake();
  store->SetString("t", "twelve", false);
  EXPECT_THROW(store->GetInt("t", 0), std::invalid_argument);
  EXPECT_THROW(store->GetFloat("t", 0), std::invalid_argument);
  EXPECT_THROW(store->GetBool("t", false), std::invalid_argument);
  // The fallback is for absent keys only; text that is present but does not parse throws instead.
  EXPECT_EQ(store->GetInt("absent", 7), 7);
  // Reading booleans ignores case: the store writes "True", yet "TRUE" is accepted.
  store->SetString("yes", "TRUE", false);
  EXPECT_TRUE(store->GetBool("yes", false));
}

}  // namespace
