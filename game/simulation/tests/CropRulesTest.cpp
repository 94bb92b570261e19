// Crops and unidentified seeds: created, bought, merged up a level, grown,
// harvested, sold and accelerated.
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"

#include <set>

using namespace RulesTesting;

namespace {

// Gives every test an empty 3 by 3 board and helpers that create crops on chosen cells through
// CropUtils itself. Two helpers given the same cell do not replace each other: the later item
// stays off the board.
class CropRulesTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    grid = MakeGrid({3, 3});
  }
  Entity Crop(const std::string& id, int level, IntVector2 cell = {0, 0}, int fruit = 0) {
    // The last argument is the seed boost, off for crops made by this helper. The test for boosted
    // seeds creates its own record instead.
    auto data = CropUtils::CreateCropData(id, level, false);
    data->fruitAmount = fruit;
    return CropUtils::CreateCropEntity(*pool, cell, data);
  }
  Entity Seed(int level, IntVector2 cell) {
    // The final true makes the seed visible.
    return CropUtils::CreateUnidentifiedCropEntity(*pool, cell, CropUtils::CreateUnidentifiedCropData(level), true);
  }
  std::vector<Entity> Crops() {
    // Takes a snapshot that can be indexed. Tests rely on the crops coming in the order they were
    // created, and they call this again after each change to see new ones.
    std::vector<Entity> out;
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities()) out.push_back(e);
    return out;
  }
  void Step(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) Platform::Engine::Current().Step(dt);
  }
  // The tomato's tables as these tests count with them.
  void PinTomato() {
    // The tables are indexed by level - 1: at(1) belongs to level 2 and at(2) to level 3. Level 2
    // therefore holds 3 fruits at 40 s each, and at(0) is the 20 s a seed needs to sprout.
    auto& tomato = config->crops.at("tomato");
    tomato.yield.at(1) = 1;
    tomato.yieldInterval.at(0) = 20;
    tomato.yieldInterval.at(1) = 40;
    tomato.capacity.at(1) = 3;
    tomato.capacity.at(2) = 5;
    tomato.quickGrowCost.at(1) = 10;
    tomato.quickGrowCost.at(2) = 20;
  }
  Entity grid;
};

}  // namespace

TEST_F(CropRulesTest, ANewCropStandsOnItsCellWithTemplateRecordAndPosition) {
  Entity e = Crop("tomato", 2, {1, 2});
  ASSERT_TRUE(e.valid());
  EXPECT_EQ(e.template_().name, "Crop");
  EXPECT_EQ(e.crop().data->id, "tomato");
  EXPECT_EQ(e.crop().data->timer, 0.0f);
  EXPECT_EQ(e.gridElement().origin, IntVector2(1, 2));
  EXPECT_EQ(e.gridElement().size, IntVector2(1, 1));
  EXPECT_EQ(GridUtils::ItemAt(grid, {1, 2}), e);
  // On this 3 by 3 board cell (1, 2) lies at (0, 1), which fits a board centred on the origin with
  // cells one unit wide.
  EXPECT_FLOAT_EQ(e.position().value.x, 0.0f);
  EXPECT_FLOAT_EQ(e.position().value.y, 1.0f);

  Entity seed = CropUtils::CreateUnidentifiedCropEntity(*pool, {2, 2}, CropUtils::CreateUnidentifiedCropData(1), false);
  EXPECT_EQ(seed.template_().name, "UnidentifiedCrop");
  EXPECT_EQ(seed.unidentifiedCrop().data->id, "unidentified");
  EXPECT_FALSE(seed.unidentifiedCrop().isVisible);
  EXPECT_EQ(GridUtils::ItemAt(grid, {2, 2}), seed);

  // A cell that is taken: the crop exists but stays off the board.
  Entity off = Crop("wheat", 2, {1, 2});
  EXPECT_TRUE(off.valid());
  EXPECT_TRUE(off.gridElement().gridEntity.isNull());
  // A crop the configuration does not know is left out, logged.
  EXPECT_FALSE(Crop("mango", 2, {0, 0}).valid());
  EXPECT_TRUE(Logged("Unknown crop id \"mango\""));
  // The unknown crop did not claim its cell either, so the cell is free for another item.
  EXPECT_TRUE(GridUtils::ItemAt(grid, {0, 0}).isNull());
}

