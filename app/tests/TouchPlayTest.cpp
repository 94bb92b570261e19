// A new player by touch only: every touch goes to a pixel that `buttons` or
// `views` printed, as a person reading the host's output would place it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/Script.h"
#include "app/tests/HostFixture.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/tutorial/TutorialContext.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "platform/Engine.h"
#include "platform/testing/EngineFixture.h"

using namespace Sowmere::Host;
namespace Sim = TarvellGames::Sowmere;

namespace {

struct Pixel {
  int x = 0, y = 0;
};

// A crop as `views` shows it.
struct CropView {
  std::string id;
  int level = 0;
  int cellX = 0, cellY = 0;
  Pixel centre;
};

// Reads the host's output and answers with touches.
class TouchPlayer {
 public:
  // A carried item rides three quarters of a cell above the finger, so the
  // finger lets go that far below where the item is to land.
  static constexpr float kCarryCells = 0.75f;

  TouchPlayer(Host& host, std::ostringstream& out) : host_(host), out_(out) {}

  std::string Run(const std::string& script) {
    const size_t from = out_.str().size();
    std::istringstream in(script);
    EXPECT_EQ(host_.RunScript(ParseScript(in)), 0) << script << out_.str().substr(from);
    return out_.str().substr(from);
  }
  // The pixel of the first listed button named `name` (or ending in "/" + name).
  std::optional<Pixel> Button(const std::string& name) {
    std::istringstream lines(Run("buttons\n"));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("button: ", 0) != 0) continue;
      const size_t at = line.find(" at ");
      if (at == std::string::npos) continue;
      std::string listed = line.substr(8, at - 8);
      if (const size_t kind = listed.find(" ("); kind != std::string::npos) listed.resize(kind);
      const bool named = listed == name || (listed.size() > name.size() &&
                                            listed.compare(listed.size() - name.size() - 1, std::string::npos,
                                                           "/" + name) == 0);
      if (!named) continue;
      Pixel p;
      std::istringstream(line.substr(at + 4)) >> p.x >> p.y;
      return p;
    }
    return std::nullopt;
  }
  std::vector<CropView> Crops() {
    std::vector<CropView> crops;
    std::istringstream lines(Run("views\n"));
    std::string line;
    while (std::getline(lines, line)) {
      // view #52 Crop tomato@2 cell 3,3 sprite tomato_2 layer Default order 41 rect 480,960 120x120
      std::istringstream words(line);
      std::string view, entity, kind, crop, cellWord, cell;
      words >> view >> entity >> kind >> crop >> cellWord >> cell;
      if (kind != "Crop" || cellWord != "cell") continue;
      const size_t r = line.find(" rect ");
      if (r == std::string::npos) continue;
      CropView c;
      c.id = crop.substr(0, crop.find('@'));
      c.level = std::stoi(crop.substr(crop.find('@') + 1));
      c.cellX = std::stoi(cell.substr(0, cell.find(',')));
      c.cellY = std::stoi(cell.substr(cell.find(',') + 1));
      int x = 0, y = 0, w = 0, h = 0;
      char comma = 0, times = 0;
      std::istringstream(line.substr(r + 6)) >> x >> comma >> y >> w >> times >> h;
      c.centre = {x + w / 2, y + h / 2};
      cellPixels_ = h;
      crops.push_back(c);
    }
    return crops;
  }
  std::optional<CropView> CropAt(int x, int y) {
    for (const auto& c : Crops())
      if (c.cellX == x && c.cellY == y) return c;
    return std::nullopt;
  }
  void Tap(Pixel p) {
    Run("touch down " + Xy(p) + "\ntouch up " + Xy(p) + "\nframes 10\n");
  }
  // Carries what lies under `from` so that it shows, and lands, over `onto`.
  void Carry(Pixel from, Pixel onto) {
    const Pixel to{onto.x, onto.y - static_cast<int>(kCarryCells * static_cast<float>(cellPixels_))};
    std::string script = "touch down " + Xy(from) + "\n";
    for (int i = 1; i <= 6; ++i)
      script += "touch move " + Xy({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6}) + "\n";
    Run(script + "touch up " + Xy(to) + "\nframes 20\n");
  }
  void Sweep(Pixel start, const std::vector<Pixel>& over) {
    std::string script = "touch down " + Xy(start) + "\n";
    for (const auto& p : over) script += "touch move " + Xy(p) + "\n";
    Run(script + "touch up " + Xy(over.back()) + "\nframes 10\n");
  }
  nlohmann::json State() {
    std::istringstream lines(Run("state\n"));
    std::string line, last;
    while (std::getline(lines, line))
      if (!line.empty() && line.front() == '{') last = line;
    return nlohmann::json::parse(last);
  }
  std::vector<std::string> Menus() { return State()["menus"]["open"].get<std::vector<std::string>>(); }
  bool MenuOpen(const std::string& name) {
    const auto menus = Menus();
    return std::find(menus.begin(), menus.end(), name) != menus.end();
  }

 private:
  static std::string Xy(Pixel p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  Host& host_;
  std::ostringstream& out_;
  int cellPixels_ = 120;
};

