// The crop catalogue and the crop info panel.
#include <gtest/gtest.h>

#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/simulation/rules/CropUtils.h"

namespace {

using namespace UiFacadeTesting;

// The tint of an unlocked crop's image; kClear below is the tint that makes a spacer in the level
// strip invisible.
const Platform::Color kWhite(1, 1, 1, 1);
const Platform::Color kClear(0, 0, 0, 0);

class UiCropPanelTest : public UiFacadeFixture {
 protected:
  // Both updates work on the current crop, so it is set first. Opening again writes over the same
  // UI values, so a test that opens twice sees what the second panel leaves of the first.
  void Open(const Sowmere::Entity& crop) {
    UiUtils::Crop::SetCurrentCrop(crop);
    UiUtils::Crop::UpdateItemInfoPanel();
    UiUtils::Crop::UpdateItemInfoPanelTimer();
  }
  // A missing value or one of another type gives (-1, -1), which matches no size or position
  // expected here. The value is held in a local because the pointer is taken from it.
  Platform::Vector2 V2(const std::string& path) {
    const Core::Value value = At(path);
    auto* v = value.AsVector2();
    return v ? *v : Platform::Vector2(-1, -1);
  }
  // False also stands for a value that was never written. A test that must tell hidden from
  // unwritten sets the value to true beforehand.
  bool Flag(const std::string& path) {
    const Core::Value value = At(path);
    auto* v = value.AsBool();
    return v && *v;
  }
  // Asks the same factory for the expected picture and compares by name, so no test has to spell
  // out a sprite's name.
  std::string CropImage(const std::string& id, int level) {
    return Sowmere::CropVisualFactory::Instance().GetCropImage(id, level, false)->name;
  }
};

TEST_F(UiCropPanelTest, CatalogueShowsEveryCropLockedOrWithItsPrice) {
  UiUtils::Crop::UpdateCropCatalogue();
  EXPECT_EQ(Text("catalogue.content"), "catalogue.item.0,catalogue.item.1");
  // Tomato: in stock from level 1.
  EXPECT_EQ(Text("catalogue.item.0.id"), "tomato");
  EXPECT_EQ(Text("catalogue.item.0.type"), "crop");
  EXPECT_EQ(SpriteName("catalogue.item.0.image"), Sowmere::CropVisualFactory::Instance().GetFruitImage("tomato")->name);
  EXPECT_EQ(*At("catalogue.item.0.price").AsInt(), 10);
  EXPECT_EQ(Text("catalogue.item.0.state"), "unlocked");
  EXPECT_EQ(*At("catalogue.item.0.image.color").AsColor(), kWhite);
  // An unlocked crop has a price but no lock text or level; the locked one below is the reverse.
  EXPECT_FALSE(Written("catalogue.item.0.desc"));
  EXPECT_FALSE(Written("catalogue.item.0.unlockLevel"));
  // Wheat: from level 3, the player is at 1.
  EXPECT_EQ(Text("catalogue.item.1.desc"), "locked");
  EXPECT_EQ(Text("catalogue.item.1.state"), "locked");
  EXPECT_EQ(*At("catalogue.item.1.image.color").AsColor(), Sowmere::UiFacade::lockedImageColor);
  EXPECT_EQ(*At("catalogue.item.1.unlockLevel").AsInt(), 3);
  EXPECT_FALSE(Written("catalogue.item.1.price"));
  // The item carries its type and id as a list of two strings. The pointer is asserted because the
  // comparison dereferences it.
  auto data = At("catalogue.item.1.data").AsObject<const std::vector<std::string>>();
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, (std::vector<std::string>{"crop", "wheat"}));

  // An empty configuration writes nothing.
  ui->SetValue("catalogue.content", "kept");
  config->crops.clear();
  UiUtils::Crop::UpdateCropCatalogue();
  EXPECT_EQ(Text("catalogue.content"), "kept");
}