TEST_F(CropRulesTest, CropsMergeAtEqualLevelsBetweenSeedAndTop) {
  // Returns the record by value, so the table below compares plain data and needs no entities or
  // board.
  auto c = [](const std::string& id, int level) { return *CropUtils::CreateCropData(id, level, false); };
  struct Case {
    CropGridData a, b;
    bool merge;
  } cases[] = {
      {c("tomato", 1), c("tomato", 1), false}, {c("tomato", 2), c("tomato", 2), true},
      {c("tomato", 5), c("tomato", 5), true},  {c("tomato", 6), c("tomato", 6), false},
      {c("tomato", 2), c("tomato", 3), false}, {c("tomato", 2), c("wheat", 2), false},
      {c("mango", 2), c("mango", 2), false},
  };
  // Level 1 and level 6 are the two ends that refuse; 2 and 5 are the nearest levels that merge.
  // Different levels, different crops and an unknown id refuse as well.
  for (const auto& k : cases) EXPECT_EQ(CropUtils::IsMergeable(k.a, k.b), k.merge) << k.a.id << k.a.level;
  auto s = [](int level) { return *CropUtils::CreateUnidentifiedCropData(level); };
  EXPECT_TRUE(CropUtils::IsMergeable(s(3), s(3)));  // no upper bound: the merge turns it into a crop
  EXPECT_TRUE(CropUtils::IsMergeable(s(9), s(9)));
  EXPECT_FALSE(CropUtils::IsMergeable(s(1), s(2)));
}

TEST_F(CropRulesTest, SeedsMergeUpAndPastTheirTopBecomeACropMarkedAsSeed) {
  Entity a = Seed(1, {0, 0});
  AttachView(a, "seed");
  // The second argument is added to the level. As 1 + 1 = 2 is within the seed's range, the same
  // entity stays and only its record and view change.
  CropUtils::UpgradeCrop(a, 1);
  EXPECT_EQ(a.unidentifiedCrop().data->level, 2);
  EXPECT_EQ(viewCalls.lines, (std::vector<std::string>{"seed.UpdateVisual", "seed.UpgradeAnimation"}));
  EXPECT_EQ(session->calls.lines, std::vector<std::string>{"Increasel1LeavesMerged"});

  // The rest of the test relies on 3 being the top level. With a higher maximum in the config the
  // seed would just go up a level, and this assertion says so before the confusing failures.
  ASSERT_EQ(config->unidentifiedCrop->maxLevel, 3);
  Entity top = Seed(3, {2, 1});
  // 3 + 1 goes past the top, so the seed is marked for destruction and a new crop entity takes its
  // place.
  CropUtils::UpgradeCrop(top, 1);
  EXPECT_TRUE(top.isDestroy());
  auto crops = Crops();
  ASSERT_EQ(crops.size(), 1u);
  Entity crop = crops[0];
  EXPECT_EQ(crop.crop().data->id, "tomato");  // a level-1 player: the tomato's table
  EXPECT_EQ(crop.crop().data->level, 1);
  EXPECT_EQ(crop.crop().data->timer, 0.0f);
  EXPECT_TRUE(crop.isUnidentifiedSeed());
  EXPECT_EQ(crop.gridElement().origin, IntVector2(2, 1));
  // An item cannot enter an occupied cell, so finding the crop here also proves that the seed gave
  // up its cell before the crop was placed.
  EXPECT_EQ(GridUtils::ItemAt(grid, {2, 1}), crop);
  EXPECT_TRUE(session->calls.Has("Increasel2LeavesMerged"));
}

