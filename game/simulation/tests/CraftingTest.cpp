// Buildings built and crafting recipes over time; animals fed and producing;
// products collected and accelerated.
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "platform/scene/Engine.h"

using namespace RulesTesting;

namespace {

// Pins the times, amounts and capacities the tests calculate with, so the expected seconds and
// counts do not follow the shipped tables. Calls to the UI, analytics, sounds and views are
// recorded as text lines, and the tests compare those lines.
class CraftingTest : public RulesFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the lines below already use the config and the pool
    // it provides.
    RulesFixture::SetUp();
    grid = MakeGrid({4, 4});
    auto& bakery = config->buildings.at("bakery");
    bakery.constructionTime = 60;
    bakery.recipes.at(0, 0).requiredTime = 10;
    bakery.recipes.at(0, 0).outputAmount = {3};
    // This is a copy taken after the edits above. A test that later changes bread leaves the
    // config recipe alone, and a later config change does not reach bread.
    bread = bakery.recipes.at(0, 0);  // 3 wheat -> 3 bread, 10 s a unit
    auto& chicken = config->animals.at("chicken");
    // The three values fit together: a feeding lasts 300 s and an egg takes 60 s, so one feeding
    // yields 300 / 60 = 5 eggs, exactly the capacity.
    chicken.productInterval[0] = 60;
    chicken.activeInterval[0] = 300;
    chicken.capacity[0] = 5;
    chicken.constructionTime = 60;
  }
  Entity Bakery(bool built = true) {
    auto data = BuildingUtils::CreateBuildingData("bakery", 1);
    data->isUnderConstruction = !built;
    Entity e = BuildingUtils::CreateBuildingEntity(*pool, {0, 0}, data);
    AttachView(e, "bakery");
    return e;
  }
  Entity Chicken(bool built = true, bool fed = true) {
    auto data = AnimalUtils::CreateAnimalData("chicken");
    data->isUnderConstruction = !built;
    data->isActive = fed;
    Entity e = AnimalUtils::CreateAnimalEntity(*pool, {2, 2}, data);
    AttachView(e, "chicken");
    return e;
  }
  // Returns the entity's live record, so tests can wind a timer directly and see what the rules
  // wrote to it.
  BuildingGridData& B(const Entity& e) { return *e.building().data; }
  AnimalGridData& A(const Entity& e) { return *e.animal().data; }
  Entity grid;
  RecipeData bread;
};

}  // namespace

TEST_F(CraftingTest, ConstructionEndsOnlyStrictlyAfterItsTimeAndStartsNoCraftingInThatStep) {
  Entity b = Bakery(false);
  B(b).timer = 59.0f;
  BuildingUtils::AddTimeForBuildings(b, 1.0f);  // exactly 60 s in total: not yet
  EXPECT_TRUE(B(b).isUnderConstruction);
  EXPECT_EQ(B(b).timer, 60.0f);
  // 59.5 + 1 = 60.5 s is past the limit. The extra half second is dropped: the timer restarts at 0
  // and counts toward no recipe.
  B(b).timer = 59.5f;
  BuildingUtils::AddTimeForBuildings(b, 1.0f);
  EXPECT_FALSE(B(b).isUnderConstruction);
  EXPECT_EQ(B(b).timer, 0.0f);
  EXPECT_EQ(ui->calls.lines, (std::vector<std::string>{"Building.UpdateBuildingMenuTimer none", "Building.UpdateBuildingMenu",
                                                       "Building.UpdateBuildingMenuTimer none"}));
  EXPECT_EQ(viewCalls.Count("bakery.UpdateVisual"), 2);
}