TEST_F(UiCropPanelTest, AFullPlantShowsNoTimerAndNoAccelerate) {
  // A video is ready, so it is the full plant alone that hides the button.
  mediation->rewardedReady = true;
  Open(AddCrop("tomato", 3, 5));  // capacity 5
  EXPECT_EQ(V2("itemInfoPanel.backgroundSize"), Platform::Vector2(600, 606));
  EXPECT_FALSE(Flag("itemInfoPanel.accelerateButtonContainer"));
  EXPECT_FALSE(Flag("itemInfoPanel.timerContainer"));
  EXPECT_EQ(Text("itemInfoPanel.harvestInfo"), "Harvestable!");
  EXPECT_EQ(Text("itemInfoPanel.title"), "Tomato Bush");
  EXPECT_EQ(Text("itemInfoPanel.fruitInfo"), "5/5");
  EXPECT_EQ(Text("itemInfoPanel.yieldInfo"), "2 tomato per 45 sec");
  EXPECT_FALSE(Flag("itemInfoPanel.imageContainer.single"));
  EXPECT_TRUE(Flag("itemInfoPanel.imageContainer.multiple"));
  EXPECT_EQ(SpriteName("itemInfoPanel.plantImage"), CropImage("tomato", 3));
  EXPECT_EQ(*At("itemInfoPanel.reward").AsInt(), 12);
  // Full: the time to full is past, written with minus signs while hidden.
  EXPECT_EQ(Text("itemInfoPanel.timer"), "00:00");
}

TEST_F(UiCropPanelTest, AGrowingSeedlingOffersTheVideoWhenOneIsReady) {
  mediation->rewardedReady = true;
  Open(AddCrop("tomato", 1, 0, 12.5f));
  // The panel is 758 high with the accelerate button and 606 without it, as the second half of the
  // test shows.
  EXPECT_EQ(V2("itemInfoPanel.backgroundSize"), Platform::Vector2(600, 758));
  EXPECT_TRUE(Flag("itemInfoPanel.accelerateButtonContainer"));
  EXPECT_TRUE(Flag("itemInfoPanel.timerContainer"));
  EXPECT_TRUE(Flag("itemInfoPanel.imageContainer.single"));
  EXPECT_FALSE(Flag("itemInfoPanel.imageContainer.multiple"));
  EXPECT_EQ(Text("itemInfoPanel.fruitInfo"), " ");
  EXPECT_EQ(Text("itemInfoPanel.harvestInfo"), "Your plant is growing,\nplease wait...");
  EXPECT_EQ(Text("itemInfoPanel.title"), "Tomato Seed");
  // Until it becomes a plant: 30 - 12.5 s.
  EXPECT_EQ(Text("itemInfoPanel.timer"), "00:17");

  // The panel is refreshed without choosing the crop again, so the button has to follow the
  // video's state at each update.
  mediation->rewardedReady = false;
  UiUtils::Crop::UpdateItemInfoPanel();
  EXPECT_EQ(V2("itemInfoPanel.backgroundSize"), Platform::Vector2(600, 606));
  EXPECT_FALSE(Flag("itemInfoPanel.accelerateButtonContainer"));
}

TEST_F(UiCropPanelTest, AnEmptyPlantWaitsForItsHarvest) {
  // Level 2 yields 1 fruit every 60 s up to 4. Four yields take 240 s, of which 10 have passed:
  // 230 s, or 03:50.
  Open(AddCrop("tomato", 2, 0, 10.0f));
  EXPECT_EQ(Text("itemInfoPanel.harvestInfo"), "Wait for harvest!");
  EXPECT_EQ(Text("itemInfoPanel.fruitInfo"), "0/4");
  EXPECT_TRUE(Flag("itemInfoPanel.timerContainer"));
  // Until full: (4 / 1) x 60 - (10 + (0 / 1) x 60).
  EXPECT_EQ(Text("itemInfoPanel.timer"), "03:50");
}

TEST_F(UiCropPanelTest, TheTimeToFullCountsWholeYields) {
  // Level 3: yield 2, capacity 5, every 45 s; 3 fruits, 10 s into the next yield.
  Open(AddCrop("tomato", 3, 3, 10.0f));
  // (5 / 2) x 45 - (10 + (3 / 2) x 45) = 90 - 55, in whole divisions.
  EXPECT_EQ(Text("itemInfoPanel.timer"), "00:35");
  // A plant past full shows the time with minus signs.
  Open(AddCrop("tomato", 2, 4, 5.0f));
  // Nothing is missing, so 0 s less the 5 already counted gives -5. The sign lands on the seconds,
  // while the minutes stay 00.
  EXPECT_EQ(Text("itemInfoPanel.timer"), "00:-05");
}