TEST_F(CropRulesTest, TheConversionCropFollowsTheHighestUnlockedTable) {
  player->xpLevel = 3;  // carrot: {tomato: 5, wheat: 5, carrot: 3}
  std::set<std::string> drawn;
  // The draw is random, so it is repeated. With weights 5, 5 and 3 the rarest crop, carrot, is
  // missed in all 50 draws with a chance of (10/13)^50, about two in a million. Comparing the
  // whole set also rules out any other crop.
  for (int i = 0; i < 50; ++i) drawn.insert(CropUtils::getRandomPlantToTurnIntoFromUnidentified());
  EXPECT_EQ(drawn, (std::set<std::string>{"tomato", "wheat", "carrot"}));

  // A reference into the config, so each change below applies to the next draw. Each one leaves
  // the table for carrot without a usable candidate, and each time the draw falls back to tomato.
  auto& ratios = config->unidentifiedCrop->ratiosForHighestUnlocked;
  config->crops.at("wheat").gridSize = IntVector2(2, 1);
  ratios.at("carrot") = Dictionary<int>{{"wheat", 1}};
  EXPECT_EQ(CropUtils::getRandomPlantToTurnIntoFromUnidentified(), "tomato");  // only 1 by 1 crops grow from seeds
  // Weights of zero or less take a crop out of the draw.
  ratios.at("carrot") = Dictionary<int>{{"wheat", 0}, {"carrot", -2}};
  EXPECT_EQ(CropUtils::getRandomPlantToTurnIntoFromUnidentified(), "tomato");
  // An id the configuration does not know is passed over too, even with a positive weight.
  ratios.at("carrot") = Dictionary<int>{{"mango", 4}};
  EXPECT_EQ(CropUtils::getRandomPlantToTurnIntoFromUnidentified(), "tomato");
  ratios.erase("carrot");
  EXPECT_EQ(CropUtils::getRandomPlantToTurnIntoFromUnidentified(), "tomato");
  EXPECT_TRUE(Logged("has no entry for \"carrot\""));
}

TEST_F(CropRulesTest, ANewLevelIsDiscoveredWithAPopupAboveLevelTwo) {
  Entity e = Crop("tomato", 2, {0, 0});
  // The seed mark and a running timer are set by hand to show that an upgrade clears both.
  e.isUnidentifiedSeed(true);
  e.crop().data->timer = 12;
  ui->catalogueTab = "catalogue_cropTab";
  CropUtils::UpgradeCrop(e, 1);
  EXPECT_EQ(e.crop().data->level, 3);
  EXPECT_EQ(e.crop().data->timer, 0.0f);
  EXPECT_FALSE(e.isUnidentifiedSeed());
  EXPECT_EQ(CropUtils::GetDiscoveredLevel("tomato"), 3);
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"cropdiscovered"});
  EXPECT_EQ(analytics->calls.lines, std::vector<std::string>{"discover tomato 3"});
  EXPECT_TRUE(ui->calls.Has("ShowItemDiscoveredPopup Tomato Bush " +
                            CropVisualFactory::Instance().GetCropImage("tomato", 3, false)->name));
  EXPECT_TRUE(ui->calls.Has("UpdateCatalogueItems catalogue_cropTab"));
  EXPECT_EQ(ui->calls.lines.back(), "UpdateDailyChallengeButton");
  EXPECT_FALSE(menus->calls.Has("ShowAdsRewardMenu"));

  // A level reached before: no popup, the ad-reward counter instead.
  ui->calls.Clear();
  // Starts at level 2 like the first tomato, so it reaches level 3 a second time, when that level
  // is already recorded for the player.
  Entity again = Crop("tomato", 2, {1, 0});
  CropUtils::UpgradeCrop(again, 1);
  EXPECT_EQ(ui->calls.CountPrefix("ShowItemDiscoveredPopup"), 0);
  EXPECT_TRUE(menus->calls.Has("ShowAdsRewardMenu"));

  // Level 2 is recorded and reported but shows no popup.
  ui->calls.Clear();
  Entity seed = Crop("wheat", 1, {2, 0});
  CropUtils::UpgradeCrop(seed, 1);
  EXPECT_EQ(CropUtils::GetDiscoveredLevel("wheat"), 2);
  EXPECT_TRUE(analytics->calls.Has("discover wheat 2"));
  EXPECT_EQ(ui->calls.CountPrefix("ShowItemDiscoveredPopup"), 0);
}

