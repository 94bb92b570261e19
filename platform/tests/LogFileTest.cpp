#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Console.h"
#include "platform/testing/EngineFixture.h"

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

}  // namespace
