#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/ResourceLimits.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A new process over the same data directory.
void Restart() { Engine::Reset(); }

// The text of a file that holds "level" 2 as the save of level 3 writes it.
std::string SavedAtLevelThree(const fs::path& file) {
  std::string text = ReadFile(file);
  text.replace(text.find("2"), 1, "3");
  return text;
}

// A new process over the data directory emptied.
void RestartEmpty(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  Restart();
}

using PreferencesTest = Testing::EngineFixture;

TEST_F(PreferencesTest, EveryKindRoundTripsAcrossARestart) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"zero", 0}, {"minus", -1}, {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f},
      {"negzero", -0.0f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"smallest normal", std::numeric_limits<float>::min()},
      {"largest", std::numeric_limits<float>::max()},
      {"lowest", std::numeric_limits<float>::lowest()},
      {"third", 1.0f / 3.0f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"neginf", -std::numeric_limits<float>::infinity()},
      {"nan payload", std::bit_cast<float>(uint32_t{0xFFC01234})},
  };
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"text", "hello world"},
      {"unicode", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\xBD"},
      {"tagged", "42#T#System.Int64#T#lib"},
      {"json", "{\"a\": [1, 2], \"b\": \"\\\"\"}"},
      {"controls", std::string("tab\tline\nnul\0end", 16)},
  };
  for (auto& [k, v] : ints) Preferences::SetInt("i/" + k, v);
  for (auto& [k, v] : floats) Preferences::SetFloat("f/" + k, v);
  for (auto& [k, v] : strings) Preferences::SetString("s/" + k, v);
  ASSERT_TRUE(Preferences::Save());
  Restart();
  for (auto& [k, v] : ints) EXPECT_EQ(Preferences::GetInt("i/" + k, 7), v) << k;
  for (auto& [k, v] : floats)
    EXPECT_EQ(std::bit_cast<uint32_t>(Preferences::GetFloat("f/" + k, 7.0f)), std::bit_cast<uint32_t>(v)) << k;
  for (auto& [k, v] : strings) EXPECT_EQ(Preferences::GetString("s/" + k, "default"), v) << k;
}

TEST_F(PreferencesTest, OddKeysRoundTrip) {
  const std::vector<std::string> keys = {
      "",
      "database_int_Keys",
      "a||b||",
      "#T#",
      "quote\"d 'single'",
      "back\\slash/and/slash",
      "line\nbreak\ttab",
      std::string("nul\0inside", 10),
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x90\x84",
      "{\"not\": \"json\"}",
      " spaced ",
  };
  for (size_t i = 0; i < keys.size(); ++i) Preferences::SetInt(keys[i], static_cast<int>(i) + 1);
  ASSERT_TRUE(Preferences::Save());
  Restart();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(Preferences::HasKey(keys[i])) << i;
    EXPECT_EQ(Preferences::GetInt(keys[i]), static_cast<int>(i) + 1) << i;
  }
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_FALSE(Preferences::HasKey("nul"));  // the key is not cut at its NUL
}

TEST_F(PreferencesTest, SaveWritesAtOnceAndNothingElseDoes) {
  const fs::path file = Preferences::filePath();
  EXPECT_EQ(file, dataDir().path() / "preferences.json");
  Preferences::SetInt("level", 3);
  Preferences::SetString("name", "Ann");
  EXPECT_FALSE(fs::exists(file));  // a write stays in memory
  Engine::Current().Step(0.016f);
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(Preferences::Save());
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  const auto doc = nlohmann::json::parse(ReadFile(file));
  EXPECT_EQ(doc["level"]["int"], 3);
  EXPECT_EQ(doc["name"]["string"], "Ann");

  // Later writes reach the file only with the next save.
  Preferences::SetInt("level", 4);
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 3);
  EXPECT_EQ(Preferences::GetString("name"), "Ann");
}

TEST_F(PreferencesTest, UnsavedValuesAreLostWithoutSaveOrShutdown) {
  Preferences::SetInt("coins", 10);
  Restart();
  EXPECT_FALSE(Preferences::HasKey("coins"));
  EXPECT_FALSE(fs::exists(Preferences::filePath()));
}

