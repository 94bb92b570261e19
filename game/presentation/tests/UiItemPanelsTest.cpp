// The panels of animal pens, buildings and decorations.
#include <gtest/gtest.h>

#include "game/presentation/tests/UiFacadeFixture.h"

namespace {

using namespace UiFacadeTesting;

// Builds pens and buildings directly as entities, makes one current, and reads back what the panel
// code wrote into the UI values. The timers in the data hold elapsed time, so the panels derive
// the time left by subtracting them from configured durations.
class UiItemPanelsTest : public UiFacadeFixture {
 protected:
  // generalTimer has two meanings: time spent eating the current portion, or time already built
  // when underConstruction is set. productTimer is the time elapsed towards the next product.
  Sowmere::Entity AddPen(const std::string& id, int level, int products, float generalTimer, float productTimer,
                         bool active, bool underConstruction = false) {
    auto data = std::make_shared<Sowmere::AnimalGridData>();
    data->id = id;
    data->level = level;
    data->productAmount = products;
    data->generalTimer = generalTimer;
    data->productTimer = productTimer;
    data->isActive = active;
    data->isUnderConstruction = underConstruction;
    auto e = pool().CreateEntity();
    e.AddAnimal(data);
    return e;
  }
  // timer is likewise elapsed time, of the construction or of the recipe being crafted. The data
  // is held by shared pointer, so a test can change it later through the entity.
  Sowmere::Entity AddBuilding(const std::string& id, int level, bool underConstruction = false, float timer = 0) {
    auto data = std::make_shared<Sowmere::BuildingGridData>();
    data->id = id;
    data->level = level;
    data->isUnderConstruction = underConstruction;
    data->timer = timer;
    auto e = pool().CreateEntity();
    e.AddBuilding(0.0f, data);
    return e;
  }
  // Sets the current pen before refreshing, because UpdateInfoPanel takes no argument and works on
  // the current one. The menu itself is not presented here; EnableInfoPanel covers that.
  void OpenPen(const Sowmere::Entity& pen) {
    UiUtils::Animal::SetCurrentAnimal(pen);
    UiUtils::Animal::UpdateInfoPanel();
  }
  // The building must be made current first: UpdateBuildingMenu ignores any other building, even
  // though it receives one as an argument.
  void OpenBuilding(const Sowmere::Entity& building) {
    UiUtils::Building::SetCurrentBuilding(building);
    UiUtils::Building::UpdateBuildingMenu(building);
  }
  // A missing value or one of another type also reads as false, so EXPECT_FALSE on a flag does not
  // prove that it was written. The local copy keeps the value alive while the pointer into it is
  // used.
  bool Flag(const std::string& path) {
    const Core::Value value = At(path);
    auto* v = value.AsBool();
    return v && *v;
  }
  // The fallback of -999 makes a missing or wrongly typed value fail the comparison instead of
  // passing for a real 0.
  int Int(const std::string& path) {
    const Core::Value value = At(path);
    auto* v = value.AsInt();
    return v ? *v : -999;
  }
  // Same fallback as Int, which matters here because several tests expect a meter of exactly 0.
  float Float(const std::string& path) {
    const Core::Value value = At(path);
    auto* v = value.AsFloat();
    return v ? *v : -999.0f;
  }
};

// Minutes and seconds are named only when nonzero, and there is no hour unit: 150 splits into 2
// minutes 30 seconds, 3600 stays 60 minutes. The trailing space after whole minutes is part of the
// expected text.
TEST_F(UiItemPanelsTest, PenProductionSentenceNamesTheInterval) {
  const struct {
    int interval;
    const char* sentence;
  } cases[] = {{150, "1 egg every 2 minutes 30 seconds"}, {60, "1 egg every 1 minutes "}, {45, "1 egg every 45 seconds"},
               {3600, "1 egg every 60 minutes "}};
  for (const auto& c : cases) {
    // Index 0 holds the interval of level 1, the level of the pen opened next.
    config->animals.at("chicken").productInterval[0] = c.interval;
    OpenPen(AddPen("chicken", 1, 0, 100.0f, 10.0f, true));
    EXPECT_EQ(Text("animalInfoPanel.yieldInfo"), c.sentence);
  }
  // Eaten up: food left 300 - 300.
  OpenPen(AddPen("chicken", 1, 0, 300.0f, 10.0f, false));
  // Being inactive is not enough for this text: a pen with a general timer of 0 still shows its
  // production sentence. Here the timer has used up the whole portion.
  EXPECT_EQ(Text("animalInfoPanel.yieldInfo"), "Out of food");
  EXPECT_FLOAT_EQ(Float("animalInfoPanel.foodMeter"), 0.0f);
}

TEST_F(UiItemPanelsTest, AHungryPenOffersFeedingAndAnEatingOneTheVideo) {
  mediation->rewardedReady = true;
  // Not eating (timer 0): an empty meter and the feed button, though food left equals the whole portion.
  OpenPen(AddPen("chicken", 1, 1, 0.0f, 0.0f, false));
  // Food left computes as 300 - 0, a full portion, so the meter cannot rest on that subtraction
  // alone; a pen that has not started eating is shown as empty.
  EXPECT_FLOAT_EQ(Float("animalInfoPanel.foodMeter"), 0.0f);
  EXPECT_TRUE(Flag("animalInfoPanel.feedButtonContainer"));
  EXPECT_FALSE(Flag("animalInfoPanel.accelerateButtonContainer"));
  // This taller background goes with a visible action button; a full pen, which has none, uses a
  // height of 685.
  EXPECT_EQ(*At("animalInfoPanel.backgroundSize").AsVector2(), Platform::Vector2(599, 880));
  EXPECT_EQ(Text("animalInfoPanel.yieldInfo"), "1 egg every 2 minutes 30 seconds");
  EXPECT_FALSE(Flag("animalInfoPanel.timerContainer"));

  // Eating: three quarters of the food left, the video instead of feeding.
  OpenPen(AddPen("chicken", 1, 1, 75.0f, 100.0f, true));
  // 75 s of the 300 s portion are eaten, so (300 - 75) / 300 = 0.75.
  EXPECT_FLOAT_EQ(Float("animalInfoPanel.foodMeter"), 0.75f);
  EXPECT_FALSE(Flag("animalInfoPanel.feedButtonContainer"));
  EXPECT_TRUE(Flag("animalInfoPanel.accelerateButtonContainer"));
  EXPECT_TRUE(Flag("animalInfoPanel.timerContainer"));
  EXPECT_EQ(Text("animalInfoPanel.produceTimeLeftText"), "00:50");  // 150 - 100
  EXPECT_TRUE(Flag("animalInfoPanel.harvestableText.active"));
  EXPECT_TRUE(Flag("animalInfoPanel.productinfo.active"));
  EXPECT_EQ(Text("animalInfoPanel.harvestableText.text"), "Harvestable");

  // No video ready: the watch-video button does not stay from before.
  mediation->rewardedReady = false;
  // Refreshing the same pen must write the flag again as false; merely skipping the write would
  // leave the earlier true in place.
  UiUtils::Animal::UpdateInfoPanel();
  EXPECT_FALSE(Flag("animalInfoPanel.accelerateButtonContainer"));
}

// Three of three products are waiting, so neither button appears although a video is ready and
// food remains. A ready video is therefore not sufficient for the accelerate button.
TEST_F(UiItemPanelsTest, AFullPenShowsItsProductsAndTheSmallPanel) {
  mediation->rewardedReady = true;
  OpenPen(AddPen("chicken", 1, 3, 120.0f, 0.0f, true));
  EXPECT_FALSE(Flag("animalInfoPanel.feedButtonContainer"));
  EXPECT_FALSE(Flag("animalInfoPanel.accelerateButtonContainer"));
  EXPECT_EQ(*At("animalInfoPanel.backgroundSize").AsVector2(), Platform::Vector2(599, 685));
  EXPECT_FALSE(Flag("animalInfoPanel.timerContainer"));
  EXPECT_EQ(Text("animalInfoPanel.title"), "Chicken Coop");
  EXPECT_EQ(Text("animalInfoPanel.reward"), "+100");
  EXPECT_EQ(Text("animalInfoPanel.infotext"), "Lays eggs while fed.");
  EXPECT_EQ(Text("animalInfoPanel.productAmountText"), "3/3");
  // The cost is stored as an integer despite the path's name, unlike the reward and the product
  // amount, which are formatted texts.
  EXPECT_EQ(Int("animalInfoPanel.foodCostText"), 2);
  // (300 - 120) / 300 = 0.6: a full pen still shows its remaining food.
  EXPECT_FLOAT_EQ(Float("animalInfoPanel.foodMeter"), 0.6f);
  auto& products = Sowmere::ProductVisualFactory::Instance();
  // Sprites are compared by name with what the factory returns, so the test does not depend on the
  // names of the art itself.
  EXPECT_EQ(SpriteName("animalInfoPanel.foodTypeImage"), products.GetProductImage("wheat")->name);
  EXPECT_EQ(SpriteName("animalInfoPanel.productTypeImage"), products.GetProductImage("egg")->name);
  EXPECT_EQ(SpriteName("animalInfoPanel.image"),
            Sowmere::AnimalVisualFactory::Instance().GetPreviewSprite("chicken", 1)->name);
}

// Construction takes precedence over feeding: the pen is inactive, yet the feed button stays
// hidden and the video is offered to shorten the building time. The harvestable text is reused for
// the construction notice.
TEST_F(UiItemPanelsTest, APenUnderConstructionCountsDownItsConstruction) {
  mediation->rewardedReady = true;
  OpenPen(AddPen("chicken", 1, 0, 20.0f, 0.0f, false, true));
  EXPECT_TRUE(Flag("animalInfoPanel.harvestableText.active"));
  EXPECT_FALSE(Flag("animalInfoPanel.productinfo.active"));
  EXPECT_EQ(Text("animalInfoPanel.harvestableText.text"), "Under Construction");
  EXPECT_TRUE(Flag("animalInfoPanel.timerContainer"));
  EXPECT_EQ(Text("animalInfoPanel.produceTimeLeftText"), "00:40");  // 60 - 20
  // The sentence is blanked with a single space, not with an empty string.
  EXPECT_EQ(Text("animalInfoPanel.yieldInfo"), " ");
  EXPECT_FALSE(Flag("animalInfoPanel.feedButtonContainer"));
  EXPECT_TRUE(Flag("animalInfoPanel.accelerateButtonContainer"));
}

// With a portion of 0 s the fraction has no valid denominator, so the meter is expected to be 0.
// Elapsed time of 5 s already exceeds the portion, which gives the out of food text even though
// the pen is flagged active.
TEST_F(UiItemPanelsTest, APortionOfNoFoodNeverDividesByZero) {
  // Level 2 chickens eat for 0 s per feeding.
  OpenPen(AddPen("chicken", 2, 0, 5.0f, 0.0f, true));
  EXPECT_FLOAT_EQ(Float("animalInfoPanel.foodMeter"), 0.0f);
  EXPECT_EQ(Text("animalInfoPanel.yieldInfo"), "Out of food");
  EXPECT_EQ(Text("animalInfoPanel.title"), "Chicken Farm");
}

// EnableInfoPanel does the whole sequence in one call: it makes the pen current, fills the panel
// and presents the menu.
TEST_F(UiItemPanelsTest, OpeningAPenPresentsItsMenu) {
  auto pen = AddPen("chicken", 1, 0, 0.0f, 0.0f, false);
  UiUtils::Animal::EnableInfoPanel(pen);
  EXPECT_EQ(UiUtils::Animal::GetCurrentAnimal(), pen);
  EXPECT_EQ(Text("animalInfoPanel.title"), "Chicken Coop");
  EXPECT_EQ(ActiveMenu(), MenuType::AnimalInfo);
  // No pen current (the board stands for "none"): nothing is written.
  ui->SetValue("animalInfoPanel.title", "kept");
  UiUtils::Animal::SetCurrentAnimal(MakeBoard(1, 1, {}));
  UiUtils::Animal::UpdateInfoPanel();
  EXPECT_EQ(Text("animalInfoPanel.title"), "kept");
}

// The three heights seen here are 770 for the bakery, 1400 for the juicery and 1150 for a juicery
// under construction, where the height no longer follows the recipes.
TEST_F(UiItemPanelsTest, BuildingPopupSizeFollowsItsStateAndItsListedRecipes) {
  player().xpLevel = 3;  // tomato and wheat both in stock
  OpenBuilding(AddBuilding("bakery", 1));
  EXPECT_EQ(Text("building.popup.list"), "building.popup.list.item.0,building.popup.list.item.1");
  EXPECT_EQ(Int("building.popup.panelSize"), 770);
  EXPECT_EQ(Text("building.popup.state"), "ready");
  OpenBuilding(AddBuilding("juicery", 1));
  EXPECT_EQ(Int("building.popup.panelSize"), 1400);
  OpenBuilding(AddBuilding("juicery", 1, true, 0.0f));
  EXPECT_EQ(Int("building.popup.panelSize"), 1150);
  EXPECT_EQ(Text("building.popup.state"), "construction");
  EXPECT_EQ(SpriteName("building.popup.image"),
            Sowmere::BuildingVisualFactory::Instance().GetBuildingSprite("juicery", 1)->name);
}

// List entries keep the recipe's configured index, so with recipe 0 locked the list starts at
// item.1. Item 0 still gets its state and isSelectable, but no title.
TEST_F(UiItemPanelsTest, ARecipeOfALockedCropIsNotListedYetStillSelectable) {
  mediation->rewardedReady = true;
  player().xpLevel = 1;  // wheat locked, tomato in stock (3 of them)
  OpenBuilding(AddBuilding("bakery", 1));
  EXPECT_EQ(Int("building.reward"), 250);
  EXPECT_EQ(Text("building.popup.title"), "Bakery");
  EXPECT_FALSE(Flag("building.accelerateButtonContainer"));  // nothing to speed up
  EXPECT_EQ(Text("building.popup.list"), "building.popup.list.item.1");
  const std::string q0 = "building.popup.list.item.0", q1 = "building.popup.list.item.1";
  EXPECT_FALSE(Written(q0 + ".title"));
  EXPECT_TRUE(Flag(q0 + ".isSelectable"));
  EXPECT_EQ(Text(q0 + ".state"), "selectable");
  EXPECT_EQ(Text(q1 + ".title"), "Ketchup");
  EXPECT_EQ(Int(q1 + ".inputAmount"), 2);
  EXPECT_EQ(Text(q1 + ".createText"), "Create x1");
  auto& products = Sowmere::ProductVisualFactory::Instance();
  EXPECT_EQ(SpriteName(q1 + ".inputImage"), products.GetProductImage("tomato")->name);
  EXPECT_EQ(SpriteName(q1 + ".outputImage"), products.GetProductImage("ketchup")->name);
  auto recipe = At(q1 + ".recipe").AsObject<Sowmere::RecipeData>();
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->id, 2);
  // This is the text "true", not a boolean, so Flag would read it as false.
  EXPECT_EQ(Text(q1 + ".craftableState"), "true");  // 3 tomatoes for 2
  EXPECT_TRUE(Flag(q1 + ".isSelectable"));
  EXPECT_EQ(Text(q1 + ".state"), "selectable");
  // The bakery keeps 770 with one recipe listed, the same as with two: locking a recipe does not
  // shrink the panel.
  EXPECT_EQ(Int("building.popup.panelSize"), 770);