TEST_F(CropRulesTest, ASeedSproutsIntoAFullPlantTwoLevelsUpUnderASeedBoost) {
  Entity plain = Crop("tomato", 1, {0, 0});
  // Sprouting adds one level and fills the plant at once: index 1 of the capacity table is level
  // 2.
  CropUtils::UpgradeSeedToPlant(plain);
  EXPECT_EQ(plain.crop().data->level, 2);
  EXPECT_EQ(plain.crop().data->fruitAmount, config->crops.at("tomato").capacity[1]);

  // The entity uses this same record, not a copy, so the checks through boosted read what the
  // upgrade wrote. With the boost a seed goes from 1 straight to 3, and level 3 is what gets
  // recorded as discovered.
  auto boosted = CropUtils::CreateCropData("wheat", 1, true);
  Entity b = CropUtils::CreateCropEntity(*pool, {1, 0}, boosted);
  ui->calls.Clear();
  CropUtils::UpgradeSeedToPlant(b);
  EXPECT_EQ(boosted->level, 3);
  EXPECT_EQ(boosted->fruitAmount, config->crops.at("wheat").capacity[2]);
  EXPECT_EQ(CropUtils::GetDiscoveredLevel("wheat"), 3);
  EXPECT_EQ(ui->calls.CountPrefix("ShowItemDiscoveredPopup"), 0);  // boosted crops need level 4
  EXPECT_EQ(ui->calls.Count("UpdateDailyChallengeButton"), 2);
}

TEST_F(CropRulesTest, AGrowthStepAddsTheYieldUpToCapacity) {
  auto& tomato = config->crops.at("tomato");
  tomato.yield[2] = 5;
  tomato.capacity[2] = 10;
  // 7 fruits plus a yield of 5 would be 12, so the capacity of 10 cuts the step short. The timer
  // is reset even when the yield does not fit completely.
  Entity e = Crop("tomato", 3, {0, 0}, 7);
  e.crop().data->timer = 3.5f;
  AttachView(e, "crop");
  CropUtils::CompleteYieldForCrop(e);
  EXPECT_EQ(e.crop().data->fruitAmount, 10);
  EXPECT_EQ(e.crop().data->timer, 0.0f);
  EXPECT_TRUE(sounds.lines.empty());  // "fruitready" only for an empty plant
  EXPECT_EQ(viewCalls.lines, std::vector<std::string>{"crop.UpdateVisual"});

  Entity empty = Crop("tomato", 3, {1, 0}, 0);
  CropUtils::CompleteYieldForCrop(empty);
  EXPECT_EQ(empty.crop().data->fruitAmount, 5);
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"fruitready"});
  Entity fill = Crop("tomato", 3, {2, 0}, 0);
  // Filling from 0 to 10 takes two yields of 5, yet the ready sound plays only once: the total of
  // 2 below includes the one from the crop before.
  CropUtils::CompleteAllYieldsForCrop(fill);
  EXPECT_EQ(fill.crop().data->fruitAmount, 10);
  EXPECT_EQ(sounds.Count("fruitready"), 2);
}

TEST_F(CropRulesTest, HarvestingMovesTheFruitIntoStockWithEffectsAndFlights) {
  Entity empty = Crop("tomato", 3, {0, 0}, 0);
  // Harvesting a plant without fruit is a complete no-op: no sound, no session count, no stock
  // entry and no effect.
  CropUtils::HarvestCrop(empty);
  EXPECT_TRUE(sounds.lines.empty());
  EXPECT_TRUE(session->calls.lines.empty());
  EXPECT_FALSE(player->products.contains("tomato"));
  EXPECT_EQ(pool->GetGroup(GameMatcher::Particle())->count(), 0);

  player->permanentHarvestMultiplier = 2;
  // The running harvest boost doubles the yield on top of the permanent multiplier: 5 * 2 * 2 = 20
  // go into stock, and the burst effect is the one for x4.
  pool->ReplaceHarvestAccelerate(20.0f);
  Entity e = Crop("tomato", 3, {1, 1}, 5);
  CropUtils::HarvestCrop(e);
  EXPECT_EQ(e.crop().data->fruitAmount, 0);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("tomato"), 20);
  // The session counts the fruits picked, 5, and not the multiplied 20.
  EXPECT_EQ(session->calls.lines, std::vector<std::string>{"HarvestItem 5"});
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"cropharvested"});
  std::vector<std::string> fx;
  for (Entity p : pool->GetGroup(GameMatcher::Particle())->GetEntities()) fx.push_back(p.template_().name);
  EXPECT_EQ(fx, (std::vector<std::string>{"x4FX", "HarvestFx"}));

  // Five products fly, 0.1 s apart, each back in the pool after its flight.
  auto* fruit = ObjectPool::GetInstance().Find("Fruit");
  ASSERT_NE(fruit, nullptr);
  EXPECT_EQ(fruit->idleCount(), 2u);
  Step(3);
  EXPECT_EQ(fruit->idleCount(), 0u);
  // 20 frames of 0.1 s are 2 s, long enough for all flights to end. The pool had two idle objects
  // before the steps and now has five, so it grew for the overlapping flights and keeps the
  // additional objects.
  Step(20);
  EXPECT_EQ(fruit->idleCount(), 5u);
}