TEST_F(PreferencesTest, ShutdownSavesWhatTheQuitAndDestroyStepsWrote) {
  struct Writer : Component {
    void OnApplicationQuit() override { Preferences::SetInt("quit", 1); }
    void OnDestroy() override { Preferences::SetString("destroyed", "yes"); }
  };
  Preferences::SetFloat("volume", 0.5f);
  GameObject::Create("writer").AddComponent<Writer>();
  Engine::Current().Step(0.016f);
  Engine::Current().Shutdown();
  EXPECT_TRUE(Engine::Current().quitRequested());
  Restart();
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f);
  EXPECT_EQ(Preferences::GetInt("quit"), 1);
  EXPECT_EQ(Preferences::GetString("destroyed"), "yes");
}

TEST_F(PreferencesTest, AReadOfAnotherKindGivesTheDefaultAndAWriteReplacesTheKind) {
  Preferences::SetInt("k", 5);
  EXPECT_EQ(Preferences::GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(Preferences::GetString("k", "d"), "d");
  Preferences::SetString("k", "five");
  EXPECT_EQ(Preferences::GetInt("k", -1), -1);
  EXPECT_EQ(Preferences::GetString("k"), "five");
  EXPECT_EQ(Preferences::GetInt("missing", 9), 9);
  EXPECT_EQ(Preferences::GetString("missing"), "");
  EXPECT_EQ(Preferences::GetFloat("missing"), 0.0f);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllReachTheFileOnSave) {
  Preferences::SetInt("a", 1);
  Preferences::SetInt("b", 2);
  Preferences::SetString("c", "3");
  ASSERT_TRUE(Preferences::Save());
  Restart();
  Preferences::DeleteKey("a");
  Preferences::DeleteKey("not there");
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_TRUE(Preferences::HasKey("b"));
  ASSERT_TRUE(Preferences::Save());
  Restart();
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_EQ(Preferences::GetInt("b"), 2);

  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("b"));
  EXPECT_FALSE(Preferences::HasKey("c"));
  Engine::Current().Shutdown();  // a deletion is a change that shutdown saves
  Restart();
  EXPECT_FALSE(Preferences::HasKey("b"));
  EXPECT_FALSE(Preferences::HasKey("c"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Preferences::filePath())), nlohmann::json::object());
}

TEST_F(PreferencesTest, ADamagedFileIsKeptAsideReportedAndTheStoreStartsEmpty) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty file", ""},
      {"not json", "{\"a\": {\"int\": 1}"},
      {"not utf-8", "{\"a\": {\"string\": \"\xC3\x28\"}}"},
      {"array", "[1, 2, 3]"},
      {"bare value", "{\"a\": 5}"},
      {"two kinds", "{\"a\": {\"int\": 1, \"float\": 2}}"},
      {"unknown kind", "{\"a\": {\"bool\": true}}"},
      {"fraction as int", "{\"a\": {\"int\": 1.5}}"},
      {"int too large", "{\"a\": {\"int\": 2147483648}}"},
      {"float too large", "{\"a\": {\"float\": 1e300}}"},
      {"float bits not hex", "{\"a\": {\"float\": \"zzzzzzzz\"}}"},
      {"number as string", "{\"a\": {\"string\": 5}}"},
      {"one bad entry among good", "{\"a\": {\"int\": 1}, \"b\": {\"string\": null}}"},
  };
  const fs::path file = Preferences::filePath();
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dataDir().path());
    fs::create_directories(dataDir().path());
    WriteFile(file, text);
    Restart();
    ConsoleCapture capture;
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_TRUE(capture.Contains("damaged", LogType::Error));
    EXPECT_TRUE(capture.Contains(file.string(), LogType::Error));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadFile(file.string() + ".damaged"), text);
    // The store works on: new values are saved beside the kept copy.
    Preferences::SetInt("fresh", 1);
    ASSERT_TRUE(Preferences::Save());
    Restart();
    EXPECT_EQ(Preferences::GetInt("fresh"), 1);
    EXPECT_EQ(ReadFile(file.string() + ".damaged"), text);
  }
}

