// The root of the UI facade and its player part: storage, boost buttons,
// daily challenge, level-up, popups, and the experience and gold tweens.
#include <gtest/gtest.h>

#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/simulation/challenges/IDailyChallengeProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "platform/scene/Tween.h"

namespace {

using namespace UiFacadeTesting;
using Sowmere::UiFacade;

// The test decides by hand whether the challenge counts as complete, whatever crops are on the
// board. That way the button, which follows this answer, can be checked apart from the checkmarks,
// which follow the crops.
class ChallengesDouble : public Sowmere::IDailyChallengeProvider {
 public:
  bool completable = false;
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  void CreateNewDailyChallenge() override {}
  bool CanCompleteChallenge() override { return completable; }
  int GetCoinReward(const Sowmere::DailyChallenge&) override { return 0; }
};

using UiFacadeTest = UiFacadeFixture;

// The expected order is wheat, tomato, bread: basic products stand before crafted ones, and among
// themselves they come in reverse map order.
TEST_F(UiFacadeTest, StorageListsProductsInStockBasicOnesFirst) {
  // Map order: tomato (basic, 3), bread (crafted, 0), wheat (basic, 2).
  UiUtils::UpdateStorage();
  EXPECT_EQ(Text("storage.popup.list.content"), "storage.popup.list.item.0,storage.popup.list.item.1");
  EXPECT_EQ(Text("storage.popup.list.item.0.name"), "Wheat");
  // At returns a Value by value and AsInt a pointer into it, so the number is read within the same
  // expression. A key without an integer would give a null pointer here, so these direct reads are
  // for keys the call is known to write.
  EXPECT_EQ(*At("storage.popup.list.item.0.value").AsInt(), 2);
  EXPECT_EQ(Text("storage.popup.list.item.1.name"), "Tomato");
  EXPECT_EQ(*At("storage.popup.list.item.1.value").AsInt(), 3);
  // A product out of stock keeps its number and its values, but is not listed.
  EXPECT_EQ(Text("storage.popup.list.item.2.name"), "Bread");
  EXPECT_EQ(*At("storage.popup.list.item.2.value").AsInt(), 0);
  EXPECT_EQ(SpriteName("storage.popup.list.item.2.sprite"),
            Sowmere::ProductVisualFactory::Instance().GetProductImage("bread")->name);
}

TEST_F(UiFacadeTest, AnEmptyStorageWritesOnlyTheNullList) {
  for (auto& [id, product] : player().products) product->amount = 0;
  // A marker under the first item's key: it survives only if the call writes no item at all.
  ui->SetValue("storage.popup.list.item.0.name", "kept");
  UiUtils::UpdateStorage();
  EXPECT_EQ(Text("storage.popup.list.content"), "null");
  EXPECT_EQ(Text("storage.popup.list.item.0.name"), "kept");
}

// The button state and the icon are chosen from four inputs: the permanent multiplier, a running
// boost, a ready video and the finished tutorial. A running boost is shown even without video or
// tutorial. Without one, the offer needs both and a multiplier that can still be doubled.
TEST_F(UiFacadeTest, HarvestButtonFollowsTheBoostTheVideoTheTutorialAndTheMultiplier) {
  const struct {
    int m;
    bool running, video, tutorial;
    const char* state;
    const char* icon;
  } cases[] = {
      {1, false, true, true, "readyX2", "collectX1"},   {1, false, false, true, "disabled", "collectX1"},
      {1, false, true, false, "disabled", "collectX1"}, {1, true, false, false, "activeX2", "collectX2"},
      {2, false, true, true, "readyX4", "collectX2"},   {2, true, true, true, "activeX4", "collectX4"},
      {2, false, false, true, "disabled", "collectX2"}, {4, false, true, true, "disabled", "collectX4"},
      {4, true, true, true, "activeX2", "collectX4"},   {3, true, false, true, "activeX2", "collectX2"},
  };
  // The rows read like this: multiplier 2 with video and tutorial offers "readyX4" beside the icon
  // for 2, and once running it shows "activeX4" with the icon for 4. Multiplier 4 is never offered
  // a boost. A running boost on a multiplier other than 2 shows "activeX2", as the rows for 3 and
  // 4 expect.
  for (const auto& c : cases) {
    player().permanentHarvestMultiplier = c.m;
    mediation->rewardedReady = c.video;
    SetTutorials(c.tutorial);
    // Replace and Remove bring the pool to the state of this row whatever the previous row left in
    // it.
    if (c.running)
      pool().ReplaceHarvestAccelerate(75.0f);
    else
      pool().RemoveHarvestAccelerate();
    // Written anew for each row, so a time left by an earlier row cannot hide that this call did
    // not touch the timer.
    ui->SetValue("harvest.accelerate.timer", "unchanged");
    UiUtils::UpdateHarvestAccelerate();
    // Names the row in any failure below, since all rows share the same checks.
    SCOPED_TRACE(std::to_string(c.m) + (c.running ? " running" : "") + (c.video ? " video" : "") +
                 (c.tutorial ? " tutorial" : ""));
    EXPECT_EQ(Text("harvest.accelerate"), c.state);
    // 75 seconds are shown as one minute and fifteen. Without a running boost the timer text is
    // not written at all.
    EXPECT_EQ(Text("harvest.accelerate.timer"), c.running ? "01:15" : "unchanged");
    EXPECT_EQ(SpriteName("harvest.collect.icon"), Sowmere::UtilVisualFactory::Instance().GetSprite(c.icon)->name);
  }
}

TEST_F(UiFacadeTest, ButtonsWithoutTheTutorialListAreDisabled) {
  // The buttons depend on the tutorial at index 4. With an empty list that entry does not exist,
  // and it then counts as not completed instead of being read out of range.
  config->tutorials.clear();
  mediation->rewardedReady = true;
  UiUtils::UpdateHarvestAccelerate();
  UiUtils::UpdateSeedBoost();
  EXPECT_EQ(Text("harvest.accelerate"), "disabled");
  EXPECT_EQ(Text("catalogue.boostbutton.state"), "disabled");
}

TEST_F(UiFacadeTest, TwoBoostEntitiesAreLoggedAndShowTheNoBoostRule) {
  mediation->rewardedReady = true;
  SetTutorials(true);
  // CreateEntity is used directly because the Replace calls of the other tests keep a single
  // boost, and this test needs two of each kind.
  pool().CreateEntity().AddHarvestAccelerate(10.0f);
  pool().CreateEntity().AddHarvestAccelerate(20.0f);
  pool().CreateEntity().AddSeedBoost(10.0f);
  pool().CreateEntity().AddSeedBoost(20.0f);
  // Opened after the entities are made, so that only the messages of the two updates are counted.
  Platform::ConsoleCapture console;
  UiUtils::UpdateHarvestAccelerate();
  UiUtils::UpdateSeedBoost();
  // With two candidates neither is taken as the running boost. The video and the tutorial are in
  // place, so the buttons show the offer as if no boost existed.
  EXPECT_EQ(Text("harvest.accelerate"), "readyX2");
  EXPECT_EQ(Text("catalogue.boostbutton.state"), "ready");
  // One error for each update: a second entity is reported once, not once per boost found.
  EXPECT_EQ(console.Count(Platform::LogType::Error), 2u);
}

// The permanent boost overrides everything, including a running one: the second row has all four
// inputs set and still expects "disabled". A temporary boost by itself is shown without video or
// tutorial.
TEST_F(UiFacadeTest, SeedButtonShowsARunningBoostOnlyWithoutThePermanentOne) {
  const struct {
    bool permanent, running, video, tutorial;
    const char* state;
  } cases[] = {
      {false, true, false, false, "active"}, {true, true, true, true, "disabled"},
      {false, false, true, true, "ready"},   {false, false, false, true, "disabled"},
      {false, false, true, false, "disabled"}, {true, false, true, true, "disabled"},
  };
  for (const auto& c : cases) {
    player().hasPermanentSeedBoost = c.permanent;
    mediation->rewardedReady = c.video;
    SetTutorials(c.tutorial);
    if (c.running)
      pool().ReplaceSeedBoost(3725.0f);
    else
      pool().RemoveSeedBoost();
    ui->SetValue("catalogue.boostbutton.timer", "unchanged");
    UiUtils::UpdateSeedBoost();
    EXPECT_EQ(Text("catalogue.boostbutton.state"), c.state);
    // The state is turned into a std::string first, because comparing two char pointers would
    // compare addresses and not text.
    EXPECT_EQ(Text("catalogue.boostbutton.timer"), std::string(c.state) == "active" ? "1:02:05" : "unchanged");
  }
}

TEST_F(UiFacadeTest, DailyChallengeButtonAndMenuShowWhatStandsOnTheBoard) {
  auto challenges = std::make_shared<ChallengesDouble>();
  Services::ServiceLocator::Instance().LoadServices(
      Services::ServiceBatch().Add<Sowmere::IDailyChallengeProvider>(challenges));
  // The double still answers that the challenge cannot be completed, so the normal pictures are
  // expected.
  UiUtils::UpdateDailyChallengeButton();
  auto& util = Sowmere::UtilVisualFactory::Instance();
  EXPECT_EQ(SpriteName("dailychallenge.button.bg"), util.GetSprite("dailychallenge_bg_normal")->name);
  EXPECT_EQ(SpriteName("dailychallenge.button.timer"), util.GetSprite("dailychallenge_timer_normal")->name);

  // The second argument is the same number that the challenge's orders and the crop image use
  // below, so this tomato matches its order exactly.
  AddCrop("tomato", 3);
  AddCrop("wheat", 1).isDestroy(true);  // on its way out: does not count
  auto challenge = std::make_shared<Sowmere::DailyChallenge>();
  // The value beside each id selects which form of the crop is wanted, not how many: tomato 3 is
  // expected under the name "Tomato Bush" and wheat 1 as "Wheat Seed".
  challenge->orders = {{"tomato", 3}, {"wheat", 1}};
  UiUtils::UpdateDailyChallengeMenu(challenge);
  EXPECT_EQ(Text("dailychallenge.list"), "dailychallenge.item.0,dailychallenge.item.1");
  EXPECT_EQ(Text("dailychallenge.item.0.name"), "Tomato Bush");
  EXPECT_EQ(Text("dailychallenge.item.1.name"), "Wheat Seed");
  EXPECT_EQ(SpriteName("dailychallenge.item.0.image"),
            Sowmere::CropVisualFactory::Instance().GetCropImage("tomato", 3, false)->name);
  EXPECT_EQ(*At("dailychallenge.item.0.checkmark.enabled").AsBool(), true);
  // A matching wheat crop exists but is marked for destruction, so its order stays open and its
  // pictures turn grey.
  EXPECT_EQ(*At("dailychallenge.item.1.checkmark.enabled").AsBool(), false);
  EXPECT_EQ(MaterialName("dailychallenge.item.0.product.material"), "default");
  EXPECT_EQ(MaterialName("dailychallenge.item.0.bg.material"), "default");
  EXPECT_EQ(MaterialName("dailychallenge.item.1.product.material"), "greyscale");
  EXPECT_EQ(MaterialName("dailychallenge.item.1.bg.material"), "greyscale");
  // The button's look comes from the provider's answer, which is still false, not from counting
  // the checkmarks.
  EXPECT_EQ(MaterialName("dailychallenge.button.material"), "greyscale");
  EXPECT_EQ(MaterialName("dailychallenge.button.coin.material"), "greyscale");
  // Each label exists in an enabled and a disabled version, and the two flags are always written
  // as opposites here, so exactly one of them shows.
  EXPECT_EQ(*At("dailychallenge.button.sellTextEnabled").AsBool(), false);
  EXPECT_EQ(*At("dailychallenge.button.sellTextDisabled").AsBool(), true);
  EXPECT_EQ(*At("dailychallenge.button.priceTextEnabled").AsBool(), false);
  EXPECT_EQ(*At("dailychallenge.button.priceTextDisabled").AsBool(), true);

  // The board stays as it was, with the wheat order still open. Only the provider's answer
  // changes, and that alone is enough to switch the button.
  challenges->completable = true;
  UiUtils::UpdateDailyChallengeButton();
  UiUtils::UpdateDailyChallengeMenu(challenge);
  EXPECT_EQ(SpriteName("dailychallenge.button.bg"), util.GetSprite("dailychallenge_bg_completed")->name);
  EXPECT_EQ(SpriteName("dailychallenge.button.timer"), util.GetSprite("dailychallenge_timer_completed")->name);
  EXPECT_EQ(MaterialName("dailychallenge.button.material"), "default");
  EXPECT_EQ(*At("dailychallenge.button.sellTextEnabled").AsBool(), true);

  // A challenge without orders changes nothing.
  ui->SetValue("dailychallenge.list", "kept");
  // Both a challenge with an empty order list and a null one end the call before the list is
  // written, so the marker stays.
  UiUtils::UpdateDailyChallengeMenu(std::make_shared<Sowmere::DailyChallenge>());
  UiUtils::UpdateDailyChallengeMenu(nullptr);
  EXPECT_EQ(Text("dailychallenge.list"), "kept");
}

TEST_F(UiFacadeTest, LevelUpPanelShowsWhatUnlocksAtTheNewLevel) {
  // Level 2: the bakery and the chicken unlock, no crop.
  player().xpLevel = 2;
  // A container without content is written as false and its name is left alone, which is why the
  // plant name is still missing after this call.
  UiUtils::UpdateLevelUpInfoPanel();
  EXPECT_EQ(*At("levelup.unlockedcontainer").AsBool(), true);
  EXPECT_EQ(*At("levelup.plantcontainer").AsBool(), false);
  EXPECT_FALSE(Written("levelup.plantname"));
  EXPECT_EQ(*At("levelup.buildingcontainer").AsBool(), true);
  EXPECT_EQ(Text("levelup.buildingname"), "bakery");
  EXPECT_EQ(SpriteName("levelup.buildingimage"),
            Sowmere::BuildingVisualFactory::Instance().GetBuildingSprite("bakery", 1)->name);
  EXPECT_EQ(*At("levelup.animalcontainer").AsBool(), true);
  EXPECT_EQ(Text("levelup.animalname"), "chicken");
  EXPECT_EQ(SpriteName("levelup.animalimage"),
            Sowmere::AnimalVisualFactory::Instance().GetPreviewSprite("chicken", 1)->name);
  EXPECT_EQ(Text("levelup.level"), "Level 2");
  // The expected amount comes from the rule itself, so the test checks that the panel shows the
  // rule's result and does not fix a number.
  EXPECT_EQ(Text("levelup.goldamount"), std::to_string(Sowmere::PlayerUtils::CalculateLevelUpBonusForLevel()));

  // Level 3: the wheat seed.
  player().xpLevel = 3;
  // The same context is used again without clearing it. The building and animal containers must be
  // written back to false, or the bakery and the chicken of level 2 would still show.
  UiUtils::UpdateLevelUpInfoPanel();
  EXPECT_EQ(*At("levelup.plantcontainer").AsBool(), true);
  EXPECT_EQ(Text("levelup.plantname"), "wheat seed");
  EXPECT_EQ(SpriteName("levelup.plantimage"),
            Sowmere::CropVisualFactory::Instance().GetCropImage("wheat", 1, false)->name);
  EXPECT_EQ(*At("levelup.buildingcontainer").AsBool(), false);
  EXPECT_EQ(*At("levelup.animalcontainer").AsBool(), false);
  EXPECT_EQ(Text("levelup.level"), "Level 3");
}

TEST_F(UiFacadeTest, LevelUpWithOnlyAnAnimalKeepsTheContainerClosed) {
  // An animal alone does not open the unlock container, and the animal's own keys are not written
  // either. The level and gold texts do not depend on it and are still filled in.
  player().xpLevel = 5;  // only the cow
  UiUtils::UpdateLevelUpInfoPanel();
  EXPECT_EQ(*At("levelup.unlockedcontainer").AsBool(), false);
  EXPECT_FALSE(Written("levelup.animalcontainer"));
  EXPECT_FALSE(Written("levelup.animalname"));
  EXPECT_EQ(Text("levelup.level"), "Level 5");
  EXPECT_EQ(Text("levelup.goldamount"), std::to_string(Sowmere::PlayerUtils::CalculateLevelUpBonusForLevel()));
}

TEST_F(UiFacadeTest, CustomPopupWritesOnlyTheButtonsGivenAndPlaysTheTapFirst) {
  // A label left by an earlier popup. An empty label with no callback switches button 1 off but
  // does not clear its text.
  ui->SetValue("custompopup.button1.text", "old label");
  std::vector<std::string> order;
  // The callback notes how many effects were recorded when it ran. "option2:1" therefore proves
  // that the tap sound came before the callback and not after it.
  UiUtils::ShowCustomPopup("Info", "not enough gold!", "", nullptr, "okay",
                           [&] { order.push_back("option2:" + std::to_string(effects.size())); }, 500.0f, true);
  EXPECT_EQ(Text("custompopup.title"), "Info");
  EXPECT_EQ(Text("custompopup.text"), "not enough gold!");
  EXPECT_EQ(*At("custompopup.closebutton.active").AsBool(), true);
  EXPECT_EQ(*At("custompopup.button1.active").AsBool(), false);
  EXPECT_EQ(Text("custompopup.button1.text"), "old label");
  EXPECT_FALSE(Written("custompopup.button1.listener"));
  EXPECT_EQ(*At("custompopup.button2.active").AsBool(), true);
  EXPECT_EQ(Text("custompopup.button2.text"), "okay");
  EXPECT_EQ(*At("custompopup.size").AsFloat(), 500.0f);
  // The context holds a wrapper that plays the sound and then calls the option. It has to be asked
  // for with exactly this const function type, as the stored object is looked up by its type.
  auto listener = At("custompopup.button2.listener").AsObject<const std::function<void()>>();
  // Stops the test here if the listener is missing, since the next statement dereferences it.
  ASSERT_TRUE(listener);
  (*listener)();
  EXPECT_EQ(effects, std::vector<std::string>{"uitap"});
  EXPECT_EQ(order, std::vector<std::string>{"option2:1"});
  EXPECT_EQ(ActiveMenu(), MenuType::CustomPopup);
}

TEST_F(UiFacadeTest, ItemDiscoveredPopupShowsTheItem) {
  auto sprite = std::make_shared<Platform::Sprite>();
  sprite->name = "tomato_4";
  UiUtils::ShowItemDiscoveredPopup("Tomato Plant", sprite);
  EXPECT_EQ(Text("itemdiscovered.text"), "Tomato Plant");
  // The very sprite passed in must reach the context, so the pointers are compared and not the
  // names.
  EXPECT_EQ(At("itemdiscovered.image").AsObject<Platform::Sprite>(), sprite);
  EXPECT_EQ(ActiveMenu(), MenuType::ItemDiscovered);
}

TEST_F(UiFacadeTest, ScreenshotFrameKeepsThePictureProportionsWithinTheScreen) {
  const struct {
    float w, h;
    Platform::Vector2 size;
  } cases[] = {{1000, 500, {880, 720}}, {1080, 1920, {880, 1450}}, {0, 100, {880, 280}}};
  for (const auto& c : cases) {
    auto shot = std::make_shared<Platform::Sprite>();
    shot->width = c.w;
    shot->height = c.h;
    // A new counter for each picture. The callback refers to it, so the share button is pressed
    // before the round ends.
    int shared = 0;
    UiUtils::ShowScreenshotSharePopup(shot, [&] { ++shared; });
    EXPECT_EQ(At("screenshotshare.image").AsObject<Platform::Sprite>(), shot);
    ASSERT_TRUE(At("screenshotshare.size").AsVector2());
    EXPECT_FLOAT_EQ(At("screenshotshare.size").AsVector2()->x, c.size.x);
    EXPECT_FLOAT_EQ(At("screenshotshare.size").AsVector2()->y, c.size.y);
    (*At("screenshotshare.sharebutton").AsObject<const std::function<void()>>())();
    EXPECT_EQ(shared, 1);
  }
  // The recorded effects add up over the rounds: one tap for each of the three presses.
  EXPECT_EQ(effects, (std::vector<std::string>{"uitap", "uitap", "uitap"}));
  EXPECT_EQ(ActiveMenu(), MenuType::ScreenshotShare);
}

TEST_F(UiFacadeTest, CatalogueTabIsNoneUntilOneIsShown) {
  EXPECT_EQ(UiUtils::GetCurrentCatalogueTab(), "none");
  // Asking for a tab makes it the current one even when no list is built for it.
  UiUtils::UpdateCatalogueItems("catalogue_shopTab");
  EXPECT_EQ(UiUtils::GetCurrentCatalogueTab(), "catalogue_shopTab");
  EXPECT_FALSE(Written("catalogue.content"));  // only the crop tab has a list here
  // Setting the tab only stores the name, and any string is accepted.
  UiUtils::SetCurrentCatalogueTab("x");
  EXPECT_EQ(UiUtils::GetCurrentCatalogueTab(), "x");
  UiUtils::UpdateCatalogueItems("catalogue_cropTab");
  EXPECT_TRUE(Written("catalogue.content"));
}

TEST_F(UiFacadeTest, XpBarPassesThroughFullAfterALevelUp) {
  // 0.9 shown; the new level's fraction is 4 / 20 = 0.2.
  ui->SetValue("player.xpProgress", 0.9f);
  // The target 0.2 lies below the 0.9 on show, which is how a level gained in between looks to the
  // bar. It must first fill up to 1 and then climb from 0, not run backwards.
  player().xpAfterCurrentLevel = 4;
  UiUtils::Player::UpdateXp();
  EXPECT_EQ(*At("player.xpLevel").AsInt(), 1);
  auto progress = [&] { return *At("player.xpProgress").AsFloat(); };
  // The checks stand at 0.75, 0.85, 1.6 and 1.75 seconds in total. The first lies just before the
  // end of the rise at 0.8, the second just after it, the third before the end of the climb at 1.7
  // and the last after it.
  Run(0.75f);
  EXPECT_GT(progress(), 0.9f);
  EXPECT_LT(progress(), 1.0f);
  // The rise to 1 takes 1 - 0.2 = 0.8 s; the climb from 0 takes 0.9 s.
  Run(0.1f);
  // The bar was above 0.9 a moment ago, so a value below 0.2 means it has started again from 0.
  EXPECT_LT(progress(), 0.2f);
  Run(0.75f);
  EXPECT_LT(progress(), 0.2f);
  Run(0.15f);
  EXPECT_FLOAT_EQ(progress(), 0.2f);
  // Once the target is reached, no tween may be left on the host object, or it would go on writing
  // to the key.
  EXPECT_FALSE(Platform::Tweens::IsTweening(*Platform::GameObject::Find(UiFacade::XP_TWEEN_HOST)));
}

TEST_F(UiFacadeTest, XpBarRisesOverOneSecondAndARefreshRestartsFromWhatIsShown) {
  player().xpAfterCurrentLevel = 10;  // 10 / 20
  UiUtils::Player::UpdateXp();
  // Half of the second has passed and the target is 0.5, so the bar must be somewhere between,
  // whatever curve the tween follows.
  Run(0.5f);
  const float halfway = *At("player.xpProgress").AsFloat();
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 0.5f);
  player().xpAfterCurrentLevel = 15;  // 0.75: the running tween is cancelled
  UiUtils::Player::UpdateXp();
  // The second update gets a full second of its own: at 0.95 the bar is still short of 0.75 and at
  // 1.05 it has arrived. Had it only used up the rest of the first tween, it would be there
  // already.
  Run(0.95f);
  EXPECT_LT(*At("player.xpProgress").AsFloat(), 0.75f);
  Run(0.1f);
  EXPECT_FLOAT_EQ(*At("player.xpProgress").AsFloat(), 0.75f);
}

