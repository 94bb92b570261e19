// Gold, experience and levels, the level-up bonus, the product stock and the
// harvest multiplier, and the player record saved and loaded under "player".
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"

using namespace RulesTesting;

namespace {

// Each test runs the rules against the fixture's player and configuration, then reads the results
// back from the player, the recorded calls of the session, manager, menus and interface, and the
// captured log. Cases that touch storage first call BootPersistency and work on the record
// PlayerUtils::Load returns, which is separate from the fixture's player until a test assigns it.
class EconomyTest : public RulesFixture {};

}  // namespace

// The gain is paid off level by level. 200 - 50 leaves 150 and gives level 2, 150 - 120 leaves 30
// and gives level 3, and 30 is below 300, so it stays as the remainder.
TEST_F(EconomyTest, ExperienceRaisesSeveralLevelsWithTheThresholdOfEachLevel) {
  // The table is indexed by the current level: entry 1 is the price of leaving level 1, so entry 0
  // plays no part for a player who starts at level 1.
  config->orders->xpForNextLevel = {0, 50, 120, 300};
  player->xpLevel = 1;
  player->xpAfterCurrentLevel = 0;
  PlayerUtils::AddXp(200);
  EXPECT_EQ(player->xpLevel, 3);
  EXPECT_EQ(player->xpAfterCurrentLevel, 30u);
  EXPECT_EQ(sounds.Count("levelup"), 2);
  EXPECT_EQ(menus->calls.Count("PresentMenu 4"), 2);
  EXPECT_EQ(ui->calls.Count("UpdateLevelUpInfoPanel"), 2);
  // The session counter receives the whole gain once, ahead of any level-up, and not the part each
  // level used.
  EXPECT_EQ(session->calls.lines.front(), "IncraseXpEarned 200");
  // The order matters: every level-up closes the level being left, whose number is in the
  // WIN_LEVEL name, before it reports the new one and starts it.
  EXPECT_EQ(manager->calls.lines,
            (std::vector<std::string>{"level_end", "WIN_LEVEL_1", "level_up", "level_start", "level_end", "WIN_LEVEL_2",
                                      "level_up", "level_start"}));
  EXPECT_EQ(ui->calls.lines.back(), "Player.UpdateXp");
  EXPECT_TRUE(Logged("[PlayerUtils] xpAfterCurrentLevel: 30"));
  EXPECT_TRUE(Logged("[PlayerUtils] Level up: 3"));
  // Each level-up refreshes the crop catalogue; the shop lists only while their tab is open.
  EXPECT_EQ(ui->calls.Count("UpdateCatalogueItems catalogue_cropTab"), 2);
  EXPECT_EQ(ui->calls.CountPrefix("Shop.UpdateShopList"), 0);
}

// The lookup holds the level inside the table at both ends. -3 reads entry 0, and 10 reads the
// last entry, 300. The table holds floats while the threshold is whole, so 120.5 is cut to 120.
TEST_F(EconomyTest, TheThresholdTableIsReadAtTheLevelAndItsLastEntryServesBeyond) {
  config->orders->xpForNextLevel = {7, 50, 120.5f, 300};
  struct Case {
    int level;
    uint64_t threshold;
  } cases[] = {{-3, 7}, {0, 7}, {1, 50}, {2, 120}, {3, 300}, {10, 300}};
  for (const auto& c : cases) {
    player->xpLevel = c.level;
    EXPECT_EQ(PlayerUtils::xpForNextLevel(), c.threshold) << c.level;
  }
  // A level of 0 counts as 1 when experience is added.
  player->xpLevel = 0;
  player->xpAfterCurrentLevel = 0;
  // 49 is one short of the 50 that level 1 asks for. Had level 0 been used as it stands, its entry
  // of 7 would have been paid first and 42 would remain instead of 49.
  PlayerUtils::AddXp(49);
  EXPECT_EQ(player->xpLevel, 1);
  EXPECT_EQ(player->xpAfterCurrentLevel, 49u);
}

// 0.4 becomes a whole threshold of 0, and subtracting 0 never uses the gain up. What ends the loop
// is the limit on levels per gain: 2 and 3 from the table, then one past it, so level 4.
TEST_F(EconomyTest, AThresholdOfZeroCannotLevelUpForEver) {
  config->orders->xpForNextLevel = {0, 0.4f, 0.4f, 0.4f};
  player->xpLevel = 1;
  player->xpAfterCurrentLevel = 0;
  PlayerUtils::AddXp(3);
  EXPECT_EQ(player->xpLevel, 4);
  // The remainder must stay below the threshold. With a threshold of 0 nothing can, so it is set
  // to 0 and not to -1 wrapped around in an unsigned type.
  EXPECT_EQ(player->xpAfterCurrentLevel, 0u);
  // An empty table has no last entry to fall back on, so the lookup throws and does not invent a
  // threshold.
  config->orders->xpForNextLevel.clear();
  EXPECT_THROW(PlayerUtils::xpForNextLevel(), ConfigurationError);
}

