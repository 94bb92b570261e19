#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Host.h"
#include "app/Script.h"
#include "app/tests/HostFixture.h"
#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/core/crypto/LineFiles.h"
#include "framework/core/errors/TGException.h"
#include "framework/datapolicy/AdNetworkList.h"
#include "game/ads/AdPartners.h"
#include "game/ads/AdServices.h"
#include "game/simulation/entry/GameServices.h"
#include "game/presentation/binding/ListBindings.h"
#include "game/presentation/menus/Menu.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/RectTransform.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "platform/core/Clock.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/core/FrameCaches.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/ResourceLimits.h"

using namespace Sowmere::Host;

namespace {

// A new player's first tutorial step pauses the game until a tap.
constexpr const char* kPastWelcome = "wait 1\ntouch down 540 900\ntouch up 540 900\n";

class HostTest : public Testing::HostFixture {
 protected:
  // A fresh host runs the script, which must stop with status 2 and the message.
  void ExpectStopsWithStatusTwo(const char* script, const char* message) {
    Platform::Engine::Reset();
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse(script)), 2) << script;
    EXPECT_NE(out.str().find(message), std::string::npos) << out.str();
  }
};

TEST_F(HostTest, ScriptDrivesFramesAndPrintsState) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  const int64_t started = Platform::Engine::Current().time().frameCount;
  EXPECT_EQ(host.RunScript(Parse("# comment\nframes 3\nwait 1   # a second\nstate\n")), 0);
  // The state line is the first line: the game's start wrote its console to the log file.
  const std::string text = out.str();
  const size_t begin = text.find("{");
  auto state = nlohmann::json::parse(text.substr(begin, text.find('\n', begin) - begin));
  EXPECT_EQ(state["frame"], started + 63);
  EXPECT_NEAR(state["time"].get<double>(), (started + 63) / 60.0, 0.001);
  EXPECT_FALSE(state["paused"].get<bool>());
  // The game started through the framework, and its systems run.
  EXPECT_TRUE(state["framework"]["initialized"].get<bool>());
  EXPECT_TRUE(state["game"]["running"].get<bool>());
}

TEST_F(HostTest, AwayMovesTheWallClockWhilePaused) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  const int64_t before = Platform::Clock::UtcNowMilliseconds();
  const int64_t started = Platform::Engine::Current().time().frameCount;
  EXPECT_EQ(host.RunScript(Parse("away 3600\nwait 1\n")), 0);
  EXPECT_EQ(Platform::Clock::UtcNowMilliseconds() - before, 3601000);
  EXPECT_EQ(Platform::Engine::Current().time().frameCount, started + 60);  // no frames while away
  // Going to the background saved the game, and the time away was measured.
  EXPECT_NE(LogText().find("Game continue with: 3600 extra seconds (Time Boost: 1)"), std::string::npos);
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
  for (const auto& c : cases) ExpectStopsWithStatusTwo(c.script, c.message);
}

// The state lines a run printed, parsed.
std::vector<nlohmann::json> StateLines(const std::string& out) {
  std::vector<nlohmann::json> states;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty() && line.front() == '{') states.push_back(nlohmann::json::parse(line));
  return states;
}

// A line ends at LF, at CR or at CRLF, in a script file and on standard input alike.
TEST_F(HostTest, ACarriageReturnEndsALineAsALineFeedDoes) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"debug SetCoin 42\rsave\rstate\rquit\r", {"debug SetCoin 42", "save", "state", "quit"}},
      {"frames 1\r\nstate\r\n\r\nquit", {"frames 1", "state", "quit"}},
      {"a\n\rb\r\rc", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    for (const auto& line : Parse(c.text)) texts.push_back(line.text);
    EXPECT_EQ(texts, c.lines) << c.text;
  }
  // The numbers a message names count a CRLF once.
  const auto numbered = Parse("frames 1\r\n\r\nstate\r");
  ASSERT_EQ(numbered.size(), 2u);
  EXPECT_EQ(numbered[1].number, 3);

  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  std::istringstream in("debug SetCoin 42\rstate\rquit\rstate\r");
  EXPECT_EQ(host.RunStream(in), 0);
  EXPECT_NE(out.str().find("debug SetCoin = 42"), std::string::npos) << out.str();
  const auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 1u) << "the state ran, and the quit ended the run";
  EXPECT_EQ(states[0]["player"]["gold"], 42);
}

// Every stepped frame moves the clock the game saves with, a touch's frames
// included: the next start credits only the time between the two runs.
TEST_F(HostTest, TimePlayedByFramesAndTouchesIsSavedWithTheClockAndNotCreditedAgain) {
  const int64_t start = *ParseIsoTime("2026-12-28T09:00:00Z");
  int64_t ended = 0;
  {
    Options o = Opts();
    o.startTimeMs = start;
    std::ostringstream out;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    std::string script = std::string(kPastWelcome) + "frames 600\n";
    for (int i = 0; i < 40; ++i) script += "touch down 540 1100\ntouch move 560 1100\ntouch up 560 1100\n";
    ASSERT_EQ(host.RunScript(Parse(script + "quit\n")), 0) << out.str();
    ended = Platform::Clock::UtcNowMilliseconds();
    const int64_t frames = Platform::Engine::Current().time().frameCount;
    EXPECT_NEAR(static_cast<double>(ended - start), frames * 1000.0 / 60.0, 20.0) << "the clock is the frames'";
    EXPECT_GT(ended - start, 11000);
  }
  Platform::Engine::Reset();
  Options o = Opts();
  o.startTimeMs = ended + 15000;
  std::ostringstream out;
  Host host(o, out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse("frames 1\n")), 0);
  const std::string log = LogText();
  const std::string mark = "Game starts with: ";
  const auto at = log.rfind(mark);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(log.substr(at + mark.size())), 15.0, 0.2) << log.substr(at, 60);
}

TEST_F(HostTest, BuyingATileAndACropShowsInTheState) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // (3, 1) is for sale next to the bought middle of the new board.
  EXPECT_EQ(host.RunScript(Parse("state\nbuy-tile 3 1\nbuy-crop tomato\nwait 1.5\nstate\n")), 0) << out.str();
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 2u) << out.str();
  const auto& before = states[0];
  const auto& after = states[1];
  EXPECT_EQ(before["board"]["boughtTiles"], 9);
  EXPECT_EQ(before["board"]["crops"], 4);
  EXPECT_EQ(after["board"]["boughtTiles"], 10);
  EXPECT_EQ(after["board"]["crops"], 5);
  const int gold = before["player"]["gold"];
  const int tile = 50, seed = 10;  // the tile's tier price, a level-1 tomato
  EXPECT_EQ(after["player"]["gold"], gold - tile - seed);
  // The facade's gold tween has run out and shows the exact gold.
  EXPECT_EQ(after["ui"]["player.gold"], gold - tile - seed);
  EXPECT_EQ(after["ui"]["player.xpLevel"], after["player"]["level"]);
}

TEST_F(HostTest, HarvestAndSaleReachTheStockAndTheGold) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // The new board's tomatoes stand at (3, 3), (2, 2), (3, 2), (2, 3); they yield
  // after 40 s, 1.6 s in debug mode.
  EXPECT_EQ(host.RunScript(Parse(std::string(kPastWelcome) + "state\ndebug DebugMode_ON\nwait 2\nharvest 3 3\nsell 2 2\nharvest 0 0\nstate\n")),
            0)
      << out.str();
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 2u);
  // A level-2 tomato yields 1; the sale harvests the other one first.
  EXPECT_EQ(states[1]["player"]["products"]["tomato"], 2);
  EXPECT_GT(states[1]["player"]["gold"].get<int>(), states[0]["player"]["gold"].get<int>());
  EXPECT_EQ(states[1]["board"]["crops"], 3);
  EXPECT_NE(out.str().find("script line 9: nothing at (0, 0)"), std::string::npos) << out.str();
}

// 150 gold buys three tiles of 50: the fourth is refused in the info popup, which is closed.
constexpr const char* kFourthTileRefusedAndClosed =
    "buy-tile 3 1\nbuy-tile 1 3\nbuy-tile 5 3\nbuy-tile 3 5\nframes 10\npress CustomPopupMenu/CloseButton\n";
constexpr const char* kNotEnoughGold = "popup: Info: not enough gold!";

size_t CountOf(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// The popup watch looks again only when the menus' chain changed: a popup
// closed and opened again with the same text prints again, frames later.
TEST_F(HostTest, ARefusalRepeatedAfterItsPopupClosedPrintsAgain) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse(std::string(kFourthTileRefusedAndClosed) + "frames 10\nbuy-tile 3 5\nframes 10\n")), 0)
      << out.str();
  EXPECT_EQ(CountOf(out.str(), kNotEnoughGold), 2u) << out.str();
}