TEST_F(UiFacadeTest, AnEmptyLevelTableShowsAnEmptyBar) {
  // The only entry is 0, so the fraction would be 3 / 0. The bar must settle at 0 and not at
  // infinity.
  config->orders->xpForNextLevel = {0.0f};
  player().xpAfterCurrentLevel = 3;
  UiUtils::Player::UpdateXp();
  Run(1.1f);
  EXPECT_EQ(*At("player.xpProgress").AsFloat(), 0.0f);
}

TEST_F(UiFacadeTest, GoldCountsUpOverOneSecondAndOverlappingTweensEndAtTheLatest) {
  // Nothing is shown yet, so the count starts from 0 and heads for the 120 of the saved game.
  UiUtils::Player::UpdateGold();  // 0 -> 120
  Run(0.5f);
  const int halfway = *At("player.gold").AsInt();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 120);
  player().softCurrency = 500;
  UiUtils::Player::UpdateGold();  // from what is shown to 500; the first tween goes on
  // 1.05 seconds after the start the first tween has ended at 120, but the second, begun at 0.5,
  // still runs until 1.5. Both write the same key, so the one that ends last decides the final
  // number.
  Run(0.55f);
  EXPECT_LT(*At("player.gold").AsInt(), 500);
  Run(0.5f);
  EXPECT_EQ(*At("player.gold").AsInt(), 500);
}