TEST_F(PreferencesTest, ASecondDamagedFileDoesNotReplaceTheFirstKeptCopy) {
  const fs::path file = Preferences::filePath();
  WriteFile(file, "first");
  Restart();
  EXPECT_FALSE(Preferences::HasKey("x"));
  WriteFile(file, "second");
  Restart();
  EXPECT_FALSE(Preferences::HasKey("x"));
  EXPECT_EQ(ReadFile(file.string() + ".damaged"), "first");
  EXPECT_EQ(ReadFile(file.string() + ".damaged-2"), "second");
}

TEST_F(PreferencesTest, AFileFromOutsideWithValidEntriesIsRead) {
  WriteFile(Preferences::filePath(),
            "{\"n\": {\"int\": -7}, \"f\": {\"float\": 0.25}, \"bits\": {\"float\": \"7f800000\"}, "
            "\"s\": {\"string\": \"\\u00e9\"}}");
  EXPECT_EQ(Preferences::GetInt("n"), -7);
  EXPECT_EQ(Preferences::GetFloat("f"), 0.25f);
  EXPECT_EQ(Preferences::GetFloat("bits"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Preferences::GetString("s"), "\xC3\xA9");
}

TEST_F(PreferencesTest, ChangingTheDataDirectoryReadsTheNewFolder) {
  Preferences::SetInt("where", 1);
  ASSERT_TRUE(Preferences::Save());
  Testing::TempDir other;
  Device::SetDataPath(other.str());
  EXPECT_FALSE(Preferences::HasKey("where"));
  Preferences::SetInt("where", 2);
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetInt("unsaved", 1);
  EXPECT_EQ(Preferences::filePath(), other.path() / "preferences.json");

  Device::SetDataPath(dataDir().str());
  EXPECT_EQ(Preferences::GetInt("where"), 1);
  Device::SetDataPath(other.str());
  EXPECT_EQ(Preferences::GetInt("where"), 2);
  EXPECT_FALSE(Preferences::HasKey("unsaved"));  // dropped with the change, as by a restart
}

TEST_F(PreferencesTest, ASaveThatFailsIsReportedAndKeepsTheValues) {
  Testing::TempDir dir;
  const fs::path notAFolder = dir.path() / "file";
  WriteFile(notAFolder, "x");
  Device::SetDataPath(notAFolder.string());
  ConsoleCapture capture;
  Preferences::SetInt("kept", 5);
  EXPECT_FALSE(Preferences::Save());
  EXPECT_TRUE(capture.Contains("could not save", LogType::Error));
  EXPECT_EQ(Preferences::GetInt("kept"), 5);
  EXPECT_EQ(ReadFile(notAFolder), "x");
}

TEST_F(PreferencesTest, KeysAndTextsThatAreNotUtf8AreRefused) {
  ConsoleCapture capture;
  Preferences::SetInt("bad\xFF", 1);
  Preferences::SetString("good", "overlong \xC0\xAF");
  Preferences::SetString("surrogate", "\xED\xA0\x80");
  EXPECT_EQ(capture.Count(LogType::Error), 3u);
  EXPECT_FALSE(Preferences::HasKey("bad\xFF"));
  EXPECT_FALSE(Preferences::HasKey("good"));
  EXPECT_FALSE(Preferences::HasKey("surrogate"));
  Preferences::SetString("fine", "\xF4\x8F\xBF\xBF");  // the last code point
  EXPECT_TRUE(Preferences::Save());
  Restart();
  EXPECT_EQ(Preferences::GetString("fine"), "\xF4\x8F\xBF\xBF");
}

TEST_F(PreferencesTest, AFileThatCannotBeOpenedIsLeftAloneAndNeverWrittenOver) {
  Preferences::SetInt("level", 7);
  ASSERT_TRUE(Preferences::Save());
  const fs::path file = Preferences::filePath();
  const std::string good = ReadFile(file);
  Restart();
  ConsoleCapture capture;
  {
    Testing::NoFreeFileDescriptors busy;  // a passing failure, such as too many open files
    EXPECT_FALSE(Preferences::HasKey("level"));
  }
  EXPECT_TRUE(capture.Contains("cannot be opened", LogType::Error));
  EXPECT_FALSE(capture.Contains("damaged", LogType::Error));
  // Nothing of this run reaches the file: every save reports it.
  Preferences::SetInt("level", 1);
  std::string error;
  EXPECT_FALSE(Preferences::Save(error));
  EXPECT_NE(error.find("not written over"), std::string::npos) << error;
  Engine::Current().Shutdown();
  EXPECT_EQ(Preferences::failedSaves(), 2);
  EXPECT_EQ(ReadFile(file), good);
  EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 7);
}