TEST_F(CraftingTest, ARecipeMakesItsUnitsOverTimeAndDropsTheTimeBeyondTheLastWholeUnit) {
  Entity b = Bakery();
  // One wheat more than the recipe needs: all three inputs are taken at the start, not unit by
  // unit, which leaves 4 - 3 = 1.
  ProductUtils::AddRemoveProduct("wheat", 4);
  BuildingUtils::StartCrafting(b, bread);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("wheat"), 1);
  ASSERT_NE(B(b).activeRecipe, nullptr);
  EXPECT_EQ(B(b).activeAmount, 3);
  EXPECT_TRUE(session->calls.Has("IncreaseCraft"));
  EXPECT_TRUE(analytics->calls.Has("craft bread 3 wheat 3"));
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"crafting_started_bread"});

  // 10.5 s holds one whole unit of 10 s. The remaining 0.5 s is discarded, so the timer reads 0
  // while two units are still to be made.
  BuildingUtils::AddTimeForBuildings(b, 10.5f);
  EXPECT_EQ(B(b).readyAmount, 1);
  EXPECT_EQ(B(b).activeAmount, 2);
  EXPECT_EQ(B(b).timer, 0.0f);
  EXPECT_EQ(*B(b).readyRecipe, bread);
  // Time short of a whole unit is kept, unlike the remainder after a finished one.
  BuildingUtils::AddTimeForBuildings(b, 4.0f);
  EXPECT_EQ(B(b).timer, 4.0f);
  ui->calls.Clear();
  // The timer stands at 4 s, so 104 s would be enough for ten units, but only the two still
  // outstanding are made. When the last one is done the active recipe is cleared, which frees the
  // building.
  BuildingUtils::AddTimeForBuildings(b, 100.0f);  // a long absence: every unit that fits
  EXPECT_EQ(B(b).readyAmount, 3);
  EXPECT_EQ(B(b).activeAmount, 0);
  EXPECT_EQ(B(b).activeRecipe, nullptr);
  EXPECT_EQ(ui->calls.lines, (std::vector<std::string>{"Building.UpdateBuildingMenu",
                                                       "Building.UpdateBuildingMenuTimer none"}));
}

TEST_F(CraftingTest, StartingARecipeCollectsTheReadyUnitsFirstAndTakesEveryInput) {
  Entity b = Bakery();
  B(b).readyRecipe = std::make_shared<RecipeData>(bread);
  B(b).readyAmount = 3;
  // Only the inputs and the output are replaced. Whatever else the copy takes from bread stays,
  // which is why the start sound at the end still names bread although cornbread is made.
  RecipeData pie = bread;
  pie.inputId = {"wheat", "egg", "milk"};
  pie.inputAmount = {2, 1, 1};
  pie.outputId = {"cornbread"};
  pie.outputAmount = {1};
  ProductUtils::AddRemoveProduct("wheat", 2);
  ProductUtils::AddRemoveProduct("egg", 3);
  ProductUtils::AddRemoveProduct("milk", 1);
  BuildingUtils::StartCrafting(b, pie);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("bread"), 3);
  EXPECT_EQ(B(b).readyRecipe, nullptr);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("wheat"), 0);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("egg"), 2);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("milk"), 0);
  // The report carries the first input only; the egg and the milk are taken from stock but not
  // mentioned.
  EXPECT_TRUE(analytics->calls.Has("craft cornbread 1 wheat 2"));
  EXPECT_EQ(sounds.lines, (std::vector<std::string>{"building_harvested", "crafting_started_bread"}));
}

TEST_F(CraftingTest, ASecondRecipeWaitsUntilTheFirstHasRunOut) {
  Entity b = Bakery();
  // Six wheat would pay for two runs, so the second start is refused because the building is busy,
  // not for lack of stock.
  ProductUtils::AddRemoveProduct("wheat", 6);
  BuildingUtils::StartCrafting(b, bread);
  // A timer part of the way through a unit shows that a refused start does not restart the running
  // one.
  B(b).timer = 6.0f;
  RecipeData other = config->buildings.at("bakery").recipes.at(0, 1);
  ProductUtils::AddRemoveProduct("corn", 3);
  BuildingUtils::StartCrafting(b, bread);
  BuildingUtils::StartCrafting(b, other);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("wheat"), 3);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("corn"), 3);
  EXPECT_EQ(*B(b).activeRecipe, bread);
  EXPECT_EQ(B(b).activeAmount, 3);
  EXPECT_EQ(B(b).timer, 6.0f);
  EXPECT_EQ(session->calls.Count("IncreaseCraft"), 1);
  EXPECT_TRUE(Logged("crafting already"));
}

