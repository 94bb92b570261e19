/*
 * Loads the configuration and the starting player through their factories, from the shipped data
 * or from a temporary copy with files changed or removed. ConfigFactory turns a variant key into a
 * folder for each file and reads the files from there; the result is put into the context store,
 * where ConfigUtils and PlayerUtils look it up. Tutorial steps come later, through
 * InitTutorialData, because they depend on both the configuration and the player.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "platform/core/Clock.h"

using namespace TarvellGames::Sowmere;
using SimulationTesting::AssetCopy;
using Ctx = TarvellGames::Framework::Context::Context;
using TarvellGames::Framework::Context::ContextBuilder;

namespace {

class ConfigLoadingTest : public SimulationTesting::SimulationFixture {
 protected:
  // The accessors look up a whole game, so the player is wrapped in one. No test calls this more
  // than once.
  void StoreGame(std::shared_ptr<PlayerData> player) {
    auto game = std::make_shared<GameData>();
    game->player = std::move(player);
    ContextBuilder::Create().BeginContext(PlayerUtils::CONTEXT_NAME).PutData(PlayerUtils::DATA_KEY, game);
  }
  // Unlike StoreGame this may be called repeatedly in one test, and the accessor must then return
  // the latest configuration.
  void StoreConfig(std::shared_ptr<ConfigData> config) {
    ContextBuilder::Create().BeginContext(ConfigUtils::CONTEXT_NAME).PutData(ConfigUtils::DATA_KEY, config, true);
  }
};

TEST_F(ConfigLoadingTest, EmptyKeyReadsEveryFileFromTheDefaultFolder) {
  Platform::ConsoleCapture log;
  auto table = ConfigFactory::LoadVariantTable();
  for (const auto& [file, folder] : ConfigFactory::FolderMap(table, "")) EXPECT_EQ(folder, "default") << file;
  auto config = ConfigFactory::Create("");
  EXPECT_TRUE(log.Contains("[ConfigFactory] Data variant key: "));
  // Tied to the shipped crop file: adding or removing a crop there means changing this number.
  EXPECT_EQ(config->crops.size(), 14u);
  EXPECT_EQ(config->crops.keys().front(), "tomato") << "file order is kept";
  EXPECT_TRUE(config->unidentifiedCrop && config->grid && config->orders && config->dailyChallenges && config->ads);
  // Loading leaves the steps empty; InitTutorialData fills them in once a player is stored.
  EXPECT_TRUE(config->tutorials.empty());
  EXPECT_EQ(ConfigFactory::GetDataPath("default", "crop"), "Data/default/crop");
}

TEST_F(ConfigLoadingTest, AVariantReplacesOnlyTheFilesItNames) {
  auto table = ConfigFactory::LoadVariantTable();
  auto folders = ConfigFactory::FolderMap(table, "orders_b");
  // The variant names two files, so every other one must still come from the default folder.
  for (const auto& [file, folder] : folders)
    EXPECT_EQ(folder, (file == "orders" || file == "product") ? "orders_b" : "default") << file;
  auto plain = ConfigFactory::Create("");
  auto variant = ConfigFactory::Create("orders_b");
  // The two differences show that the variant's own files were read; the equal crop intervals show
  // that the rest was left alone.
  EXPECT_NE(variant->orders->cooldowns, plain->orders->cooldowns);
  EXPECT_NE(variant->products.at("bread").rewardGold, plain->products.at("bread").rewardGold);
  EXPECT_EQ(variant->crops.at("tomato").yieldInterval, plain->crops.at("tomato").yieldInterval);
}

TEST_F(ConfigLoadingTest, AnUnknownKeyFallsBackToTheDefaultFolders) {
  Platform::ConsoleCapture log;
  auto config = ConfigFactory::Create("no_such_variant");
  EXPECT_TRUE(log.Contains("Unknown data variant key: no_such_variant", Platform::LogType::Warning));
  EXPECT_EQ(config->orders->cooldowns, ConfigFactory::Create("")->orders->cooldowns);
  // The debug variant exists only in the debug build's table.
  EXPECT_EQ(ConfigFactory::Create("test_fast")->crops.at("tomato").yieldInterval,
            config->crops.at("tomato").yieldInterval);
  // The setting is read on each call, so the same key that just fell back to the defaults now
  // finds its variant.
  Platform::Settings::Set("debugBuild", "true");
  EXPECT_EQ(ConfigFactory::VariantTableName(), "Data/data_variants_test");
  EXPECT_LT(ConfigFactory::Create("test_fast")->crops.at("tomato").yieldInterval[0],
            config->crops.at("tomato").yieldInterval[0]);
}

TEST_F(ConfigLoadingTest, BadFilesFailNamingTheFileAndTheKey) {
  struct Case {
    const char* file;
    const char* text;  // null: remove the file
    // The start of the message. What follows it, such as the parser's own detail, is left open.
    // Keys are written as paths with indexes from 0, so 'tomato.yield[1]' is the second entry.
    const char* expect;
  } cases[] = {
      {"Data/default/crop", nullptr, "Could not load \"Data/default/crop\": the resource is missing"},
      {"Data/default/grid", "{\"gridSize\": ", "Could not load \"Data/default/grid\": is not JSON"},
      {"Data/default/crop", R"({"tomato": {"yield": [0, "two"]}})",
       "Could not load \"Data/default/crop\" at 'tomato.yield[1]': expected a whole number, found the text \"two\""},
      {"Data/default/orders", "[1, 2]", "Could not load \"Data/default/orders\": expected an object, found an array"},
      {"Data/default/ads", "null", "Could not load \"Data/default/ads\": expected an object, found null"},
      {"Data/data_variants", R"({"variants": {"x": {"effectedJsons": "crop"}}})",
       "Could not load \"Data/data_variants\" at 'variants.x.effectedJsons': expected an array, found the text"},
      {"Data/default/building", R"({"bakery": {"recipes": [[{}], []]}})",
       "Could not load \"Data/default/building\" at 'bakery.recipes[1]': has 0 entries where the first row has 1"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so that a file broken for one case is whole again in the next.
    AssetCopy assets;
    if (c.text)
      assets.Write(c.file, c.text);
    else
      assets.Remove(c.file);
    try {
      ConfigFactory::Create("");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.file;
    } catch (const ConfigLoadError& e) {
      // rfind with position 0 can match only at the very start, so this is a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind(c.expect, 0), 0u) << e.what();
      EXPECT_EQ(e.resource(), c.file);
    }
  }
}

TEST_F(ConfigLoadingTest, NewPlayerStartsWithEmptyCollectionsAndNewOrders) {
  AssetCopy assets;
  // Every collection is filled on purpose. Crops, products and animals must come out empty and the
  // orders new, with the last id back at 0 instead of 12, while the building and the tutorial flag
  // are kept.
  assets.Write("Data/player", R"({"softCurrency": 99, "crops": {"tomato": {"id": "tomato", "discoveredLevel": 4}},
      "products": {"wheat": {"id": "wheat", "amount": 5}}, "animals": {"cow": {"id": "cow"}},
      "buildings": {"bakery": {"id": "bakery"}}, "tutorialData": {"Welcome": true},
      "orders": {"lastGivenOrderId": 12, "activeOrders": [{"id": 12}]}})");
  // Fixes the present, so the time of the next order can be compared to the millisecond with the
  // moment the player is created.
  Platform::ManualClock clock(1700000000000);
  Platform::ConsoleCapture log;
  auto p = PlayerFactory::CreateDefault();
  EXPECT_EQ(p->softCurrency, 99);
  EXPECT_TRUE(p->crops.empty());
  EXPECT_TRUE(p->products.empty());
  EXPECT_TRUE(p->animals.empty());
  EXPECT_EQ(p->buildings.size(), 1u);
  EXPECT_EQ(p->tutorialData.size(), 1u);
  ASSERT_TRUE(p->orders);
  EXPECT_EQ(p->orders->version, 2);
  EXPECT_EQ(p->orders->lastGivenOrderId, 0);
  EXPECT_TRUE(p->orders->activeOrders.empty());
  EXPECT_EQ(p->orders->nextGenerationTime.kind(), Platform::DateTimeKind::Utc);
  EXPECT_EQ(p->orders->nextGenerationTime.ToUnixMilliseconds(), 1700000000000);
  EXPECT_TRUE(log.Contains("Player Debug: {\"softCurrency\":99,"));
}

// Reads the shipped player file. The gold only has to be positive, so its amount can be rebalanced
// without touching the test.
TEST_F(ConfigLoadingTest, ShippedNewPlayer) {
  auto p = PlayerFactory::CreateDefault();
  EXPECT_GT(p->softCurrency, 0);
  EXPECT_EQ(p->xpLevel, 1);
  EXPECT_EQ(p->permanentTimeBoost, 1);
  EXPECT_EQ(p->permanentHarvestMultiplier, 1);
}

TEST_F(ConfigLoadingTest, AccessorsReadTheContextStoreOnEveryCall) {
  // Nothing has been stored yet, and the accessors must throw rather than hand out null.
  EXPECT_THROW(ConfigUtils::config(), std::logic_error);
  EXPECT_THROW(PlayerUtils::game(), std::logic_error);
  auto first = ConfigFactory::Create("");
  StoreConfig(first);
  EXPECT_EQ(ConfigUtils::config(), first);
  auto second = std::make_shared<ConfigData>();
  StoreConfig(second);
  EXPECT_EQ(ConfigUtils::config(), second);

  // A crop configuration taken out is a copy.
  StoreConfig(first);
  // Declared by value, which makes the copy. Through a reference the next line would alter the
  // configuration that everyone shares.
  CropConfigData tomato = ConfigUtils::config()->crops.at("tomato");
  tomato.maxLevel = 99;
  EXPECT_NE(ConfigUtils::config()->crops.at("tomato").maxLevel, 99);
}

TEST_F(ConfigLoadingTest, TutorialFlagsComeFromThePlayer) {
  StoreConfig(ConfigFactory::Create(""));
  auto player = std::make_shared<PlayerData>();
  player->tutorialData["Harvest1"] = true;
  player->tutorialData["Plant1"] = false;
  // A flag without a matching step must be ignored. A flag set to false and a missing one both
  // leave the step open.
  player->tutorialData["NoSuchStep"] = true;
  StoreGame(player);
  // Needs both stores filled first: it reads the player's flags and writes the steps into the
  // stored configuration.
  ConfigUtils::InitTutorialData();
  const auto& steps = ConfigUtils::config()->tutorials;
  ASSERT_GE(steps.size(), 5u);
  for (const auto& s : steps) EXPECT_EQ(s->isCompleted, s->id == "Harvest1") << s->id;
}

TEST_F(ConfigLoadingTest, TheTutorialScriptPassesThroughThePreprocessor) {
  StoreConfig(ConfigFactory::Create(""));
  StoreGame(std::make_shared<PlayerData>());
  AssetCopy assets;
  assets.Write("Data/tutorial", R"([{"id": "a", "type": "game", "conditions": [], "popupText": "*[[here]]*"}])");
  EXPECT_EQ(TutorialFactory::Create()[0]->popupText, "*[[here]]*");
  TutorialFactory::SetPreprocessor([](const std::string& t) {
    std::string out = t;
    // The marker is 10 characters long. It has to be present, as replace throws when find returns
    // npos.
    out.replace(out.find("*[[here]]*"), 10, "there");
    return out;
  });
  EXPECT_EQ(TutorialFactory::Create()[0]->popupText, "there");
  // The preprocessor is static and would stay in place. The next script has no marker, so the
  // lambda would throw its own error before the loader could report the missing key.
  TutorialFactory::SetPreprocessor({});
  assets.Write("Data/tutorial", R"([{"id": "a"}])");
  try {
    TutorialFactory::Create();
    FAIL();
  } catch (const ConfigLoadError& e) {
    // The step lacks a type and a popup text too, but the error names the conditions, with the
    // step's index from 0.
    EXPECT_EQ(e.key(), "[0].conditions");
  }
}

}  // namespace