TEST_F(PreferencesTest, ADamagedFileCostsAtMostTheLastSave) {
  const fs::path file = Preferences::filePath();
  const fs::path previous = file.string() + ".previous";
  // Whatever stands in the file's place, the store starts from the version before the last save.
  const std::vector<std::pair<std::string, std::function<void()>>> damages = {
      {"cut short", [&] { fs::resize_file(file, fs::file_size(file) / 2); }},
      {"one bad byte", [&] {
         std::string text = ReadFile(file);
         text[text.find("int") - 1] = '\x01';
         WriteFile(file, text);
       }},
      {"one bad entry", [&] { WriteFile(file, "{\"level\": {\"int\": 1.5}}"); }},
      {"gone (a crash between the two renames)", [&] { fs::remove(file); }},
      {"a pipe in its place", [&] {
         fs::remove(file);
         ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
       }},
      {"a folder in its place", [&] {
         fs::remove(file);
         fs::create_directory(file);
       }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    fs::remove_all(dataDir().path());
    fs::create_directories(dataDir().path());
    Restart();
    Preferences::SetInt("level", 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("level", 2);
    Preferences::SetString("name", "Ann");
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(fs::exists(previous));
    damage();
    Restart();
    ConsoleCapture capture;
    EXPECT_EQ(Preferences::GetInt("level"), 1);
    EXPECT_FALSE(Preferences::HasKey("name"));
    EXPECT_TRUE(capture.Contains("previous version", LogType::Error));
    // It becomes the file again, and what follows is saved as usual.
    Preferences::SetInt("level", 3);
    ASSERT_TRUE(Preferences::Save());
    Restart();
    EXPECT_EQ(Preferences::GetInt("level"), 3);
    EXPECT_FALSE(capture.Contains("could not save"));
  }
}

TEST_F(PreferencesTest, AFailedSaveIsReportedAndTheValuesGoOutWithTheNextOne) {
  Preferences::SetInt("level", 1);
  ASSERT_TRUE(Preferences::Save());
  const std::string before = ReadFile(Preferences::filePath());
  Preferences::SetString("story", std::string(4096, 'x'));
  ConsoleCapture capture;
  {
    Testing::FileSizeLimit fullDisk(1024);
    std::string error;
    EXPECT_FALSE(Preferences::Save(error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  }
  EXPECT_TRUE(capture.Contains("could not save", LogType::Error));
  EXPECT_EQ(Preferences::failedSaves(), 1);
  EXPECT_EQ(ReadFile(Preferences::filePath()), before);
  for (const auto& entry : fs::directory_iterator(dataDir().path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_EQ(Preferences::GetString("story").size(), 4096u);
  ASSERT_TRUE(Preferences::Save());
  Restart();
  EXPECT_EQ(Preferences::GetString("story").size(), 4096u);
}

TEST_F(PreferencesTest, AfterDeleteAllNoEarlierVersionBringsTheKeysBack) {
  Preferences::SetInt("a", 1);
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetInt("b", 2);
  ASSERT_TRUE(Preferences::Save());
  const fs::path previous = Preferences::filePath().string() + ".previous";
  ASSERT_TRUE(fs::exists(previous));
  Preferences::DeleteAll();
  ASSERT_TRUE(Preferences::Save());
  EXPECT_FALSE(fs::exists(previous));
  // Even a damaged file afterwards cannot bring them back.
  WriteFile(Preferences::filePath(), "{");
  Restart();
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, AfterDeleteAllNoEarlierVersionStaysOnTheDisk) {
  for (int n = 0; n < 4; ++n) {
    Preferences::SetInt("secret", n);
    ASSERT_TRUE(Preferences::Save());
  }
  const std::string file = Preferences::filePath().string();
  ASSERT_TRUE(fs::exists(file + Preferences::kPreviousSuffix));
  ASSERT_TRUE(fs::exists(file + Preferences::kSpareSuffix));
  Preferences::DeleteAll();
  ASSERT_TRUE(Preferences::Save());
  EXPECT_FALSE(fs::exists(file + Preferences::kPreviousSuffix));
  EXPECT_FALSE(fs::exists(file + Preferences::kSpareSuffix));
  EXPECT_EQ(ReadFile(file), "{}\n");
}

// A process that ended while the file had a second, temporary name left that
// name behind: it is the file itself, not a newer save, and the previous
// version stays what it was.
TEST_F(PreferencesTest, ATemporaryNameOfTheFileItselfIsNoSave) {
  const fs::path file = Preferences::filePath();
  const fs::path previous = file.string() + Preferences::kPreviousSuffix;
  Preferences::SetInt("level", 1);
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetInt("level", 2);
  ASSERT_TRUE(Preferences::Save());
  const std::string current = ReadFile(file), before = ReadFile(previous);
  const std::string dead = file.string() + ".tmp.2147483646.0";  // beyond any process id in use
  ASSERT_EQ(::link(file.c_str(), dead.c_str()), 0);
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 2);
  EXPECT_EQ(ReadFile(file), current);
  EXPECT_EQ(ReadFile(previous), before);
  EXPECT_FALSE(fs::exists(dead));
}

TEST_F(PreferencesTest, TemporaryFilesOfEndedProcessesAreCleanedUp) {
  const std::string base = Preferences::filePath().string() + ".tmp.";
  const std::string dead = base + "2147483646.0";  // beyond any process id in use
  const std::string alive = base + std::to_string(getpid()) + ".99";
  WriteFile(dead, "{\"x\":");
  WriteFile(alive, "{\"y\":");
  Preferences::SetInt("n", 1);
  ASSERT_TRUE(Preferences::Save());
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
}

// The file as the JSON writer would write the whole object, however many
// saves changed which entries, and whatever writes were refused (a text or
// key that is not UTF-8) or written over before the save.
TEST_F(PreferencesTest, TheFileIsTheIndentedObjectOfEveryEntry) {
  Preferences::SetInt("level", -3);
  Preferences::SetFloat("volume", 0.25f);
  Preferences::SetFloat("odd", std::numeric_limits<float>::infinity());
  Preferences::SetString("quote\"d", std::string("a\\b\"c\n\t\x01\x1f\x7f/\xc3\xa9\xf0\x9f\x8c\xb1"));
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetString("quote\"d", "\xff");
  Preferences::SetString("new\xff", "x");
  Preferences::SetString("world", std::string(5000, 'x'));
  Preferences::SetString("world", std::string(3000, 'w'));
  Preferences::DeleteKey("level");
  ASSERT_TRUE(Preferences::Save());
  nlohmann::json doc = nlohmann::json::object();
  doc["odd"] = {{"float", "7f800000"}};
  doc["quote\"d"] = {{"string", std::string("a\\b\"c\n\t\x01\x1f\x7f/\xc3\xa9\xf0\x9f\x8c\xb1")}};
  doc["volume"] = {{"float", 0.25}};
  doc["world"] = {{"string", std::string(3000, 'w')}};
  EXPECT_EQ(ReadFile(Preferences::filePath()), doc.dump(2) + "\n");
  Restart();
  EXPECT_EQ(Preferences::GetString("world").size(), 3000u);
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.25f);
  Preferences::DeleteAll();
  ASSERT_TRUE(Preferences::Save());
  EXPECT_EQ(ReadFile(Preferences::filePath()), "{}\n");
}

// A text written over another is in the file as the JSON writer escapes it,
// wherever the two differ: near the end, within a character of several bytes,
// after escaped characters, in the first half, longer or shorter; one that
// is not UTF-8 is refused and the text it would replace stays.
TEST_F(PreferencesTest, ATextWrittenOverAnotherIsInTheFileAsTheWriterEscapesIt) {
  const std::string body = std::string(2000, 'a') + "\"q\\\n\t\x01\xc3\xa9\xf0\x9f\x8c\xb1" + std::string(2000, 'b');
  struct Case {
    const char* what;
    std::string old, text;
    bool refused;
  };
  const Case cases[] = {
      {"changed at the end", body + "end1", body + "end2", false},
      {"within a character", body + "\xc3\xa9x", body + "\xc3\xa8x", false},
      {"after a character", body + "\xc3\xa9", body + "\xf0\x9f\x8c\xb2", false},
      {"escapes at the change", body + "\"\x02", body + "\n\x1f\\", false},
      {"longer", body, body + std::string(300, '"'), false},
      {"shorter", body + std::string(300, '\n'), body, false},
      {"cut to nothing", body, "", false},
      {"in the first half", "x" + body, "y" + body, false},
      {"the same", body, body, false},
      {"not UTF-8 at the end", body + "ok", body + "\xc3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::DeleteAll();
    Preferences::SetString("text", c.old);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetString("text", c.text);
    Preferences::SetInt("saves", 2);  // something to save after a refused write
    ASSERT_TRUE(Preferences::Save());
    nlohmann::json doc = nlohmann::json::object();
    doc["saves"] = {{"int", 2}};
    doc["text"] = {{"string", c.refused ? c.old : c.text}};
    EXPECT_EQ(ReadFile(Preferences::filePath()), doc.dump(2) + "\n");
    EXPECT_EQ(Preferences::GetString("text"), c.refused ? c.old : c.text);
  }
}

// What a process killed after its temporary file was complete leaves: the
// next start reads that newest save, never an older version.
TEST_F(PreferencesTest, ACompleteTemporaryFileNewerThanTheFileIsTakenUp) {
  const fs::path file = Preferences::filePath();
  const fs::path previous = file.string() + ".previous";
  const std::string dead = file.string() + ".tmp.2147483646.0";  // beyond any process id in use
  const std::vector<std::pair<std::string, bool>> cases = {
      {"killed before the rename", true},
      {"killed between the two renames of a former version (no file)", false},
  };
  for (const auto& [name, fileStays] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dataDir().path());
    fs::create_directories(dataDir().path());
    Restart();
    Preferences::SetInt("level", 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("level", 2);
    ASSERT_TRUE(Preferences::Save());
    // The save of level 3, whole and synced, that never replaced the file.
    const std::string whole = ReadFile(file);
    std::string newer = whole;
    newer.replace(newer.find("2"), 1, "3");
    WriteFile(dead, newer);
    if (!fileStays) fs::rename(file, previous);
    Restart();
    ConsoleCapture capture;
    EXPECT_EQ(Preferences::GetInt("level"), 3);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_EQ(ReadFile(file), newer);
    EXPECT_FALSE(capture.Contains("previous version", LogType::Error));
  }
  // A temporary file cut short while it was written is not a save.
  WriteFile(dead, "{\"level\": {\"int\": 9");
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 3);
  EXPECT_FALSE(fs::exists(dead));
}

// Where the file system refuses hard links every save succeeds, and a
// damaged file still costs only the last save.
TEST_F(PreferencesTest, WhereHardLinksAreRefusedEverySaveSucceedsAndKeepsThePreviousVersion) {
  Testing::NoHardLinks noLinks;
  for (int level = 1; level <= 4; ++level) {
    Preferences::SetInt("level", level);
    ASSERT_TRUE(Preferences::Save()) << level;
  }
  EXPECT_EQ(Preferences::failedSaves(), 0);
  EXPECT_GT(noLinks.refused(), 0);
  const fs::path file = Preferences::filePath();
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 4);
  fs::resize_file(file, fs::file_size(file) / 2);
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 3);
}

// Puts a file's modification time `seconds` back (its change time is now, as
// after any rename or link): it was written that long ago.
void WrittenAgo(const fs::path& p, int seconds) {
  fs::last_write_time(p, fs::last_write_time(p) - std::chrono::seconds(seconds));
}

// With the file and its previous version both lost, the spare is the last
// whole version on the disk: the store starts from it, and the save that
// follows writes a new file and leaves the spare as it is.
TEST_F(PreferencesTest, WithTheFileAndItsPreviousVersionLostTheStoreStartsFromTheSpare) {
  const fs::path file = Preferences::filePath();
  const fs::path previous = file.string() + Preferences::kPreviousSuffix, spare = file.string() + Preferences::kSpareSuffix;
  const std::vector<std::pair<std::string, std::function<void()>>> damages = {
      {"both cut short", [&] {
         fs::resize_file(file, fs::file_size(file) / 2);
         fs::resize_file(previous, fs::file_size(previous) / 2);
       }},
      {"the file gone, the previous version not JSON", [&] {
         fs::remove(file);
         WriteFile(previous, "{");
       }},
      {"both gone", [&] {
         fs::remove(file);
         fs::remove(previous);
       }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    RestartEmpty(dataDir().path());
    for (int level = 1; level <= 3; ++level) {
      Preferences::SetInt("level", level);
      ASSERT_TRUE(Preferences::Save());
    }
    WrittenAgo(spare, 60);
    const std::string kept = ReadFile(spare);
    damage();
    Restart();
    ConsoleCapture capture;
    EXPECT_EQ(Preferences::GetInt("level"), 1);
    EXPECT_TRUE(capture.Contains("the spare", LogType::Error));
    Preferences::SetInt("level", 4);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(ReadFile(spare), kept);
    Restart();
    EXPECT_EQ(Preferences::GetInt("level"), 4);
  }
  // A spare whose last change is a write was cut short while a save wrote into it: it is no version.
  WriteFile(file, "{");
  WriteFile(previous, "{");
  WriteFile(spare, "{\"level\": {\"int\": 9}}");
  Restart();
  EXPECT_FALSE(Preferences::HasKey("level"));
}

// A temporary file that an ended process left is taken up only when it is a
// whole save of this store, the user's own, with no other name and not older
// than the file; any other is renamed aside, never removed.
TEST_F(PreferencesTest, OnlyAWholeNewerSaveOfThisStoreIsTakenUpAndEveryOtherTemporaryIsSetAside) {
  Preferences::SetIdentityKey("owner");
  const fs::path file = Preferences::filePath();
  const fs::path dead = file.string() + ".tmp.2147483646.0";  // beyond any process id in use
  const fs::path aside = file.string() + ".set-aside.2147483646.0";
  Testing::TempDir outside;
  const fs::path elsewhere = outside.path() / "save.json";
  auto save = [](const std::string& owner, int level) {
    nlohmann::json doc;
    if (!owner.empty()) doc["owner"] = {{"string", owner}};
    doc["level"] = {{"int", level}};
    return doc.dump(2) + "\n";
  };
  struct Case {
    std::string name;
    std::function<void()> plant;
    int loaded;
  };
  const std::vector<Case> cases = {
      {"a whole, newer save of this store", [&] { WriteFile(dead, save("ann", 3)); }, 3},
      {"another store's save", [&] { WriteFile(dead, save("bob", 3)); }, 2},
      {"a store with no entries", [&] { WriteFile(dead, "{}\n"); }, 2},
      {"entries without the store's identity", [&] { WriteFile(dead, save("", 3)); }, 2},
      {"cut short", [&] { WriteFile(dead, save("ann", 3).substr(0, 20)); }, 2},
      {"older than the file", [&] {
         WriteFile(dead, save("ann", 3));
         WrittenAgo(dead, 60);
       }, 2},
      {"a link to a save elsewhere", [&] {
         WriteFile(elsewhere, save("ann", 3));
         fs::create_symlink(elsewhere, dead);
       }, 2},
      {"a second name of a save elsewhere", [&] {
         WriteFile(elsewhere, save("ann", 3));
         fs::create_hard_link(elsewhere, dead);
       }, 2},
      {"another user's", [&] {
         WriteFile(dead, save("ann", 3));
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(dead.c_str(), 65534, 65534), 0);
         }
       }, ::geteuid() == 0 ? 2 : 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(elsewhere);
    RestartEmpty(dataDir().path());
    Preferences::SetString("owner", "ann");
    Preferences::SetInt("level", 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("level", 2);
    ASSERT_TRUE(Preferences::Save());
    WrittenAgo(file, 30);
    c.plant();
    const std::string planted = fs::is_symlink(dead) ? fs::read_symlink(dead).string() : ReadFile(dead);
    Restart();
    EXPECT_EQ(Preferences::GetInt("level"), c.loaded);
    EXPECT_FALSE(fs::exists(dead) || fs::is_symlink(dead));
    if (c.loaded == 2) {
      EXPECT_EQ(fs::is_symlink(aside) ? fs::read_symlink(aside).string() : ReadFile(aside), planted);
      EXPECT_EQ(ReadFile(file.string() + Preferences::kPreviousSuffix).find("\"int\": 2"), std::string::npos)
          << "the file was kept as the previous version of a save that was refused";
    }
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(ReadFile(elsewhere), save("ann", 3));
    }
    Preferences::SetInt("level", 5);
    EXPECT_TRUE(Preferences::Save());
  }
  Preferences::SetIdentityKey("");
}

// Temporary files with this process's own id, left by an earlier process that
// had it (pid 1 in a container, an id used again after a restart), are judged
// as any other's, and no save stumbles on their names.
TEST_F(PreferencesTest, TemporaryFilesOfAnEarlierProcessWithThisProcesssIdAreJudgedAsAnyOther) {
  const fs::path file = Preferences::filePath();
  Preferences::SetInt("level", 2);
  ASSERT_TRUE(Preferences::Save());
  WrittenAgo(file, 7200);
  const std::string base = file.string() + ".tmp." + std::to_string(::getpid()) + ".";
  const std::string newer = SavedAtLevelThree(file);
  WriteFile(base + "0", newer);
  WrittenAgo(base + "0", 3600);
  for (int n = 1; n < 8; ++n) {
    WriteFile(base + std::to_string(n), newer.substr(0, static_cast<size_t>(n) * 3));
    WrittenAgo(base + std::to_string(n), 3600);
  }
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 3);
  for (int n = 0; n < 8; ++n) EXPECT_FALSE(fs::exists(base + std::to_string(n))) << n;
  for (int n = 1; n < 8; ++n) EXPECT_TRUE(fs::exists(file.string() + ".set-aside." + std::to_string(::getpid()) + "." + std::to_string(n))) << n;
  for (int level = 4; level < 7; ++level) {
    Preferences::SetInt("level", level);
    EXPECT_TRUE(Preferences::Save()) << level;
  }
  EXPECT_EQ(Preferences::failedSaves(), 0);
}

// A save cut short that cannot be taken up now stays as it is, for the next start.
TEST_F(PreferencesTest, ATakeUpThatFailsKeepsTheSaveItCouldNotTakeUp) {
  const fs::path file = Preferences::filePath();
  const fs::path previous = file.string() + Preferences::kPreviousSuffix;
  const std::string dead = file.string() + ".tmp.2147483646.0";  // beyond any process id in use
  Preferences::SetInt("level", 2);
  ASSERT_TRUE(Preferences::Save());
  const std::string newer = SavedAtLevelThree(file);
  WriteFile(dead, newer);
  // A folder in the previous version's place: the file cannot be kept as it.
  fs::create_directories(previous / "inside");
  Restart();
  ConsoleCapture capture;
  EXPECT_EQ(Preferences::GetInt("level"), 2);
  EXPECT_TRUE(capture.Contains("could not be taken up", LogType::Error));
  EXPECT_EQ(ReadFile(dead), newer);
  fs::remove_all(previous);
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 3);
}

// A save cut short is taken up over a damaged file: the damaged one is set
// aside, and the previous version stays the last whole one.
TEST_F(PreferencesTest, ASaveCutShortTakenUpOverADamagedFileKeepsThePreviousVersion) {
  const fs::path file = Preferences::filePath();
  const fs::path previous = file.string() + Preferences::kPreviousSuffix;
  const std::string dead = file.string() + ".tmp.2147483646.0";  // beyond any process id in use
  Preferences::SetInt("level", 1);
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetInt("level", 2);
  ASSERT_TRUE(Preferences::Save());
  const std::string before = ReadFile(previous);
  const std::string newer = SavedAtLevelThree(file);
  WriteFile(file, "{\"level\": ");
  WriteFile(dead, newer);
  Restart();
  EXPECT_EQ(Preferences::GetInt("level"), 3);
  EXPECT_EQ(ReadFile(previous), before);
  EXPECT_EQ(ReadFile(file.string() + ".damaged"), "{\"level\": ");
}

}  // namespace