TEST_F(CraftingTest, MissingInputsRefuseWithThePopup) {
  Entity b = Bakery();
  // One wheat short of the three needed. The refusal takes nothing, so the stock stays at 2.
  ProductUtils::AddRemoveProduct("wheat", 2);
  BuildingUtils::StartCrafting(b, bread);
  EXPECT_EQ(B(b).activeRecipe, nullptr);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("wheat"), 2);
  EXPECT_TRUE(ui->calls.Has("ShowCustomPopup Info|not enough resources|-|okay|500|close"));
}

TEST_F(CraftingTest, TheAccelerateEndsConstructionOrTheWholeRecipeWhateverItsLength) {
  Entity b = Bakery(false);
  B(b).timer = 15.0f;
  // 15 s of the 60 s construction have passed, which is the 0.25 at the end of the analytics line.
  BuildingUtils::AccelerateBuilding(b);
  EXPECT_FALSE(B(b).isUnderConstruction);
  EXPECT_TRUE(analytics->calls.Has("accelerate bakery 1 0 0.25"));

  // One second a unit: 2^31 units would overflow 32 bits; all three are made.
  bread.requiredTime = 1;
  ProductUtils::AddRemoveProduct("wheat", 3);
  BuildingUtils::StartCrafting(b, bread);
  BuildingUtils::AccelerateBuilding(b);
  EXPECT_EQ(B(b).readyAmount, 3);
  EXPECT_EQ(B(b).activeAmount, 0);
  EXPECT_EQ(B(b).activeRecipe, nullptr);
  // Empties the ready units, so the count of 3 after the next recipe comes from that recipe alone.
  BuildingUtils::CollectProducts(b);

  // Units longer than 2^31 / 3 seconds: the accelerate still finishes all of them.
  bread.requiredTime = 2000000000;
  ProductUtils::AddRemoveProduct("wheat", 3);
  BuildingUtils::StartCrafting(b, bread);
  // 500000000 of 2000000000 s is the 0.25 reported below. Progress is therefore measured against
  // the recipe passed to StartCrafting, not the 10 s still in the config.
  B(b).timer = 500000000.0f;
  analytics->calls.Clear();
  BuildingUtils::AccelerateBuilding(b);
  EXPECT_EQ(B(b).readyAmount, 3);
  EXPECT_EQ(B(b).activeRecipe, nullptr);
  EXPECT_EQ(analytics->calls.lines, std::vector<std::string>{"accelerate bread 1 0 0.25"});

  analytics->calls.Clear();
  BuildingUtils::AccelerateBuilding(b);  // nothing running: no report, nothing changes
  EXPECT_TRUE(analytics->calls.lines.empty());
  EXPECT_EQ(B(b).readyAmount, 3);
}

TEST_F(CraftingTest, CollectingMovesTheReadyUnitsIntoStockTimesTheMultiplier) {
  Entity b = Bakery();
  BuildingUtils::CollectProducts(b);  // nothing ready: nothing at all
  EXPECT_TRUE(sounds.lines.empty());
  EXPECT_TRUE(player->products.empty());

  B(b).readyRecipe = std::make_shared<RecipeData>(bread);
  B(b).readyAmount = 2;
  // The multiplier acts on the stock only: 2 ready units become 4 bread.
  player->permanentHarvestMultiplier = 2;
  BuildingUtils::CollectProducts(b);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("bread"), 4);
  EXPECT_EQ(B(b).readyRecipe, nullptr);
  EXPECT_EQ(B(b).readyAmount, 0);
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"building_harvested"});
  EXPECT_EQ(pool->GetGroup(GameMatcher::Particle())->count(), 1);  // the x2 burst
  // Two loaves fly, the amount noted before the record was cleared.
  for (int i = 0; i < 3; ++i) Platform::Engine::Current().Step(0.05f);
  // Three steps of 0.05 s give the second loaf time to start, so neither pooled object is idle any
  // more.
  EXPECT_EQ(ObjectPool::GetInstance().Find("Fruit")->idleCount(), 0u);
}

