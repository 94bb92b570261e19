// A new player by touch only: every touch goes to a pixel that `buttons` or
// `views` printed, as a person reading the host's output would place it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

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
  // A line of `buttons`: the pixel a touch reaches it at, or why there is none.
  struct Listed {
    std::optional<Pixel> pixel;
    std::string line;
  };
  // Every listed button named `name` (or ending in "/" + name), in the listed order.
  std::vector<Listed> Buttons(const std::string& name) {
    std::vector<Listed> found;
    std::istringstream lines(Run("buttons\n"));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("button: ", 0) != 0) continue;
      const size_t at = line.find(" at ");
      std::string listed = line.substr(8, at == std::string::npos ? std::string::npos : at - 8);
      for (const char* tail : {" (", " covered", " scrolled", " off"})
        if (const size_t end = listed.find(tail); end != std::string::npos) listed.resize(end);
      const bool named = listed == name || (listed.size() > name.size() &&
                                            listed.compare(listed.size() - name.size() - 1, std::string::npos,
                                                           "/" + name) == 0);
      if (!named) continue;
      Listed l{std::nullopt, line};
      if (at != std::string::npos) {
        Pixel p;
        std::istringstream(line.substr(at + 4)) >> p.x >> p.y;
        l.pixel = p;
      }
      found.push_back(l);
    }
    return found;
  }
  // The pixel of the first listed button of that name that a touch reaches.
  std::optional<Pixel> Button(const std::string& name) {
    for (const auto& l : Buttons(name))
      if (l.pixel) return l.pixel;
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
  // The middle of the drawn rectangle of the first view of a kind ("Building", "Animal").
  std::optional<Pixel> ViewCentre(const std::string& kind) {
    std::istringstream lines(Run("views\n"));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string view, entity, k;
      words >> view >> entity >> k;
      const size_t r = line.find(" rect ");
      if (view != "view" || k != kind || r == std::string::npos) continue;
      int x = 0, y = 0, w = 0, h = 0;
      char comma = 0, times = 0;
      std::istringstream(line.substr(r + 6)) >> x >> comma >> y >> w >> times >> h;
      return Pixel{x + w / 2, y + h / 2};
    }
    return std::nullopt;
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
  // A finger's drag in even steps, one frame each.
  void Drag(Pixel from, Pixel to, int steps) {
    std::string script = "touch down " + Xy(from) + "\n";
    for (int i = 1; i <= steps; ++i)
      script += "touch move " + Xy({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}) + "\n";
    Run(script + "touch up " + Xy(to) + "\nframes 10\n");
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
  // A started host and a player reading its output.
  struct Session {
    std::ostringstream out;
    Host host;
    TouchPlayer player;
    explicit Session(const Options& o) : host(o, out), player(host, out) {}
  };
  static std::unique_ptr<Session> Begin(const Options& o) {
    auto s = std::make_unique<Session>(o);
    EXPECT_TRUE(s->host.Start());
    return s;
  }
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

// The middle of a part of the open order tooltip, in screen pixels.
std::optional<Pixel> TooltipPart(const std::string& part) {
  auto* tip = Platform::GameObject::Find("OrderToolTip");
  auto* go = tip ? tip->FindChild(part) : nullptr;
  if (!go || !go->activeInHierarchy()) return std::nullopt;
  Platform::Vector3 c[4];
  Platform::UI::RectTransform::Of(*go).GetWorldCorners(c);
  return Pixel{static_cast<int>((c[0].x + c[2].x) / 2), static_cast<int>((c[0].y + c[2].y) / 2)};
}

TEST_F(TouchPlayTest, EveryPartOfAnOrdersTooltipFillsItAndTappingTheOpenOrderAgainClosesIt) {
  auto session = Begin(Opts());
  auto& p = session->player;
  PlayTheOpening(p);
  if (HasFatalFailure()) return;

  // A new order comes while the tooltip is open (the strip makes its items
  // anew): the tooltip still fills its order.
  const auto first = p.Button("InGameMenu/OrderItem");
  ASSERT_TRUE(first);
  p.Tap(*first);
  const size_t open = Player()->orders->activeOrders.size();
  for (int s = 0; s < 20 && Player()->orders->activeOrders.size() == open; ++s) p.Run("wait 1\n");
  ASSERT_GT(Player()->orders->activeOrders.size(), open) << "a new order came";
  const auto bar = TooltipPart("Complete");
  ASSERT_TRUE(bar) << "the tooltip stays open";
  p.Tap(*bar);
  EXPECT_EQ(Player()->orders->completedOrders, 1);
  EXPECT_FALSE(p.Button("InGameMenu/OrderToolTip"));

  const auto order = p.Button("InGameMenu/OrderItem");
  ASSERT_TRUE(order);
  // The open order closes by a tap on its card or on its customer's picture.
  for (const Pixel again : {*order, Pixel{order->x - 55, order->y + 60}}) {
    p.Tap(*order);
    ASSERT_TRUE(p.Button("InGameMenu/OrderToolTip")) << "the tooltip opened";
    p.Tap(again);
    EXPECT_FALSE(p.Button("InGameMenu/OrderToolTip")) << "the open order's tap at " << again.x << " " << again.y
                                                      << " closed it";
  }

  // The orange reward bar (where a player taps), the products and the story.
  for (const char* part : {"Requirements", "Story"}) {
    p.Tap(*p.Button("InGameMenu/OrderItem"));
    const auto at = TooltipPart(part);
    ASSERT_TRUE(at) << part;
    const int gold = Player()->softCurrency, filled = Player()->orders->completedOrders;
    p.Tap(*at);
    p.Run("frames 20\n");
    EXPECT_EQ(Player()->orders->completedOrders, filled + 1) << part;
    EXPECT_GT(Player()->softCurrency, gold) << part;
    EXPECT_FALSE(p.Button("InGameMenu/OrderToolTip")) << part << ": the tooltip closed";
  }
}

TEST_F(TouchPlayTest, WithTestAdsTheRewardedOrdersOfferTakesItsTouchAndIsAButtonOnlyWhileItShows) {
  Options o = Opts();
  o.testAds = true;
  auto session = Begin(o);
  auto& p = session->player;
  PlayTheOpening(p);
  if (HasFatalFailure()) return;
  p.Run("frames 120\n");
  p.Drag({900, 1570}, {100, 1570}, 8);  // the strip to its end
  p.Run("wait 1\n");
  auto* offer = Platform::GameObject::Find("OrderRewarded");
  ASSERT_NE(offer, nullptr);
  ASSERT_TRUE(offer->children().front()->activeInHierarchy()) << "\"+3 orders\" shows";
  const auto listed = p.Button("InGameMenu/OrderRewarded");
  ASSERT_TRUE(listed) << "listed where a touch reaches it";
  p.Tap(*listed);
  EXPECT_TRUE(p.Button("RewardedTooltip")) << "a touch on \"+3 orders\" opens its offer";

  // A new order hides the offer (the strip is full enough): then it is no button.
  bool hidden = false;
  for (int s = 0; s < 15; ++s) {
    p.Run("wait 1\n");
    const bool shows = offer->children().front()->activeInHierarchy();
    hidden = hidden || !shows;
    EXPECT_EQ(!p.Buttons("InGameMenu/OrderRewarded").empty(), shows) << "second " << s;
  }
  EXPECT_TRUE(hidden) << "a sixth order came";
}

TEST_F(TouchPlayTest, ADragAlongTheCatalogueScrollsItAndBuysNothingWhileADragOntoTheBoardBuys) {
  auto session = Begin(Opts());
  auto& p = session->player;
  p.Run("frames 60\ntutorial-done\nframes 10\ndebug Add100XP\nframes 30\n");
  const auto ok = p.Button("OkButton");
  ASSERT_TRUE(ok);
  p.Tap(*ok);  // level 2 opens the second seed
  p.Run("wait 2\n");
  struct Case {
    const char* what;
    int dx, dy, steps;
  };
  for (const Case c : {Case{"a slow drag to the left", -300, 0, 6}, Case{"a slower one", -300, 0, 24},
                       Case{"a fast one", -300, 0, 2}, Case{"a slightly slanted one", -300, 40, 6}}) {
    const auto seeds = p.Buttons("InGameMenu/CatalogueItem");
    ASSERT_GE(seeds.size(), 2u);
    ASSERT_TRUE(seeds[1].pixel) << seeds[1].line;
    const Pixel from = *seeds[1].pixel;
    const int gold = Player()->softCurrency;
    const auto crops = p.Crops().size();
    p.Drag(from, {from.x + c.dx, from.y + c.dy}, c.steps);
    EXPECT_EQ(Player()->softCurrency, gold) << c.what;
    EXPECT_EQ(p.Crops().size(), crops) << c.what;
    EXPECT_NE(p.Buttons("InGameMenu/CatalogueItem")[1].pixel->x, from.x) << c.what << ": the catalogue scrolled";
    p.Run("wait 2\n");
    p.Drag({100, from.y}, {900, from.y}, 6);  // back to its start, buying nothing either
    EXPECT_EQ(Player()->softCurrency, gold) << c.what << ", back";
    p.Run("wait 2\n");
  }

  // Upward onto a free bought cell: bought there.
  const Sim::Entity board = Sim::RuleSupport::GridEntityOf(*Sim::Pools::sharedInstance().game);
  const auto cell = Platform::Camera::main()->WorldToScreenPoint(Sim::GridUtils::GetWorldGridPosition(board.gridConfig(), {4, 4}));
  const Pixel from = *p.Buttons("InGameMenu/CatalogueItem")[1].pixel;
  const int gold = Player()->softCurrency;
  p.Drag(from, {static_cast<int>(cell.x), static_cast<int>(cell.y)}, 6);
  EXPECT_LT(Player()->softCurrency, gold);
  EXPECT_TRUE(p.CropAt(4, 4)) << "a seed on the cell it was let go over";
}

TEST_F(TouchPlayTest, ATapAtTheDrawnCentreOfA2x2BuildingOrPenOpensItsPanel) {
  struct Case {
    const char* buy;
    const char* view;
    const char* menu;
  };
  for (const Case c : {Case{"buy-building bakery", "Building", "BuildingMenu"},
                       Case{"buy-animal chicken", "Animal", "AnimalInfoMenu"}}) {
    Platform::Engine::Reset();
    Platform::Testing::TempDir folder;
    Options o = Opts();
    o.dataDir = folder.str();
    auto session = Begin(o);
    auto& p = session->player;
    p.Run("frames 60\ntutorial-done Welcome Merge2 Harvest1 Plant1 Order1 Merge3\nframes 10\n");
    Player()->softCurrency = 5000;
    Player()->xpLevel = Player()->acknowledgedLevel = 6;
    // The new farm's bought block has no free 2x2 block: two more cells make one.
    p.Run("buy-tile 5 2\nbuy-tile 5 3\n" + std::string(c.buy) + "\nframes 10\nwait 130\n");
    const auto centre = p.ViewCentre(c.view);
    ASSERT_TRUE(centre) << c.view;
    p.Tap(*centre);
    p.Run("frames 10\n");
    EXPECT_TRUE(p.MenuOpen(c.menu)) << c.buy << " at " << centre->x << " " << centre->y;
  }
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
