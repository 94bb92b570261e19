// Animals, buildings and decorations: bought, placed, sold, merged, discovered
// and unlocked.
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"

using namespace RulesTesting;

namespace {

// Each test starts with an empty 4 by 4 board. Items get there in two ways: through the Buy calls,
// when the purchase is under test, or through Building and Animal, when just the finished item
// matters.
class ItemRulesTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    grid = MakeGrid({4, 4});
  }
  // Copies the group's entities into a vector, so a test can index them and count them.
  std::vector<Entity> All(const Platform::Ecs::Matcher& m) {
    std::vector<Entity> out;
    for (Entity e : pool->GetGroup(m)->GetEntities()) out.push_back(e);
    return out;
  }
  // Puts a building on the board without a purchase, so no gold, sound or analytics call gets into
  // the logs. It is already built unless the test asks otherwise.
  Entity Building(const std::string& id, int level, IntVector2 cell, bool built = true) {
    auto data = BuildingUtils::CreateBuildingData(id, level);
    data->isUnderConstruction = !built;
    return BuildingUtils::CreateBuildingEntity(*pool, cell, data);
  }
  // CreateAnimalData takes no level, so the level is set on the data before the entity is made
  // from it.
  Entity Animal(const std::string& id, int level, IntVector2 cell) {
    auto data = AnimalUtils::CreateAnimalData(id);
    data->level = level;
    data->isUnderConstruction = false;
    return AnimalUtils::CreateAnimalEntity(*pool, cell, data);
  }
  Entity grid;
};

}  // namespace

TEST_F(ItemRulesTest, ABoughtBuildingStartsUnderConstructionAtLevelOne) {
  // The price is set here, so the test does not depend on the shipped balance. 499 and 500 gold
  // then lie on either side of the limit.
  config->buildings.at("bakery").purchaseCost = 500;
  player->softCurrency = 499;
  EXPECT_FALSE(BuildingUtils::BuyBuilding("bakery"));
  // A refused purchase must not leave an entity behind, on the board or off it.
  EXPECT_TRUE(All(GameMatcher::Building()).empty());
  EXPECT_EQ(ui->calls.lines, std::vector<std::string>{"ShowCustomPopup Info|not enough gold!|-|okay|500|close"});
  EXPECT_TRUE(Logged("Don't have enough currency."));

  player->softCurrency = 500;
  EXPECT_TRUE(BuildingUtils::BuyBuilding("bakery"));
  auto buildings = All(GameMatcher::Building());
  ASSERT_EQ(buildings.size(), 1u);
  Entity b = buildings[0];
  EXPECT_EQ(b.template_().name, "Building");
  EXPECT_EQ(b.building().previousUIUpdate, 0.0f);
  EXPECT_EQ(b.building().data->level, 1);
  EXPECT_TRUE(b.building().data->isUnderConstruction);
  EXPECT_EQ(b.gridElement().size, IntVector2(2, 2));
  // The purchase picks the cell itself, so the check reads the origin from the item instead of
  // expecting a fixed one.
  EXPECT_EQ(GridUtils::ItemAt(grid, b.gridElement().origin), b);
  EXPECT_EQ(player->softCurrency, 0);
  EXPECT_TRUE(analytics->calls.Has("econ_spend buy bakery 1 500"));
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"productpurchased"});
  // An id that has no config is refused with a log line instead of making a building.
  EXPECT_FALSE(BuildingUtils::BuyBuilding("castle"));
  EXPECT_TRUE(Logged("Unknown building id \"castle\""));
}