TEST_F(UiCropPanelTest, TheTimeToFullCountsTheYieldsTheMissingFruitNeeds) {
  // Level 3: yield 2, capacity 5, every 45 s. The panel shows what the rule
  // counts, and a partial last yield still takes a whole interval.
  struct Case {
    // Fruit on the plant, and in `timer` the seconds already counted towards its next yield.
    // `seconds` is what the rule returns and `shown` what the panel makes of it.
    int fruit;
    float timer;
    float seconds;
    const char* shown;
  };
  // With no fruit, 5 are missing: three yields of 2, so 3 x 45 - 10 = 125 s. With 4 fruits the
  // single missing one still costs a full interval: 45 - 5 = 40 s.
  for (const Case& c : {Case{0, 10.0f, 125.0f, "02:05"}, Case{2, 0.0f, 90.0f, "01:30"}, Case{4, 5.0f, 40.0f, "00:40"},
                        Case{3, 10.0f, 35.0f, "00:35"}, Case{5, 0.0f, 0.0f, "00:00"}}) {
    SCOPED_TRACE(c.fruit);
    const auto crop = AddCrop("tomato", 3, c.fruit, c.timer);
    Open(crop);
    EXPECT_EQ(Text("itemInfoPanel.timer"), c.shown);
    // The rule is asked directly as well, so a difference between it and the panel's text shows up
    // here.
    EXPECT_FLOAT_EQ(Sowmere::CropUtils::GetRemainingFillTime(*crop.crop().data), c.seconds);
  }
}

TEST_F(UiCropPanelTest, APlantPastItsTablesShowsTheirLastEntriesAsItGrowsOnThem) {
  // The tables end at level 5; the rules grow a level-7 plant on level 5's entries.
  Open(AddCrop("tomato", 7, 0, 0.0f));
  EXPECT_EQ(Text("itemInfoPanel.title"), "Tomato Giant");
  EXPECT_EQ(*At("itemInfoPanel.reward").AsInt(), 60);
  // The second number is the capacity, as in 5/5 for a full plant. It comes from the last entry,
  // and that it equals this plant's level is chance.
  EXPECT_EQ(Text("itemInfoPanel.fruitInfo"), "0/7");
}

TEST_F(UiCropPanelTest, AYieldOfZeroShowsNoTimeInsteadOfDividingByZero) {
  // The table counts from 0, so index 1 is level 2, the level of the plant opened below. Its 1
  // fruit of 4 leaves some missing, so the yield would be needed as a divisor.
  config->crops.at("tomato").yield[1] = 0;
  Platform::ConsoleCapture console;
  Open(AddCrop("tomato", 2, 1, 5.0f));
  EXPECT_EQ(Text("itemInfoPanel.timer"), "00:00");
  EXPECT_EQ(console.Count(Platform::LogType::Error), 0u);
}

TEST_F(UiCropPanelTest, AnUnidentifiedSeedShowsTheMysteryPlant) {
  auto seed = AddCrop("wheat", 1, 0, 3.0f);
  // The entity remains a level 1 wheat crop; the flag changes what the panel tells of it. Name,
  // yield and picture are hidden, but the timer still runs on wheat's own 20 s.
  seed.isUnidentifiedSeed(true);
  Open(seed);
  EXPECT_EQ(Text("itemInfoPanel.title"), "Mystery Sprout");
  EXPECT_EQ(Text("itemInfoPanel.yieldInfo"), "\t");
  EXPECT_EQ(Text("itemInfoPanel.fruitInfo"), " ");
  EXPECT_EQ(Text("itemInfoPanel.harvestInfo"), " ");
  EXPECT_TRUE(Flag("itemInfoPanel.imageContainer.single"));
  EXPECT_FALSE(Flag("itemInfoPanel.imageContainer.multiple"));
  EXPECT_EQ(SpriteName("itemInfoPanel.plantImage"), CropImage("unidentified", 3));
  EXPECT_EQ(Text("itemInfoPanel.timer"), "00:17");  // 20 - 3
}