TEST_F(CropRulesTest, SellingHarvestsFirstAndPaysTheRewardOfTheLevel) {
  Entity e = Crop("tomato", 3, {1, 1}, 4);
  // The four fruits go into stock before the plant is removed, so selling does not lose them. The
  // reward is the entry for level 3, index 2, and is paid on top of the starting 150 gold.
  CropUtils::SellCrop(e, true);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("tomato"), 4);
  EXPECT_EQ(player->softCurrency, 150 + config->crops.at("tomato").sellReward[2]);
  EXPECT_TRUE(e.isDestroy());
  EXPECT_TRUE(GridUtils::ItemAt(grid, {1, 1}).isNull());
  // An origin of (-1, -1) marks an item that is no longer on the board.
  EXPECT_EQ(e.gridElement().origin, IntVector2(-1, -1));
  EXPECT_TRUE(analytics->calls.Has("econ_earn sell tomato 3 12"));
  EXPECT_EQ(ui->calls.lines.back(), "UpdateDailyChallengeButton");
  EXPECT_FALSE(sounds.Has("cropdestroyed"));

  // With a reward of 0 the crop is still removed, but no income is reported and the gold stays at
  // 150 + 12 = 162.
  config->crops.at("wheat").sellReward[1] = 0;
  Entity w = Crop("wheat", 2, {0, 0});
  analytics->calls.Clear();
  CropUtils::SellCrop(w, false);
  EXPECT_EQ(player->softCurrency, 162);
  EXPECT_TRUE(analytics->calls.lines.empty());
  EXPECT_TRUE(sounds.Has("cropdestroyed"));
  EXPECT_TRUE(w.isDestroy());
}