// Between changes of the menus' chain the popup watch rests; a popup shown
// again with the text it had, by the game within frames (no command ends in
// between), still prints the frame it opens.
TEST_F(HostTest, APopupShownAgainWhileTheWatchRestsPrintsInItsFrame) {
  namespace Sim = TarvellGames::Sowmere;
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse(std::string(kFourthTileRefusedAndClosed) + "frames 30\n")), 0) << out.str();
  auto count = [&] { return CountOf(out.str(), kNotEnoughGold); };
  ASSERT_EQ(count(), 1u) << out.str();
  auto* manager = Sim::MenuManager::instance();
  ASSERT_NE(manager, nullptr);
  for (int shown = 0; shown < 2; ++shown) {
    Sim::UiUtils::ShowCustomPopup("Info", "not enough gold!", "", nullptr, "OK", [] {}, 500, true);
    for (int i = 0; i < 10; ++i) Platform::Engine::Current().Step(1.0f / 60);
    EXPECT_EQ(count(), 2u + shown) << out.str();
    manager->Pop();
    for (int i = 0; i < 30; ++i) Platform::Engine::Current().Step(1.0f / 60);
  }
}

TEST_F(HostTest, ARefusedPurchasePrintsTheRulesRefusal) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // 150 gold buys three tiles of 50; the fourth is refused.
  EXPECT_EQ(host.RunScript(Parse("buy-tile 3 1\nbuy-tile 1 3\nbuy-tile 5 3\nbuy-tile 3 5\nstate\n")), 0);
  // The refusal shows as the player reads it; the game's own console line is in the log.
  EXPECT_NE(out.str().find("popup: Info: not enough gold!"), std::string::npos) << out.str();
  EXPECT_NE(LogText().find("[info] Don't have enough currency."), std::string::npos);
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["player"]["gold"], 0);
  EXPECT_EQ(states[0]["board"]["boughtTiles"], 12);
  EXPECT_EQ(states[0]["ui"]["custompopup.text"], "not enough gold!");

  // Tiles the rule does not sell are named; nothing changes.
  out.str("");
  EXPECT_EQ(host.RunScript(Parse("buy-tile 0 0\nbuy-tile 3 3\n")), 0);
  EXPECT_NE(out.str().find("script line 1: tile (0, 0) is not for sale"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("script line 2: tile (3, 3) is bought already"), std::string::npos) << out.str();
}

TEST_F(HostTest, BuyingWhatThePlayersLevelHasNotOpenedIsRefusedAsTheShopDoes) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // A new player is level 1 with 150 gold.
  EXPECT_EQ(host.RunScript(Parse("state\nbuy-crop carrot\nbuy-building bakery\nbuy-animal chicken\n"
                                 "buy-decoration flower_bed\nbuy-crop tomato 7\nbuy-crop mango\nfeed 3 3\nstate\n")),
            0);
  const std::string text = out.str();
  for (const char* line :
       {"script line 2: crop carrot is locked until level 3", "script line 3: building bakery is locked until level 4",
        "script line 4: animal chicken is locked until level 3",
        "script line 5: decoration flower_bed is locked until level 2", "crops.tomato has no level 7",
        "Unknown crop id \"mango\"", "script line 8: no pen at (3, 3)"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  auto states = StateLines(text);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1]["player"]["gold"], states[0]["player"]["gold"]);
  EXPECT_EQ(states[1]["board"], states[0]["board"]);
}

TEST_F(HostTest, BadFarmArgumentsStopWithStatusTwoNamingTheLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"state\nbuy-tile 3\n", "script line 2: 'buy-tile' needs a number"},
      {"buy-tile 3 99\n", "script line 1: '99' is out of range"},
      {"sell 1.5 2\n", "script line 1: '1.5' is not a whole number"},
      {"\nbuy-crop\n", "script line 2: 'buy-crop' needs a crop id"},
      {"buy-crop tomato zero\n", "script line 1: 'zero' is not a number"},
  };
  for (const auto& c : cases) ExpectStopsWithStatusTwo(c.script, c.message);
}

TEST_F(HostTest, ASecondHostSeesTheSavedPlayer) {
  int gold = 0;
  {
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse("buy-tile 3 1\nsell 2 2\nstate\nsave\nquit\n")), 0) << out.str();
    gold = StateLines(out.str()).at(0)["player"]["gold"];
  }
  Platform::Engine::Reset();
  {
    // Gold spent after the save is not kept.
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse("state\n")), 0);
    EXPECT_NE(LogText().find("Loaded player"), std::string::npos) << out.str();
    EXPECT_EQ(StateLines(out.str()).at(0)["player"]["gold"], gold);
  }
  Platform::Engine::Reset();
  {
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse("state\n")), 0);
    EXPECT_EQ(StateLines(out.str()).at(0)["player"]["gold"], gold);
  }
}

TEST_F(HostTest, ASecondHostOnADataFolderInUseStopsWithAClearError) {
  std::ostringstream first, second;
  Host host(Opts(), first);
  ASSERT_TRUE(host.Start());
  {
    Host other(Opts(), second);
    EXPECT_FALSE(other.Start());
  }
  EXPECT_NE(second.str().find("is in use by another process"), std::string::npos) << second.str();
  EXPECT_EQ(host.RunScript(Parse("save\n")), 0);
  host.Stop();
  // Once the first has stopped the folder is free again.
  Platform::Engine::Reset();
  std::ostringstream third;
  Host later(Opts(), third);
  EXPECT_TRUE(later.Start()) << third.str();
}

TEST_F(HostTest, AFailedSaveMakesTheExitStatusThree) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("save\n")), 0);
  int status = 0;
  {
    Platform::Testing::FileSizeLimit fullDisk(64);
    EXPECT_EQ(host.RunScript(Parse("sell 2 2\nsave\nstate\n")), 0) << "the game goes on";
    EXPECT_EQ(StateLines(out.str()).back()["saving"]["failed"], 1);
    status = host.Finish(0);
  }
  EXPECT_EQ(status, 3);
  EXPECT_NE(out.str().find("could not save"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("failed; what was not saved"), std::string::npos) << out.str();

  Platform::Engine::Reset();
  std::ostringstream fine;
  Host again(Opts(), fine);
  ASSERT_TRUE(again.Start());
  EXPECT_EQ(again.Finish(again.RunScript(Parse("save\n"))), 0) << fine.str();
}

TEST_F(HostTest, AFailedSaveCountsWhenTheScriptEndsWithQuit) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("save\n")), 0);
  int status = 0;
  {
    Platform::Testing::FileSizeLimit fullDisk(64);
    EXPECT_EQ(host.RunScript(Parse("sell 2 2\nsave\nquit\nstate\n")), 0);
    status = host.Finish(0);
  }
  EXPECT_EQ(status, 3);
  EXPECT_NE(out.str().find("failed; what was not saved"), std::string::npos) << out.str();
}

TEST_F(HostTest, TheOpenCountRisesWithEveryStart) {
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    Platform::Engine::Reset();
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse("frames 30\nstate\nquit\n")), 0);
    EXPECT_EQ(host.Finish(0), 0) << out.str();
    EXPECT_EQ(StateLines(out.str()).back()["analyticsManager"]["openGameCount"], start);
  }
}

TEST_F(HostTest, AnAbsenceOfThousandsOfYearsIsSavedAndReadBack) {
  std::string script;
  for (int i = 0; i < 9; ++i) script += "away 100000000000\n";  // past the year 9999 and past the tick count
  {
    std::ostringstream out;
    Host host(Opts(), out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse(script + "wait 2\nsell 2 2\nsave\nstate\n")), 0) << out.str();
    EXPECT_EQ(host.Finish(0), 0) << out.str();
  }
  Platform::Engine::Reset();
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("state\n")), 0);
  EXPECT_NE(LogText().find("Loaded player"), std::string::npos) << out.str();
  EXPECT_EQ(LogText().find("cannot be read"), std::string::npos) << out.str();
}

// The state line that follows the n-th line starting with "{".
nlohmann::json StateLine(const std::string& output, int n) {
  const std::string text = "\n" + output;
  size_t begin = 0;
  for (int i = 0; i <= n; ++i) begin = text.find("\n{", begin) + 1;
  return nlohmann::json::parse(text.substr(begin, text.find('\n', begin) - begin));
}

