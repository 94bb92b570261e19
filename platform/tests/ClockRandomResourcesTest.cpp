/*
 * Checks the clock and calendar, random draws and ids, asset and setting lookup, and the text form
 * of numbers. The time zone, the seed and the assets root are static state, so a test sets what it
 * depends on first, and the zone and root are set again afterwards. Settings are read from the
 * assets root, which ties the two together: changing the root changes the settings as well. Two
 * tests go beyond one thread of control, one by forking and one by swapping a folder while it is
 * read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;

namespace {

TEST(ClockTest, ManualClockAndLocalCalendarAcrossDaylightSaving) {
  Clock::SetTimeZone("Europe/Berlin");
  // 2026-03-29 00:30 UTC is 01:30 CET; one hour later clocks jump to 03:30 CEST.
  const int64_t start = Clock::FromUtc({2026, 3, 29, 0, 30, 0, 0});
  // While this object lives, LocalNow takes its time from it.
  ManualClock clock(start);
  CivilTime before = Clock::LocalNow();
  EXPECT_EQ(before.hour, 1);
  EXPECT_EQ(before.utcOffsetSeconds, 3600);
  // Advance counts in seconds though instants are in milliseconds, so this is one hour.
  clock.Advance(3600);
  CivilTime after = Clock::LocalNow();
  EXPECT_EQ(after.hour, 3);
  EXPECT_EQ(after.minute, 30);
  EXPECT_EQ(after.utcOffsetSeconds, 7200);
  EXPECT_EQ(after.day, 29);
  // The way back must use the offset in force after the jump, or it would be an hour off.
  EXPECT_EQ(Clock::FromLocal(after), clock.now());
  Clock::SetTimeZone("");
}

TEST(ClockTest, UtcRoundTripAndNegativeInstants) {
  // Instants before 1970 must round down, not towards zero: -1 is the last millisecond of 1969, so
  // its millisecond field is 999 and not -1.
  for (int64_t ms : {int64_t{0}, int64_t{-1}, int64_t{1767225600123}, int64_t{-86400001}}) {
    EXPECT_EQ(Clock::FromUtc(Clock::ToUtc(ms)), ms) << ms;
  }
  CivilTime t = Clock::ToUtc(-1);
  EXPECT_EQ(t.year, 1969);
  EXPECT_EQ(t.millisecond, 999);
}

TEST(RandomTest, SeededSourceRepeatsAndRangesHoldTheirBounds) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 10));
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 10), first[i]);
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(-3, 3);
    EXPECT_GE(v, -3);
    // The whole-number range leaves out its upper bound, while the fractional one may return it.
    EXPECT_LT(v, 3);
    float f = Random::Range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 2.5f);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);  // empty range
  // Bounds in the wrong order count as an empty range too, and give the first one.
  EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(RandomTest, GuidsAreWellFormedAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string g = Random::NewGuid();
    // 32 hex digits and four hyphens; the digit at index 14 is the version, 4 for random ids.
    ASSERT_EQ(g.size(), 36u);
    EXPECT_EQ(g[8], '-');
    EXPECT_EQ(g[14], '4');
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
  // Making ids does not shift the seeded game draws.
  Random::InitState(7);
  const int a = Random::Range(0, 1000000);
  Random::InitState(7);
  // Had the id taken from the seeded source, the next draw would be the second after the seed and
  // not the first.
  Random::NewGuid();
  EXPECT_EQ(Random::Range(0, 1000000), a);
}

// Ids must differ between installs, also between processes that share a past:
// a process forked after drawing ids (as an app started from a template
// process is) draws its own, not a copy of its parent's next ones.
TEST(RandomTest, AForkedProcessDrawsOtherGuidsThanItsParent) {
  // Drawn before the fork, so that generator state already in use is what the child gets a copy
  // of.
  for (int i = 0; i < 3; ++i) Random::NewGuid();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string mine;
    for (int i = 0; i < 4; ++i) mine += Random::NewGuid();
    const bool written = write(fds[1], mine.data(), mine.size()) == static_cast<ssize_t>(mine.size());
    // _exit keeps the child from running on into the remaining tests and from flushing buffers
    // copied from the parent.
    _exit(written ? 0 : 1);
  }
  // The read loop ends only when no write end is open, so the parent's own copy has to go first.
  close(fds[1]);
  std::string theirs;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(theirs.size(), 4u * 36u);
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    seen.insert(theirs.substr(static_cast<size_t>(i) * 36, 36));
    // These are the parent's next ids after the fork, the very ones a child with copied state
    // would have drawn; one shared id would leave fewer than eight.
    seen.insert(Random::NewGuid());
  }
  EXPECT_EQ(seen.size(), 8u);
}

// Builds a small assets folder with a file just outside it and a link inside that points to that
// file, so a test can tell a lookup that stays in from one that gets out.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "assets" / "Data");
    std::ofstream(dir.path() / "assets" / "Data" / "player.json") << R"({"gold": 5})";
    std::ofstream(dir.path() / "assets" / "notes.txt") << "plain";
    std::ofstream(dir.path() / "secret.json") << "outside";
    std::ofstream(dir.path() / "assets" / "settings.json") << R"({"url": "http://x", "timeout": 20, "on": true})";
    std::filesystem::create_directories(dir.path() / "assets" / "Sprites");
    std::ofstream(dir.path() / "assets" / "Sprites" / "index.json") << R"({"corn_1": [64, 32]})";
    std::filesystem::create_symlink(dir.path() / "secret.json", dir.path() / "assets" / "link.json");
    Resources::SetRoot((dir.path() / "assets").string());
  }
  void TearDown() override { Resources::SetRoot(Testing::AssetsDir().string()); }
  Testing::TempDir dir;
};

TEST_F(ResourcesTest, TextAssetsByNameStayInsideTheAssetsFolder) {
  // Names come without an extension: the same call finds a .json and a .txt file.
  EXPECT_EQ(Resources::LoadText("Data/player").value_or(""), R"({"gold": 5})");
  EXPECT_EQ(Resources::LoadText("notes").value_or(""), "plain");
  EXPECT_FALSE(Resources::LoadText("Data/missing"));
  ConsoleCapture capture;
  // The names climb out, start at the root, use a backslash or are empty; "link" looks harmless as
  // a name and leads outside only once it is followed.
  for (const char* bad : {"../secret", "/etc/passwd", "Data/../../secret", "Data\\player", "", "link"})
    EXPECT_FALSE(Resources::LoadText(bad)) << bad;
  EXPECT_GE(capture.Count(LogType::Error), 5u);
}

// A folder of the assets swapped for a link to outside, over and over, while
// its file is read: a read gives the inside text or nothing, never the outside.
TEST_F(ResourcesTest, ANameSwappedForALinkWhileItIsReadNeverReadsOutside) {
  const auto data = dir.path() / "assets" / "Data";
  std::filesystem::create_directories(data / "race");
  std::ofstream(data / "race" / "file.json") << "inside";
  std::filesystem::create_directories(dir.path() / "elsewhere");
  std::ofstream(dir.path() / "elsewhere" / "file.json") << "outside";
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere", data / "race_swap");

  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      // The exchange is one atomic step, so "race" exists at every moment, either as the real
      // folder or as the link.
      if (renameat2(AT_FDCWD, (data / "race").c_str(), AT_FDCWD, (data / "race_swap").c_str(), RENAME_EXCHANGE) == 0)
        ++swaps;
    }
  });
  ConsoleCapture capture;  // the refusals of swapped reads
  int inside = 0, outside = 0;
  for (int i = 0; i < 4000; ++i) {
    const auto text = Resources::LoadText("Data/race/file");
    // A refused read holds no value, equals neither text and is counted in neither.
    if (text == "inside") ++inside;
    if (text == "outside") ++outside;
  }
  stop = true;
  // Joined before the ASSERT below, which may return from the test: destroying a thread that is
  // still joinable ends the process.
  swapper.join();
  // Without real swaps, as where the file system refuses the exchange, the zero below would prove
  // nothing.
  ASSERT_GT(swaps.load(), 100) << "the folder must really have been swapped";
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

TEST_F(ResourcesTest, SettingsAndSprites) {
  EXPECT_EQ(Settings::GetString("url", ""), "http://x");
  EXPECT_EQ(Settings::GetNumber("timeout", 0), 20);
  EXPECT_TRUE(Settings::GetBool("on", false));
  EXPECT_EQ(Settings::GetNumber("missing", 7), 7);
  // An override is given as text, and GetNumber reads it as a number in place of the file's 20.
  Settings::Set("timeout", "15");
  EXPECT_EQ(Settings::GetNumber("timeout", 0), 15);
  auto sprite = Resources::LoadSprite("corn_1");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->width, 64);
  EXPECT_EQ(Resources::LoadSprite("nothing"), nullptr);
}

// Another assets folder brings its own settings: what was read and what was
// overridden for the old one are gone.
TEST_F(ResourcesTest, SettingsStartAfreshInANewAssetsFolder) {
  // Read once before the root changes, so there is an old value that could linger.
  EXPECT_EQ(Settings::GetNumber("timeout", 0), 20);
  Settings::Set("url", "http://override");
  const auto other = dir.path() / "other";
  std::filesystem::create_directories(other);
  std::ofstream(other / "settings.json") << R"({"timeout": 30})";
  Resources::SetRoot(other.string());
  EXPECT_EQ(Settings::GetNumber("timeout", 0), 30);
  EXPECT_EQ(Settings::GetString("url", "none"), "none");
  Settings::Set("timeout", "40");
  EXPECT_EQ(Settings::GetNumber("timeout", 0), 40);
  Resources::SetRoot((dir.path() / "assets").string());
  // Back at the first folder the file's own 20 counts again, not the 40 set meanwhile.
  EXPECT_EQ(Settings::GetNumber("timeout", 0), 20);
}

}  // namespace

#include "platform/core/NumberText.h"

namespace {

TEST(NumberTextTest, ShortestRoundTripInOneInvariantForm) {
  const struct {
    double value;
    bool asFloat;
    const char* text;
  } cases[] = {
      {0.875, true, "0.875"},      {4.0 / 3.0, true, "1.3333334"}, {120, true, "120"},
      {0.0001, true, "0.0001"},    {0.00001, true, "1E-05"},       {1e20, true, "1E+20"},
      {1e14, false, "100000000000000"}, {1e15, false, "1E+15"},    {-2.5, false, "-2.5"},
      {-0.0, false, "-0"},         {0.1, false, "0.1"},
  };
  for (const auto& c : cases) {
    // The narrowing matters: 4/3 as a float needs only 1.3333334 to read back as the same value,
    // while a double needs more digits.
    const std::string got = c.asFloat ? NumberText::General(static_cast<float>(c.value)) : NumberText::General(c.value);
    EXPECT_EQ(got, c.text) << c.value;
  }
  EXPECT_EQ(NumberText::General(std::nanf("")), "NaN");
  EXPECT_EQ(NumberText::General(-HUGE_VALF), "-Infinity");
}

}  // namespace
