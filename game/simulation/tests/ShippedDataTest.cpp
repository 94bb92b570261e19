// The shipped balance: every file loads, and every id that one file names
// exists in the file that defines it, for every variant of both tables.
#include <gtest/gtest.h>

#include <set>

#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/records/ResourceLoader.h"
#include "game/simulation/tests/SimulationTestSupport.h"

using namespace TarvellGames::Sowmere;

namespace {

// Builds real config objects and tutorial steps from the asset root that the fixture sets, then
// checks their tables against one another. CheckConfig takes one finished config and depends on
// its own order: the building and animal loops fill sets of crafted and bred ids, which the
// product loop then looks up. The first test runs it for the empty key and for each variant key,
// once with debugBuild off and once with it on. The second test joins the tutorial steps, the new
// player's data and the config of the empty key.
class ShippedDataTest : public SimulationTesting::SimulationFixture {};

// An ASSERT here returns from this function only, so the caller still goes on to its next config.
// The trace puts the name of the config into each failure.
void CheckConfig(const ConfigData& c, const std::string& where) {
  SCOPED_TRACE(where);
  // Crops.
  ASSERT_EQ(c.crops.size(), 14u);
  // Together with the count of 14 above, these 14 names fix the exact set: a crop that is added,
  // removed or renamed fails here until both are changed.
  for (const char* id : {"tomato", "wheat", "eggplant", "cucumber", "pepper", "pumpkin", "grape", "carrot",
                         "blueberry", "cabbage", "corn", "potato", "strawberry", "watermelon"})
    EXPECT_TRUE(c.crops.contains(id)) << id;
  for (const auto& [key, crop] : c.crops) {
    EXPECT_EQ(key, crop.id);
    // maxLevel is the measure for each per-level array: with maxLevel 3, each must have exactly 3
    // entries, at indexes 0 to 2.
    size_t n = static_cast<size_t>(crop.maxLevel);
    EXPECT_GE(crop.maxLevel, 3) << key;
    for (size_t size : {crop.yield.size(), crop.yieldInterval.size(), crop.capacity.size(), crop.seedPercentage.size(),
                        crop.quickGrowCost.size(), crop.purchaseCost.size(), crop.stockLevel.size(),
                        crop.sellReward.size(), crop.plantNames.size()})
      EXPECT_EQ(size, n) << key;
    for (size_t l = 0; l < n; ++l) {
      EXPECT_GT(crop.yieldInterval[l], 0) << key;
      // Index 0 is exempt, so a first level may have capacity 0. From index 1 on, a full yield
      // must fit: yield 3 with capacity 2 fails, capacity 3 passes.
      if (l > 0) {
        EXPECT_GT(crop.capacity[l], 0) << key;
      }
      if (l > 0) {
        EXPECT_GE(crop.capacity[l], crop.yield[l]) << key;
      }
    }
    EXPECT_GE(crop.stockLevel[0], 1) << key;
    EXPECT_TRUE(c.products.contains(key)) << "every crop is a product: " << key;
  }
  EXPECT_EQ(c.crops.at("tomato").stockLevel[0], 1) << "the first crop is open from the start";

  // The unidentified seed can turn into a crop whatever the player unlocked last.
  const auto& u = *c.unidentifiedCrop;
  EXPECT_EQ(u.sellReward.size(), static_cast<size_t>(u.maxLevel));
  EXPECT_EQ(u.plantNames.size(), static_cast<size_t>(u.maxLevel));
  // Each crop needs its own row of weights, as any of them may be the highest one unlocked.
  for (const auto& [key, crop] : c.crops) {
    ASSERT_TRUE(u.ratiosForHighestUnlocked.contains(key)) << key;
    int positive = 0;
    for (const auto& [target, weight] : u.ratiosForHighestUnlocked.at(key)) {
      EXPECT_TRUE(c.crops.contains(target)) << target;
      // A target of weight 0 may open later than the row's crop. For a crop of stock level 5, a
      // target of level 7 passes with weight 0 and fails with weight 2.
      if (weight > 0 && c.crops.contains(target)) {
        ++positive;
        EXPECT_LE(c.crops.at(target).stockLevel[0], crop.stockLevel[0]) << "only unlocked crops: " << target;
      }
    }
    // A row whose weights are all zero would leave nothing to pick.
    EXPECT_GT(positive, 0) << key;
  }
  // The reverse of the loop above: with both, the keys of the table are exactly the crop ids.
  for (const auto& [key, weights] : u.ratiosForHighestUnlocked) EXPECT_TRUE(c.crops.contains(key)) << key;

  // Buildings and their recipes: inputs are crops, outputs are recipe products.
  ASSERT_TRUE(c.buildings.contains("bakery"));
  ASSERT_TRUE(c.buildings.contains("juicery"));
  // Declared outside the building loop, so a recipe id may not repeat in another building either.
  std::set<int> recipeIds;
  std::set<std::string> crafted;
  for (const auto& [key, b] : c.buildings) {
    EXPECT_EQ(key, b.id);
    // The recipe table has one row per building level, and its second dimension is the recipes
    // within a level.
    EXPECT_EQ(b.recipes.GetLength(0), b.maxLevel) << key;
    EXPECT_GE(b.recipes.GetLength(1), 1) << key;
    EXPECT_EQ(b.sellPrice.size(), static_cast<size_t>(b.maxLevel)) << key;
    EXPECT_EQ(b.names.size(), static_cast<size_t>(b.maxLevel)) << key;
    for (int l = 0; l < b.recipes.GetLength(0); ++l)
      for (int s = 0; s < b.recipes.GetLength(1); ++s) {
        const auto& r = b.recipes(l, s);
        EXPECT_TRUE(recipeIds.insert(r.id).second) << "recipe ids are unique: " << r.id;
        // These two stop the check, because the first input is read by index further down.
        ASSERT_FALSE(r.inputId.empty());
        ASSERT_FALSE(r.outputId.empty());
        EXPECT_EQ(r.inputId.size(), r.inputAmount.size());
        EXPECT_EQ(r.outputId.size(), r.outputAmount.size());
        EXPECT_GT(r.requiredTime, 0);
        // Only the first input must be a crop; the others may be any known product.
        EXPECT_TRUE(c.crops.contains(r.inputId[0])) << "orders need a crop as the first input: " << r.inputId[0];
        for (const auto& in : r.inputId) EXPECT_TRUE(c.products.contains(in)) << in;
        for (const auto& out : r.outputId) {
          ASSERT_TRUE(c.products.contains(out)) << out;
          EXPECT_EQ(c.products.at(out).type, "recipe") << out;
          crafted.insert(out);
        }
        for (int a : r.inputAmount) EXPECT_GT(a, 0);
      }
  }
  EXPECT_TRUE(crafted.count("bread")) << "the bread tutorial needs bread";

  // Animals: the five pen levels that the view pool is set up for.
  std::set<std::string> bred;
  for (const char* id : {"chicken", "cow"}) ASSERT_TRUE(c.animals.contains(id)) << id;
  for (const auto& [key, a] : c.animals) {
    EXPECT_EQ(key, a.id);
    EXPECT_EQ(a.maxLevel, 5) << key;
    for (size_t size : {a.productInterval.size(), a.activeInterval.size(), a.capacity.size(), a.sellReward.size(),
                        a.feedCost.size(), a.penNames.size()})
      EXPECT_EQ(size, 5u) << key;
    EXPECT_TRUE(c.crops.contains(a.animalFeed)) << "feed is a crop: " << a.animalFeed;
    ASSERT_TRUE(c.products.contains(a.productId)) << a.productId;
    EXPECT_EQ(c.products.at(a.productId).type, "animal");
    bred.insert(a.productId);
    // For example, an animal that unlocks at level 3 fails if its feed crop opens at level 4.
    EXPECT_LE(c.crops.at(a.animalFeed).stockLevel[0], a.unlockLevel) << "its feed is open when it is";
  }

  // Products: every one is grown, crafted or bred.
  EXPECT_TRUE(c.products.contains("eggplant")) << "the order cooldown table keys on it";
  // Runs after the building and animal loops, since it needs their complete sets. A new product
  // type needs a branch of its own here.
  for (const auto& [key, p] : c.products) {
    EXPECT_EQ(key, p.id);
    if (p.type == "basic")
      EXPECT_TRUE(c.crops.contains(key)) << key;
    else if (p.type == "recipe")
      EXPECT_TRUE(crafted.count(key)) << key;
    else if (p.type == "animal")
      EXPECT_TRUE(bred.count(key)) << key;
    else
      ADD_FAILURE() << "unknown product type " << p.type << " of " << key;
    EXPECT_GT(p.capacityModifier, 0.0f) << key;
    EXPECT_GE(p.includeChance, 0.0f);
    EXPECT_LE(p.includeChance, 1.0f);
  }

  for (const auto& [key, d] : c.decoration) {
    EXPECT_EQ(key, d.id);
    EXPECT_GE(d.gridSize.x, 1);
    EXPECT_GE(d.gridSize.y, 1);
  }

  // The board of a new game: 3x3 bought in the middle, a ring for sale around it.
  EXPECT_GE(c.grid->gridSize.x, 7);
  // The 3x3 and its ring take 5x5, so a side of 7 leaves at least one more tile beyond the ring at
  // each edge.
  EXPECT_GE(c.grid->gridSize.y, 7);
  ASSERT_FALSE(c.grid->tierPrices.empty());
  for (int p : c.grid->tierPrices) EXPECT_GT(p, 0);

  // Orders and levels.
  const auto& o = *c.orders;
  EXPECT_FALSE(o.cooldowns.empty());
  EXPECT_FALSE(o.rewardXp.empty());
  EXPECT_FALSE(o.stories.empty());
  ASSERT_GE(o.xpForNextLevel.size(), 2u);
  // Starts at 1, so the value at index 0 is left unchecked; the size check above ensures that the
  // loop runs at least once.
  for (size_t l = 1; l < o.xpForNextLevel.size(); ++l) EXPECT_GE(o.xpForNextLevel[l], 1.0f) << l;

  // Daily challenges.
  const auto& dc = *c.dailyChallenges;
  EXPECT_EQ(dc.cropWeights.size(), c.crops.size());
  EXPECT_FALSE(dc.xpRewards.empty());
  // No row may be longer than the XP rewards: a row of 4 chances needs at least 4 rewards.
  for (const auto& row : dc.amountChances) EXPECT_LE(row.size(), dc.xpRewards.size());
  for (const auto& row : dc.levelWeights) EXPECT_LT(row.size(), 6u) << "levels 2 to the top level";
  for (const auto& [key, m] : dc.rewardSaleModifier) EXPECT_TRUE(c.crops.contains(key)) << key;

  EXPECT_FALSE(c.ads->adRules.empty());
}

TEST_F(ShippedDataTest, EveryVariantOfBothTablesLoadsAndHangsTogether) {
  for (bool debug : {false, true}) {
    // Set before the table is loaded, so that the table and the configs made from it are read
    // under the same setting.
    Platform::Settings::Set("debugBuild", debug ? "true" : "false");
    auto table = ConfigFactory::LoadVariantTable();
    // The empty key comes first, so the config without a variant is checked as well.
    std::vector<std::string> keys{""};
    for (const auto& [key, v] : table.variants) {
      keys.push_back(key);
      EXPECT_FALSE(v.folder.empty());
      for (const auto& file : v.effectedJsons) {
        const auto& names = ConfigFactory::FileNames();
        // Both checks are needed: the name must be one the factory knows, and the variant's folder
        // must really hold that file.
        EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
        EXPECT_TRUE(Platform::Resources::LoadText(ConfigFactory::GetDataPath(v.folder, file))) << v.folder << "/" << file;
      }
    }
    if (debug) {
      EXPECT_TRUE(table.variants.contains(table.testVariant));
    }
    for (const auto& key : keys) CheckConfig(*ConfigFactory::Create(key), std::string(debug ? "debug " : "") + key);
  }
}

TEST_F(ShippedDataTest, TutorialScriptAndNewPlayerReferToRealSteps) {
  auto steps = TutorialFactory::Create();
  // Stops the test when there are fewer than six steps, because steps[5] is read below.
  ASSERT_GE(steps.size(), 6u) << "index 4 opens the orders, index 5 is the bread step";
  std::set<std::string> ids;
  for (const auto& s : steps) EXPECT_TRUE(ids.insert(s->id).second) << "unique ids: " << s->id;
  for (const char* id : {"Plant1", "Order1", "Merge2", "Merge3", "Harvest1", "BuildingButton1"})
    EXPECT_TRUE(ids.count(id)) << id;
  std::set<std::string> triggers{"first_game_started", "reached_level_2", "discovered_level2_tomato",
                                 "received_first_order_for_bread"};
  // Each step adds two triggers: "Plant1" gives "Plant1_completed" and "after_Plant1". All are
  // collected before any condition is checked, so a step may wait for one that stands later in the
  // list.
  for (const auto& id : ids) {
    triggers.insert(id + "_completed");
    triggers.insert("after_" + id);
  }
  const std::set<std::string> dismissals{"tap_anywhere", "tap_highlight", "finger_down", "button_click", "merge",
                                         "harvest"};
  for (const auto& s : steps) {
    EXPECT_EQ(s->type, "game") << s->id;
    for (const auto& cond : s->conditions) EXPECT_TRUE(triggers.count(cond)) << s->id << " waits for " << cond;
    if (!s->completeWhen.empty()) {
      EXPECT_TRUE(triggers.count(s->completeWhen)) << s->id;
    }
    EXPECT_TRUE(dismissals.count(s->dismissWhen)) << s->id << ": " << s->dismissWhen;
    EXPECT_FALSE(s->popupText.empty()) << s->id;
    if (s->dismissWhen == "button_click") {
      EXPECT_FALSE(s->buttonText.empty()) << s->id;
    }
  }
  // Compares the whole list, so a step inserted before index 5 or a second condition on the bread
  // step fails here.
  EXPECT_EQ(steps[5]->conditions, std::vector<std::string>{"received_first_order_for_bread"});

  auto player = LoadResource<PlayerData>("Data/player");
  // The id must exist whether or not the step is marked done.
  for (const auto& [id, done] : player.tutorialData) EXPECT_TRUE(ids.count(id)) << id;
  auto config = ConfigFactory::Create("");
  for (const auto& [id, b] : player.buildings) EXPECT_TRUE(config->buildings.contains(id)) << id;
  // Equal is enough: a seed that costs 10 needs a starting balance of 10.
  EXPECT_GE(player.softCurrency, config->crops.at("tomato").purchaseCost[0]) << "a new player can buy a seed";
}

}  // namespace