// Two limits act on one gain. The level rises at most to one past the table's last, or by one when
// it is already there, and whatever is left is cut to the threshold less one, here 300 - 1 = 299.
TEST_F(EconomyTest, OneGainRaisesTheTablesLevelsAndOneMoreAndKeepsTheRestBelowTheThreshold) {
  config->orders->xpForNextLevel = {0, 50, 120, 300};  // level 3 is the last the table names
  struct Case {
    int level;
    uint64_t xp, gain;
    int wantLevel;
    uint64_t wantXp;
    bool capped;
  };
  // Row 2 starts with 10 in hand: 210 - 50 - 120 = 40. Row 3 meets the threshold exactly, which is
  // enough to level up and leaves 0. Row 5 has 350 - 300 = 50. The last row cannot rise, since one
  // more than INT_MAX would overflow, yet its experience is still cut.
  const Case cases[] = {
      {1, 0, UINT64_MAX, 4, 299, true},  // levels 2 and 3, and one past the table
      {1, 10, 200, 3, 40, false},
      {3, 0, 300, 4, 0, false},
      {7, 0, UINT64_MAX, 8, 299, true},  // past the table: one level
      {7, 250, 100, 8, 50, false},
      {INT_MAX, 0, UINT64_MAX, INT_MAX, 299, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " + " + std::to_string(c.gain));
    // The log and the menu calls are emptied for each row; otherwise the message of a capped row
    // would be found again in a row that expects none.
    capture->Clear();
    menus->calls.Clear();
    player->xpLevel = c.level;
    player->xpAfterCurrentLevel = c.xp;
    PlayerUtils::AddXp(c.gain);
    EXPECT_EQ(player->xpLevel, c.wantLevel);
    EXPECT_EQ(player->xpAfterCurrentLevel, c.wantXp);
    // One popup belongs to each level gained: three in the first row, none at INT_MAX.
    EXPECT_EQ(menus->calls.Count("PresentMenu 4"), static_cast<size_t>(c.wantLevel - c.level));
    EXPECT_EQ(Logged("of it is not kept"), c.capped);
  }
}

TEST_F(EconomyTest, ASavedOrderPaysNoMoreExperienceThanAnyOrderAndNoGoldBelowZero) {
  // The running table is the default one (at most 50); "orders_b" pays up to
  // 54, and an order made under it keeps its reward here.
  const auto& table = config->orders->rewardXp;
  // This guards the premise of the test: with 50 as the best reward of the running table, the 54
  // that is accepted below must come from a limit taken over other tables as well.
  ASSERT_EQ(*std::max_element(table.begin(), table.end()), 50.0f);
  const uint64_t largest = 54;
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  // Order 1 carries UINT64_MAX, which fits only an unsigned 64-bit reading. Orders 3 and 4 stand
  // on either side of the limit: 54 is kept, 55 is cut to 54. Order 2 shows that ordinary rewards
  // pass unchanged.
  db->SetString("player", R"({"xpLevel": 1, "orders": {"activeOrders": [
      {"id": 1, "requirements": {"tomato": 1}, "rewardXp": 18446744073709551615, "rewardGold": -40},
      {"id": 2, "requirements": {"tomato": 1}, "rewardXp": 12, "rewardGold": 30},
      {"id": 3, "requirements": {"tomato": 1}, "rewardXp": 54, "rewardGold": 30},
      {"id": 4, "requirements": {"tomato": 1}, "rewardXp": 55, "rewardGold": 30}]}})",
                true);
  auto loaded = PlayerUtils::Load();
  // The size is asserted, not just expected, because the lines below index the list.
  ASSERT_EQ(loaded->orders->activeOrders.size(), 4u);
  EXPECT_EQ(loaded->orders->activeOrders[0]->rewardXp, largest);
  EXPECT_EQ(loaded->orders->activeOrders[0]->rewardGold, 0);
  EXPECT_EQ(loaded->orders->activeOrders[1]->rewardXp, 12u);
  EXPECT_EQ(loaded->orders->activeOrders[1]->rewardGold, 30);
  EXPECT_EQ(loaded->orders->activeOrders[2]->rewardXp, 54u) << "made under orders_b";
  EXPECT_EQ(loaded->orders->activeOrders[3]->rewardXp, largest);
  EXPECT_TRUE(Logged("Saved order 1 pays 18446744073709551615 experience, more than any order; it pays " +
                     std::to_string(largest) + "."));
  EXPECT_TRUE(Logged("Saved order 1 pays -40 gold; it pays 0."));
}