TEST_F(ItemRulesTest, NoRoomOnTheBoardShowsThePopupAndCostsNothing) {
  // Only single cells stay free: nothing 2 by 2 fits.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      if ((x + y) % 2 == 0) DecorationUtils::CreateDecorationEntity(*pool, {x, y}, DecorationUtils::CreateDecorationData("flower_bed"));
  // Gold is plentiful, so lack of room is the one reason for the refusals. The beds stand like the
  // dark squares of a chessboard, and any 2 by 2 block holds two of them.
  player->softCurrency = 5000;
  EXPECT_FALSE(AnimalUtils::BuyAnimal("chicken"));
  EXPECT_FALSE(BuildingUtils::BuyBuilding("juicery"));
  EXPECT_EQ(player->softCurrency, 5000);
  // One popup for each of the two refused purchases, the pen and the building.
  EXPECT_EQ(ui->calls.Count("ShowCustomPopup Info|Cannot place new item on to grid. There is no empty space.|-|okay|500|close"), 2);
  EXPECT_TRUE(DecorationUtils::BuyDecoration("flower_bed"));
  EXPECT_EQ(player->softCurrency, 5000 - 50);
  // The 4 by 4 board began with eight beds. The one just bought and these seven fill the other
  // eight cells.
  for (int i = 0; i < 7; ++i) DecorationUtils::BuyDecoration("flower_bed");
  int gold = player->softCurrency;
  EXPECT_FALSE(DecorationUtils::BuyDecoration("flower_bed"));  // the board is full now
  EXPECT_EQ(player->softCurrency, gold);
}

TEST_F(ItemRulesTest, ABoughtPenStartsUnderConstructionAtLevelOne) {
  config->animals.at("chicken").purchaseCost = 300;
  player->softCurrency = 300;
  // The player has exactly the price, which is enough: the limit is inclusive and leaves 0 gold.
  EXPECT_TRUE(AnimalUtils::BuyAnimal("chicken"));
  Entity a = All(GameMatcher::Animal()).at(0);
  EXPECT_EQ(a.template_().name, "Animal");
  EXPECT_EQ(a.animal().data->level, 1);
  EXPECT_TRUE(a.animal().data->isUnderConstruction);
  EXPECT_EQ(player->softCurrency, 0);
  EXPECT_TRUE(analytics->calls.Has("econ_spend buy chicken 1 300"));
}

TEST_F(ItemRulesTest, BuildingsAndPensMergeWhenBuiltEqualAndBelowTheirTop) {
  // IsMergeable takes the data alone, so these cases need neither entities nor a board.
  auto b = [](int level, bool built, const std::string& id = "bakery") {
    BuildingGridData d;
    d.id = id;
    d.level = level;
    d.isUnderConstruction = !built;
    return d;
  };
  EXPECT_TRUE(BuildingUtils::IsMergeable(b(2, true), b(2, true)));
  EXPECT_FALSE(BuildingUtils::IsMergeable(b(2, false), b(2, true)));
  EXPECT_FALSE(BuildingUtils::IsMergeable(b(3, true), b(3, true)));  // the bakery's top level
  EXPECT_FALSE(BuildingUtils::IsMergeable(b(1, true), b(2, true)));
  EXPECT_FALSE(BuildingUtils::IsMergeable(b(1, true), b(1, true, "juicery")));
  // The two are equal and built, but an unknown id has no config to give a top level, so they do
  // not merge.
  EXPECT_FALSE(BuildingUtils::IsMergeable(b(1, true, "castle"), b(1, true, "castle")));
  auto a = [](int level, bool built) {
    AnimalGridData d;
    d.id = "cow";
    d.level = level;
    d.isUnderConstruction = !built;
    return d;
  };
  // The cow's top level is 5: two of level 4 still merge into it, while two of level 5 have
  // nowhere to go.
  EXPECT_TRUE(AnimalUtils::IsMergeable(a(4, true), a(4, true)));
  EXPECT_FALSE(AnimalUtils::IsMergeable(a(5, true), a(5, true)));
  EXPECT_FALSE(AnimalUtils::IsMergeable(a(1, true), a(1, false)));
}