TEST_F(HostTest, OneFingerMergesTwoTomatoesAndTheViewsShowIt) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // The new board holds four level-2 tomatoes on (2..3, 2..3).
  EXPECT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\ndrag-cell 3 3 2 2\nstate\nviews\n")), 0);
  const std::string text = out.str();
  const auto state = StateLine(text, 0);
  EXPECT_EQ(state["board"]["crops"], 3);
  bool merged = false;
  for (const auto& item : state["board"]["items"])
    if (item["cell"] == nlohmann::json::array({2, 2})) merged = item["level"] == 3;
  EXPECT_TRUE(merged) << state.dump();
  EXPECT_NE(text.find("Crop tomato@3 cell 2,2 sprite tomato_3 layer Default order 51"), std::string::npos) << text;
  EXPECT_EQ(text.find("cell 3,3 sprite tomato_2"), std::string::npos) << "the dropped tomato's view is gone";
}

TEST_F(HostTest, WhileTheTutorialBlocksInputTheBoardsItemsStayPut) {
  struct Case {
    bool restart;
    bool blocked;
    int crops;  // four tomatoes, three once two merged
  };
  for (const Case c : {Case{false, true, 4}, Case{false, false, 3}, Case{true, true, 4}, Case{true, false, 3}}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder;
    Options o = Opts();
    o.dataDir = folder.str();
    std::ostringstream out;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.RunScript(Parse(c.restart ? "frames 1\ntutorial-done\nrestart\nframes 1\ntutorial-done\n"
                                             : "frames 1\ntutorial-done\n")), 0) << out.str();
    const auto& tutorial = TarvellGames::Sowmere::Main::tutorialController();
    ASSERT_TRUE(tutorial && tutorial->inputDisabler);
    tutorial->inputDisabler(true);
    if (!c.blocked) tutorial->inputDisabler(false);
    EXPECT_EQ(host.RunScript(Parse("drag-cell 3 3 2 2\nstate\n")), 0);
    EXPECT_EQ(StateLine(out.str(), 0)["board"]["crops"], c.crops) << c.restart << c.blocked;
  }
}

TEST_F(HostTest, ACropDraggedFromTheCatalogueOntoAFreeBoughtCellIsBoughtThere) {
  namespace Sim = TarvellGames::Sowmere;
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\nframes 2\n")), 0);
  // The first catalogue item's middle and a cell's middle, in screen pixels.
  auto* catalogue = Platform::GameObject::Find("CatalogueScrollRect");
  ASSERT_NE(catalogue, nullptr);
  auto* list = catalogue->GetComponent<TarvellGames::DataBinding::Components::ListComponentBinding>();
  ASSERT_TRUE(list && !list->GetCurrentListItems().empty());
  auto firstItem = [&] {
    Platform::Vector3 corners[4];
    Platform::UI::RectTransform::Of(list->GetCurrentListItems().front()->gameObject()).GetWorldCorners(corners);
    return Platform::Vector2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
  };
  const Sim::Entity board = Sim::RuleSupport::GridEntityOf(*Sim::Pools::sharedInstance().game);
  auto cell = [&](int x, int y) {
    const auto p = Platform::Camera::main()->WorldToScreenPoint(Sim::GridUtils::GetWorldGridPosition(board.gridConfig(), {x, y}));
    return Platform::Vector2(p.x, p.y);
  };
  struct Case {
    const char* what;
    Platform::Vector2 to;
    bool bought;
  };
  // Four tomatoes on (2..3, 2..3) of the bought (2..4, 2..4); (1, 3) is for sale.
  // A drag along the catalogue scrolls it and buys nothing.
  for (const Case c : {Case{"an occupied cell", cell(3, 3), false}, Case{"a cell for sale", cell(1, 3), false},
                       Case{"along the catalogue", firstItem() + Platform::Vector2(300, 0), false},
                       Case{"a free bought cell", cell(4, 4), true}}) {
    ASSERT_EQ(host.RunScript(Parse("wait 2\n")), 0);  // the list settles
    const Platform::Vector2 item = firstItem();
    std::ostringstream script;
    script << "state\ntouch down " << item.x << " " << item.y << "\n";
    for (int i = 1; i <= 4; ++i) {
      const Platform::Vector2 p = item + (c.to - item) * (i / 4.0f);
      script << "touch move " << p.x << " " << p.y << "\n";
    }
    script << "touch up " << c.to.x << " " << c.to.y << "\nframes 3\nstate\n";
    const size_t from = out.str().size();
    ASSERT_EQ(host.RunScript(Parse(script.str())), 0) << out.str();
    const auto states = StateLines(out.str().substr(from));
    ASSERT_EQ(states.size(), 2u);
    const auto& before = states[0];
    const auto& after = states[1];
    EXPECT_EQ(after["board"]["crops"].get<int>(), before["board"]["crops"].get<int>() + (c.bought ? 1 : 0)) << c.what;
    EXPECT_EQ(after["player"]["gold"].get<int>() < before["player"]["gold"].get<int>(), c.bought) << c.what;
    bool seedThere = false;
    for (const auto& it : after["board"]["items"])
      seedThere = seedThere || (it["cell"] == nlohmann::json::array({4, 4}) && it["level"] == 1);
    EXPECT_EQ(seedThere, c.bought) << c.what << after["board"].dump();
  }
}

TEST_F(HostTest, ACropTheLevelHasNotOpenedCannotBeBoughtFromTheCatalogue) {
  namespace Sim = TarvellGames::Sowmere;
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\nwait 2\n")), 0);
  auto* list = Platform::GameObject::Find("CatalogueScrollRect")
                   ->GetComponent<TarvellGames::DataBinding::Components::ListComponentBinding>();
  ASSERT_TRUE(list && list->GetCurrentListItems().size() > 1);
  // The second crop opens at level 2; a new player is at level 1.
  Platform::Vector3 corners[4];
  Platform::UI::RectTransform::Of(list->GetCurrentListItems()[1]->gameObject()).GetWorldCorners(corners);
  const Platform::Vector2 item((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
  const Sim::Entity board = Sim::RuleSupport::GridEntityOf(*Sim::Pools::sharedInstance().game);
  const auto p = Platform::Camera::main()->WorldToScreenPoint(Sim::GridUtils::GetWorldGridPosition(board.gridConfig(), {4, 4}));
  std::ostringstream script;
  script << "state\ntouch down " << item.x << " " << item.y << "\ntouch up " << item.x << " " << item.y << "\nframes 3\n";
  script << "touch down " << item.x << " " << item.y << "\n";
  for (int i = 1; i <= 4; ++i)
    script << "touch move " << item.x + (p.x - item.x) * i / 4 << " " << item.y + (p.y - item.y) * i / 4 << "\n";
  script << "touch up " << p.x << " " << p.y << "\nframes 3\nstate\n";
  ASSERT_EQ(host.RunScript(Parse(script.str())), 0) << out.str();
  const auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1]["board"]["crops"], states[0]["board"]["crops"]) << states[1]["board"].dump();
  EXPECT_EQ(states[1]["player"]["gold"], states[0]["player"]["gold"]);
}

TEST_F(HostTest, TutorialDoneEndsTheWelcomeSoTheGameRunsOn) {
  // Before the welcome shows (it waits a second) and while it pauses the game.
  for (const char* before : {"frames 1\n", "wait 5\n"}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder;
    Options o = Opts();
    o.dataDir = folder.str();
    std::ostringstream out;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse(std::string(before) + "tutorial-done\ndebug DebugMode_ON\nwait 3\nstate\n")), 0);
    const auto state = StateLine(out.str(), 0);
    EXPECT_FALSE(state["tutorial"]["onScreen"].get<bool>()) << before;
    EXPECT_TRUE(state["tutorial"]["step"].is_null()) << before;
    int fruit = 0;
    for (const auto& item : state["board"]["items"]) fruit += item["fruit"].get<int>();
    EXPECT_GT(fruit, 0) << before << state["board"].dump();
  }
}

TEST_F(HostTest, TwoTapsBuyACellAndTheHarvesterSweepCollectsWhatItCrosses) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // (1, 3) is for sale at the first tier price; the tomato on (2, 2) grows fruit
  // (in debug mode a yield every 1.6 s).
  EXPECT_EQ(host.RunScript(Parse(std::string(kPastWelcome) + "tutorial-done\ntap-cell 1 3\nstate\ntap-cell 1 3\n"
                                 "debug DebugMode_ON\nwait 3.5\nsweep 2 2 3 3\nframes 2\nstate\n")), 0);
  const auto selected = StateLine(out.str(), 0);
  const auto after = StateLine(out.str(), 1);
  EXPECT_EQ(selected["board"]["boughtTiles"], 9) << "one tap only selects";
  EXPECT_EQ(after["board"]["boughtTiles"], 10);
  EXPECT_LT(after["player"]["gold"].get<int>(), selected["player"]["gold"].get<int>());
  EXPECT_GT(after["player"]["products"]["tomato"].get<int>(), 0) << after.dump();
  EXPECT_EQ(after["input"]["status"], "gridSelecting");
}