TEST_F(EconomyTest, TheLevelUpBonusUsesTheSinglePrecisionFactors) {
  // The bits are compared, not the values, so a factor that is off by one unit in its last place
  // fails here. EXPECT_FLOAT_EQ would let such a difference through.
  EXPECT_EQ(std::bit_cast<uint32_t>(PlayerUtils::BONUS_A), 0x3EC61862u);
  EXPECT_EQ(std::bit_cast<uint32_t>(PlayerUtils::BONUS_B), 0xBF666666u);
  EXPECT_EQ(std::bit_cast<uint32_t>(PlayerUtils::BONUS_C), 0x3FEB6DB7u);
  // The bonus is a factor times the tomato's first purchase cost. The expectations below multiply
  // by 10, so that price is checked first.
  ASSERT_EQ(config->crops.at("tomato").purchaseCost[0], 10);
  struct Case {
    int level, factor;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}, {10, 32}};
  for (const auto& c : cases) {
    player->xpLevel = c.level;
    EXPECT_EQ(PlayerUtils::CalculateLevelUpBonusForLevel(), c.factor * 10) << c.level;
  }
  // At level 10 the factor is 32, so a price of 7 gives 32 * 7 = 224. This shows that the price is
  // read from the configuration on each call.
  config->crops.at("tomato").purchaseCost[0] = 7;
  player->xpLevel = 10;
  EXPECT_EQ(PlayerUtils::CalculateLevelUpBonusForLevel(), 224);
  // Without a tomato entry there is no price to multiply. The bonus is then 0 with a line in the
  // log, and the level-up can go on because nothing is thrown.
  config->crops.erase("tomato");
  EXPECT_EQ(PlayerUtils::CalculateLevelUpBonusForLevel(), 0);
  EXPECT_TRUE(Logged("level-up bonus"));
}

// A saved level at the end of the int range (a damaged save) is read as the
// highest level kept, and the bonus of any level is clamped, never overflowed.
TEST_F(EconomyTest, AHugeSavedLevelIsClampedAndNoLevelsBonusOverflows) {
  constexpr int kHighest = 1 << 24;  // far past any level play reaches
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  // The limit, 16777216, is itself allowed: only a level above it is changed and logged. The gold
  // is checked in each row to show that clamping the level does not discard the rest of the
  // record.
  const struct {
    int saved, read;
  } loads[] = {{INT_MAX, kHighest}, {kHighest, kHighest},
               {40, 40}};
  for (const auto& c : loads) {
    SCOPED_TRACE(c.saved);
    capture->Clear();
    db->SetString("player", R"({"softCurrency": 40, "xpLevel": )" + std::to_string(c.saved) + "}", true);
    auto loaded = PlayerUtils::Load();
    EXPECT_EQ(loaded->xpLevel, c.read);
    EXPECT_EQ(loaded->softCurrency, 40);
    EXPECT_EQ(Logged("clamped to " + std::to_string(kHighest)), c.saved != c.read);
  }
  // The result is limited to the int range on the side its sign points to, so a price of -10 ends
  // at INT_MIN. A price of 0 gives 0 however large the factor. At level 10 the factor is only 32,
  // but 32 * INT_MAX is out of range as well. The last row stays at 32 * 7 = 224.
  const struct {
    int level, price, bonus;
  } bonuses[] = {{INT_MAX, 10, INT_MAX},  {kHighest, 1, INT_MAX}, {INT_MAX, -10, INT_MIN},
                 {INT_MAX, 0, 0},         {30000, 10, INT_MAX},                     {10, INT_MAX, INT_MAX},
                 {10, 7, 224}};
  for (const auto& c : bonuses) {
    SCOPED_TRACE(std::to_string(c.level) + " at " + std::to_string(c.price));
    player->xpLevel = c.level;
    config->crops.at("tomato").purchaseCost[0] = c.price;
    EXPECT_EQ(PlayerUtils::CalculateLevelUpBonusForLevel(), c.bonus);
  }
}