TEST_F(ItemRulesTest, UpgradingDiscoversTheLevelOnceAndThenCountsTowardTheAdRewardMenu) {
  Entity b = Building("bakery", 1, {0, 0});
  auto recipe = std::make_shared<RecipeData>(config->buildings.at("bakery").recipes.at(0, 0));
  // The bakery is in the middle of a recipe, so the test can see that an upgrade drops the running
  // work along with its timer.
  b.building().data->activeRecipe = recipe;
  b.building().data->timer = 5;
  AttachView(b, "bakery");
  BuildingUtils::UpgradeBuilding(b);
  EXPECT_EQ(b.building().data->level, 2);
  EXPECT_EQ(b.building().data->timer, 0.0f);
  EXPECT_EQ(b.building().data->activeRecipe, nullptr);
  EXPECT_EQ(BuildingUtils::GetDiscoveredLevel("bakery"), 2);
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"cropdiscovered"});
  EXPECT_TRUE(analytics->calls.Has("discover bakery 2"));
  // The names are indexed from 0 and levels count from 1, so names[1] belongs to level 2.
  EXPECT_TRUE(ui->calls.Has("ShowItemDiscoveredPopup " + config->buildings.at("bakery").names[1] + " " +
                            BuildingVisualFactory::Instance().GetBuildingSprite("bakery", 2)->name));
  EXPECT_EQ(viewCalls.lines, std::vector<std::string>{"bakery.UpdateVisual"});

  // This second bakery also goes from level 1 to 2, but level 2 is discovered by now, so the
  // upgrade takes the other path.
  Entity again = Building("bakery", 1, {2, 0});
  ui->calls.Clear();
  BuildingUtils::UpgradeBuilding(again);
  EXPECT_EQ(ui->calls.CountPrefix("ShowItemDiscoveredPopup"), 0);
  // The menu log was not cleared after the first upgrade, so a single entry also shows that a
  // discovery does not open the ad reward menu.
  EXPECT_EQ(menus->calls.lines, std::vector<std::string>{"ShowAdsRewardMenu"});

  // A merged pen must be fed again, even when both were producing.
  Entity pen = Animal("chicken", 1, {0, 2});
  pen.animal().data->isActive = true;
  pen.animal().data->productTimer = 20;
  pen.animal().data->generalTimer = 100;
  pen.animal().data->productAmount = 2;
  AnimalUtils::UpgradeAnimal(pen);
  EXPECT_EQ(pen.animal().data->level, 2);
  EXPECT_FALSE(pen.animal().data->isActive);
  EXPECT_EQ(pen.animal().data->productTimer, 0.0f);
  EXPECT_EQ(pen.animal().data->generalTimer, 0.0f);
  EXPECT_EQ(pen.animal().data->productAmount, 2);  // the merge system collects them
  EXPECT_TRUE(ui->calls.Has("ShowItemDiscoveredPopup Chicken House " +
                            AnimalVisualFactory::Instance().GetPreviewSprite("chicken", 2)->name));
  EXPECT_EQ(AnimalUtils::GetDiscoveredLevel("chicken"), 2);
  // The chicken's discovery is kept under its own id: the cow still stands at level 1, where each
  // item begins.
  EXPECT_EQ(AnimalUtils::GetDiscoveredLevel("cow"), 1);
}

