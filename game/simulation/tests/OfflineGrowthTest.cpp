// Time away applied in one step: crops, buildings and animals at load and on
// resume, the start of a returning player, and the time away itself.
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/systems/OfflineGrowth.h"
#include "game/simulation/systems/TimerSystems.h"
#include "game/simulation/tests/GameLoopTestSupport.h"

namespace {

using namespace GameLoopTesting;

class OfflineGrowthTest : public GameLoopFixture {
 protected:
  // The tomato's tables at one level, made to the case's numbers.
  void TomatoLevel(int level, int yield, int interval, int capacity) {
    // Level n sits at index n - 1. Level 0 would turn into a huge size_t, and at() then throws
    // instead of writing outside the table.
    auto& tomato = config->crops.at("tomato");
    const size_t i = static_cast<size_t>(level - 1);
    tomato.yield.at(i) = yield;
    tomato.yieldInterval.at(i) = interval;
    tomato.capacity.at(i) = capacity;
  }
};

// The timer and the time away are added first, and whole intervals are taken from the sum. For
// "plant", 4 + 31 = 35 s at 10 s an interval gives 3 yields of 2 on top of 3 fruit, so 9 fruit and
// 5 s left. An interval has to be exceeded, not just reached: 4 + 6 = 10 yields nothing and leaves
// the timer at 10. A plant that reaches its capacity drops the rest and ends at timer 0.
TEST_F(OfflineGrowthTest, CropsYieldOncePerWholeIntervalUpToCapacityAndKeepTheRest) {
  struct Case {
    const char* name;
    int level, yield, interval, capacity;
    float timer;
    int fruit;
    bool seedBoost;
    float away;
    int wantLevel, wantFruit;
    float wantTimer;
  };
  // Seeds sprout full to the capacity of their new level (3 at level 2, 5 at level 3, as set below).
  const Case cases[] = {
      {"seed", 1, 0, 60, 0, 10, 0, false, 100, 2, 3, 0},
      {"seed with boost", 1, 0, 60, 0, 10, 0, true, 100, 3, 5, 0},
      {"seed before its interval", 1, 0, 30, 0, 10, 0, false, 20, 1, 0, 30},
      {"plant", 2, 2, 10, 20, 4, 3, false, 31, 2, 9, 5},
      {"plant of level 3", 3, 2, 10, 10, 4, 1, false, 27, 3, 7, 1},
      {"plant that fills up", 3, 2, 10, 10, 4, 6, false, 27, 3, 10, 0},
      {"exactly the interval", 2, 2, 10, 20, 4, 3, false, 6, 2, 3, 10},
      {"years away", 2, 2, 10, 20, 4, 3, false, 3.0e9f, 2, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new config for each case, because TomatoLevel writes into the tables and the numbers of
    // one case would leak into the next.
    config = ConfigFactory::Create("");
    PutConfig(config);
    TomatoLevel(2, 1, 40, 3);
    TomatoLevel(3, 2, 60, 5);
    // Written last so that the case's own row wins. A seed case changes level 1 and keeps the rows
    // for levels 2 and 3 that it sprouts into.
    TomatoLevel(c.level, c.yield, c.interval, c.capacity);
    CropGridData crop;
    crop.id = "tomato";
    crop.level = c.level;
    crop.timer = c.timer;
    crop.fruitAmount = c.fruit;
    crop.hasSeedBoost = c.seedBoost;
    OfflineGrowth::AddTimeToCrop(crop, c.away);
    EXPECT_EQ(crop.level, c.wantLevel);
    EXPECT_EQ(crop.fruitAmount, c.wantFruit);
    EXPECT_FLOAT_EQ(crop.timer, c.wantTimer);
  }
}

// Crafting turns one active unit into one ready unit per requiredTime: 2 + 25 = 27 s at 10 s makes
// 2 units, so 3 active become 1, 1 ready becomes 3, and 7 s stay on the timer. Construction has to
// run past its 120 s: 100 + 21 ends it, while 100 + 20 stays at 120 and goes on.
TEST_F(OfflineGrowthTest, BuildingsFinishConstructionOrWholeUnitsOfTheirRecipe) {
  auto recipe = std::make_shared<RecipeData>();
  recipe->outputId = {"bread"};
  recipe->outputAmount = {3};
  recipe->requiredTime = 10;
  struct Case {
    const char* name;
    int level;
    bool underConstruction;
    float timer, away;
    int active, ready;
    int wantLevel, wantActive, wantReady;
    float wantTimer;
    bool wantActiveRecipe, wantUnderConstruction;
  };
  // In "saved before levels" no time passes, yet the level 0 record becomes level 1 and its batch
  // is handed out at once. The 3 ready units match the recipe's outputAmount, not the 2 that were
  // active.
  const Case cases[] = {
      {"crafting", 1, false, 2, 25, 3, 1, 1, 1, 3, 7, true, false},
      {"crafting everything", 1, false, 2, 100, 3, 1, 1, 0, 4, 0, false, false},
      {"saved before levels", 0, false, 5, 0, 2, 0, 1, 0, 3, 0, false, false},
      {"construction ends", 1, true, 100, 21, 0, 0, 1, 0, 0, 0, false, false},
      {"construction goes on", 1, true, 100, 20, 0, 0, 1, 0, 0, 120, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildingGridData b;
    b.id = "bakery";  // constructionTime 120
    b.level = c.level;
    b.isUnderConstruction = c.underConstruction;
    b.timer = c.timer;
    b.activeAmount = c.active;
    b.readyAmount = c.ready;
    // The cases share one recipe object. A building that finishes lets go of its own pointer, and
    // the recipe stays alive for the next case.
    if (c.active > 0) b.activeRecipe = recipe;
    OfflineGrowth::AddTimeToBuilding(b, c.away);
    EXPECT_EQ(b.level, c.wantLevel);
    EXPECT_EQ(b.activeAmount, c.wantActive);
    EXPECT_EQ(b.readyAmount, c.wantReady);
    EXPECT_FLOAT_EQ(b.timer, c.wantTimer);
    EXPECT_EQ(b.activeRecipe != nullptr, c.wantActiveRecipe);
    EXPECT_EQ(b.isUnderConstruction, c.wantUnderConstruction);
  }
  // Looked up once after the loop, so it tells that the message was logged, not by which case.
  EXPECT_TRUE(Logged("MIGRATE"));
}

TEST_F(OfflineGrowthTest, FedAnimalsProduceForTheWholeAbsenceAndKeepTheRestOfTheProductTimer) {
  auto& chicken = config->animals.at("chicken");
  chicken.productInterval.at(0) = 60;
  chicken.activeInterval.at(0) = 300;
  chicken.capacity.at(0) = 5;
  struct Case {
    const char* name;
    float productTimer, generalTimer, away;
    int wantProducts;
    float wantProductTimer;
    bool wantActive;
  };
  // An hour holds 60 product intervals, but the capacity of 5 bounds the result, as do the 300 /
  // 60 products of one active interval. In the second case 50 + 20 = 70 s makes one product and
  // keeps 10 s, and 20 s of the 300 leave the animal active.
  const Case cases[] = {
      {"an hour away", 0, 0, 3600, 5, 0, false},
      {"one more product", 50, 0, 20, 1, 10, true},
      {"less than an interval", 10, 0, 20, 0, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimalGridData a;
    a.id = "chicken";
    a.level = 1;
    a.isActive = true;
    a.productTimer = c.productTimer;
    a.generalTimer = c.generalTimer;
    OfflineGrowth::AddTimeToAnimal(a, c.away);
    EXPECT_EQ(a.productAmount, c.wantProducts);
    EXPECT_FLOAT_EQ(a.productTimer, c.wantProductTimer);
    EXPECT_EQ(a.isActive, c.wantActive);
  }
}

// The text is written under one zone and read under another. A parser that ignored the offset in
// the text would be hours off instead of 100 s.
TEST_F(OfflineGrowthTest, TimeAwayIsMeasuredBetweenUtcInstantsAndNeverBelowZero) {
  Platform::Clock::SetTimeZone("Europe/Berlin");
  const Platform::DateTime saved = Platform::DateTime::Now();
  const std::string text = saved.ToIsoString();
  // The player flies to another zone; the saved text carries its own offset.
  Platform::Clock::SetTimeZone("America/New_York");
  clock->Advance(100);
  EXPECT_NEAR(OfflineGrowth::SecondsSince(Platform::DateTime::ParseIso(text)), 100.0, 0.01);
  // The clock now stands 400 s before the saved instant, as after a player sets the device clock
  // back. The negative span is cut to exactly 0.
  clock->Advance(-500);
  EXPECT_EQ(OfflineGrowth::SecondsSince(Platform::DateTime::ParseIso(text)), 0.0);
  // The zone is set through a static call and outlives this test, so it is put back for the tests
  // that follow.
  Platform::Clock::SetTimeZone("");
}

TEST_F(OfflineGrowthTest, AReturningPlayerGetsTheTimeAwayAndTheBoostsRunDown) {
  db->SetInt(InitializeGameSystem::GAME_INDEX_KEY, 4, true);
  TomatoLevel(2, 1, 40, 3);
  InitializeWorld();
  Entity crop = GridUtils::ItemAt(Board(), IntVector2(3, 3));  // a level-2 tomato: 40 s, 1 a yield, 3 at most
  pool->ReplaceHarvestAccelerate(30);
  pool->ReplaceSeedBoost(-1);
  // Doubled, the 100 s would fill the crop to its 3 fruit, so the 2 expected below also show that
  // this boost is left out.
  player->permanentTimeBoost = 2;  // not applied on this path
  ASSERT_TRUE(WorldUtils::Save());
  PlayerUtils::Save();
  EXPECT_EQ(crop.crop().data->fruitAmount, 0);
  EXPECT_EQ(db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0), 5);

  clock->Advance(100);
  ReloadGame();
  InitializeWorld();
  EXPECT_EQ(db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0), 6);
  // Looked up again after the reload instead of through the crop handle taken from the first
  // world.
  const auto& data = *GridUtils::ItemAt(Board(), IntVector2(3, 3)).crop().data;
  EXPECT_EQ(data.fruitAmount, 2);         // 100 s: the first yield at 40 s, one more whole interval
  EXPECT_NEAR(data.timer, 20.0f, 0.01f);  // (100 - 40) mod 40
  // 30 - 100 = -70: loading subtracts the time away without stopping at 0 and leaves the removal
  // to the boost system. The seed boost's -1 means without end, so it is not counted down.
  EXPECT_NEAR(pool->harvestAccelerate().timer, -70.0f, 0.01f);
  EXPECT_EQ(pool->seedBoost().timer, -1.0f);
  EXPECT_TRUE(Logged("Game starts with: 100"));

  // The boost systems remove what has run out on their first run.
  player->hasPermanentSeedBoost = true;
  HarvestAccelerateSystem harvest;
  SeedBostSystem seed;
  // These systems are run by hand here, so they need the pool before Execute().
  harvest.SetPool(*pool);
  seed.SetPool(*pool);
  Platform::Engine::Current().Step(1.0f / 60);
  harvest.Execute();
  seed.Execute();
  EXPECT_FALSE(pool->hasHarvestAccelerate());
  EXPECT_TRUE(pool->hasSeedBoost());  // a seed boost without end while the permanent one is owned
}

}  // namespace