TEST_F(CropRulesTest, BuyingPlacesANewCropOrRefusesWithoutChangingAnything) {
  // The seed costs 10, so this is one gold short.
  player->softCurrency = 9;
  CropUtils::BuyCrop("tomato", 1, true);
  EXPECT_TRUE(Crops().empty());
  EXPECT_EQ(player->softCurrency, 9);
  EXPECT_EQ(ui->calls.lines, (std::vector<std::string>{"ShowCustomPopup Info|not enough gold!|-|okay|500|close",
                                                       "UpdateDailyChallengeButton"}));
  EXPECT_TRUE(Logged("Don't have enough currency."));

  // Exactly the price is enough and leaves 0.
  player->softCurrency = 10;
  ui->calls.Clear();
  CropUtils::BuyCrop("tomato", 1, true);
  ASSERT_EQ(Crops().size(), 1u);
  EXPECT_EQ(player->softCurrency, 0);
  EXPECT_FALSE(Crops()[0].crop().data->hasSeedBoost);
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"productpurchasedsmall"});
  EXPECT_TRUE(analytics->calls.Has("econ_spend buy tomato 1 10"));
  EXPECT_GE(ui->calls.Count("Player.UpdateGold"), 1);

  // A seed bought while a seed boost runs carries it; the debug path pays nothing.
  pool->ReplaceSeedBoost(30.0f);
  CropUtils::BuyCrop("wheat", 1, false);
  // Only a level 1 crop is a seed. The wheat bought at level 4 gets no boost although one is
  // running. Both purchases succeed with 0 gold, since the last argument turns payment off.
  CropUtils::BuyCrop("wheat", 4, false);
  EXPECT_TRUE(Crops()[1].crop().data->hasSeedBoost);
  EXPECT_FALSE(Crops()[2].crop().data->hasSeedBoost);
  EXPECT_EQ(player->softCurrency, 0);

  // A full board: the no-space popup, nothing paid.
  for (int i = 0; i < 6; ++i) CropUtils::BuyCrop("tomato", 2, false);
  // One tomato, two wheat and six more tomatoes fill all nine cells. With 1000 gold at hand, lack
  // of space is the only reason left to refuse.
  player->softCurrency = 1000;
  ui->calls.Clear();
  CropUtils::BuyCrop("tomato", 1, true);
  EXPECT_EQ(player->softCurrency, 1000);
  EXPECT_EQ(ui->calls.lines.front(),
            "ShowCustomPopup Info|Cannot place new item on to grid. There is no empty space.|-|okay|500|close");
  EXPECT_TRUE(Logged("Cannot place new item on to grid. There is no empty space."));
  // The board is still full here, but the unknown id is what gets logged, and nothing is paid.
  CropUtils::BuyCrop("mango", 1, true);
  EXPECT_TRUE(Logged("Unknown crop id \"mango\""));
  EXPECT_EQ(player->softCurrency, 1000);
}

TEST_F(CropRulesTest, BuyingOntoACellPlacesTheCropThereOnlyWhenTheCellIsFreeAndBought) {
  Crop("tomato", 2, {1, 1});
  // Makes (2, 2) an empty cell that the player does not own, so ownership is checked separately
  // from occupancy.
  grid.grid().tiles.at(2, 2).tile().data->isBought = false;
  struct Case {
    IntVector2 cell;
    int gold;
    bool bought;
  };
  // In order: a free cell, a taken one, one not bought, one past the right edge, one with a
  // negative coordinate, and a free cell with one gold too little. The order matters, since crops
  // placed by one case stay for the next.
  for (const Case c : {Case{{0, 2}, 150, true}, Case{{1, 1}, 150, false}, Case{{2, 2}, 150, false},
                       Case{{3, 0}, 150, false}, Case{{-1, 0}, 150, false}, Case{{0, 0}, 9, false}}) {
    player->softCurrency = c.gold;
    // Counted anew in each round, because the successful purchase leaves its crop on the board.
    const size_t before = Crops().size();
    EXPECT_EQ(CropUtils::BuyCropAt("tomato", 1, true, c.cell), c.bought) << c.cell.x << "," << c.cell.y;
    EXPECT_EQ(Crops().size(), before + (c.bought ? 1 : 0));
    EXPECT_EQ(player->softCurrency, c.bought ? c.gold - 10 : c.gold);
    if (c.bought) {
      const Entity e = GridUtils::ItemAt(grid, c.cell);
      ASSERT_TRUE(e.valid() && e.hasCrop());
      EXPECT_EQ(e.crop().data->level, 1);
      EXPECT_EQ(e.gridElement().origin, c.cell);
    }
  }
  // Short of gold the refusal shows as for any purchase.
  EXPECT_TRUE(ui->calls.Has("ShowCustomPopup Info|not enough gold!|-|okay|500|close"));
}