TEST_F(CraftingTest, AFedAnimalProducesForItsActivePeriodUpToItsCapacity) {
  Entity c = Chicken();
  A(c).productTimer = 50.0f;
  AnimalUtils::AddTimeForAnimals(c, 10.0f);  // reaching the interval exactly is not past it
  EXPECT_EQ(A(c).productAmount, 0);
  // Both timers are wound back by hand so the next step has round numbers: 50 + 20 = 70 s makes
  // one egg and leaves 10 s toward the next.
  A(c).productTimer = 50.0f;
  A(c).generalTimer = 0.0f;
  AnimalUtils::AddTimeForAnimals(c, 20.0f);
  EXPECT_EQ(A(c).productAmount, 1);
  EXPECT_FLOAT_EQ(A(c).productTimer, 10.0f);
  EXPECT_TRUE(A(c).isActive);

  // Away for an hour: products for the whole absence, bounded, and the feeding used up.
  AnimalUtils::AddTimeForAnimals(c, 3600.0f);
  EXPECT_EQ(A(c).productAmount, 5);
  EXPECT_FALSE(A(c).isActive);
  EXPECT_EQ(A(c).generalTimer, 0.0f);
  EXPECT_EQ(A(c).productTimer, 0.0f);
  AnimalUtils::AddTimeForAnimals(c, 600.0f);  // unfed: nothing
  EXPECT_EQ(A(c).generalTimer, 0.0f);

  // The remainder of a long step is kept toward the next product.
  Entity d = Chicken();
  // 130.5 = 2 * 60 + 10.5, so two eggs and a remainder. Buildings, by contrast, drop the time
  // beyond the last finished unit.
  AnimalUtils::AddTimeForAnimals(d, 130.5f);
  EXPECT_EQ(A(d).productAmount, 2);
  EXPECT_FLOAT_EQ(A(d).productTimer, 10.5f);
}

TEST_F(CraftingTest, APenUnderConstructionIsReadyAfterItsTimeAndMustThenBeFed) {
  config->animals.at("chicken").feedCost.at(0) = 2;
  Entity c = Chicken(false, false);
  // The call to FeedAnimal without an argument further down acts on this pen, so it has to be set
  // as the current one first.
  ui->currentAnimal = c;
  // As with buildings, exactly 60 s is not enough; the half second after it completes the pen.
  // Completion resets the timer but leaves the animal unfed.
  AnimalUtils::AddTimeForAnimals(c, 60.0f);
  EXPECT_TRUE(A(c).isUnderConstruction);
  AnimalUtils::AddTimeForAnimals(c, 0.5f);
  EXPECT_FALSE(A(c).isUnderConstruction);
  EXPECT_EQ(A(c).generalTimer, 0.0f);
  EXPECT_FALSE(A(c).isActive);
  EXPECT_TRUE(viewCalls.Has("chicken.Ready"));
  EXPECT_EQ(ui->calls.Count("Animal.UpdateInfoPanel"), 2);

  ProductUtils::AddRemoveProduct("wheat", 2);
  AnimalUtils::FeedAnimal();  // the pen open in the info menu
  EXPECT_TRUE(A(c).isActive);
  EXPECT_FALSE(player->products.contains("wheat"));  // used up: the entry goes
  EXPECT_TRUE(analytics->calls.Has("craft egg 5 wheat 2"));
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"chicken_pickedup"});
  // The reported amount was 5, matching 300 s of feeding at one egg per 60 s. An interval of 0
  // must not lead to a division by zero; the report then says 0 eggs.
  config->animals.at("chicken").productInterval[0] = 0;
  A(c).isActive = false;
  ProductUtils::AddRemoveProduct("wheat", 2);
  AnimalUtils::FeedAnimal(c);
  EXPECT_TRUE(analytics->calls.Has("craft egg 0 wheat 2"));
}