TEST_F(ItemRulesTest, SellingPaysTheValueOfTheLevelForTheItemOpenInItsMenu) {
  Entity b = Building("bakery", 2, {0, 0});
  b.building().data->readyRecipe =
      std::make_shared<RecipeData>(config->buildings.at("bakery").recipes.at(1, 0));
  b.building().data->readyAmount = 2;
  // SellBuilding takes no argument and sells the building the UI names as current, so this must be
  // set first.
  ui->currentBuilding = b;
  BuildingUtils::SellBuilding();
  // 150 is the gold the player starts with, as Building spends nothing; 450 is the value of a
  // level 2 bakery.
  EXPECT_EQ(player->softCurrency, 150 + 450);
  // The sale marks the entity for destruction and the handle can still be asked, which lets a
  // second sale of the same building be told apart.
  EXPECT_TRUE(b.isDestroy());
  EXPECT_TRUE(GridUtils::ItemAt(grid, {0, 0}).isNull());
  EXPECT_TRUE(analytics->calls.Has("econ_earn sell bakery 2 450"));
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("bread"), 0);  // ready goods go with the building
  EXPECT_FALSE(sounds.Has("building_harvested"));
  // The same building again (the menu still names it): nothing more is paid.
  BuildingUtils::SellBuilding();
  EXPECT_EQ(player->softCurrency, 600);

  Entity pen = Animal("cow", 3, {2, 2});
  pen.animal().data->productAmount = 1;
  // Unlike SellBuilding, this call is given the item directly. The reward list starts at level 1,
  // so level 3 is entry 2.
  AnimalUtils::SellAnimal(pen);
  EXPECT_EQ(player->softCurrency, 600 + config->animals.at("cow").sellReward[2]);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("milk"), 0);
  EXPECT_TRUE(pen.isDestroy());

  Entity deco = DecorationUtils::CreateDecorationEntity(*pool, {2, 0}, DecorationUtils::CreateDecorationData("bench"));
  EXPECT_TRUE(deco.valid());
  ui->currentDecoration = deco;
  int gold = player->softCurrency;
  DecorationUtils::SellDecoration();
  EXPECT_EQ(player->softCurrency, gold + 80);
  EXPECT_TRUE(analytics->calls.Has("econ_earn sell bench 1 80"));
  EXPECT_TRUE(GridUtils::ItemAt(grid, {2, 0}).isNull());  // the bench is 2 by 1
  EXPECT_TRUE(GridUtils::ItemAt(grid, {3, 0}).isNull());
}

TEST_F(ItemRulesTest, UnlocksAndShopListsFollowThePlayersLevel) {
  // These lookups name the item that unlocks at exactly the given level. The chicken belongs to
  // level 3, so asking for level 4 gives an animal with an empty id.
  EXPECT_EQ(BuildingUtils::GetUnlockedBuilding(4).id, "bakery");
  EXPECT_EQ(AnimalUtils::GetUnlockedAnimal(3).id, "chicken");
  EXPECT_EQ(AnimalUtils::GetUnlockedAnimal(4).id, "");
  EXPECT_EQ(DecorationUtils::GetUnlockedBuilding(2).id, "flower_bed");
  // Level 3 is enough for the chicken, which unlocks at 3, but not for the bakery, which unlocks
  // at 4.
  player->xpLevel = 3;
  EXPECT_TRUE(AnimalUtils::IsAnimalUnlocked("chicken"));
  EXPECT_FALSE(AnimalUtils::IsAnimalUnlocked("cow"));
  EXPECT_FALSE(BuildingUtils::IsBuildingUnlocked("bakery"));
  EXPECT_TRUE(DecorationUtils::IsDecorationUnlocked("scarecrow"));
  EXPECT_FALSE(DecorationUtils::IsDecorationUnlocked("castle"));
  // No shop tab is set yet, so there is no list to refresh and the UI gets no call.
  AnimalUtils::UpdateAnimationLocks();
  EXPECT_TRUE(ui->calls.lines.empty());
  ui->shopTab = "animal";
  AnimalUtils::UpdateAnimationLocks();
  // The animal tab is open, so the building update leaves the shop alone and the log holds the
  // animals' refresh alone.
  BuildingUtils::UpdateBuildingLocks();
  EXPECT_EQ(ui->calls.lines, std::vector<std::string>{"Shop.UpdateShopList animal"});
  // The lookup goes backwards from a product to the animal that makes it. Bread comes from no
  // animal, so the result is empty.
  EXPECT_EQ(AnimalUtils::GetProductAnimalConfig("egg")->id, "chicken");
  EXPECT_FALSE(AnimalUtils::GetProductAnimalConfig("bread").has_value());
}