// The level whose popup was last closed is read within the player's level; a
// level owed past what one gain could give from it (no play leaves such a
// gap open) counts as acknowledged, so its popup does not come and pay the
// bonus of a damaged level.
TEST_F(EconomyTest, TheSavedAcknowledgedLevelIsReadWithinWhatPlayLeavesOwed) {
  config->orders->xpForNextLevel = {0, 50, 120, 300};  // one gain from level 1 reaches level 4
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  constexpr int kHighest = 1 << 24;
  // The permitted gap depends on where it starts. From level 1 one gain can reach 4, so 4 over 1
  // is still owed while 5 over 1 is not. Past the table a gain gives one level, so 30 over 29 is
  // owed and 30 over 28 is not. The level is clamped first: INT_MAX over 12 reads as kHighest, not
  // as INT_MAX.
  const struct {
    int level, acknowledged, read;
    const char* log;  // nullptr: nothing said about it
  } cases[] = {
      {5, 5, 5, nullptr},  // all seen
      {5, 4, 4, nullptr},  // the popup of level 5 is owed
      {4, 1, 1, nullptr},  // the most one gain gives from level 1
      {30, 29, 29, nullptr},
      {2, 0, 0, nullptr},
      {5, -1, -1, nullptr},  // a record from before the field: its level counts as acknowledged
      {5, -40, -1, "Saved acknowledged level -40 read as -1"},
      {5, INT_MIN, -1, "Saved acknowledged level -2147483648 read as -1"},
      {1, 5, 1, "Saved acknowledged level 5 is above level 1; read as 1"},
      {5, INT_MAX, 5, "Saved acknowledged level 2147483647 is above level 5; read as 5"},
      {5, 1, 5, "Level 5 is more than one gain past the acknowledged level 1; it counts as acknowledged"},
      {30, 28, 30, "Level 30 is more than one gain past the acknowledged level 28"},
      {INT_MAX, 12, kHighest, "more than one gain past the acknowledged level 12"},
      {kHighest, -1, -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " acknowledged " + std::to_string(c.acknowledged));
    capture->Clear();
    db->SetString("player",
                  R"({"softCurrency": 40, "xpLevel": )" + std::to_string(c.level) +
                      R"(, "acknowledgedLevel": )" + std::to_string(c.acknowledged) + "}",
                  true);
    auto loaded = PlayerUtils::Load();
    EXPECT_EQ(loaded->acknowledgedLevel, c.read);
    EXPECT_EQ(loaded->softCurrency, 40);
    // A null pointer cannot be searched for as text, so rows without a message skip this check and
    // rely on the one below.
    if (c.log) {
      EXPECT_TRUE(Logged(c.log));
    }
    // The words "acknowledged level" occur in each of the messages listed above, so one search
    // proves that the quiet rows logged none of them.
    EXPECT_EQ(Logged("acknowledged level"), c.log != nullptr);
  }
}

TEST_F(EconomyTest, GoldMovesWithItsCountersAndIsNeverWrappedAround) {
  // 10 + 15 - 40 = -15. The counters receive the full 15 and 40, whatever the balance was.
  player->softCurrency = 10;
  PlayerUtils::EarnSoftCurrency(15);
  PlayerUtils::SpendSoftCurrency(40);  // callers check the balance: below 0 is allowed here
  EXPECT_EQ(player->softCurrency, -15);
  EXPECT_EQ(session->calls.lines, (std::vector<std::string>{"IncreaseGoldEarned 15", "IncreaseGoldSpent 40"}));
  EXPECT_EQ(manager->calls.lines, (std::vector<std::string>{"earn_virtual_currency", "spend_virtual_currency"}));
  EXPECT_EQ(ui->calls.Count("Player.UpdateGold"), 2);
  // 2147483000 + 1000 is 353 past the largest int. The sum stops at 2147483647; wrapping around
  // would turn a rich player's gold negative.
  player->softCurrency = 2147483000;
  PlayerUtils::EarnSoftCurrency(1000);
  EXPECT_EQ(player->softCurrency, 2147483647);
}

TEST_F(EconomyTest, TheLevelUpAsksForADailyChallengeAndRefreshesOpenShopLists) {
  auto challenges = std::make_shared<RecordingChallenges>();
  // LevelUp is given no provider as an argument; it finds the one registered here through the
  // service locator, so this must come before the first call.
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IDailyChallengeProvider>(challenges));
  ui->shopTab = "decoration";
  player->xpLevel = 4;
  PlayerUtils::LevelUp();
  EXPECT_EQ(player->xpLevel, 5);
  EXPECT_EQ(challenges->created, 1);
  EXPECT_TRUE(ui->calls.Has("Shop.UpdateShopList decoration"));
  // Only the tab changes between the two calls, which shows that the open tab is looked up at each
  // level-up and decides which list is refreshed.
  ui->shopTab = "building";
  PlayerUtils::LevelUp();
  EXPECT_TRUE(ui->calls.Has("Shop.UpdateShopList building"));
  EXPECT_EQ(challenges->created, 2);
}

TEST_F(EconomyTest, TheHarvestMultiplierDoublesWhileAnAccelerateRuns) {
  // The permanent multiplier is the base and a running accelerate doubles it: 2 alone, then 2 * 2
  // = 4. A second accelerate does not double it again.
  player->permanentHarvestMultiplier = 2;
  EXPECT_EQ(ProductUtils::CurrentHarvestMultiplier(), 2);
  pool->ReplaceHarvestAccelerate(30.0f);
  pool->ReplaceHarvestAccelerate(60.0f);  // a second reward renews the one boost
  EXPECT_EQ(pool->GetGroup(GameMatcher::HarvestAccelerate())->count(), 1);
  EXPECT_EQ(ProductUtils::CurrentHarvestMultiplier(), 4);
  // A positive amount is multiplied by the current multiplier, 5 * 4 = 20. The negative amount
  // below is not: 20 - 4 leaves 16, where a multiplied cost would have taken 16.
  ProductUtils::AddRemoveProduct("tomato", 5);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("tomato"), 20);
  ProductUtils::AddRemoveProduct("tomato", -4);  // orders take their items as they are
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("tomato"), 16);
}