TEST_F(CraftingTest, FeedingNeedsTheFeedInStockAndABuiltPenThatIsNotFed) {
  struct Case {
    const char* what;
    bool built, active;
    int wheat;
    bool popup;
  };
  // Each case breaks one condition. The last two have five wheat, so only the state of the pen
  // refuses them, and that happens silently; the popup is for missing feed. The feed cost is not
  // pinned in this test, so the case with one wheat relies on the configured cost being above 1.
  for (const Case& c : {Case{"no feed", true, false, 0, true}, Case{"too little feed", true, false, 1, true},
                        Case{"being built", false, false, 5, false}, Case{"fed already", true, true, 5, false}}) {
    SCOPED_TRACE(c.what);
    Entity pen = Chicken(c.built, c.active);
    player->products.clear();
    if (c.wheat > 0) ProductUtils::AddRemoveProduct("wheat", c.wheat);
    const float general = A(pen).generalTimer;
    // The recorders are cleared after the stock is set up, so what they hold afterwards comes from
    // FeedAnimal alone.
    ui->calls.Clear();
    sounds.Clear();
    analytics->calls.Clear();
    AnimalUtils::FeedAnimal(pen);
    EXPECT_EQ(A(pen).isActive, c.active);
    EXPECT_EQ(A(pen).generalTimer, general);
    EXPECT_EQ(ProductUtils::GetNumberOfProduct("wheat"), c.wheat);
    EXPECT_TRUE(sounds.lines.empty());
    EXPECT_TRUE(analytics->calls.lines.empty());
    EXPECT_EQ(ui->calls.Has("ShowCustomPopup Info|not enough resources|-|okay|500|close"), c.popup);
    if (!c.popup) {
      EXPECT_TRUE(ui->calls.lines.empty());
    }
    // Every case builds its pen on the same cell, so it has to be freed before the next round.
    GridUtils::Remove(grid, pen.gridElement().origin);
  }
}

TEST_F(CraftingTest, CollectingAnimalProductsAndAcceleratingAPen) {
  Entity c = Chicken();
  AnimalUtils::CollectProducts(c);  // nothing waiting: nothing at all
  EXPECT_TRUE(sounds.lines.empty());
  EXPECT_EQ(pool->GetGroup(GameMatcher::Particle())->count(), 0);

  A(c).productTimer = 20.0f;
  A(c).productAmount = 1;
  AnimalUtils::AccelerateAnimal(c);  // (60 - 20) + (5 - 1 - 1) * 60 = 220 s
  EXPECT_EQ(A(c).productAmount, 5);
  EXPECT_TRUE(analytics->calls.Has("accelerate egg 1 0 0"));
  // 220 s is still below the 300 s of a feeding, so the animal remains fed. The value is kept to
  // show that accelerating a full pen leaves this clock untouched.
  float general = A(c).generalTimer;
  EXPECT_FLOAT_EQ(general, 220.0f);
  AnimalUtils::AccelerateAnimal(c);  // full: no time at all, the feeding is not wound back
  EXPECT_EQ(A(c).productAmount, 5);
  EXPECT_FLOAT_EQ(A(c).generalTimer, general);

  AnimalUtils::CollectProducts(c);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("egg"), 5);
  EXPECT_EQ(A(c).productAmount, 0);
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"chickeng_harvest"});
  std::vector<std::string> fx;
  for (Entity p : pool->GetGroup(GameMatcher::Particle())->GetEntities()) fx.push_back(p.template_().name);
  // No harvest multiplier is set here, so the harvest effect appears without a multiplier burst.
  EXPECT_EQ(fx, std::vector<std::string>{"HarvestFx"});

  // Under construction the same amount of time counts toward the construction.
  Entity u = Chicken(false, false);
  AnimalUtils::AccelerateAnimal(u);  // 5 * 60 = 300 s > 60 s
  EXPECT_FALSE(A(u).isUnderConstruction);
  // During construction the report names the animal; for a finished pen it names the product, egg.
  EXPECT_TRUE(analytics->calls.Has("accelerate chicken 1 0 0"));
}