  // One tomato no longer covers the two required. The second menu update evaluates the stock again
  // for the same current building.
  player().products.at("tomato")->amount = 1;
  UiUtils::Building::UpdateBuildingMenu(UiUtils::Building::GetCurrentBuilding());
  EXPECT_EQ(Text(q1 + ".craftableState"), "false");
}

// An empty list keeps the panel height too: the juicery stays at 1400 although none of its recipes
// is listed.
TEST_F(UiItemPanelsTest, ALevelWithEveryRecipeLockedListsNothing) {
  player().xpLevel = 0;
  OpenBuilding(AddBuilding("bakery", 2));
  EXPECT_EQ(Text("building.popup.list"), "");
  EXPECT_EQ(Int("building.popup.panelSize"), 770);
  EXPECT_EQ(Text("building.popup.title"), "Big Bakery");
  OpenBuilding(AddBuilding("juicery", 1));
  EXPECT_EQ(Text("building.popup.list"), "");
  EXPECT_EQ(Int("building.popup.panelSize"), 1400);
}

// The crafted recipe switches to the crafting state and gets a timer. The other keeps the state
// selectable but has isSelectable false, so both values are needed to tell whether it can be
// chosen.
TEST_F(UiItemPanelsTest, TheRecipeBeingCraftedShowsItsTimerAndLocksTheOthers) {
  mediation->rewardedReady = true;
  player().xpLevel = 3;
  auto bakery = AddBuilding("bakery", 1);
  // A reference into the entity's own data: the changes below are what the panel reads, without
  // replacing the component.
  auto& data = *bakery.building().data;
  // Level index 0, recipe index 1. This is a new object, so the panel has to match it to item.1 by
  // content, not by address.
  data.activeRecipe = std::make_shared<Sowmere::RecipeData>(config->buildings.at("bakery").recipes(0, 1));
  data.activeAmount = 2;
  data.timer = 30.0f;
  OpenBuilding(bakery);
  EXPECT_TRUE(Flag("building.accelerateButtonContainer"));
  const std::string q0 = "building.popup.list.item.0", q1 = "building.popup.list.item.1";
  EXPECT_EQ(Text(q1 + ".state"), "crafting");
  EXPECT_FALSE(Written(q1 + ".isSelectable"));
  // 90 s a unit, two still to make, 30 s into the first: 150 s left.
  EXPECT_EQ(Text(q1 + ".timer"), "02:30");
  // Progress covers the current unit alone, 30 of 90 s, while the timer text counts both units.
  EXPECT_FLOAT_EQ(Float(q1 + ".timerProgress"), 30.0f / 90.0f);
  EXPECT_EQ(Text(q0 + ".state"), "selectable");
  EXPECT_FALSE(Flag(q0 + ".isSelectable"));
  EXPECT_FALSE(Written(q0 + ".timer"));

  // The building rule refreshes the timers as time passes.
  data.timer = 60.0f;
  // 2 * 90 - 60 leaves 120 s. This call refreshes the timer without rebuilding the menu.
  UiUtils::Building::UpdateBuildingMenuTimer(bakery, data.activeRecipe);
  EXPECT_EQ(Text(q1 + ".timer"), "02:00");
  // Nothing for another building, nor for no recipe.
  UiUtils::Building::UpdateBuildingMenuTimer(AddBuilding("bakery", 1), data.activeRecipe);
  // A null recipe is accepted while the building is not under construction and leaves the text as
  // it was.
  UiUtils::Building::UpdateBuildingMenuTimer(bakery, nullptr);
  EXPECT_EQ(Text(q1 + ".timer"), "02:00");
}