TEST_F(CropRulesTest, AcceleratingSproutsASeedOrFillsAPlantWithoutTakingGold) {
  PinTomato();
  Entity seed = Crop("tomato", 1, {0, 0});
  // The seed sprouts to level 2 and is filled to the pinned capacity of 3. The report uses the
  // level after sprouting and its cost of 10, while the player's 150 gold is left alone.
  CropUtils::AccelerateCrop(seed);
  EXPECT_EQ(seed.crop().data->level, 2);
  EXPECT_EQ(seed.crop().data->fruitAmount, 3);
  EXPECT_TRUE(analytics->calls.Has("accelerate tomato 2 10 0"));
  EXPECT_EQ(player->softCurrency, 150);
  EXPECT_TRUE(sounds.Has("productpurchased"));
  EXPECT_TRUE(ui->calls.Has("Crop.UpdateItemInfoPanel"));

  // 2 of 5 fruits are already there, which is the 0.4 reported, next to the level 3 cost of 20.
  Entity plant = Crop("tomato", 3, {1, 0}, 2);
  CropUtils::AccelerateCrop(plant);
  EXPECT_EQ(plant.crop().data->fruitAmount, 5);
  EXPECT_TRUE(analytics->calls.Has("accelerate tomato 3 20 0.4"));

  // Below the quick-grow cost the accelerate is refused.
  player->softCurrency = 19;
  // 19 gold is one below the cost of 20. The balance is checked even though accelerating takes
  // nothing from it.
  Entity poor = Crop("tomato", 3, {2, 0}, 1);
  analytics->calls.Clear();
  CropUtils::AccelerateCrop(poor);
  EXPECT_EQ(poor.crop().data->fruitAmount, 1);
  EXPECT_TRUE(analytics->calls.lines.empty());
  EXPECT_TRUE(menus->calls.Has("Pop"));
  EXPECT_TRUE(Logged("Dont have enough currency."));
  // A crop that is gone is not accelerated.
  poor.isDestroy(true);
  // Enough gold for the cost, so the destroyed mark alone is what stops the call.
  player->softCurrency = 100;
  CropUtils::AccelerateCrop(poor);
  EXPECT_EQ(poor.crop().data->fruitAmount, 1);
}

TEST_F(CropRulesTest, QueriesOverTheBoardAndThePlayer) {
  PinTomato();
  Entity a = Crop("tomato", 2, {0, 0});
  Entity b = Crop("tomato", 2, {1, 0});
  // The crop is only marked, not removed. GetCrop skips it and returns the second tomato of the
  // same level.
  a.isDestroy(true);
  EXPECT_EQ(CropUtils::GetCrop("tomato", 2), b);
  EXPECT_TRUE(CropUtils::GetCrop("tomato", 3).isNull());
  // A crop the player has no record of counts as discovered at level 1. Setting a level creates
  // the record, including its id.
  EXPECT_EQ(CropUtils::GetDiscoveredLevel("carrot"), 1);
  CropUtils::SetDiscoveredLevel("carrot", 4);
  EXPECT_EQ(CropUtils::GetDiscoveredLevel("carrot"), 4);
  EXPECT_EQ(player->crops.at("carrot")->id, "carrot");
  EXPECT_TRUE(CropUtils::IsCropInStock("tomato"));
  EXPECT_FALSE(CropUtils::IsCropInStock("wheat"));
  EXPECT_FALSE(CropUtils::IsCropInStock("mango"));
  EXPECT_EQ(CropUtils::GetUnlockedCrop(2).id, "wheat");
  EXPECT_EQ(CropUtils::GetUnlockedCrop(99).id, "");
  CropUtils::UpdateCropLocks();
  EXPECT_TRUE(ui->calls.Has("UpdateCatalogueItems catalogue_cropTab"));

  // tomato capacity 0, 3, 5, ...; a seed counts as level 2.
  Crop("tomato", 1, {2, 0});
  // The marked crop a still counts toward the capacity, unlike in GetCrop: two tomatoes of level 2
  // and the seed give 9.
  EXPECT_EQ(CropUtils::GetTotalCapacityOnFieldForPlantType("tomato"), 3 + 3 + 3);
  // tomato: yield 1 at level 2, capacity 3, interval 40: a seed needs 20 - timer.
  a.crop().data->fruitAmount = 3;  // full: nothing left
  b.crop().data->fruitAmount = 1;
  b.crop().data->timer = 10;
  // For b, the full 3 * 40 = 120 s less the 50 s already grown leaves 70 s. That is longer than
  // the 20 s of the fresh seed and the nothing left for a, so b decides the result.
  EXPECT_FLOAT_EQ(CropUtils::GetLongestRemainingFillTime(), 3 * 40.0f - (10 + 1 * 40.0f));
}