class TouchPlayTest : public Testing::HostFixture {
 protected:
  static std::shared_ptr<Sim::PlayerData> Player() { return Sim::PlayerUtils::game()->player; }

  // From the first start to the orders step's button, by touch; stops at the
  // first step that does not pass.
  void PlayTheOpening(TouchPlayer& p, bool tapOrdersButton = true) {
    p.Run("frames 90\n");
    ASSERT_EQ(p.State()["tutorial"]["step"], "Welcome");
    p.Tap({540, 1700});  // anywhere
    p.Run("frames 40\n");
    ASSERT_EQ(p.State()["tutorial"]["step"], "Merge2");
    const auto from = p.CropAt(2, 3), onto = p.CropAt(3, 3);
    ASSERT_TRUE(from && onto);
    p.Carry(from->centre, onto->centre);
    ASSERT_EQ(p.CropAt(3, 3)->level, 3) << "merged where the carried tomato showed";
    // The new tomato's popup opened, the next step came under it, and the
    // popup closes by its own button.
    p.Run("frames 40\n");
    ASSERT_TRUE(p.MenuOpen("ItemDiscoveredMenu"));
    ASSERT_EQ(p.State()["tutorial"]["step"], "Harvest1");
    ASSERT_TRUE(p.State()["tutorial"]["onScreen"].get<bool>());
    const auto cool = p.Button("OkButton");
    ASSERT_TRUE(cool);
    p.Tap(*cool);
    ASSERT_FALSE(p.MenuOpen("ItemDiscoveredMenu"));
    const auto harvester = p.Button("HarvesterButton");
    ASSERT_TRUE(harvester) << "the HUD shows a harvester button";
    // The step's text says where the sweep starts: a swipe from the crops does nothing.
    auto* panel = Platform::Engine::Current().scene().FindObjectOfType<Sim::TutorialPanel>();
    ASSERT_TRUE(panel && panel->PopupText.get());
    EXPECT_NE(panel->PopupText->text.find("basket"), std::string::npos) << panel->PopupText->text;
    std::vector<Pixel> over;
    for (const auto& c : p.Crops()) over.push_back(c.centre);
    p.Sweep(*harvester, over);
    ASSERT_GT(p.State()["player"]["products"].value("tomato", 0), 0) << "the sweep harvested";
    p.Run("frames 40\n");
    ASSERT_EQ(p.State()["tutorial"]["step"], "Plant1");
    const auto seed = p.Button("CatalogueItem");
    ASSERT_TRUE(seed);
    p.Tap(*seed);
    p.Run("frames 40\n");
    ASSERT_EQ(p.State()["tutorial"]["step"], "Order1");
    if (!tapOrdersButton) return;
    const auto great = p.Button("TutorialPanel/Button");
    ASSERT_TRUE(great);
    p.Tap(*great);
    p.Run("frames 30\n");
    ASSERT_TRUE(p.State()["tutorial"]["step"].is_null());
  }

  // Opens the first order of the strip and fills it from its tooltip.
  void FillFirstOrder(TouchPlayer& p) {
    const auto order = p.Button("InGameMenu/OrderItem");
    ASSERT_TRUE(order);
    p.Tap(*order);
    auto tip = p.Button("InGameMenu/OrderToolTip");
    ASSERT_TRUE(tip) << "the order's tooltip opened";
    tip->x = std::clamp(tip->x, 10, 1070);  // its visible part
    p.Tap(*tip);
    p.Run("frames 20\n");
  }
};

