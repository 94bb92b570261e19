#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Console.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/ResourceLimits.h"

using namespace Platform;

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogFileTest, LinesAreWrittenThroughAndTheFileIsRotatedAtItsBound) {
  Testing::TempDir dir;
  const auto path = dir.path() / "game.log";
  constexpr int64_t kMax = 1000;
  LogFile log(path.string(), kMax);
  ASSERT_TRUE(log.ok());
  log.Write(LogType::Error, "first");
  EXPECT_EQ(Read(path), "[error] first\n") << "readable while the game runs";

  const std::string text(90, 'x');  // a line of 100 bytes with its "[info] " and newline
  for (int i = 0; i < 95; ++i) log.Write(LogType::Info, std::to_string(i % 10) + text);
  log.Write(LogType::Warning, "last");
  // The two files hold the newest lines and never much more than twice the bound.
  const auto size = std::filesystem::file_size(path);
  const auto previous = std::filesystem::file_size(path.string() + ".1");
  EXPECT_LT(size, static_cast<uintmax_t>(kMax + 200));
  EXPECT_LT(previous, static_cast<uintmax_t>(kMax + 200));
  EXPECT_GE(previous, static_cast<uintmax_t>(kMax));
  EXPECT_NE(Read(path).find("[warning] last\n"), std::string::npos);
  EXPECT_EQ(Read(path).find("first"), std::string::npos);
  EXPECT_EQ(Read(path.string() + ".1").find("first"), std::string::npos) << "the oldest rotation is gone";
}

TEST(LogFileTest, AnExistingLogIsContinuedAndCountsTowardsTheBound) {
  Testing::TempDir dir;
  const auto path = dir.path() / "game.log";
  {
    std::ofstream old(path, std::ios::binary);
    old << std::string(1500, 'o') << "\n";
  }
  LogFile log(path.string(), 1000);
  log.Write(LogType::Info, "new run");
  EXPECT_EQ(Read(path), "[info] new run\n");
  EXPECT_NE(Read(path.string() + ".1").find("ooo"), std::string::npos);
}

// Only a regular file is written: what else stands under the name is refused
// at once (a pipe with no reader would hold the open for good) and left as it
// was, and its lines are dropped.
TEST(LogFileTest, ANameThatIsNoRegularFileIsRefusedWithoutWaitingAndLeftAlone) {
  namespace fs = std::filesystem;
  Testing::TempDir dir;
  const fs::path outside = dir.path() / "outside.txt";
  {
    std::ofstream(outside, std::ios::binary) << "kept\n";
  }
  const struct {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& outside);
  } cases[] = {
      {"a pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
      {"a link to a file", [](const fs::path& at, const fs::path& target) { fs::create_symlink(target, at); }},
      {"a link to nothing", [](const fs::path& at, const fs::path&) { fs::create_symlink("gone.txt", at); }},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
  };
  for (const auto& c : cases) {
    const fs::path path = dir.path() / (std::string(c.what) + ".log");
    c.make(path, outside);
    const auto before = fs::symlink_status(path).type();
    LogFile log(path.string());
    EXPECT_FALSE(log.ok()) << c.what;
    log.Write(LogType::Error, "a line");
    EXPECT_EQ(fs::symlink_status(path).type(), before) << c.what;
  }
  EXPECT_EQ(Read(outside), "kept\n") << "nothing written through a link";
  EXPECT_FALSE(fs::exists(dir.path() / "gone.txt"));
}

// A previous file that is no regular file is not replaced at the rotation: the
// full file starts over, and a link's target is never written.
TEST(LogFileTest, APreviousNameThatIsNoRegularFileIsLeftAloneAtTheRotation) {
  namespace fs = std::filesystem;
  Testing::TempDir dir;
  const fs::path outside = dir.path() / "outside.txt";
  {
    std::ofstream(outside, std::ios::binary) << "kept\n";
  }
  for (const bool pipe : {true, false}) {
    const fs::path path = dir.path() / (pipe ? "pipe.log" : "link.log");
    const std::string previous = path.string() + ".1";
    if (pipe) ASSERT_EQ(::mkfifo(previous.c_str(), 0644), 0);
    else fs::create_symlink(outside, previous);
    LogFile log(path.string(), 200);
    ASSERT_TRUE(log.ok());
    for (int i = 0; i < 20; ++i) log.Write(LogType::Info, std::to_string(i) + std::string(40, 'x'));
    EXPECT_TRUE(pipe ? fs::is_fifo(fs::symlink_status(previous)) : fs::is_symlink(fs::symlink_status(previous)));
    EXPECT_LT(fs::file_size(path), 300u) << "the file stays bounded";
    EXPECT_NE(Read(path).find("[info] 19x"), std::string::npos);
  }
  EXPECT_EQ(Read(outside), "kept\n");
}

// One line of any length cannot grow the files past their bound: it is cut,
// and the cut says how much was left out.
TEST(LogFileTest, ALongLineIsCutAndTheCutIsMarked) {
  Testing::TempDir dir;
  const auto path = dir.path() / "game.log";
  LogFile log(path.string());
  constexpr size_t kLong = 1000 * 1000, kBound = 64 * 1024;
  log.Write(LogType::Error, std::string(kLong, 'w'));
  log.Write(LogType::Info, "next");
  const std::string text = Read(path);
  const auto first = text.substr(0, text.find('\n') + 1);
  EXPECT_LE(first.size(), kBound);
  EXPECT_GT(first.size(), kBound - 100);
  EXPECT_EQ(first.rfind("[error] www", 0), 0u) << first.substr(0, 40);
  const auto kept = static_cast<size_t>(std::count(first.begin(), first.end(), 'w'));
  EXPECT_NE(first.find(" [cut: " + std::to_string(kLong - kept) + " more bytes]\n"), std::string::npos)
      << first.substr(first.size() - 60);
  EXPECT_NE(text.find("[info] next\n"), std::string::npos);
  // A line within the bound is written whole.
  const std::string whole(kBound - 100, 's');
  log.Write(LogType::Info, whole);
  EXPECT_NE(Read(path).find("[info] " + whole + "\n"), std::string::npos);
}

// A write that fails (the disk full, here a file size limit) drops its line
// only: once there is room again the next line is written.
TEST(LogFileTest, AfterAFailedWriteTheNextLineIsWrittenAgain) {
  Testing::TempDir dir;
  const auto path = dir.path() / "game.log";
  LogFile log(path.string());
  log.Write(LogType::Info, "before");
  {
    Testing::FileSizeLimit limit(std::filesystem::file_size(path));
    log.Write(LogType::Info, "while full");
  }
  log.Write(LogType::Info, "after");
  EXPECT_EQ(Read(path), "[info] before\n[info] after\n");
}

}  // namespace
