#include <gtest/gtest.h>

#include <sstream>

#include "app/Host.h"
#include "app/Script.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/testing/EngineFixture.h"

using namespace Sowmere::Host;

namespace {

class HostTest : public Platform::Testing::EngineFixture {
 protected:
  Options Opts() {
    Options o;
    o.dataDir = data.str();
    o.assetsDir = Platform::Testing::AssetsDir().string();
    return o;
  }
  std::vector<ScriptLine> Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseScript(in);
  }
  Platform::Testing::TempDir data;
};

TEST_F(HostTest, ScriptDrivesFramesAndPrintsState) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("# comment\nframes 3\nwait 1   # a second\nstate\n")), 0);
  auto state = nlohmann::json::parse(out.str().substr(0, out.str().find('\n')));
  EXPECT_EQ(state["frame"], 63);
  EXPECT_DOUBLE_EQ(state["time"].get<double>(), 1.05);
  EXPECT_FALSE(state["paused"].get<bool>());
  // Nothing starts the framework yet.
  EXPECT_FALSE(state["framework"]["initialized"].get<bool>());
}

TEST_F(HostTest, AwayMovesTheWallClockWhilePaused) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  const int64_t before = Platform::Clock::UtcNowMilliseconds();
  EXPECT_EQ(host.RunScript(Parse("away 3600\nwait 1\n")), 0);
  EXPECT_EQ(Platform::Clock::UtcNowMilliseconds() - before, 3601000);
  EXPECT_EQ(Platform::Engine::Current().time().frameCount, 60);  // no frames while away
}

TEST_F(HostTest, BadLinesStopWithStatusTwoNamingTheLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"frames 1\njump 3\n", "script line 2: unknown command 'jump'"},
      {"wait\n", "script line 1: 'wait' needs a number"},
      {"frames ten\n", "script line 1: 'ten' is not a number"},
      {"\n\nwait -1\n", "script line 3: '-1' is out of range"},
  };
  for (const auto& c : cases) {
    Platform::Engine::Reset();
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse(c.script)), 2) << c.script;
    EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
  }
}

TEST_F(HostTest, QuitEndsTheScript) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("quit\nstate\n")), 0);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