TEST_F(HostTest, DropsOutsideTheBoardOrOnALockedCellPutTheItemBack) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // (0, 0) is locked; (540, 1020) is the middle of cell (3, 3) on the default screen, and
  // (540, 100) lies below the board.
  EXPECT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\ndrag-cell 3 3 0 0\n"
                                 "touch down 540 1020\ntouch move 540 900\ntouch move 540 100\ntouch up 540 100\n"
                                 "frames 10\nstate\n")), 0);
  const auto state = StateLine(out.str(), 0);
  EXPECT_EQ(state["board"]["crops"], 4);
  std::vector<nlohmann::json> cells;
  for (const auto& item : state["board"]["items"]) cells.push_back(item["cell"]);
  EXPECT_NE(std::find(cells.begin(), cells.end(), nlohmann::json::array({3, 3})), cells.end()) << state.dump();
  EXPECT_NE(std::find(cells.begin(), cells.end(), nlohmann::json::array({3, 2})), cells.end()) << state.dump();
}

TEST_F(HostTest, AFarmSurvivesARestartInOneRun) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // A bought seed sprouts after 20 s (0.8 s in debug mode); the engine quits and
  // starts again over the same data.
  EXPECT_EQ(host.RunScript(Parse(std::string(kPastWelcome) + "buy-tile 3 1\nbuy-crop tomato\ndebug DebugMode_ON\nwait 1\nstate\nrestart\nstate\nframes 2\nviews\n")),
            0)
      << out.str();
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[1]["game"]["running"].get<bool>());
  EXPECT_LT(states[1]["frame"].get<int>(), states[0]["frame"].get<int>());  // a new engine
  EXPECT_EQ(states[1]["board"], states[0]["board"]);
  EXPECT_EQ(states[1]["player"]["gold"], states[0]["player"]["gold"]);
  EXPECT_EQ(states[1]["board"]["boughtTiles"], 10);
  EXPECT_EQ(states[1]["board"]["crops"], 5);
  int sprouted = 0;
  for (const auto& item : states[1]["board"]["items"]) sprouted += item["level"] == 2 ? 1 : 0;
  EXPECT_EQ(sprouted, std::min<int>(5, static_cast<int>(states[1]["board"]["items"].size())));
  // The board is shown and under the finger again, as after the first start.
  const std::string after = out.str().substr(out.str().rfind("\n{"));
  EXPECT_EQ(states[1]["input"]["status"], "gridSelecting");
  EXPECT_NE(after.find("Crop tomato@"), std::string::npos) << after;
  EXPECT_EQ(out.str().find("has no view controller"), std::string::npos);
}

TEST_F(HostTest, ClearedDataSavedAndReadAgainKeepsTheFarmAndReplaysTheTutorial) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // The cleared game is saved by the autosave (without the format flags) and
  // read again by a new start; the tutorial starts over, so its first step
  // pauses the game again until a tap.
  EXPECT_EQ(host.RunScript(Parse(std::string(kPastWelcome) + "buy-tile 3 1\ndebug ClearAllData\n" + kPastWelcome +
                                 "wait 31\nrestart\nframes 5\nstate\n")),
            0)
      << out.str();
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["board"]["boughtTiles"], 10) << "the farm, not a new one";
  EXPECT_EQ(states[0]["board"]["crops"], 2);
  EXPECT_EQ(states[0]["board"]["items"].size(), 2u) << "both on the board";
  EXPECT_EQ(states[0]["player"]["gold"], 100);
  EXPECT_TRUE(states[0]["tutorial"]["completed"].empty()) << states[0]["tutorial"];
}

TEST_F(HostTest, FarmCommandsBeforeTheGameHasStartedStopTheScriptWithTheGamesReason) {
  // A French player is asked for consent first: until an answer the game is not loaded.
  for (const char* script : {"tutorial-done\n", "buy-crop tomato\n", "harvest 2 2\n", "complete-order 1\n",
                             "debug SetCoin 5\n", "tap-cell 2 2\n"}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder;
    Options o = Opts();
    o.dataDir = folder.str();
    o.language = "fr_FR";
    std::ostringstream out;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    const int status = host.RunScript(Parse(std::string("frames 2\n") + script));
    EXPECT_TRUE(status == 0 || status == 2) << script;
    if (status == 2) {
      EXPECT_NE(out.str().find("sowmere: script line 2: "), std::string::npos) << out.str();
    }
  }
}

TEST_F(HostTest, TheAnalyticsManagerCountsEachOpeningOfTheGame) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("frames 2\nstate\nrestart\nframes 2\nstate\n")), 0) << out.str();
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["analyticsManager"]["openGameCount"], 1);
  EXPECT_EQ(states[1]["analyticsManager"]["openGameCount"], 2);
  EXPECT_FALSE(states[1]["analyticsManager"]["showBalance"].get<bool>());
}

// The events in the event SDK's buffer file, decrypted; the names of the game's events.
std::vector<std::string> BufferedEventNames(const std::filesystem::path& dataDir) {
  std::vector<std::string> names;
  const auto read = TarvellGames::Framework::Services::Database::EncryptedLineFile::ReadAll(
      dataDir / "tarvell_analytics_buffer", TGAnalytics::SDK::SdkSettings::MakeCrypter());
  for (const auto& line : read.lines) {
    auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object() && event["d"].contains("ev")) names.push_back(event["d"]["ev"].get<std::string>());
  }
  return names;
}

// No frame runs while paused: the summary is in the file before the next one.
TEST_F(HostTest, EveryPauseStoresTheSessionSummaryInTheEventBuffer) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  auto endgames = [&] {
    const auto names = BufferedEventNames(data.path());
    return std::count(names.begin(), names.end(), "endgame");
  };
  const struct {
    const char* script;
    long endgames;
  } steps[] = {{"frames 10\n", 0}, {"pause\nframes 2\n", 1}, {"resume\nframes 5\naway 300\nframes 2\n", 2}};
  for (const auto& step : steps) {
    EXPECT_EQ(host.RunScript(Parse(step.script)), 0) << out.str();
    // The buffer's worker thread writes the file at its own pace: a wait for
    // that thread, not for game time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (endgames() < step.endgames && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(endgames(), step.endgames) << step.script;
  }
}

TEST_F(HostTest, ButtonsListsWhatCanBePressedWhereATouchReachesIt) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("tutorial-done\nframes 2\nbuttons\n")), 0) << out.str();
  const std::string text = out.str();
  const auto at = text.find("button: InGameMenu/ShopButton at ");
  ASSERT_NE(at, std::string::npos) << text;
  std::istringstream where(text.substr(at + std::string("button: InGameMenu/ShopButton at ").size()));
  int x = -1, y = -1;
  where >> x >> y;
  // A tap there opens the shop.
  const std::string tap = "touch down " + std::to_string(x) + " " + std::to_string(y) + "\ntouch up " +
                          std::to_string(x) + " " + std::to_string(y) + "\nframes 3\nstate\n";
  EXPECT_EQ(host.RunScript(Parse(tap)), 0) << out.str();
  const auto state = StateLines(out.str()).back();
  const auto& open = state["menus"]["open"];
  EXPECT_NE(std::find(open.begin(), open.end(), "ShopMenu"), open.end()) << state["menus"].dump();
}

TEST_F(HostTest, ButtonsMarksWhatAMenuCoversAndWhatIsScrolledOutOfItsRow) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  auto listedAs = [&](const std::string& script, const std::string& name) {
    const size_t from = out.str().size();
    EXPECT_EQ(host.RunScript(Parse(script + "buttons\n")), 0) << out.str().substr(from);
    std::vector<std::string> found;
    std::istringstream lines(out.str().substr(from));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("button: " + name + " ", 0) == 0) found.push_back(line.substr(8 + name.size() + 1));
    return found;
  };
  // The catalogue shows its first seeds; the others lie past the row's edge.
  const auto seeds = listedAs("tutorial-done\nframes 60\ndebug Add1000XP\nframes 30\npress LevelUpMenu/OkButton\nwait 2\n",
                              "InGameMenu/CatalogueItem");
  ASSERT_GT(seeds.size(), 6u);
  EXPECT_EQ(seeds.front().rfind("at ", 0), 0u) << seeds.front();
  EXPECT_EQ(seeds.back(), "scrolled out of its row (drag the row to reach it)");
  for (const auto& s : seeds) EXPECT_EQ(s.find("off the screen"), std::string::npos) << s;

  // Under the open shop the HUD is listed as covered, by what a touch there meets.
  const auto storage = listedAs("press InGameMenu/ShopButton\n", "InGameMenu/StorageButton");
  ASSERT_EQ(storage.size(), 1u);
  EXPECT_EQ(storage.front().rfind("covered by ShopMenu", 0), 0u) << storage.front();
  const size_t from = out.str().size();
  EXPECT_EQ(host.RunScript(Parse("press InGameMenu/StorageButton\n")), 2);
  EXPECT_NE(out.str().find("is covered at", from), std::string::npos) << "as press finds it";
}