TEST_F(UiCropPanelTest, AnUnidentifiedCropHasItsOwnFixedPanel) {
  auto data = std::make_shared<Sowmere::UnidentifiedCropData>();
  data->id = "unidentified";
  data->level = 2;
  auto e = pool().CreateEntity();
  // This entity has no crop component, just the unidentified one, so the panel takes a different
  // path from the flagged seed above.
  e.AddUnidentifiedCrop(data, true);
  // Set to true first, so that the false expected below proves that the panel hid it.
  ui->SetValue("itemInfoPanel.timerContainer", true);
  Open(e);
  EXPECT_FALSE(Flag("itemInfoPanel.accelerateButtonContainer"));
  EXPECT_FALSE(Flag("itemInfoPanel.harvestInfoContainer"));
  EXPECT_FALSE(Flag("itemInfoPanel.timerContainer"));
  EXPECT_TRUE(Flag("itemInfoPanel.imageContainer.single"));
  EXPECT_FALSE(Flag("itemInfoPanel.imageContainer.multiple"));
  EXPECT_EQ(Text("itemInfoPanel.title"), "Odder Seed");
  EXPECT_EQ(SpriteName("itemInfoPanel.plantImage"), CropImage("unidentified", 2));
  EXPECT_TRUE(Flag("itemInfoPanel.sellButtonContainer"));
  EXPECT_EQ(Text("itemInfoPanel.sellText"), "destroy");
  EXPECT_FALSE(Flag("itemInfoPanel.rewardInfo"));
  EXPECT_EQ(Text("itemInfoPanel.timer"), "??:??");
  EXPECT_EQ(V2("itemInfoPanel.backgroundSize"), Platform::Vector2(599, 600));
  EXPECT_EQ(Text("itemInfoPanel.yieldInfo"), "A strange seed. Merge it and maybe something will happen?");
  EXPECT_EQ(*At("itemInfoPanel.reward").AsInt(), 0);
  EXPECT_EQ(Text("itemInfoPanel.fruitInfo"), "\t");
  EXPECT_EQ(Text("itemInfoPanel.harvestInfo"), "\t");
}

TEST_F(UiCropPanelTest, AGrownCropAfterAnUnidentifiedOneShowsItsOwnHarvestSellAndReward) {
  auto data = std::make_shared<Sowmere::UnidentifiedCropData>();
  data->id = "unidentified";
  data->level = 2;
  auto unidentified = pool().CreateEntity();
  unidentified.AddUnidentifiedCrop(data, true);
  // Leaves the harvest info and reward hidden and the sell text at "destroy". The ordinary panel
  // opened next has to write all of these itself, not rely on their starting values.
  Open(unidentified);
  Open(AddCrop("tomato", 3, 5));
  EXPECT_TRUE(Flag("itemInfoPanel.harvestInfoContainer"));
  EXPECT_TRUE(Flag("itemInfoPanel.sellButtonContainer"));
  EXPECT_EQ(Text("itemInfoPanel.sellText"), "sell");
  EXPECT_TRUE(Flag("itemInfoPanel.rewardInfo"));
  EXPECT_EQ(*At("itemInfoPanel.reward").AsInt(), 12);
}

TEST_F(UiCropPanelTest, LevelStripOfALowLevelCropStartsWithTheSpacer) {
  auto entry = std::make_shared<Sowmere::CropPlayerData>();
  entry->id = "tomato";
  entry->discoveredLevel = 3;
  // Replaces the player's entry if there already is one; a plain insert would keep the old one.
  // Levels up to 3 then count as discovered.
  player().crops.insert_or_assign("tomato", entry);
  Open(AddCrop("tomato", 2, 1));  // maxLevel 5
  // From item 1 on, item k stands for level k + 1, so the level 2 crop is item 1 and the top level
  // 5 is item 4. Items 0 and 5 are the spacers at the two ends.
  const std::string p = "itemInfoPanel.cropLevels.item.";
  EXPECT_EQ(Text("itemInfoPanel.cropLevels.content"), p + "0," + p + "1," + p + "2," + p + "3," + p + "4");
  EXPECT_EQ(*At(p + "0.image.color").AsColor(), kClear);
  EXPECT_EQ(Text(p + "0.state"), "unlocked");
  EXPECT_FALSE(Written(p + "0.image"));
  EXPECT_EQ(Text(p + "1.state"), "active");
  EXPECT_EQ(*At(p + "1.image.scale").AsVector3(), Platform::Vector3(1.4f, 1.4f, 1.0f));
  EXPECT_EQ(*At(p + "1.image.color").AsColor(), kWhite);
  EXPECT_EQ(SpriteName(p + "1.image"), CropImage("tomato", 2));
  // The number shown is one below the level: level 2 reads "1".
  EXPECT_EQ(Text(p + "1.text"), "1");
  EXPECT_EQ(Text(p + "2.state"), "unlocked");  // level 3, discovered
  EXPECT_EQ(*At(p + "2.image.scale").AsVector3(), Platform::Vector3(1, 1, 1));
  EXPECT_EQ(Text(p + "3.state"), "locked");  // level 4, not yet
  EXPECT_EQ(*At(p + "3.image.color").AsColor(), Sowmere::UiFacade::lockedImageColor);
  EXPECT_EQ(Text(p + "4.state"), "locked");
  // Item 5 is written as a spacer but not listed.
  EXPECT_EQ(*At(p + "5.image.color").AsColor(), kClear);
  EXPECT_EQ(Text(p + "5.state"), "unlocked");
  EXPECT_EQ(V2("itemInfoPanel.cropLevels.contentPosition"), Platform::Vector2(0, 0));
}

