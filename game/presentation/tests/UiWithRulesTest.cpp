// The facade under the farm rules: what a rule changes shows at once.
#include <gtest/gtest.h>

#include "game/presentation/binding/Components.h"
#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/PlayerUtils.h"

namespace {

using namespace UiFacadeTesting;
using Sowmere::SessionUtils;

using UiWithRulesTest = UiFacadeFixture;

// The refusal comes from the farm rule, not from a UI call in the test: 5 gold against a price of
// 10 opens the popup. Closing it must leave the gold at 5, so nothing is charged.
TEST_F(UiWithRulesTest, ABuyWithoutGoldShowsTheInfoPopupWhoseButtonClosesIt) {
  player().softCurrency = 5;
  Sowmere::CropUtils::BuyCrop("tomato", 1, true);  // costs 10
  EXPECT_EQ(Text("custompopup.title"), "Info");
  EXPECT_EQ(Text("custompopup.text"), "not enough gold!");
  EXPECT_EQ(*At("custompopup.button1.active").AsBool(), false);
  EXPECT_EQ(*At("custompopup.button2.active").AsBool(), true);
  EXPECT_EQ(Text("custompopup.button2.text"), "okay");
  EXPECT_EQ(ActiveMenu(), MenuType::CustomPopup);
  Step();
  (*At("custompopup.button2.listener").AsObject<const std::function<void()>>())();
  EXPECT_EQ(effects.back(), "uitap");
  EXPECT_EQ(ActiveMenu(), MenuType::InGame);
  EXPECT_EQ(player().softCurrency, 5);
}

// Runs the path from a bound value through a button press to the farm rules. The same item is
// rebound three times while its click is wired once, so each press has to use the latest value.
TEST_F(UiWithRulesTest, ACatalogueItemClickBuysThroughTheFarmRules) {
  namespace Comp = TarvellGames::DataBinding::Components;
  // The listed cells are the free ones, and they must exist before the purchases because the crop
  // and the bench need room.
  MakeBoard(3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
  auto& go = Platform::GameObject::Create("CatalogueItem");
  auto& button = go.AddComponent<Platform::UI::Button>();
  auto& item = go.AddComponent<Comp::CatalogueItemBinding>();
  Step();  // the first run wires the click
  // Queries the group anew on each call, so the count reflects the purchase just made.
  auto crops = [&] { return pool().GetGroup(Sowmere::GameMatcher::Crop())->count(); };
  // The bound value is a pair of kind and id; the kind selects which buying rule runs.
  item.OnValueChanged(std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"crop", "tomato"}));
  button.Press();
  EXPECT_EQ(crops(), 1);
  EXPECT_EQ(player().softCurrency, 120 - 10);
  item.OnValueChanged(std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"building", "bakery"}));
  button.Press();  // 500 gold: the rule's own refusal
  EXPECT_EQ(Text("custompopup.text"), "not enough gold!");
  EXPECT_EQ(player().softCurrency, 110);
  item.OnValueChanged(std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"decoration", "bench"}));
  button.Press();  // 50 gold, two of the free cells
  // The bench costs 50 of the remaining 110 gold, leaving 60. The refused bakery took nothing in
  // between.
  EXPECT_EQ(pool().GetGroup(Sowmere::GameMatcher::Decoration())->count(), 1);
  EXPECT_EQ(player().softCurrency, 60);
}

// Session data is initialised first so that the counters start before anything is earned. They
// record the gains, 30 gold and 20 experience, not the player's totals.
TEST_F(UiWithRulesTest, GoldAndExperienceShowAndCountInTheSession) {
  SessionUtils::InitSessionData();
  Sowmere::PlayerUtils::EarnSoftCurrency(30);
  Sowmere::PlayerUtils::AddXp(20);  // 5 + 20 of the 20 the first level needs
  // 5 + 20 = 25 reaches the 20 needed, so the level rises to 2, and the level value and popup
  // follow without a step.
  EXPECT_EQ(player().xpLevel, 2);
  EXPECT_EQ(*At("player.xpLevel").AsInt(), 2);
  EXPECT_EQ(Text("levelup.level"), "Level 2");
  EXPECT_EQ(Text("levelup.buildingname"), "bakery");
  EXPECT_EQ(ActiveMenu(), MenuType::LevelUp);
  // The gold value is checked after 1.1 s of running time; by then it must show 120 + 30 = 150.
  Run(1.1f);
  EXPECT_EQ(*At("player.gold").AsInt(), 150);
  EXPECT_EQ(SessionUtils::sessionData()->goldEarned, 30);
  EXPECT_EQ(SessionUtils::sessionData()->xpEarned, 20);
}

// The panel is opened once and then changes through the building rule alone. Construction takes
// 120 s, so 60 s shows half progress.
TEST_F(UiWithRulesTest, AnOpenBuildingPanelFollowsItsConstruction) {
  auto data = std::make_shared<Sowmere::BuildingGridData>();
  data->id = "bakery";
  data->level = 1;
  data->isUnderConstruction = true;
  auto bakery = pool().CreateEntity();
  bakery.AddBuilding(0.0f, data);
  UiUtils::Building::EnableBuildingPanel(bakery);
  EXPECT_EQ(Text("building.popup.state"), "construction");
  Sowmere::BuildingUtils::AddTimeForBuildings(bakery, 60.0f);
  EXPECT_EQ(Text("building.popup.timer"), "01:00");
  EXPECT_FLOAT_EQ(*At("building.popup.timerProgress").AsFloat(), 0.5f);
  // 60 + 61 = 121 s passes the 120 s needed, which ends construction and switches the open panel
  // to ready.
  Sowmere::BuildingUtils::AddTimeForBuildings(bakery, 61.0f);
  EXPECT_EQ(Text("building.popup.state"), "ready");
}

}  // namespace