// Going down to 0 through AddRemoveProduct keeps the entry, while RemoveProduct erases it. Code
// that walks the products must therefore expect entries with an amount of 0.
TEST_F(EconomyTest, AnOrderLeavesAnEmptyEntryWhereRemovingDeletesIt) {
  int raised = 0;
  auto sub = ProductUtils::OnProductUpdated().Subscribe([&] { ++raised; });
  ProductUtils::AddRemoveProduct("egg", 3);
  ProductUtils::AddRemoveProduct("egg", -3);
  EXPECT_TRUE(player->products.contains("egg"));
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("egg"), 0);
  EXPECT_EQ(ui->calls.lines, (std::vector<std::string>{"UpdateStorage", "Order.UpdateOrders 0 null", "UpdateStorage",
                                                       "Order.UpdateOrders 0 null"}));
  ProductUtils::AddRemoveProduct("milk", 3);
  ProductUtils::RemoveProduct("milk", 3);
  EXPECT_FALSE(player->products.contains("milk"));
  ProductUtils::RemoveProduct("bread", 2);  // no entry: left alone
  EXPECT_FALSE(player->products.contains("bread"));
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("nothing"), 0);
  // Five calls raise five events, so the removal of bread, which changed nothing, still notifies
  // the listeners.
  EXPECT_EQ(raised, 5);
  EXPECT_EQ(ui->calls.Count("Order.UpdateOrders 0 null"), 3);  // removing does not refresh the orders
}

TEST_F(EconomyTest, ARecipeCanBeMadeWhenEveryInputIsInStock) {
  RecipeData recipe;
  // Ids and amounts are parallel lists matched by position: 3 wheat and 2 eggs.
  recipe.inputId = {"wheat", "egg"};
  recipe.inputAmount = {3, 2};
  ProductUtils::AddRemoveProduct("wheat", 3);
  EXPECT_FALSE(ProductUtils::CanProduce(recipe));
  ProductUtils::AddRemoveProduct("egg", 2);
  EXPECT_TRUE(ProductUtils::CanProduce(recipe));
  recipe.inputId.pop_back();  // an amount without its product cannot be met
  EXPECT_FALSE(ProductUtils::CanProduce(recipe));
}

// The search goes through buildings, then levels, then slots, and stops at the first match. The
// grid is addressed as (level, slot), so recipe 10 at (1, 0) comes before 11 at (1, 1), and both
// come before 20 in the second building.
TEST_F(EconomyTest, TheFirstRecipeMakingAProductWinsByBuildingThenLevelThenSlot) {
  auto recipe = [](int id, const std::string& out) {
    RecipeData r;
    r.id = id;
    r.inputId = {"wheat"};
    r.inputAmount = {1};
    r.outputId = {out};
    r.outputAmount = {1};
    return r;
  };
  BuildingConfigData first, second;
  first.id = "first";
  first.recipes = Array2D<RecipeData>(2, 2, recipe(0, "other"));
  first.recipes.at(1, 0) = recipe(10, "jam");
  first.recipes.at(1, 1) = recipe(11, "jam");
  second.id = "second";
  second.recipes = Array2D<RecipeData>(1, 1, recipe(20, "jam"));
  config->buildings.clear();
  config->buildings["first"] = first;
  config->buildings["second"] = second;
  EXPECT_EQ(ProductUtils::GetProductRecipe("jam")->id, 10);
  EXPECT_EQ(ProductUtils::GetProductBuildingConfig("jam")->id, "first");
  // The change is made in the configuration because it holds its own copy of the local building.
  // Slot 1 of level 0 now beats slot 0 of level 1, so the level outranks the slot.
  config->buildings.at("first").recipes.at(0, 1) = recipe(1, "jam");
  EXPECT_EQ(ProductUtils::GetProductRecipe("jam")->id, 1);
  // The lookups by recipe answer an unknown product with an empty optional, which callers must
  // test. GetProductConfig throws instead.
  EXPECT_FALSE(ProductUtils::GetProductRecipe("nothing").has_value());
  EXPECT_FALSE(ProductUtils::GetProductBuildingConfig("nothing").has_value());
  EXPECT_THROW(ProductUtils::GetProductConfig("nothing"), ConfigurationError);
  EXPECT_EQ(ProductUtils::GetProductConfig("bread").id, "bread");
}