TEST_F(CropRulesTest, LevelsOutsideTheTablesReadTheNearestEntryAndAnEmptyTableRefuses) {
  std::vector<int> table = {4, 5, 6};
  // Levels count from 1, so level 2 reads index 1. Anything below 1 gives the first entry and
  // anything above 3 the last.
  EXPECT_EQ(RuleSupport::LevelEntry(table, 0, "t"), 4);
  EXPECT_EQ(RuleSupport::LevelEntry(table, -7, "t"), 4);
  EXPECT_EQ(RuleSupport::LevelEntry(table, 2, "t"), 5);
  EXPECT_EQ(RuleSupport::LevelEntry(table, 9, "t"), 6);
  RuleSupport::LevelEntry(table, 9, "t");
  // The count covers all the reads above: level 9 was read twice but logged once, and the levels
  // below 1 add no error.
  EXPECT_EQ(capture->Count(Platform::LogType::Error), 1u);  // once per table and level
  // An empty table has no nearest entry to fall back on, so the rules throw, whereas
  // LevelTableEntry below reports the same situation with a null pointer.
  EXPECT_THROW(RuleSupport::LevelEntry(std::vector<int>{}, 1, "t"), ConfigurationError);
  // The same entries for the layers that only show or count (null for none).
  for (const auto& [level, entry] : std::vector<std::pair<int, int>>{{-7, 4}, {0, 4}, {1, 4}, {3, 6}, {4, 6}, {99, 6}})
    EXPECT_EQ(*LevelTableEntry(table, level), entry) << level;
  EXPECT_EQ(LevelTableEntry(std::vector<int>{}, 1), nullptr);

  // A crop saved at a level the tables do not reach grows on their last entry.
  Entity high = Crop("tomato", 9, {0, 0});
  CropUtils::CompleteAllYieldsForCrop(high);
  EXPECT_EQ(high.crop().data->fruitAmount, config->crops.at("tomato").capacity.back());
  Entity zero = Crop("tomato", 0, {1, 0});
  // Level 0 is paid like level 1, from index 0 of the reward table.
  CropUtils::SellCrop(zero, true);
  EXPECT_EQ(player->softCurrency, 150 + config->crops.at("tomato").sellReward[0]);
  // A crop whose table is empty is refused before anything changes.
  config->crops.at("wheat").capacity.clear();
  Entity wheat = Crop("wheat", 2, {2, 0});
  // The table is read before the record is touched, so after the exception the fruit amount is
  // still 0 and no ready sound has played for this crop.
  EXPECT_THROW(CropUtils::CompleteAllYieldsForCrop(wheat), ConfigurationError);
  EXPECT_EQ(wheat.crop().data->fruitAmount, 0);
  EXPECT_EQ(sounds.Count("fruitready"), 1);  // the first crop only
}

TEST_F(CropRulesTest, BuyingALevelTheCropDoesNotHaveIsAbandonedWithAnError) {
  // Taken from the config so that the levels tried below stay just outside the range if the tomato
  // gains levels.
  const int top = config->crops.at("tomato").maxLevel;
  for (int level : {top + 1, 1000, 0, -3}) {
    SCOPED_TRACE(level);
    // Plenty of gold, so a refusal can only come from the level.
    player->softCurrency = 100000;
    // Cleared in each round, so calls caused by one level cannot be mistaken for those of the
    // next.
    ui->calls.Clear();
    sounds.Clear();
    analytics->calls.Clear();
    CropUtils::BuyCrop("tomato", level, true);
    // The unpaid path has to refuse as well, since it skips the gold check but not the level
    // check.
    CropUtils::BuyCrop("tomato", level, false);
    EXPECT_TRUE(Crops().empty());
    EXPECT_EQ(player->softCurrency, 100000);
    EXPECT_TRUE(ui->calls.lines.empty());
    EXPECT_TRUE(sounds.lines.empty());
    EXPECT_TRUE(analytics->calls.lines.empty());
    EXPECT_TRUE(Logged("has no level " + std::to_string(level)));
  }
  CropUtils::BuyCrop("tomato", top, false);
  ASSERT_EQ(Crops().size(), 1u) << "the top level itself can be bought";
  EXPECT_EQ(Crops()[0].crop().data->level, top);
}