TEST_F(HostTest, DebugOptionsAreCalledByName) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("debug SetCoin 777\ndebug DebugMode_ON\nstate\n")), 0) << out.str();
  EXPECT_NE(out.str().find("debug SetCoin = 777"), std::string::npos);
  auto states = StateLines(out.str());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["player"]["gold"], 777);
  EXPECT_TRUE(states[0]["game"]["debugMode"].get<bool>());
  host.Stop();
  ExpectStopsWithStatusTwo("debug NoSuchOption\n", "script line 1: There is no debug option \"NoSuchOption\"");
  ExpectStopsWithStatusTwo("debug SetCoin lots\n", "takes a whole number");
}

TEST_F(HostTest, QuitEndsTheScript) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.RunScript(Parse("quit\nstate\n")), 0);
  EXPECT_TRUE(StateLines(out.str()).empty()) << out.str();
}

}  // namespace

namespace {

class HostLanguageTest : public Platform::Testing::EngineFixture {
 protected:
  std::vector<ScriptLine> ParseText(const std::string& text) {
    std::istringstream in(text);
    return ParseScript(in);
  }
  void TearDown() override {
    ApplyLanguage("en_US");
    EngineFixture::TearDown();
  }
  Platform::Testing::TempDir data;
};

TEST_F(HostLanguageTest, TheLanguageOptionSetsTheLocaleAndTheStateShowsTheConsentSection) {
  Options o;
  o.dataDir = data.str();
  o.assetsDir = Platform::Testing::AssetsDir().string();
  o.language = "de_DE";
  std::ostringstream out;
  Host host(o, out);
  ASSERT_TRUE(host.Start());
  // A player in the EEA is asked for consent before the game starts.
  const auto state = host.State();
  EXPECT_EQ(state["consent"]["locale"], "de_DE");
  EXPECT_EQ(state["consent"]["dialog"], "Consent");
  EXPECT_FALSE(state["game"]["running"].get<bool>());
  EXPECT_EQ(host.RunScript(ParseText("press AcceptButton\nwait 1\n")), 0) << out.str();
  const auto answered = host.State();
  EXPECT_EQ(answered["consent"]["consent"], "ACCEPT");
  EXPECT_TRUE(answered["game"]["running"].get<bool>()) << out.str();
  EXPECT_EQ(Platform::Device::systemLanguage(), Platform::SystemLanguage::German);
  for (const char* bad : {"german", "xx_YY", "_DE", "de_"}) EXPECT_FALSE(ApplyLanguage(bad)) << bad;
}

// The last state line the host printed.
nlohmann::json LastState(const std::string& text) {
  const size_t begin = text.rfind("\n{\"frame\"") + 1;
  return nlohmann::json::parse(text.substr(begin, text.find('\n', begin) - begin));
}

TEST_F(HostTest, WithTestAdsAPlayerBuysASeedBoostWithARewardedVideo) {
  for (bool testAds : {false, true}) {
    Platform::Engine::Reset();
    std::ostringstream out;
    Options o = Opts();
    o.testAds = testAds;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    // The tutorial's welcome (which pauses the game) tapped away first.
    ASSERT_EQ(host.RunScript(Parse(std::string(kPastWelcome) + "wait 0.5\nstate\n")), 0);
    auto ads = LastState(out.str())["ads"];
    EXPECT_EQ(ads["network"], testAds ? "test ads" : "none");
    EXPECT_EQ(ads["rewardedReady"], testAds);
    EXPECT_EQ(ads["adapter"]["sdkReady"], false);
    EXPECT_EQ(ads["balance"]["shown"], false);
    if (!testAds) continue;
    ASSERT_EQ(host.RunScript(Parse("press SeedBoostButton\npress RewardedBoostMenu/OkButton\nwait 2\nstate\n")), 0);
    ads = LastState(out.str())["ads"];
    EXPECT_EQ(ads["showing"], "rewarded");
    EXPECT_EQ(ads["rewardPending"], true);
    EXPECT_TRUE(ads["seedBoost"].is_null());
    ASSERT_EQ(host.RunScript(Parse("wait 3.5\npress TestAdClose\nstate\n")), 0);
    ads = LastState(out.str())["ads"];
    EXPECT_EQ(ads["showing"], "");
    EXPECT_EQ(ads["rewardPending"], false);
    // Five minutes, run down by the frames since the reward.
    EXPECT_NEAR(ads["seedBoost"].get<double>(), 300.0, 1.0);
    EXPECT_LT(ads["seedBoost"].get<double>(), 300.0);
    host.Stop();
  }
}

// With the remote flag "show_addon" set through its setting and a balance
// service on this machine, the balance shows in the running game.
TEST_F(HostTest, TheRemoteFlagSettingOpensTheRewardBalance) {
  Platform::Testing::LoopbackServer server;
  server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"rewards":{"amount":2.125}}})");
  server.Reply("POST", "/api_get_rewards.php", 200,
               R"({"data":[{"id":1,"type":"video","next_count":1,"reward":0.05,"placement_key":"pk"}]})");
  for (const bool flag : {false, true}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder, assets;
    std::filesystem::copy(Platform::Testing::AssetsDir(), assets.path(), std::filesystem::copy_options::recursive);
    const auto settingsFile = assets.path() / "settings.json";
    nlohmann::ordered_json settings;
    std::ifstream(settingsFile) >> settings;
    settings["RewardBalance.Url"] = server.url("");
    if (flag) settings["RemoteConfig.show_addon"] = 1;
    std::ofstream(settingsFile) << settings.dump(2);
    std::ostringstream out;
    Options o = Opts();
    o.dataDir = folder.str();
    o.assetsDir = assets.str();
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.RunScript(Parse(std::string(kPastWelcome) + "wait 2\nstate\n")), 0);
    const auto state = LastState(out.str());
    EXPECT_EQ(state["analyticsManager"]["showBalance"], flag);
    EXPECT_EQ(state["ads"]["balance"]["shown"], flag);
    EXPECT_EQ(state["ads"]["balance"]["amount"], "2.12$");
    host.Stop();
  }
}

// A player who answered the consent question under an older build's partner
// list is asked again by a build that ships another one, and only once.
TEST_F(HostTest, ANewAdPartnerListAsksTheConsentQuestionAgain) {
  Platform::Testing::TempDir folder, oldAssets;
  std::filesystem::copy(Platform::Testing::AssetsDir(), oldAssets.path(), std::filesystem::copy_options::recursive);
  auto older = TarvellGames::Sowmere::AdPartners::List();
  older.pop_back();
  std::ofstream(oldAssets.path() / "NetworkList.json", std::ios::trunc)
      << TarvellGames::Framework::Services::DataPolicy::AdNetworkList(older).ToJson();
  struct Run {
    std::string assets;
    const char* answer;  // pressed when the dialog shows
    const char* dialog;  // shown at the start
  };
  for (const Run& r : {Run{oldAssets.str(), "AcceptButton", "Consent"}, Run{oldAssets.str(), nullptr, "None"},
                       Run{Platform::Testing::AssetsDir().string(), "DenyButton", "Consent"},
                       Run{Platform::Testing::AssetsDir().string(), nullptr, "None"}}) {
    Platform::Engine::Reset();
    std::ostringstream out;
    Options o = Opts();
    o.dataDir = folder.str();
    o.assetsDir = r.assets;
    o.language = "de_DE";
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.RunScript(Parse("frames 5\nstate\n")), 0);
    EXPECT_EQ(LastState(out.str())["consent"]["dialog"], r.dialog) << r.assets;
    if (r.answer) {
      ASSERT_EQ(host.RunScript(Parse(std::string("press ") + r.answer + "\nframes 5\n")), 0);
    }
    host.Stop();
  }
}

// The game's services serve the ads area's ad manager once the game runs.
TEST_F(HostTest, TheGameServicesServeTheAdManager) {
  EXPECT_THROW(::GameServices::GetAdManager(), TarvellGames::Framework::Core::TGException);  // nothing loaded
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse("frames 30\n")), 0);
  const std::shared_ptr<TarvellGames::Sowmere::IAdManagerPort> expected = TarvellGames::Sowmere::AdServices::adManager();
  EXPECT_EQ(::GameServices::GetAdManager(), expected);
  host.Stop();
}