TEST_F(TouchPlayTest, ANewPlayerPlaysTheTutorialAndFourOrdersByTouchAlone) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  TouchPlayer p(host, out);
  PlayTheOpening(p);
  if (HasFatalFailure()) return;

  for (int i = 0; i < 4 && !p.MenuOpen("LevelUpMenu"); ++i) {
    FillFirstOrder(p);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(Player()->orders->completedOrders, 4);
  ASSERT_TRUE(p.MenuOpen("LevelUpMenu"));
  EXPECT_EQ(Player()->xpLevel, 2);
  const int gold = Player()->softCurrency;
  const int bonus = Sim::PlayerUtils::CalculateLevelUpBonusForLevel();
  ASSERT_GT(bonus, 0);
  const auto ok = p.Button("OkButton");
  ASSERT_TRUE(ok);
  p.Tap(*ok);
  EXPECT_FALSE(p.MenuOpen("LevelUpMenu"));
  EXPECT_EQ(Player()->softCurrency, gold + bonus) << "the level-2 bonus was paid";

  // The last step: a merge of two like crops.
  p.Run("frames 40\n");
  ASSERT_EQ(p.State()["tutorial"]["step"], "Merge3");
  std::optional<CropView> a, b;
  for (const auto& c : p.Crops())
    for (const auto& d : p.Crops())
      if (!a && c.id == d.id && c.level == d.level && (c.cellX != d.cellX || c.cellY != d.cellY)) {
        a = c;
        b = d;
      }
  ASSERT_TRUE(a && b);
  p.Carry(a->centre, b->centre);
  p.Run("frames 20\n");
  const auto completed = p.State()["tutorial"]["completed"].get<std::vector<std::string>>();
  for (const char* step : {"Welcome", "Merge2", "Harvest1", "Plant1", "Order1", "Merge3"})
    EXPECT_NE(std::find(completed.begin(), completed.end(), step), completed.end()) << step;
  EXPECT_FALSE(p.State()["tutorial"]["onScreen"].get<bool>());
}

TEST_F(TouchPlayTest, ALevelUpPopupOpenAtQuitShowsAgainAtTheNextStartAndPaysOnce) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  TouchPlayer p(host, out);
  PlayTheOpening(p);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 4 && !p.MenuOpen("LevelUpMenu"); ++i) {
    FillFirstOrder(p);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(p.MenuOpen("LevelUpMenu"));
  const int gold = Player()->softCurrency;
  p.Run("restart\nframes 60\n");  // the game quits with the popup open and starts again

  EXPECT_EQ(Player()->softCurrency, gold) << "nothing paid by quitting";
  ASSERT_TRUE(p.MenuOpen("LevelUpMenu")) << "the owed level's popup is back";
  const int bonus = Sim::PlayerUtils::CalculateLevelUpBonusForLevel();
  p.Tap(*p.Button("OkButton"));
  EXPECT_EQ(Player()->softCurrency, gold + bonus);
  p.Run("frames 40\n");
  EXPECT_EQ(p.State()["tutorial"]["step"], "Merge3") << "the step that waits for the popup's close comes";

  p.Run("restart\nframes 60\n");
  EXPECT_FALSE(p.MenuOpen("LevelUpMenu")) << "acknowledged levels stay acknowledged";
  EXPECT_EQ(Player()->softCurrency, gold + bonus) << "paid once";
  EXPECT_EQ(p.State()["tutorial"]["step"], "Merge3") << "a step left at quit comes again";
}

// The bread step on farms that have a bakery or no room for one.
class BreadStepTest : public TouchPlayTest {
 protected:
  // A player past the first steps, on the level of the bakery, with gold.
  void Prepare(TouchPlayer& p) {
    p.Run("frames 60\ntutorial-done Welcome Merge2 Harvest1 Plant1 Order1 Merge3\nframes 10\n");
    Player()->softCurrency = 1000;
    Player()->xpLevel = Player()->acknowledgedLevel = 4;
  }
  static Sim::Pool& pool() { return *Sim::Pools::sharedInstance().game; }
  static Sim::Entity Grid() { return Sim::RuleSupport::GridEntityOf(*Sim::Pools::sharedInstance().game); }
  // The first bread order's sizing reports it to the tutorial.
  static void BreadOrderSized() {
    Sim::TutorialController::context().AddTrigger("received_first_order_for_bread");
  }
  static bool Completed(const std::string& id) {
    auto it = Player()->tutorialData.find(id);
    return it != Player()->tutorialData.end() && it->second;
  }
  // The board takes a merge by touch: two new like crops are carried together.
  static void ExpectPlayable(TouchPlayer& p) {
    const auto crops = p.Crops();
    std::optional<CropView> a, b;
    for (const auto& c : crops)
      for (const auto& d : crops)
        if (!a && c.id == d.id && c.level == d.level && (c.cellX != d.cellX || c.cellY != d.cellY)) {
          a = c;
          b = d;
        }
    ASSERT_TRUE(a && b);
    p.Carry(a->centre, b->centre);
    const auto merged = p.CropAt(b->cellX, b->cellY);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->level, b->level + 1) << "a merge by touch went through";
  }
};