// The bakery takes 120 s to build: 30 s elapsed leaves 90 s, and 30 / 120 gives 0.25. Construction
// writes to building.popup.timer, whereas recipes write beneath their list item.
TEST_F(UiItemPanelsTest, ConstructionTimerCountsDownAndNeverDividesByZero) {
  auto bakery = AddBuilding("bakery", 1, true, 30.0f);
  OpenBuilding(bakery);
  UiUtils::Building::UpdateBuildingMenuTimer(bakery, nullptr);
  EXPECT_EQ(Text("building.popup.timer"), "01:30");
  EXPECT_FLOAT_EQ(Float("building.popup.timerProgress"), 0.25f);

  // The juicery builds in no time and one of its recipes takes none.
  auto juicery = AddBuilding("juicery", 1, true, 0.0f);
  OpenBuilding(juicery);
  // No recipe is needed during construction. A duration of 0 counts as finished, so progress is 1
  // here, in contrast to the food meter, which falls to 0.
  UiUtils::Building::UpdateBuildingMenuTimer(juicery, nullptr);
  EXPECT_FLOAT_EQ(Float("building.popup.timerProgress"), 1.0f);
  auto& data = *juicery.building().data;
  // Clearing the flag moves the timer update from the construction path to the recipe path; the
  // active recipe and amount must be set before the next call.
  data.isUnderConstruction = false;
  data.activeRecipe = std::make_shared<Sowmere::RecipeData>(config->buildings.at("juicery").recipes(0, 0));
  data.activeAmount = 1;
  UiUtils::Building::UpdateBuildingMenuTimer(juicery, data.activeRecipe);
  EXPECT_FLOAT_EQ(Float("building.popup.list.item.0.timerProgress"), 1.0f);
  EXPECT_EQ(Text("building.popup.list.item.0.timer"), "00:00");
}

