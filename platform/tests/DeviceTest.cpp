/*
 * Checks the device facts, the stored device id and the requests made through static Device calls.
 * The fixture gives each test an engine and a data directory. Tests change a value, call
 * Engine::Reset and read it again, which separates what belongs to the engine, such as screen size
 * and language, from what outlives it, such as the data path and the id file. Console captures are
 * opened before the calls whose log lines matter.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, which shows up as a failed comparison in the caller.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Accepts exactly 32 lower-case hex digits; an upper-case digit or a trailing newline makes it
// false.
bool IsHexId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

using DeviceTest = Testing::EngineFixture;

TEST_F(DeviceTest, DefaultsDescribeAPlainPhoneAndAFreshEngineRestoresThem) {
  EXPECT_EQ(Device::screenWidth(), 1080);
  EXPECT_EQ(Device::screenHeight(), 1920);
  EXPECT_EQ(Device::dpi(), 420.0f);
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::English);
  EXPECT_EQ(Device::locale(), "en-US");
  EXPECT_EQ(Device::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(Device::model().empty());
  EXPECT_FALSE(Device::operatingSystem().empty());

  // Values different from the defaults are set first, so that the reset further down has something
  // to undo.
  Device::SetScreen(2048, 1536);
  Device::SetDpi(0.0f);
  Device::SetSystemLanguage(SystemLanguage::German);
  Device::SetLocale("de-DE");
  Device::SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Device::screenWidth(), 2048);
  EXPECT_EQ(Device::screenHeight(), 1536);
  EXPECT_EQ(Device::dpi(), 0.0f);
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::German);
  EXPECT_EQ(Device::locale(), "de-DE");
  EXPECT_EQ(Device::internetReachability(), NetworkReachability::NotReachable);
  Device::SetDpi(-3.0f);  // no density is negative: unknown
  EXPECT_EQ(Device::dpi(), 0.0f);

  Engine::Reset();
  EXPECT_EQ(Device::screenWidth(), 1080);
  EXPECT_EQ(Device::dpi(), 420.0f);
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::English);
  EXPECT_EQ(Device::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

// What is worked out from the screen size is kept while the screen stamp stays:
// it moves with every new size and with a fresh engine's default one.
TEST_F(DeviceTest, TheScreenStampMovesWhenTheSizeMayHaveChanged) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool moves;
  };
  // Every case starts from 1080 x 1920. In the fresh engine case the size ends where it began and
  // the stamp must still differ, both from the one at the start and from the one for 800 x 600;
  // otherwise a result kept from the former engine could pass as current.
  const std::vector<Case> cases = {
      {"a new size", [] { Device::SetScreen(800, 600); }, true},
      {"a new width only", [] { Device::SetScreen(900, 1920); }, true},
      {"the same size", [] { Device::SetScreen(1080, 1920); }, false},
      {"a negative size, read as 0", [] { Device::SetScreen(-5, 1920); }, true},
      {"a fresh engine",
       [] {
         Device::SetScreen(800, 600);
         const uint64_t set = Device::screenStamp();
         Engine::Reset();
         EXPECT_EQ(Device::screenWidth(), 1080);
         EXPECT_NE(Device::screenStamp(), set);
       },
       true},
      {"another device fact", [] { Device::SetDpi(160.0f); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset removes what the previous case left behind, and the stamp is read after the size
    // is set, so that only the case's own change is measured.
    Engine::Reset();
    Device::SetScreen(1080, 1920);
    const uint64_t before = Device::screenStamp();
    c.change();
    EXPECT_EQ(Device::screenStamp() != before, c.moves);
  }
}

TEST_F(DeviceTest, TheDataDirectoryOutlivesTheEngine) {
  EXPECT_EQ(fs::path(Device::dataPath()), dataDir().path());
  Engine::Reset();
  // The path survives the reset, which is what lets the id tests below find the same file again
  // with a new engine.
  EXPECT_EQ(fs::path(Device::dataPath()), dataDir().path());
  Device::SetDataPath("");
  EXPECT_EQ(fs::path(Device::dataPath()), fs::current_path() / "data");
}

TEST_F(DeviceTest, TheDeviceIdIsMadeOnceAndKeptInTheDataDirectory) {
  const std::string id = Device::uniqueIdentifier();
  EXPECT_TRUE(IsHexId(id)) << id;
  EXPECT_EQ(Device::uniqueIdentifier(), id);
  Engine::Reset();
  // After a reset the id can only stay the same if it is read back from the data directory.
  EXPECT_EQ(Device::uniqueIdentifier(), id);
  // Searches for the id instead of comparing the whole text, so other content in the file is
  // allowed.
  EXPECT_NE(ReadFile(dataDir().path() / "device_id").find(id), std::string::npos);

  Testing::TempDir other;
  Device::SetDataPath(other.str());
  const std::string otherId = Device::uniqueIdentifier();
  EXPECT_TRUE(IsHexId(otherId));
  EXPECT_NE(otherId, id);
  // Going back to the first directory must bring back its id, so an id remembered from the second
  // one may not be used.
  Device::SetDataPath(dataDir().str());
  EXPECT_EQ(Device::uniqueIdentifier(), id);
}

TEST_F(DeviceTest, APipeInPlaceOfTheDeviceIdFileIsSetAsideWithoutWaitingOnIt) {
  const fs::path file = dataDir().path() / "device_id";
  // Opening a pipe for reading normally blocks until a writer appears, and none does here. Code
  // that simply opened the file would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  ConsoleCapture capture;
  const std::string id = Device::uniqueIdentifier();
  EXPECT_TRUE(IsHexId(id));
  EXPECT_TRUE(capture.Contains("damaged", LogType::Error));
  EXPECT_TRUE(fs::is_fifo(file.string() + ".damaged"));
  Engine::Reset();
  // The same id after a reset shows that the new one was stored once the pipe had been moved away.
  EXPECT_EQ(Device::uniqueIdentifier(), id);
}

TEST_F(DeviceTest, ADamagedDeviceIdFileIsKeptAsideAndANewIdMade) {
  const fs::path file = dataDir().path() / "device_id";
  {
    std::ofstream out(file);
    out << "not an id";
  }
  ConsoleCapture capture;
  const std::string id = Device::uniqueIdentifier();
  EXPECT_TRUE(IsHexId(id));
  EXPECT_TRUE(capture.Contains("damaged", LogType::Error));
  EXPECT_EQ(ReadFile(file.string() + ".damaged"), "not an id");
  Engine::Reset();
  EXPECT_EQ(Device::uniqueIdentifier(), id);
}

TEST_F(DeviceTest, OpenedAddressesAreRecordedInOrderAndNotLogged) {
  ConsoleCapture capture;
  Device::OpenURL("https://example.invalid/terms");
  Device::OpenURL("");
  Device::OpenURL("mailto:help@example.invalid");
  EXPECT_EQ(Device::openedURLs(),
            (std::vector<std::string>{"https://example.invalid/terms", "mailto:help@example.invalid"}));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(DeviceTest, QuitAsksTheEngineToQuit) {
  // Quitting only sets a request on the current engine; the process runs on, and the flag can be
  // read afterwards.
  EXPECT_FALSE(Engine::Current().quitRequested());
  Device::Quit();
  EXPECT_TRUE(Engine::Current().quitRequested());
}

TEST_F(DeviceTest, SystemLanguagesHaveFixedNumbersAndExactNames) {
  // The numbers are part of the contract: a language inserted in the middle would shift the later
  // ones and fail here.
  const std::vector<std::pair<std::string, int>> known = {
      {"Chinese", 6},   {"English", 10},  {"French", 14},  {"German", 15},
      {"Italian", 21},  {"Japanese", 22}, {"Korean", 23},  {"Portuguese", 28},
      {"Russian", 30},  {"Spanish", 34},  {"Turkish", 37}, {"ChineseSimplified", 40},
      {"ChineseTraditional", 41}, {"Unknown", 42}};
  for (const auto& [name, number] : known) {
    auto l = ParseSystemLanguage(name);
    ASSERT_TRUE(l.has_value()) << name;
    EXPECT_EQ(static_cast<int>(*l), number) << name;
    EXPECT_EQ(SystemLanguageName(*l), name);
  }
  for (const char* notAName : {"french", "FRENCH", "fr", "en_US", ""})
    EXPECT_FALSE(ParseSystemLanguage(notAName).has_value()) << notAName;
  // With 43 entries and each value equal to its index, the numbers run from 0 to 42 without gaps,
  // and "Unknown" is the last.
  ASSERT_EQ(SystemLanguages().size(), 43u);
  for (size_t i = 0; i < SystemLanguages().size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(SystemLanguages()[i]), i);
    EXPECT_EQ(ParseSystemLanguage(SystemLanguageName(SystemLanguages()[i])), SystemLanguages()[i]);
  }
}

}  // namespace