// The host's restart is a new process over the same folder: the data-policy
// dialogs show as they do in one.
TEST_F(HostTest, AfterARestartTheDataPolicyDialogsShowAsInANewProcess) {
  {
    // No decision stored: the consent question is asked again.
    Options o = Opts();
    o.language = "de_DE";
    std::ostringstream out;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.RunScript(Parse("frames 60\nstate\nrestart\nframes 120\nstate\n")), 0) << out.str();
    const auto states = StateLines(out.str());
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["consent"]["dialog"], "Consent");
    EXPECT_EQ(states[1]["consent"]["dialog"], "Consent") << "after the restart";
    ASSERT_EQ(host.RunScript(Parse("press AcceptButton\nframes 5\nstate\n")), 0) << out.str();
    EXPECT_EQ(LastState(out.str())["consent"]["consent"], "ACCEPT");
    host.Stop();
  }
  Platform::Engine::Reset();
  ApplyLanguage("en_US");
  // Settings, then Privacy, open the privacy settings before and after a restart.
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  const std::string privacy = "press SettingsButton\nframes 5\npress PrivacyPolicyButton\nframes 5\nstate\n";
  ASSERT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\nframes 5\n" + privacy)), 0) << out.str();
  EXPECT_EQ(LastState(out.str())["consent"]["dialog"], "PrivacySettings");
  ASSERT_EQ(host.RunScript(Parse("restart\nframes 5\nstate\n")), 0) << out.str();
  EXPECT_EQ(LastState(out.str())["consent"]["dialog"], "None");
  ASSERT_EQ(host.RunScript(Parse(privacy)), 0) << out.str();
  EXPECT_EQ(LastState(out.str())["consent"]["dialog"], "PrivacySettings") << "after the restart";
}

TEST_F(HostTest, TheConsentAnswerReachesTheAds) {
  struct Case {
    const char* button;
    const char* consent;
  };
  for (const Case c : {Case{"AcceptButton", "granted"}, Case{"DenyButton", "revoked"}}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder;
    std::ostringstream out;
    Options o = Opts();
    o.dataDir = folder.str();
    o.language = "de_DE";  // in the EEA: the consent dialog asks
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.RunScript(Parse("frames 5\nstate\n")), 0);
    EXPECT_EQ(LastState(out.str())["ads"]["consent"], "unknown");
    ASSERT_EQ(host.RunScript(Parse(std::string("press ") + c.button + "\nframes 5\nstate\n")), 0);
    EXPECT_EQ(LastState(out.str())["ads"]["consent"], c.consent) << c.button;
    // At the next start the stored decision reaches the ads as well.
    ASSERT_EQ(host.RunScript(Parse("restart\nframes 120\nstate\n")), 0);
    const auto state = LastState(out.str());
    EXPECT_EQ(state["consent"]["consent"], c.button == std::string("AcceptButton") ? "ACCEPT" : "DENY");
    EXPECT_EQ(state["ads"]["consent"], c.consent) << c.button << " after a restart";
    host.Stop();
  }
}

}  // namespace

namespace {

class HostOutputTest : public Testing::HostFixture {};

TEST_F(HostOutputTest, TheConsoleGoesToTheLogFileAndTheOutputShowsTheHostsLinesAndTheGamesRefusals) {
  for (const bool verbose : {false, true}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder;
    Options o = Opts();
    o.dataDir = folder.str();
    o.verbose = verbose;
    std::ostringstream out;
    Host host(o, out);
    ASSERT_TRUE(host.Start());
    // 150 gold buys three tiles; the fourth is refused, as is a crop the game does not have.
    EXPECT_EQ(host.RunScript(Parse("state\nbuy-tile 3 1\nbuy-tile 1 3\nbuy-tile 5 3\nbuy-tile 3 5\nbuy-crop mango\n"
                                   "state\n")), 0);
    // A filled order asks for an interstitial, whose traces are at error level.
    EXPECT_EQ(host.RunScript(Parse("tutorial-done\ndebug Add_10000_Items\nwait 3\ncomplete-order 1\n")), 0);
    host.Stop();  // the quit saves the world
    const std::string text = out.str(), log = LogIn(folder);
    // The save's world text is in the log file.
    EXPECT_NE(log.find("[error] Saving World Data: {\"tiles\""), std::string::npos);
    EXPECT_NE(log.find("[info] Don't have enough currency."), std::string::npos);
    EXPECT_NE(log.find("[error] Test: 0"), std::string::npos) << "the start-up traces too";
    // On the output: the states first (nothing of the start before them), the
    // refusals as the player and the developer read them.
    EXPECT_EQ(text.find("{\"frame\"") == 0, !verbose) << text.substr(0, 300);
    EXPECT_EQ(StateLines(text).size(), 2u);
    EXPECT_NE(text.find("popup: Info: not enough gold!"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] [Config] Unknown crop id \"mango\". Nothing is bought."), std::string::npos);
    // The whole console only with --verbose.
    EXPECT_EQ(text.find("Saving World Data") != std::string::npos, verbose);
    EXPECT_EQ(text.find("[error] Test: 0") != std::string::npos, verbose);
    EXPECT_NE(log.find("QV_DEBUG_"), std::string::npos);
    EXPECT_EQ(text.find("QV_DEBUG_") != std::string::npos, verbose);
    EXPECT_EQ(text.find("sowmere: script line"), std::string::npos) << "the order was filled";
  }
}

TEST_F(HostOutputTest, WhileTheGameIsPausedWaitRunsNoFrameAndResumeCreditsTheTimeOnce) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // Debug mode grows a crop's fruit every 1.6 s: 100 s of frames would fill the tomatoes.
  ASSERT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\ndebug DebugMode_ON\nstate\npause\n")), 0) << out.str();
  const int64_t frame = Platform::Engine::Current().time().frameCount;
  const int64_t wall = Platform::Clock::UtcNowMilliseconds();
  EXPECT_EQ(host.RunScript(Parse("wait 100\nstate\n")), 0);
  EXPECT_EQ(Platform::Engine::Current().time().frameCount, frame);
  EXPECT_EQ(Platform::Clock::UtcNowMilliseconds() - wall, 100000);
  const auto before = StateLines(out.str());
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[1]["board"], before[0]["board"]) << "nothing grew in the background";
  EXPECT_EQ(host.RunScript(Parse("resume\nframes 2\n")), 0);
  // The time away is given once, at the resume.
  const std::string log = LogText();
  size_t credits = 0;
  for (size_t at = log.find("Game continue with: "); at != std::string::npos; at = log.find("Game continue with: ", at + 1))
    ++credits;
  EXPECT_EQ(credits, 1u) << log;
  EXPECT_NE(log.find("Game continue with: 100 extra seconds"), std::string::npos);
}

TEST_F(HostOutputTest, PressTapsTheButtonsPixelAndIsRefusedWhereSomethingElseTakesTheTouch) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  // The shop dims the HUD: its photo button cannot be reached by a finger.
  EXPECT_EQ(host.RunScript(Parse("frames 1\ntutorial-done\nframes 2\npress ShopButton\n"
                                 "press InGameMenu/ScreenshotButton\n")), 2);
  EXPECT_NE(out.str().find("press: InGameMenu/ScreenshotButton is covered at 540 150 by ShopMenu/Dim"),
            std::string::npos) << out.str();
  EXPECT_EQ(host.RunScript(Parse("state\n")), 0);
  const auto open = StateLines(out.str()).back()["menus"]["open"];
  EXPECT_EQ(std::find(open.begin(), open.end(), "ShareScreenshotMenu"), open.end()) << open.dump();
  // Once the shop is closed the same press reaches it.
  EXPECT_EQ(host.RunScript(Parse("press ShopMenu/CloseButton\npress InGameMenu/ScreenshotButton\nstate\n")), 0)
      << out.str();
  const auto after = StateLines(out.str()).back()["menus"]["open"];
  EXPECT_NE(std::find(after.begin(), after.end(), "ShareScreenshotMenu"), after.end()) << after.dump();
}