// The second bakery is level 2, whose title would be Big Bakery, so a write for the wrong building
// would visibly replace the marker.
TEST_F(UiItemPanelsTest, OnlyTheCurrentBuildingIsWritten) {
  auto shown = AddBuilding("bakery", 1);
  OpenBuilding(shown);
  ui->SetValue("building.popup.title", "kept");
  UiUtils::Building::UpdateBuildingMenu(AddBuilding("bakery", 2));
  EXPECT_EQ(Text("building.popup.title"), "kept");
}

// The expected analytics pairs are compared as a vector, so their order counts as well as their
// content.
TEST_F(UiItemPanelsTest, OpeningABuildingReportsItAndPresentsTheMenu) {
  auto building = AddBuilding("bakery", 1);
  UiUtils::Building::EnableBuildingPanel(building);
  EXPECT_EQ(UiUtils::Building::GetCurrentBuilding(), building);
  EXPECT_EQ(Text("building.popup.title"), "Bakery");
  EXPECT_EQ(analytics->Last().name, "ui");
  EXPECT_EQ(analytics->Last().pairs(), (std::vector<std::pair<std::string, std::string>>{
                                           {"type", "building_info"}, {"screen", "ingame_menu"}}));
  EXPECT_EQ(ActiveMenu(), MenuType::Building);
}

// EnableInfoPanel fills and presents the decoration popup in one call, as for pens. The reward is
// text with a plus sign, unlike the building's integer reward.
TEST_F(UiItemPanelsTest, DecorationPopupShowsItsNameRewardAndText) {
  auto data = std::make_shared<Sowmere::DecorationGridData>();
  data->id = "bench";
  auto bench = pool().CreateEntity();
  bench.AddDecoration(data);
  UiUtils::Decoration::EnableInfoPanel(bench);
  EXPECT_EQ(UiUtils::Decoration::GetCurrentDecoration(), bench);
  EXPECT_EQ(Text("decoration.popup.title"), "Bench");
  EXPECT_EQ(Text("decoration.popup.reward"), "+20");
  EXPECT_EQ(Text("decoration.popup.infotext"), "A place to rest.");
  EXPECT_EQ(SpriteName("decoration.popup.image"),
            Sowmere::DecorationVisualFactory::Instance().GetDecorationSprite("bench")->name);
  EXPECT_EQ(ActiveMenu(), MenuType::DecorationInfo);
}

}  // namespace