TEST_F(EconomyTest, UnlockedCropsFollowThePlayersLevel) {
  player->xpLevel = 1;
  EXPECT_EQ(PlayerUtils::getUnlockedItemTypes(), std::vector<std::string>{"tomato"});
  EXPECT_EQ(PlayerUtils::getLastUnlockedItemType(), "tomato");
  player->xpLevel = 3;
  EXPECT_EQ(PlayerUtils::getUnlockedItemTypes(), (std::vector<std::string>{"tomato", "wheat", "carrot"}));
  EXPECT_EQ(PlayerUtils::getLastUnlockedItemType(), "carrot");
  // Wheat now unlocks at 3 like carrot. It precedes carrot in the crop order, so a later crop
  // replaces the result only with a strictly higher unlock level.
  config->crops.at("wheat").stockLevel[0] = 3;  // equal unlock levels: the first wins
  EXPECT_EQ(PlayerUtils::getLastUnlockedItemType(), "wheat");
}

TEST_F(EconomyTest, AnOldPermanentHarvestBoostBecomesAMultiplierOfTwo) {
  player->hasPermanentHarvestBoost = true;
  player->permanentHarvestMultiplier = 1;
  PlayerUtils::MigratePermanentHarvestBoost();
  EXPECT_EQ(player->permanentHarvestMultiplier, 2);
  EXPECT_EQ(ui->calls.lines, std::vector<std::string>{"UpdateContext"});
  // Running the migration again changes nothing, because the multiplier is already 2; the
  // interface is not refreshed a second time.
  PlayerUtils::MigratePermanentHarvestBoost();
  EXPECT_EQ(ui->calls.lines.size(), 1u);
}

TEST_F(EconomyTest, ThePlayerIsSavedUnderPlayerAndLoadedAfterARestart) {
  auto db = BootPersistency();
  // A new player: nothing stored yet.
  auto fresh = PlayerUtils::Load();
  EXPECT_TRUE(Logged("Creating default player"));
  EXPECT_TRUE(db->GetBool(PlayerUtils::MIGRATION_KEY, false));
  EXPECT_EQ(fresh->softCurrency, 150);

  // The finished step lives in the configuration, not in the player. Saving has to collect it into
  // the record, where it is found as tutorialData after the restart.
  auto step = std::make_shared<TutorialData>();
  step->id = "Plant1";
  step->isCompleted = true;
  config->tutorials = {step};
  // The remaining boost times are held by entities in the pool. Save copies them into the player's
  // timer fields before writing, and without that copy they would be lost with the pool.
  pool->ReplaceHarvestAccelerate(42.5f);
  pool->ReplaceSeedBoost(7.25f);
  player->softCurrency = 321;
  player->xpLevel = 4;
  player->xpAfterCurrentLevel = 77;
  ProductUtils::AddRemoveProduct("bread", 2);
  PlayerUtils::Save();
  EXPECT_TRUE(Logged("Saving player json: "));
  EXPECT_EQ(player->harvestAccelerateTimer, 42.5f);
  EXPECT_EQ(player->seedBoostTimer, 7.25f);

  // Restart: the write was flushed, a new service reads it back.
  std::string saved = db->GetString("player", "");
  // The saved text was copied out first, since the service it came from is dropped here. What Load
  // returns afterwards can come only from the store.
  ServiceLocator::ResetForTests();
  Platform::Engine::Reset();
  BootPersistency();
  auto loaded = PlayerUtils::Load();
  // Comparing the whole text covers every field that is written: one that was saved but not read
  // back would make the two differ.
  EXPECT_EQ(ToJson(*loaded), saved);
  EXPECT_EQ(loaded->softCurrency, 321);
  EXPECT_EQ(loaded->xpAfterCurrentLevel, 77u);
  EXPECT_TRUE(loaded->tutorialData.at("Plant1"));
  EXPECT_EQ(loaded->products.at("bread")->amount, 4);  // 2 under the running accelerate
  EXPECT_TRUE(manager->calls.Has("LogFromLevelOpen 4"));
  EXPECT_TRUE(Logged("Loaded player: "));
}