TEST_F(UiFacadeTest, GoldBeyondAFloatsPrecisionEndsExact) {
  // This is 2^24 + 1, and a float would round it to 16777216. The tween may count in floats on the
  // way, but its last step has to write the integer itself.
  player().softCurrency = 16777217;  // not a float
  UiUtils::Player::UpdateGold();
  Run(1.1f);
  EXPECT_EQ(*At("player.gold").AsInt(), 16777217);
  // The largest int. As a float it becomes 2147483648, which no longer fits an int, so the exact
  // end value matters here too.
  player().softCurrency = 2147483647;
  UiUtils::Player::UpdateGold();
  Run(1.1f);
  EXPECT_EQ(*At("player.gold").AsInt(), 2147483647);
}

TEST_F(UiFacadeTest, FullRefreshWritesTheWholeHud) {
  // Without the finished tutorial both boost buttons must come out disabled, which gives the full
  // refresh fixed states to be checked against.
  SetTutorials(false);
  UiUtils::UpdateContext();
  // A full refresh moves from "none" to the crop tab, the one that has a list to write.
  EXPECT_EQ(UiUtils::GetCurrentCatalogueTab(), "catalogue_cropTab");
  EXPECT_TRUE(Written("catalogue.content"));
  EXPECT_TRUE(Written("storage.popup.list.content"));
  EXPECT_EQ(*At("player.xpLevel").AsInt(), 1);
  EXPECT_EQ(Text("harvest.accelerate"), "disabled");
  EXPECT_EQ(Text("catalogue.boostbutton.state"), "disabled");
  EXPECT_TRUE(Written("dailychallenge.button.bg"));
  // Gold and experience arrive through tweens of about a second, so their final values can be read
  // only after it. The other keys are written at once and are checked before this wait.
  Run(1.1f);
  EXPECT_EQ(*At("player.gold").AsInt(), 120);
  // The saved game has 5 points of the 20 needed, so the bar ends at 0.25.
  EXPECT_FLOAT_EQ(*At("player.xpProgress").AsFloat(), 5.0f / 20.0f);
}