TEST(HostTimeTest, StartTimesAreReadAsIso8601) {
  const struct {
    const char* text;
    std::optional<int64_t> ms;
  } cases[] = {
      {"2026-12-28T09:00:00Z", 1798448400000},
      {"2026-12-28T09:00:00", 1798448400000},
      {"2026-12-28T10:00:00.250+01:00", 1798448400250},
      {"2026-12-28T04:30:00-04:30", 1798448400000},
      {"1970-01-01T00:00:00Z", 0},
      {"2026-02-30T09:00:00Z", std::nullopt},
      {"2026-12-28 09:00:00", std::nullopt},
      {"2026-12-28T09:00:00Zjunk", std::nullopt},
      {"2026-12-28T25:00:00Z", std::nullopt},
      {"yesterday", std::nullopt},
      {"+026-12-28T09:00:00Z", std::nullopt},
      {"2026-12-28T09:00:00+1:00", std::nullopt},
      {"2026-12-28T09:00:00+ 1:00", std::nullopt},
      {"2026-12-28T09:00:00+-1:00", std::nullopt},
      {"2026-12-28T09:00:00+01:0", std::nullopt},
      {"2026-12-28T09:00:00+01:00 ", std::nullopt},
      {"", std::nullopt},
      // Only what the state prints back: years 0000 to 9999 in UTC.
      {"0000-01-01T00:00:00Z", -62167219200000},
      {"9999-12-31T23:59:59.999Z", 253402300799999},
      {"9999-12-31T23:59:59-23:59", std::nullopt},
      {"0000-01-01T00:00:00+23:59", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseIsoTime(c.text), c.ms) << c.text;
    if (c.ms) {
      EXPECT_EQ(ParseIsoTime(FormatIsoTime(*c.ms)), c.ms) << c.text;
    }
  }
}

}  // namespace