TEST_F(EconomyTest, AStoredPlayerIsReadWhateverHappenedToItsKeyListsOrMigrationMark) {
  using nlohmann::json;
  // Each entry edits the parsed preferences file in place. The player's own text is left alone in
  // all of them, so every case must load the same player.
  const std::vector<std::pair<std::string, std::function<void(json&)>>> damages = {
      {"no damage", [](json&) {}},
      {"key lists removed", [](json& f) {
         for (const char* list : {"database_int_Keys", "database_float_Keys", "database_string_Keys",
                                  "database_bool_Keys", "database_long_Keys"})
           f.erase(list);
       }},
      {"text key list of another kind", [](json& f) { f["database_string_Keys"] = {{"int", 3}}; }},
      {"migration mark removed", [](json& f) { f.erase(PlayerUtils::MIGRATION_KEY); }},
      {"migration mark 2", [](json& f) { f[PlayerUtils::MIGRATION_KEY] = {{"int", 2}}; }},
      {"migration mark a text", [](json& f) { f[PlayerUtils::MIGRATION_KEY] = {{"string", "1"}}; }},
      {"a player from before the mark", [](json& f) {
         f.erase(PlayerUtils::MIGRATION_KEY);
         f.erase("database_bool_Keys");
       }},
  };
  const std::string stored = R"({"softCurrency": 95, "products": {"tomato": {"id": "tomato", "amount": 1}}})";
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    // Every case gets its own folder, so one case's damage cannot reach the next. The folder is
    // declared outside the inner block because the file must outlive the first service.
    Platform::Testing::TempDir folder;
    Platform::Device::SetDataPath(folder.str());
    {
      auto db = BootPersistency();
      db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
      db->SetString("player", stored, true);
      ServiceLocator::Instance().RemoveService<Db::IPersistencyService>();
    }
    // The file as the next process finds it.
    const auto file = Platform::Preferences::filePath();
    json content = json::parse(std::ifstream(file));
    damage(content);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the store opens the file again.
    std::ofstream(file, std::ios::trunc) << content.dump();
    Platform::Testing::TempDir elsewhere;
    // The store keeps a folder's values in memory. Pointing it elsewhere and asking for a key
    // makes it drop them; without this detour the second start would see the old values and not
    // the edited file.
    Platform::Device::SetDataPath(elsewhere.str());
    Platform::Preferences::HasKey("");  // the store lets go of the folder's values
    Platform::Device::SetDataPath(folder.str());

    auto db = BootPersistency();
    auto loaded = PlayerUtils::Load();
    EXPECT_EQ(loaded->softCurrency, 95);
    EXPECT_EQ(loaded->products.at("tomato")->amount, 1);
    // Loading must leave the stored text exactly as it was, and no backup may appear, since a
    // backup is made only for a player that cannot be read.
    EXPECT_EQ(db->GetString("player", ""), stored);
    EXPECT_FALSE(db->HasKey(PlayerUtils::PLAYER_BACKUP_KEY));
    ServiceLocator::Instance().RemoveService<Db::IPersistencyService>();
  }
}

TEST_F(EconomyTest, AnUnreadablePlayerIsKeptAsideAndTheNewPlayerStarts) {
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  // The two texts fail at different stages: the first is not JSON at all, the second parses but
  // has a text where the gold should be a number. Both end with the default player and its 150
  // gold.
  for (std::string bad : {std::string("{not json"), std::string(R"({"softCurrency": "lots"})")}) {
    db->SetString("player", bad, true);
    auto loaded = PlayerUtils::Load();
    EXPECT_EQ(loaded->softCurrency, 150) << bad;
    // The backup holds the rejected text unchanged, and a later unreadable player replaces an
    // earlier one.
    EXPECT_EQ(db->GetString(PlayerUtils::PLAYER_BACKUP_KEY, ""), bad);
    EXPECT_TRUE(Logged("cannot be read"));
  }
}

TEST_F(EconomyTest, SavedEntriesTheConfigurationDoesNotKnowAreLeftOutAndLevelsClamped) {
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  // Each part of the record is repaired by itself: unknown ids and null entries are dropped,
  // numbers are pulled into range, and the remaining values are kept.
  db->SetString("player", R"({"softCurrency": 500, "xpLevel": -2, "permanentHarvestMultiplier": 0,
    "crops": {"tomato": {"id": "tomato", "discoveredLevel": 40}, "mango": {"id": "mango", "discoveredLevel": 2},
              "wheat": {"id": "wheat", "discoveredLevel": 0}},
    "buildings": {"bakery": {"id": "bakery", "discoveredLevel": 2}, "castle": {"id": "castle", "discoveredLevel": 1}},
    "animals": {"cow": null},
    "products": {"bread": {"id": "bread", "amount": 5}, "gold_bar": {"id": "gold_bar", "amount": 1}}})",
                true);
  auto loaded = PlayerUtils::Load();
  EXPECT_EQ(loaded->softCurrency, 500);  // nothing else is lost
  EXPECT_EQ(loaded->xpLevel, 0);
  // A multiplier of 0 would turn every product gain into nothing, so 1 is the smallest value read.
  EXPECT_EQ(loaded->permanentHarvestMultiplier, 1);
  EXPECT_EQ(loaded->crops.keys(), (std::vector<std::string>{"tomato", "wheat"}));
  // The tomato's level is limited to 1 through 6: 40 comes down to 6, and the wheat's 0 goes up to
  // 1.
  EXPECT_EQ(loaded->crops.at("tomato")->discoveredLevel, 6);
  EXPECT_EQ(loaded->crops.at("wheat")->discoveredLevel, 1);
  EXPECT_EQ(loaded->buildings.keys(), std::vector<std::string>{"bakery"});
  EXPECT_TRUE(loaded->animals.empty());
  EXPECT_EQ(loaded->products.keys(), std::vector<std::string>{"bread"});
  EXPECT_TRUE(Logged("\"mango\" is not in the configuration"));
  EXPECT_TRUE(Logged("\"gold_bar\" is not in the configuration"));
  EXPECT_TRUE(Logged("clamped to 6"));
}