TEST_F(UiCropPanelTest, LevelStripOfATopLevelCropEndsWithTheSpacer) {
  Open(AddCrop("tomato", 5, 0));
  const std::string p = "itemInfoPanel.cropLevels.item.";
  EXPECT_EQ(Text("itemInfoPanel.cropLevels.content"), p + "1," + p + "2," + p + "3," + p + "4," + p + "5");
  EXPECT_EQ(Text(p + "4.state"), "active");
  EXPECT_EQ(*At(p + "5.image.color").AsColor(), kClear);
  // The content moves by 190 per place, with the second place at 0. Item 4 is fourth in this list,
  // because item 0 is left out, so it lies two places further: -380. The seedling below is in the
  // first place: +190.
  EXPECT_EQ(V2("itemInfoPanel.cropLevels.contentPosition"), Platform::Vector2(-380, 0));

  // A seedling: the strip centres its first level.
  Open(AddCrop("tomato", 1, 0));
  EXPECT_EQ(V2("itemInfoPanel.cropLevels.contentPosition"), Platform::Vector2(190, 0));
  EXPECT_EQ(Text("itemInfoPanel.cropLevels.content"), p + "0," + p + "1," + p + "2," + p + "3," + p + "4");
}

TEST_F(UiCropPanelTest, OpeningThePanelReportsItAndPresentsTheMenu) {
  auto crop = AddCrop("tomato", 2, 1);
  UiUtils::Crop::EnableItemInfoPanel(crop);
  EXPECT_EQ(UiUtils::Crop::GetCurrentCrop(), crop);
  EXPECT_EQ(Text("itemInfoPanel.title"), "Tomato Sprout");
  // Last() needs an event to return, so an empty list has to end the test here.
  ASSERT_FALSE(analytics->events.empty());
  EXPECT_EQ(analytics->Last().name, "ui");
  EXPECT_EQ(analytics->Last().at("type"), "plant_info");
  EXPECT_EQ(analytics->Last().at("screen"), "ingame_menu");
  EXPECT_EQ(ActiveMenu(), MenuType::ItemInfo);
}

TEST_F(UiCropPanelTest, APanelOfARemovedOrOtherEntityWritesNothing) {
  auto crop = AddCrop("tomato", 2, 1);
  UiUtils::Crop::SetCurrentCrop(crop);
  // The panel still holds a handle to the destroyed crop, and both updates must notice that before
  // they read it.
  pool().DestroyEntity(crop);
  UiUtils::Crop::UpdateItemInfoPanel();
  UiUtils::Crop::UpdateItemInfoPanelTimer();
  EXPECT_FALSE(Written("itemInfoPanel.title"));
  EXPECT_FALSE(Written("itemInfoPanel.timer"));
  // The closed popup's "no item": the board itself.
  UiUtils::Crop::SetCurrentCrop(MakeBoard(1, 1, {}));
  UiUtils::Crop::UpdateItemInfoPanel();
  // The board is a living entity without a crop, so being valid is not enough for the panel to
  // write. No earlier step wrote a title, so the check still holds for this update.
  EXPECT_FALSE(Written("itemInfoPanel.title"));
}

TEST_F(UiCropPanelTest, ACropTheConfigurationDoesNotKnowIsLoggedNotThrown) {
  // Starts capturing before the panel opens. An exception would fail the test by itself, and at
  // least one error is accepted because Open runs two updates that may both log.
  Platform::ConsoleCapture console;
  Open(AddCrop("mango", 2, 1));
  EXPECT_FALSE(Written("itemInfoPanel.title"));
  EXPECT_GE(console.Count(Platform::LogType::Error), 1u);
}

}  // namespace