namespace {

// The host as a separate process whose standard input and output are pipes,
// or a terminal (a pseudo-terminal, as a person at a terminal has).
class HostProcess {
 public:
  explicit HostProcess(const std::string& dataDir, bool terminal = false) {
    const std::string assets = Platform::Testing::AssetsDir().string();
    auto exec = [&] {
      execl(SOWMERE_HOST_BINARY, SOWMERE_HOST_BINARY, "--data", dataDir.c_str(), "--assets", assets.c_str(),
            "--script", "-", static_cast<char*>(nullptr));
      _exit(127);
    };
    if (terminal) {
      int master = -1;
      pid_ = forkpty(&master, nullptr, nullptr, nullptr);
      if (pid_ == 0) exec();
      toHost_ = fromHost_ = master;
      terminal_ = true;
      return;
    }
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      exec();
    }
    close(in[0]);
    close(out[1]);
    toHost_ = in[1];
    fromHost_ = out[0];
  }
  ~HostProcess() {
    if (toHost_ >= 0) close(toHost_);
    if (fromHost_ >= 0 && !terminal_) close(fromHost_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0 && toHost_ >= 0; }
  void Send(const std::string& line) { ASSERT_EQ(write(toHost_, line.data(), line.size()), static_cast<ssize_t>(line.size())); }
  // The next output line that starts with `prefix`, or "" when none comes within the time-out.
  std::string ReadLineStartingWith(const std::string& prefix, int timeoutMs) {
    for (;;) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a terminal ends lines with CRLF
        if (line.rfind(prefix, 0) == 0) return line;
      }
      pollfd p{fromHost_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return "";
      char chunk[4096];
      const ssize_t n = read(fromHost_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Its exit status once it ended (its input closed first, unless it is a
  // terminal, whose lines say when to end); -1 when a signal ended it.
  int Wait() {
    if (!terminal_) {
      close(toHost_);
      toHost_ = -1;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Nobody reads the host's output any more.
  void CloseOutput() {
    close(fromHost_);
    fromHost_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int toHost_ = -1, fromHost_ = -1;
  bool terminal_ = false;
  bool waited_ = false;
  std::string buffer_;
};

TEST(HostStandardInputTest, EachLineIsAnsweredBeforeTheNextIsWritten) {
  Platform::Testing::TempDir data;
  HostProcess host(data.str());
  ASSERT_TRUE(host.started());
  // A slow start under the sanitizers takes seconds; the host reads nothing more until it answers.
  constexpr int kAnswerMs = 120000;
  host.Send("state\n");
  const std::string first = host.ReadLineStartingWith("{", kAnswerMs);
  ASSERT_FALSE(first.empty()) << "no answer while standard input stays open";
  host.Send("frames 6\n");
  host.Send("state\n");
  const std::string second = host.ReadLineStartingWith("{", kAnswerMs);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(nlohmann::json::parse(second)["frame"].get<int64_t>() - nlohmann::json::parse(first)["frame"].get<int64_t>(), 6);
  host.Send("press NoSuchButton\n");
  EXPECT_NE(host.ReadLineStartingWith("sowmere: script line 4: press: no active button named NoSuchButton", kAnswerMs), "");
  EXPECT_EQ(host.Wait(), 2);
}

// At a terminal a bad line is answered and the host reads on; piped lines stop
// at the first bad one (above).
TEST(HostStandardInputTest, AtATerminalABadLineIsAnsweredAndPlayGoesOn) {
  Platform::Testing::TempDir data;
  HostProcess host(data.str(), true);
  ASSERT_TRUE(host.started());
  constexpr int kAnswerMs = 120000;
  host.Send("tuch down 1 1\n");
  EXPECT_NE(host.ReadLineStartingWith("sowmere: script line 1: unknown command 'tuch'", kAnswerMs), "");
  // The shop dims the HUD: its photo button cannot be pressed.
  host.Send("frames 1\ntutorial-done\nframes 2\npress ShopButton\npress InGameMenu/ScreenshotButton\n");
  EXPECT_NE(host.ReadLineStartingWith("sowmere: script line 6: press: InGameMenu/ScreenshotButton is covered", kAnswerMs), "");
  host.Send("state\n");
  const std::string state = host.ReadLineStartingWith("{", kAnswerMs);
  ASSERT_FALSE(state.empty()) << "the host reads on after the bad lines";
  EXPECT_TRUE(nlohmann::json::parse(state)["game"]["running"].get<bool>());
  host.Send("quit\n");
  EXPECT_EQ(host.Wait(), 0);
}

class HostProcessTest : public Testing::HostFixture {};

// A reader that goes away ends the host as a `quit` does: what was played is saved.
TEST_F(HostProcessTest, AClosedOutputEndsTheHostAsAQuitDoesSavingFirst) {
  {
    HostProcess host(data.str());
    ASSERT_TRUE(host.started());
    // This side writes to a host that may have ended (ignored only after the
    // fork: the host must meet the signal as it comes).
    struct IgnorePipe {
      void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
      ~IgnorePipe() { std::signal(SIGPIPE, before); }
    } ignore;
    host.CloseOutput();
    host.Send("debug SetCoin 777\nframes 5\nstate\nframes 5\nstate\n");
    EXPECT_EQ(host.Wait(), 0) << "ended by a signal or with an error";
  }
  std::ostringstream out;
  Host again(Opts(), out);
  ASSERT_TRUE(again.Start());
  ASSERT_EQ(again.RunScript(Parse("state\n")), 0);
  EXPECT_EQ(StateLines(out.str()).at(0)["player"]["gold"], 777);
}

// Anything but a regular file under the log's name is refused with one line on
// the screen, at once (a pipe with no reader would hold the start for good),
// and the game plays on without a log file.
TEST_F(HostProcessTest, ALogNameThatIsNoRegularFileIsRefusedAndTheGamePlaysOn) {
  namespace fs = std::filesystem;
  for (const bool pipe : {true, false}) {
    Platform::Testing::TempDir folder, elsewhere;
    const fs::path log = folder.path() / Host::kLogFile, outside = elsewhere.path() / "notes.txt";
    std::ofstream(outside) << "kept\n";
    if (pipe) ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
    else fs::create_symlink(outside, log);
    HostProcess host(folder.str());
    ASSERT_TRUE(host.started());
    constexpr int kAnswerMs = 120000;
    host.Send("frames 5\nstate\n");
    const std::string refused = host.ReadLineStartingWith("sowmere: cannot write the log", kAnswerMs);
    EXPECT_NE(refused.find("not a regular file"), std::string::npos) << refused;
    EXPECT_NE(host.ReadLineStartingWith("{", kAnswerMs), "") << "the game plays on";
    EXPECT_EQ(host.Wait(), 0);
    EXPECT_EQ(pipe ? fs::is_fifo(fs::symlink_status(log)) : fs::is_symlink(fs::symlink_status(log)), true);
    EXPECT_EQ(ReadFile(outside), "kept\n") << "nothing written through the link";
  }
}

// The host killed right after its `save`: the stored player and world are of
// one moment, so the harvest made before the save is in the stock and off
// its crop, not in both.
TEST(HostKilledTest, AKillAfterSaveNeverLeavesAHarvestInStockAndOnItsCrop) {
  Platform::Testing::TempDir data;
  nlohmann::json acknowledged;
  {
    HostProcess host(data.str());
    ASSERT_TRUE(host.started());
    constexpr int kAnswerMs = 120000;
    // The pause saves the farm with the tomato at (3, 3) ripe; then it is
    // harvested and saved, and the host is killed before any other save.
    host.Send("tutorial-done\ndebug DebugMode_ON\nwait 2\npause\nresume\nharvest 3 3\nsave\nstate\n");
    const std::string line = host.ReadLineStartingWith("{", kAnswerMs);
    ASSERT_FALSE(line.empty());
    acknowledged = nlohmann::json::parse(line);
  }  // SIGKILL
  const int harvested = acknowledged["player"]["products"].value("tomato", 0);
  ASSERT_GT(harvested, 0) << acknowledged.dump();

  namespace Sim = TarvellGames::Sowmere;
  std::ifstream in(data.path() / Platform::Preferences::kFileName);
  const auto stored = nlohmann::json::parse(in);
  const auto player = nlohmann::json::parse(stored.at("player").at("string").get<std::string>());
  const auto world = nlohmann::json::parse(stored.at(Sim::WorldUtils::WORLD_KEY).at("string").get<std::string>());
  EXPECT_EQ(player["products"]["tomato"]["amount"], harvested);
  bool found = false;
  for (const auto& crop : world["crops"])
    if (crop["gridPosition"] == nlohmann::json{{"x", 3}, {"y", 3}}) {
      found = true;
      EXPECT_EQ(crop["fruitAmount"], 0) << "the harvest is still on its crop";
    }
  EXPECT_TRUE(found) << world.dump();
}

}  // namespace

// Every "button: ... at X Y" and "view ... rect X,Y WxH" line of the output lies
// inside the screen; the lines that break it, for the failure message.
std::string LinesOffTheScreen(const std::string& text, int* buttons, int* views) {
  const float w = static_cast<float>(Platform::Device::screenWidth());
  const float h = static_cast<float>(Platform::Device::screenHeight());
  std::istringstream in(text);
  std::string line, bad;
  while (std::getline(in, line)) {
    if (line.rfind("button: ", 0) == 0) {
      ++*buttons;
      const auto at = line.rfind(" at ");
      if (at == std::string::npos) continue;  // off the screen or scrolled out: no pixel
      std::istringstream where(line.substr(at + 4));
      float x = -1, y = -1;
      where >> x >> y;
      if (x < 0 || x > w || y < 0 || y > h) bad += line + "\n";
    } else if (line.rfind("view ", 0) == 0) {
      ++*views;
      const auto at = line.find(" rect ");
      if (at == std::string::npos) continue;
      float x = 0, y = 0, rw = 0, rh = 0;
      char comma = 0, by = 0;
      std::istringstream where(line.substr(at + 6));
      where >> x >> comma >> y >> rw >> by >> rh;
      if (x < 0 || y < 0 || x + rw > w + 0.5f || y + rh > h + 0.5f || rw <= 0 || rh <= 0) bad += line + "\n";
    }
  }
  return bad;
}

TEST_F(HostTest, OnAFullBoardButtonsAndViewsListNothingOutsideTheScreen) {
  auto opts = Opts();
  opts.seed = 1;
  opts.startTimeMs = ParseIsoTime("2026-12-28T10:00:00Z");
  std::ostringstream out;
  Host host(opts, out);
  ASSERT_TRUE(host.Start());
  // Every tile bought (later passes buy those an earlier one could not reach), a
  // bakery and crops on every other cell, the orders open.
  std::string script = "frames 90\ntutorial-done\nframes 60\ndebug Add_100000_Coin\ndebug Add1000XP\nframes 30\n"
                       "press LevelUpMenu/OkButton\n";
  for (int pass = 0; pass < 4; ++pass)
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 7; ++y) script += "buy-tile " + std::to_string(x) + " " + std::to_string(y) + "\n";
  script += "buy-building bakery\n";
  for (int i = 0; i < 49; ++i) script += "buy-crop tomato 2\n";
  // Leaves fall from above the screen now and then: the views are read each
  // second for two minutes, so their flights in and out are seen.
  script += "frames 30\nbuttons\n";
  for (int s = 0; s < 120; ++s) script += "wait 1\nviews\n";
  script += "wait 10\nviews\nstate\n";
  ASSERT_EQ(host.RunScript(Parse(script)), 0) << out.str().substr(0, 4000);

  const auto state = StateLines(out.str()).back();
  EXPECT_EQ(state["board"]["boughtTiles"], 49) << state["board"].dump();
  EXPECT_EQ(state["board"]["buildings"], 1) << state["board"].dump();
  EXPECT_EQ(state["board"]["crops"], 49 - 4) << "every other cell holds a crop";
  EXPECT_FALSE(state["orders"]["active"].empty());
  EXPECT_NE(out.str().find("FlyingSeed"), std::string::npos) << "a leaf fell while the views were read";
  int buttons = 0, views = 0;
  const std::string bad = LinesOffTheScreen(out.str(), &buttons, &views);
  EXPECT_GT(buttons, 10);
  EXPECT_GT(views, 49 * 120);
  EXPECT_EQ(bad, "");
  // The built bakery is listed by what it draws, no longer by its scaffold.
  const std::string all = out.str();
  const size_t last = all.rfind(" Building cell ");
  ASSERT_NE(last, std::string::npos);
  const std::string line = all.substr(last, all.find('\n', last) - last);
  EXPECT_NE(line.find(" sprite bakery_"), std::string::npos) << line;
}

// An idle farm's scene keeps its shape from one second to the next: the order
// list's once-a-second pass leaves its timer and rewarded items where they are
// (a move would relay the list out and rebuild the frame's component list).
TEST_F(HostTest, AnIdleFarmsOrderListKeepsItsShapeEverySecond) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  ASSERT_EQ(host.RunScript(Parse("tutorial-done\nframes 5\nwait 3\n")), 0) << out.str();
  const uint64_t before = Platform::SceneChanges::structure;
  ASSERT_EQ(host.RunScript(Parse("wait 5\n")), 0) << out.str();
  EXPECT_EQ(Platform::SceneChanges::structure, before);
}

// What the frame keeps between frames (platform/core/FrameCaches.h) changes nothing
// the screen shows: the same seeded play, with everything kept and with
// everything worked out again each frame, prints the same views, buttons and
// states (the analytics counts aside: the event worker stores on its own time).
TEST_F(HostTest, TheSamePlayShowsTheSameWithTheFramesCachesOnAndOff) {
  const std::string script =
      "views\nbuttons\nstate\n" + std::string(kPastWelcome) +
      "frames 30\nviews\nbuttons\n"
      // The order strip and the catalogue dragged and let go (inertia, springing back).
      "touch down 700 1620\ntouch move 600 1620\ntouch move 400 1620\ntouch move 300 1620\ntouch up 300 1620\n"
      "frames 20\nbuttons\nframes 40\nbuttons\n"
      "touch down 107 380\ntouch move 107 600\ntouch move 107 900\ntouch up 107 900\n"
      "frames 20\nbuttons\nframes 60\nbuttons\nviews\n"
      "press ShopButton\nbuttons\npress ShopMenu/decoration\nbuttons\npress ShopMenu/CloseButton\n"
      "press SettingsButton\nbuttons\npress SettingsMenu/CloseButton\n"
      "tutorial-done\nbuy-tile 3 1\nbuy-crop tomato\nbuy-crop tomato\nframes 5\nviews\nbuttons\nstate\n"
      "tap-cell 3 3\nframes 10\nbuttons\nwait 40\nviews\nbuttons\nstate\n"
      "restart\nframes 30\nviews\nbuttons\nstate\n";
  auto play = [&](const Platform::Testing::TempDir& folder) {
    Platform::Engine::Reset();
    std::ostringstream out;
    Options o = Opts();
    o.dataDir = folder.str();
    o.seed = 7;
    o.startTimeMs = 1'798'448'400'000;  // 2026-12-28T09:00:00Z
    Host host(o, out);
    EXPECT_TRUE(host.Start());
    EXPECT_EQ(host.RunScript(Parse(script)), 0) << out.str().substr(0, 4000);
    host.Stop();
    std::istringstream lines(out.str());
    std::string shown, line;
    for (int n = 0; std::getline(lines, line); ++n) {
      if (line.rfind('{', 0) == 0) {
        auto state = nlohmann::json::parse(line);
        state.erase("analytics");
        line = state.dump();
      }
      shown += std::to_string(n) + ": " + line + "\n";
    }
    return shown;
  };
  struct Restore {
    ~Restore() { Platform::FrameCaches::on = true; }
  } restore;
  const std::string kept = play(data);
  Platform::Testing::TempDir other;
  Platform::FrameCaches::on = false;
  const std::string worked = play(other);
  Platform::FrameCaches::on = true;
  EXPECT_NE(kept.find("view #"), std::string::npos) << kept.substr(0, 2000);
  EXPECT_NE(kept.find("button:"), std::string::npos);
  EXPECT_EQ(kept, worked);
}