TEST_F(EconomyTest, ASavedExperiencePastItsLevelIsReadUpToTheTablesTopLevelAndBelowItsThreshold) {
  config->orders->xpForNextLevel = {0, 50, 120, 300};  // level 3 is the last the table names
  struct Case {
    int level;
    uint64_t xp;
    int readLevel;
    uint64_t readXp;
    bool logged;
  };
  // Row 3 pays 50 of its 60 and reaches level 2 with 10 left. Unlike a gain, loading never lifts a
  // player past the table's last level, so the first two rows stop at 3 with 299. In the last row
  // 30 is below the 50 that level 1 asks for, so even the level of 0 is left as it was.
  const Case cases[] = {
      {1, 1000000000000ull, 3, 299, true},  // levels 2 and 3 are given, the rest is capped
      {0, UINT64_MAX, 3, 299, true},
      {1, 60, 2, 10, true},
      {7, 1000, 7, 299, true},  // a level past the table is kept
      {2, 119, 2, 119, false},
      {0, 30, 0, 30, false},
  };
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.xp));
    capture->Clear();
    db->SetString("player", R"({"softCurrency": 40, "xpLevel": )" + std::to_string(c.level) +
                                R"(, "xpAfterCurrentLevel": )" + std::to_string(c.xp) + "}",
                  true);
    auto loaded = PlayerUtils::Load();
    EXPECT_EQ(loaded->xpLevel, c.readLevel);
    EXPECT_EQ(loaded->xpAfterCurrentLevel, c.readXp);
    EXPECT_EQ(loaded->softCurrency, 40);
    EXPECT_EQ(Logged("is past that level"), c.logged);
  }
  // The next gain runs one level-up, not a million.
  db->SetString("player", R"({"xpLevel": 1, "xpAfterCurrentLevel": 1000000000000})", true);
  // The game's player and the fixture's pointer are both replaced: the rules work on the first,
  // and the checks below read the second.
  game->player = PlayerUtils::Load();
  player = game->player;
  menus->calls.Clear();
  // The record was loaded as level 3 with 299, so one more point makes exactly 300: one level-up
  // to 4, nothing left over, and one popup.
  PlayerUtils::AddXp(1);
  EXPECT_EQ(player->xpLevel, 4);
  EXPECT_EQ(player->xpAfterCurrentLevel, 0u);
  EXPECT_EQ(menus->calls.Count("PresentMenu 4"), 1);
}

TEST_F(EconomyTest, ASavedOrderAskingForNoneOrLessAsksForOne) {
  auto db = BootPersistency();
  db->SetBool(PlayerUtils::MIGRATION_KEY, true, true);
  // The null between the orders is dropped, which is why order 4 is found at index 1. Its amount
  // is INT_MIN, which has no positive counterpart in an int, so a repair by changing the sign
  // would overflow.
  db->SetString("player", R"({"orders": {"activeOrders": [
      {"id": 3, "requirements": {"tomato": -500, "wheat": 0, "carrot": 2}, "rewardGold": 9},
      null,
      {"id": 4, "requirements": {"tomato": -2147483648}}]}})",
                true);
  auto loaded = PlayerUtils::Load();
  ASSERT_TRUE(loaded->orders);
  ASSERT_EQ(loaded->orders->activeOrders.size(), 2u);
  const auto& first = loaded->orders->activeOrders[0]->requirements;
  EXPECT_EQ(first.at("tomato"), 1);
  EXPECT_EQ(first.at("wheat"), 1);
  // An amount that is already at least 1 is left as saved, and so is the reward of an order whose
  // amounts were repaired.
  EXPECT_EQ(first.at("carrot"), 2);
  EXPECT_EQ(loaded->orders->activeOrders[1]->requirements.at("tomato"), 1);
  EXPECT_EQ(loaded->orders->activeOrders[0]->rewardGold, 9);
  EXPECT_TRUE(Logged("Saved order 3 asks for -500 of \"tomato\"; it asks for 1."));
  EXPECT_TRUE(Logged("Saved order 4 asks for -2147483648"));
}