TEST_F(BreadStepTest, WithABakeryStandingTheBreadStepsCountAsDoneAndStaySo) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  TouchPlayer p(host, out);
  Prepare(p);
  // The new farm's bought block has no free 2x2 block: two more cells make one.
  p.Run("buy-tile 5 2\nbuy-tile 5 3\nbuy-building bakery\nframes 10\n");
  ASSERT_EQ(pool().GetGroup(Sim::GameMatcher::Building())->GetEntities().size(), 1u);
  BreadOrderSized();
  p.Run("frames 60\n");
  EXPECT_TRUE(p.State()["tutorial"]["step"].is_null()) << "nothing asks for a second bakery";
  EXPECT_TRUE(Completed("Bread1"));
  EXPECT_TRUE(Completed("BuildingButton1"));
  ExpectPlayable(p);
  p.Run("restart\nframes 60\n");
  BreadOrderSized();
  p.Run("frames 60\n");
  EXPECT_TRUE(p.State()["tutorial"]["step"].is_null()) << "saved: never raised again";
  EXPECT_TRUE(Completed("Bread1"));
}

TEST_F(BreadStepTest, OnAFullFarmTheBreadStepWaitsForRoomAndTheBoardStaysPlayable) {
  std::ostringstream out;
  Host host(Opts(), out);
  ASSERT_TRUE(host.Start());
  TouchPlayer p(host, out);
  Prepare(p);
  // Every free bought cell gets a tomato: no 2x2 block is free.
  const Sim::Entity grid = Grid();
  const auto& items = grid.grid().items;
  for (int x = 0; x < items.GetLength(0); ++x)
    for (int y = 0; y < items.GetLength(1); ++y)
      if (Sim::GridUtils::FitsAt(grid, {x, y}, {1, 1}))
        Sim::CropUtils::CreateCropEntity(pool(), {x, y}, Sim::CropUtils::CreateCropData("tomato", 1, false));
  p.Run("frames 10\n");
  BreadOrderSized();
  p.Run("frames 60\n");
  EXPECT_TRUE(p.State()["tutorial"]["step"].is_null()) << "no step that cannot be done holds the board";
  ExpectPlayable(p);
  // Room for a bakery: the step comes, and shows the way to the shop.
  p.Run("sell 3 3\nsell 4 3\nsell 3 4\nsell 4 4\nframes 60\n");
  EXPECT_EQ(p.State()["tutorial"]["step"], "Bread1") << "it comes once the farm has room";
}

TEST_F(TouchPlayTest, WithTestAdsTheOrdersStepsButtonTakesItsTouchAlone) {
  Options o = Opts();
  o.testAds = true;
  std::ostringstream out;
  Host host(o, out);
  ASSERT_TRUE(host.Start());
  TouchPlayer p(host, out);
  PlayTheOpening(p, false);
  if (HasFatalFailure()) return;
  const auto great = p.Button("TutorialPanel/Button");
  ASSERT_TRUE(great);
  p.Run("touch down " + std::to_string(great->x) + " " + std::to_string(great->y) + "\n");
  p.Run("frames 30\n");  // the step ends under the finger
  p.Run("touch up " + std::to_string(great->x) + " " + std::to_string(great->y) + "\nframes 30\n");
  EXPECT_TRUE(p.State()["tutorial"]["step"].is_null());
  EXPECT_EQ(p.Menus(), (std::vector<std::string>{"MainMenu", "InGameMenu"})) << "no menu opened under the button";
}

}  // namespace