TEST_F(UiFacadeTest, WithoutTheUiContextNothingIsWrittenAndTheErrorIsLogged) {
  // From here on the fixture's pointer to the context dangles, so the test looks only at the log
  // and reads no key back.
  Platform::GameObject::DestroyImmediate(&ui->gameObject());
  Platform::ConsoleCapture console;
  UiUtils::UpdateStorage();
  UiUtils::Player::UpdateGold();
  EXPECT_TRUE(console.Contains("the binding context \"ui\" is missing", Platform::LogType::Error));
}

TEST_F(UiFacadeTest, TheRulesPresentAndPopThroughTheMenuPort) {
  // The static port is what the simulation's rules call. The fixture's menu manager must be the
  // one that answers, because ActiveMenu asks that manager directly.
  EXPECT_TRUE(Sowmere::MenuManagerPort::PresentMenu(MenuType::ItemInfo));
  EXPECT_EQ(ActiveMenu(), MenuType::ItemInfo);
  EXPECT_FALSE(Sowmere::MenuManagerPort::PresentMenu(MenuType::ItemInfo));  // already active
  // InGame was presented in SetUp beneath the popup, so taking the popup off brings it back.
  Sowmere::MenuManagerPort::Pop();
  EXPECT_EQ(ActiveMenu(), MenuType::InGame);
}

TEST_F(UiFacadeTest, FormatsGoThroughTheFacade) {
  // 2.15 million comes out as "2.1m", with one decimal and not rounded up to 2.2.
  EXPECT_EQ(UiUtils::FormatGold(2150000), "2.1m");
  EXPECT_EQ(UiUtils::FormatTime(Platform::TimeSpan::FromSeconds(61)), "01:01");
}

}  // namespace
