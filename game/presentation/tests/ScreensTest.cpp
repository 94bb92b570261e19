// The screens as a player meets them: the real widget trees of the layouts,
// pressed through their buttons, over the facade and the farm rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "game/presentation/binding/Components.h"
#include "game/presentation/input/InputController.h"
#include "game/presentation/menus/GameMenus.h"
#include "game/presentation/menus/ItemPopups.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "platform/core/Clock.h"
#include "platform/device/Device.h"
#include "platform/input/Touch.h"

namespace {

using namespace UiFacadeTesting;
using namespace TarvellGames::Sowmere;
namespace Comp = TarvellGames::DataBinding::Components;

class ScreensTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Set before the layouts are built, so art and data are looked up in the test assets.
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    // The tutorial rectangles and the touch positions in these tests are worked out for this size;
    // another size would break their numbers.
    Platform::Device::SetScreen(1080, 1920);
    // The facade and the services are in place before the layouts are built and before the first
    // frame, so screens that use them on waking or on their first run find them.
    facade = UiFacade::Register();
    mediation = std::make_shared<MediationDouble>();
    MediationManagerPort::SetImplementation(mediation);
    Services::ServiceLocator::Instance().LoadServices(
        Services::ServiceBatch().Add<TarvellGames::Framework::Services::AudioService::IAudio>(
            std::make_shared<RecordingAudio>(effects)));
    // ScreensParent is virtual: a derived fixture can supply an object carrying its own "ui"
    // context, which the lookup on the next line then returns.
    screens = &MenuLayouts::Build(ScreensParent());
    ui = TarvellGames::DataBinding::Core::ContextManager::Inst()["ui"];
    manager = MenuManager::instance();
    // Two frames for the root menu, linked in the first and shown in the second, before the HUD is
    // requested on top of it.
    Step();
    Step();
    manager->PresentMenu(MenuType::InGame);
    Step();
    Step();  // the HUD's first run wires its buttons
  }
  void TearDown() override {
    // Takes the doubles out of the process-wide slots before the base fixture is torn down, so the
    // next test starts without them.
    MediationManagerPort::SetImplementation(nullptr);
    UiFacade::Unregister();
    GameFixture::TearDown();
  }
  void Step() { Platform::Engine::Current().Step(1.0f / 60.0f); }
  // Where the screens are built (an object that may carry the "ui" context).
  virtual Platform::GameObject* ScreensParent() { return nullptr; }

  // The active object of that name under the screens ("Menu/Name" for one under Menu).
  Platform::GameObject* Find(const std::string& name, Platform::GameObject* from = nullptr) {
    // Without a start object the search begins at the root of the screens. Inactive children are
    // skipped together with everything below them, so a null result means either missing or
    // hidden, and tests use it for both.
    if (!from) from = screens;
    const auto slash = name.find('/');
    // With no slash the position is npos and substr returns the whole name. "ShopMenu/CloseButton"
    // gives "ShopMenu" here and searches for "CloseButton" below it, at whatever depth.
    const std::string head = name.substr(0, slash);
    for (auto* child : from->children()) {
      if (!child->activeInHierarchy()) continue;
      if (child->name() == head) {
        if (slash == std::string::npos) return child;
        if (auto* found = Find(name.substr(slash + 1), child)) return found;
      }
      // Goes on with the full name, so the first part of a path may lie deep in the tree. It also
      // runs when the head matched but the rest was not found under it.
      if (auto* found = Find(name, child)) return found;
    }
    return nullptr;
  }
  // Presses the button and lets the presentations run.
  void Press(const std::string& name) {
    auto* go = Find(name);
    // An ASSERT in a helper leaves only the helper. After a failed Press the test continues, so
    // later failures may just follow from this one.
    ASSERT_NE(go, nullptr) << name;
    auto* button = go->GetComponent<Platform::UI::Button>();
    ASSERT_NE(button, nullptr) << name;
    button->Press();
    // The first step shows a menu that the click requested; the second gives that menu its first
    // run, in which its buttons are wired. With one step, a following Press could hit a button
    // that does nothing.
    Step();
    Step();
  }
  // A challenge provider with the player's challenge of an hour from now.
  std::shared_ptr<DailyChallengeProvider> StartHourChallenge() {
    auto provider = std::make_shared<DailyChallengeProvider>();
    Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<IDailyChallengeProvider>(provider));
    auto challenge = std::make_shared<DailyChallenge>();
    challenge->startDate = Platform::DateTime::Now();
    challenge->endDate = Platform::DateTime::Now() + Platform::TimeSpan::FromSeconds(3600);
    // The provider is registered first and the challenge is given to the player directly. The
    // provider is returned so that a test can raise its expiry event by hand.
    player().dailyChallenge = challenge;
    return provider;
  }
  // Dereferences the active menu, so it may be called only while some menu is open; SetUp ends
  // with the HUD active.
  MenuType Active() const { return manager->activeMenu()->type(); }

  Platform::GameObject* screens = nullptr;
  TarvellGames::DataBinding::Core::Context* ui = nullptr;
  MenuManager* manager = nullptr;
  std::shared_ptr<UiFacade> facade;
  std::shared_ptr<MediationDouble> mediation;
  // Handed to the recording audio service in SetUp. Tests read its last entry as the most recent
  // sound, so it must not be empty at that point.
  std::vector<std::string> effects;
};

// Where a touch reaches a screen object: the centre of its rectangle.
Platform::Vector2 PixelOf(Platform::GameObject& go) {
  // Corners 0 and 2 lie diagonally opposite each other, so their mean is the centre whatever the
  // pivot of the rectangle.
  Platform::Vector3 c[4];
  Platform::UI::RectTransform::Of(go).GetWorldCorners(c);
  return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

TEST_F(ScreensTest, TheHarvesterButtonStartsASweepOnlyOnTheHudAndOutsideOtherTutorialSteps) {
  auto* button = Find("InGameMenu/HarvesterButton");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetComponent<HarvesterButton>(), nullptr);
  auto* collector = button->GetComponent<HarvesterButton>()->collectorImage;
  ASSERT_NE(collector, nullptr);
  auto& input = Platform::GameObject::Create("InputController").AddComponent<InputController>();
  Platform::Finger finger;
  // Start and current position are equal, which makes the finger a fresh touch with no drag;
  // isOverGui is set because it rests on a button.
  finger.screenPosition = finger.startScreenPosition = PixelOf(*button);
  finger.isOverGui = true;
  struct Case {
    const char* tutorial;
    // Null means that the HUD itself is on top. A name is pressed before the check and the menu it
    // opened is popped after it, so each case starts on the HUD.
    const char* menuOver;  // a button that opens a menu over the HUD first
    bool sweeps;
  };
  const Case cases[] = {
      {"", nullptr, true},
      {"Harvest1", nullptr, true},
      {"Plant1", nullptr, false},
      {"", "InGameMenu/SettingsButton", false},
      {"Harvest1", "InGameMenu/ShopButton", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tutorial) + " " + (c.menuOver ? c.menuOver : "HUD"));
    std::string tutorial = c.tutorial;
    // The hook is static and outlives this test. The lambda holds its own copy of the text, and
    // the hook is set back to null after the loop so that later tests do not see the last case.
    InputController::activeTutorialId = [tutorial] { return tutorial; };
    if (c.menuOver) Press(c.menuOver);
    // Compares two booleans, so a refused sweep may be classified as any other input type.
    EXPECT_EQ(input.GetInputType(finger) == InputType::HARVESTER, c.sweeps);
    if (c.menuOver) manager->Pop();
    Step();
  }
  InputController::activeTutorialId = nullptr;

  // A finger on it: the sweep runs, the collector hides while it is held.
  Platform::Touches::Down(0, finger.screenPosition);
  Step();
  EXPECT_EQ(input.currentInputType, InputType::HARVESTER);
  EXPECT_EQ(Pools::sharedInstance().game->inputStatus().status, "harvester");
  EXPECT_FALSE(collector->activeSelf());
  // Drags well away from the button. The sweep has to follow the finger to its release and not end
  // when the finger leaves the button.
  Platform::Touches::Move(0, finger.screenPosition + Platform::Vector2(300, 0));
  Step();
  Platform::Touches::Up(0, finger.screenPosition + Platform::Vector2(300, 0));
  Step();
  Step();
  // Releasing the finger returns the game to its normal selecting state, and the collector image,
  // hidden during the sweep, is back.
  EXPECT_EQ(Pools::sharedInstance().game->inputStatus().status, "gridSelecting");
  EXPECT_TRUE(collector->activeSelf());
}

struct ScreenRect {
  float x0, y0, x1, y1;
  // The comparisons are strict, so rectangles that only share an edge do not overlap: 0 to 100 and
  // 100 to 200 fail at 100 < 100.
  bool Overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  Platform::Vector2 Centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// Rectangles of the tutorial script on the 1080 x 1920 screen: placed ones
// by their centre, holes by their lower-left corner (origin at the centre).
ScreenRect FromCentre(Platform::Vector2 c, Platform::Vector2 size) {
  // Adds half the screen, 540 and 960, to move the origin from the centre to the lower-left
  // corner. A 200 x 100 rectangle centred at (0, 0) becomes 440, 910 to 640, 1010.
  return {540 + c.x - size.x / 2, 960 + c.y - size.y / 2, 540 + c.x + size.x / 2, 960 + c.y + size.y / 2};
}
ScreenRect FromCorner(const Platform::UI::Rect& r) {
  // The same shift without halving, as x and y already name a corner: (-540, -960) maps to (0, 0),
  // the corner of the screen.
  return {540 + r.x, 960 + r.y, 540 + r.x + r.width, 960 + r.y + r.height};
}
ScreenRect RectOf(Platform::GameObject& go) {
  Platform::Vector3 c[4];
  // World corners are already in screen pixels on these layouts, so unlike the script's rectangles
  // they need no shift.
  Platform::UI::RectTransform::Of(go).GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x, c[2].y};
}

TEST_F(ScreensTest, TheShippedTutorialsHolesLieOnWhatTheyPointAtAndItsGuideCoversNeitherTextNorTarget) {
  ConfigUtils::InitTutorialData();
  // Opened only to learn the unscaled size of the guide's picture, which the script does not give.
  // It is destroyed again before the HUD is measured.
  auto* panel = TutorialPanel::Show(manager->gameObject());
  ASSERT_NE(panel, nullptr);
  const Platform::Vector2 guide = panel->characterImage->sizeDelta();
  panel->Destroy();
  // The HUD controls a step points at: its hole is centred on them.
  const std::map<std::string, std::string> targets = {{"Harvest1", "InGameMenu/HarvesterButton"},
                                                      {"Bread1", "InGameMenu/ShopButton"},
                                                      {"Plant1", "InGameMenu/CatalogueScrollRect"}};
  int checked = 0;
  for (const auto& step : ConfigUtils::config()->tutorials) {
    SCOPED_TRACE(step->id);
    // popupRect holds a centre in x and y, while the highlight rectangles further down hold a
    // corner. Mixing up the two helpers would shift a rectangle by half its size.
    const ScreenRect text = FromCentre({step->popupRect.x, step->popupRect.y}, {step->popupRect.width, step->popupRect.height});
    const ScreenRect character = FromCentre(step->characterPosition, {guide.x * step->characterScale.x, guide.y * step->characterScale.y});
    if (step->showCharacter) {
      EXPECT_FALSE(character.Overlaps(text)) << "the guide covers the step's text";
    }
    // A step may have several holes, and each must stay clear of the text and, if it is shown, of
    // the guide.
    for (const auto& h : step->highlightRects) {
      const ScreenRect hole = FromCorner(h);
      EXPECT_FALSE(text.Overlaps(hole)) << "the text covers what the step points at";
      if (step->showCharacter) {
        EXPECT_FALSE(character.Overlaps(hole)) << "the guide covers what the step points at";
      }
    }
    // Only steps dismissed by a click have a button of their own to place. It must not lie over a
    // HUD control, or the player could not tell which of the two is meant.
    if (step->dismissWhen == "button_click") {
      const ScreenRect b = FromCentre({step->buttonRect.x, step->buttonRect.y}, {step->buttonRect.width, step->buttonRect.height});
      for (const char* hud : {"InGameMenu/ShopButton", "InGameMenu/StorageButton", "InGameMenu/ScreenshotButton",
                              "InGameMenu/HarvestAccelerateButton", "InGameMenu/SeedBoostButton", "InGameMenu/HarvesterButton"})
        EXPECT_FALSE(b.Overlaps(RectOf(*Find(hud)))) << "the step's button lies over " << hud;
    }
    auto target = targets.find(step->id);
    // Steps without a HUD target end here; the overlap checks above have already covered them.
    if (target == targets.end()) continue;
    auto* go = Find(target->second);
    ASSERT_NE(go, nullptr);
    ScreenRect aim = RectOf(*go);
    // The target is the whole catalogue strip, but the step points at one entry. The rectangle is
    // cut to its leftmost 214 pixels, so its centre is 107 pixels from the left edge.
    if (step->id == "Plant1") aim = {aim.x0, aim.y0, aim.x0 + 214, aim.y1};  // the catalogue's first item
    bool centred = false;
    for (const auto& h : step->highlightRects) {
      const Platform::Vector2 d = FromCorner(h).Centre() - aim.Centre();
      // One matching hole is enough, and it may be off by up to 12 pixels on each axis.
      centred = centred || (std::abs(d.x) <= 12 && std::abs(d.y) <= 12);
    }
    EXPECT_TRUE(centred) << "a hole is centred on " << target->second;
    ++checked;
  }
  // Guards the loop itself: if a step id were renamed, its target check would be skipped silently
  // and the test would pass without having looked.
  EXPECT_EQ(checked, 3);
}

TEST_F(ScreensTest, TheShopStepOfTheBreadTutorialIsDrawnOverTheShopAndItsTapReachesTheBakery) {
  ConfigUtils::InitTutorialData();
  std::shared_ptr<TutorialData> step;
  for (const auto& s : ConfigUtils::config()->tutorials)
    if (s->id == "BuildingButton1") step = std::make_shared<TutorialData>(*s);
  ASSERT_TRUE(step);
  // The step is a copy, so clearing its conditions and delay leaves the shared configuration as it
  // was. Without them the first Update shows the overlay at once.
  step->conditions = {};
  step->delay = 0;
  Press("InGameMenu/ShopButton");
  // Selects the tab that lists buildings. The bakery's entry must exist before the overlay is
  // placed over it.
  Press("ShopMenu/building");
  ASSERT_EQ(Active(), MenuType::Shop);
  // The tutorial context is static. It is reset before the controller is made and again at the
  // end, so triggers do not carry over between tests.
  TutorialController::ResetContextForTests();
  TutorialController tutorial({step});
  tutorial.menuRoot = manager->gameObject().ref();
  tutorial.Enable();
  tutorial.Update(0);
  auto* overlay = tutorial.overlay();
  ASSERT_NE(overlay, nullptr);
  auto* shop = Find("ShopMenu");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(overlay->gameObject().parent(), &manager->gameObject());
  // Both are children of the manager's object, where a later sibling is drawn on top. A lower
  // index would hide the overlay behind the open shop.
  EXPECT_GT(overlay->gameObject().GetSiblingIndex(), shop->GetSiblingIndex()) << "drawn over the shop";
  auto* list = Find("ShopMenu/ScrollView")->GetComponent<Comp::ListComponentBinding>();
  ASSERT_FALSE(list->GetCurrentListItems().empty());
  auto* first = list->GetCurrentListItems().front();
  EXPECT_EQ(*ui->GetValue(first->ContextPath() + ".id").AsString(), "bakery");
  // Hits are ordered from the top down. The overlay must come first, and the check that follows
  // shows that the touched point is inside its hole.
  const auto hits = Platform::UI::EventSystem::RaycastAll(PixelOf(first->gameObject()));
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject, &overlay->gameObject()) << "the overlay takes the touch first";
  EXPECT_TRUE(overlay->IsHighlighted(PixelOf(first->gameObject()).x, PixelOf(first->gameObject()).y))
      << "the bakery lies in the step's hole";
  TutorialController::ResetContextForTests();
}

// The HUD writes the daily challenge's timer only while the challenge's item
// shows; each time the item comes to show, whatever shows it, the timer follows.
TEST_F(ScreensTest, TheChallengeTimerIsWrittenEachTimeItsItemShows) {
  // Time stands still except for the Advance calls below, so the expected text can be computed
  // again right after a step without drifting.
  Platform::ManualClock clock(1'798'448'400'000);
  StartHourChallenge();
  auto challenge = player().dailyChallenge;
  auto* hud = dynamic_cast<InGameMenu*>(manager->activeMenu());
  ASSERT_NE(hud, nullptr);
  auto* item = hud->DailyChallengeItem.get();
  auto* label = hud->DailyChallengeTimer.get();
  ASSERT_TRUE(item && label);
  ASSERT_FALSE(item->activeSelf());
  // Half a second of frames at 60 per second, long enough for a periodic update to fire if one
  // were running.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_EQ(label->text, "") << "nothing is written while the item is hidden";
  // The second round matters: a timer that is written only the first time its item shows would
  // pass the first.
  for (int shown = 0; shown < 2; ++shown) {
    clock.Advance(61);
    item->SetActive(true);
    Step();
    EXPECT_EQ(label->text, UiUtils::FormatTime(challenge->GetRemainingTime()));
    // Moves the clock while the item stays visible, so the text must follow during the display and
    // not just at its start.
    clock.Advance(1);
    Step();
    EXPECT_EQ(label->text, UiUtils::FormatTime(challenge->GetRemainingTime()));
    const std::string left = label->text;
    item->SetActive(false);
    // The time left has changed, so any write while the item is hidden would alter the text
    // compared below.
    clock.Advance(5);
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(label->text, left);
  }
}

TEST_F(ScreensTest, TheHudNamesItsStorageButtonForTheTutorialAndTheProductFlights) {
  EXPECT_EQ(UiUtils::GetContextObject("tutorialref.storageButton"), Find("InGameMenu/StorageButton"));
  // Without this check the line above would also pass if both sides were null.
  EXPECT_NE(Find("InGameMenu/StorageButton"), nullptr);
}

TEST_F(ScreensTest, TheHudsButtonsOpenTheirMenusAndEachCloseButtonReturnsToIt) {
  struct Case {
    const char* button;
    MenuType opened;
    const char* close;
  };
  const Case cases[] = {
      {"InGameMenu/ShopButton", MenuType::Shop, "ShopMenu/CloseButton"},
      {"InGameMenu/StorageButton", MenuType::Storage, "StorageMenu/CloseButton"},
      {"InGameMenu/SettingsButton", MenuType::Settings, "SettingsMenu/CloseButton"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Emptied so that the last sound found after the round comes from this menu and not from the
    // previous one.
    effects.clear();
    Press(c.button);
    EXPECT_EQ(Active(), c.opened);
    Press(c.close);
    EXPECT_EQ(Active(), MenuType::InGame);
    EXPECT_EQ(effects.back(), "uiclose");
  }
  // Credits is opened from Settings, so its back button must lead to Settings, its presenter, and
  // not straight to the HUD.
  Press("SettingsButton");
  Press("SettingsMenu/CreditsButton");
  EXPECT_EQ(Active(), MenuType::Credits);
  Press("CreditsMenu/BackButton");
  EXPECT_EQ(Active(), MenuType::Settings);
}

TEST_F(ScreensTest, TheLevelUpBonusIsPaidOnceWhicheverButtonClosesThePopup) {
  struct Case {
    const char* button;
    bool popupOverIt;  // another popup opens over the level-up popup and closes first
  };
  const Case cases[] = {{"LevelUpMenu/OkButton", false}, {"LevelUpMenu/CloseButton", false}, {"LevelUpMenu/OkButton", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.popupOverIt ? " after a popup over it" : ""));
    // Gold and bonus are read again in each round, because the previous round has already paid and
    // the amounts add up.
    const int before = player().softCurrency;
    const int bonus = PlayerUtils::CalculateLevelUpBonusForLevel();
    manager->PresentMenu(MenuType::LevelUp);
    Step();
    Step();
    if (c.popupOverIt) {
      UiUtils::ShowCustomPopup("Info", "hello", "", nullptr, "okay", nullptr, 500.0f, true);
      Step();
      Step();
      Press("CustomPopupMenu/CloseButton");
      EXPECT_EQ(Active(), MenuType::LevelUp);
      // Opening another popup on top sends the level-up popup its disappear callbacks although it
      // is still in the chain. Payment tied to those callbacks would come too early here and a
      // second time at the real close.
      EXPECT_EQ(player().softCurrency, before) << "nothing paid while the popup is still open";
    }
    Press(c.button);
    EXPECT_EQ(Active(), MenuType::InGame);
    EXPECT_EQ(player().softCurrency, before + bonus);
  }
}

TEST_F(ScreensTest, ACatalogueItemPressedOnTheHudBuysItsCrop) {
  MakeBoard(3, 3, {{0, 0}, {1, 0}, {2, 0}});
  UiUtils::Crop::UpdateCropCatalogue();
  Step();
  auto* list = Find("InGameMenu/CatalogueScrollRect")->GetComponent<Comp::ListComponentBinding>();
  ASSERT_FALSE(list->GetCurrentListItems().empty());
  // Counts on every call, so the value read after the press is current.
  auto crops = [&] { return pool().GetGroup(GameMatcher::Crop())->count(); };
  list->GetCurrentListItems().front()->gameObject().GetComponent<Platform::UI::Button>()->Press();
  EXPECT_EQ(crops(), 1);
  // The player starts with 120 gold and the first catalogue entry costs 10, which leaves 110.
  EXPECT_EQ(player().softCurrency, 120 - 10);
}

TEST_F(ScreensTest, ACatalogueEntryBuysByItsTypeThroughTheFarmsRules) {
  MakeBoard(3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
  auto& entry = Platform::GameObject::Create("Entry", screens);
  entry.SetActive(false);  // it wakes with its path set
  entry.AddComponent<Platform::UI::RectTransform>();
  auto* button = &entry.AddComponent<Platform::UI::Button>();
  entry.AddComponent<Comp::CatalogueItemBinding>().path = "test.entry.data";
  entry.SetActive(true);
  Step();  // its first run wires the click
  struct Case {
    std::vector<std::string> data;
    int gold;  // after the click
    // Totals since the start of the test, not changes per case. Each row builds on the one before
    // it, so the order of the rows matters.
    int crops, decorations, buildings;
  };
  // Gold goes from 120 to 110 for the tomato and to 60 for the bench. The remaining rows are
  // refusals, so 60 gold, one crop and one decoration must stay as they are. The last row shows
  // that the kind is matched with its exact case.
  const Case cases[] = {
      {{"crop", "tomato"}, 110, 1, 0, 0},
      {{"decoration", "bench"}, 60, 1, 1, 0},
      {{"building", "bakery"}, 60, 1, 1, 0},  // the bakery opens at level 2: refused
      {{"animal", "chicken"}, 60, 1, 1, 0},   // not a catalogue kind
      {{"crop", ""}, 60, 1, 1, 0},
      {{"Crop", "tomato"}, 60, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data[0] + " " + c.data[1]);
    // The value is a list of two texts, kind and id, and is replaced under the same path. The
    // entry must use the value present at the click, not the one it was built with.
    ui->SetValue("test.entry.data", TarvellGames::DataBinding::Core::Value(c.data));
    button->Press();
    Step();
    EXPECT_EQ(player().softCurrency, c.gold);
    EXPECT_EQ(pool().GetGroup(GameMatcher::Crop())->count(), c.crops);
    EXPECT_EQ(pool().GetGroup(GameMatcher::Decoration())->count(), c.decorations);
    EXPECT_EQ(pool().GetGroup(GameMatcher::Building())->count(), c.buildings);
  }
}

TEST_F(ScreensTest, SellingACropConfirmsInTheGenericPopupAndReturnsToTheHud) {
  MakeBoard(3, 3, {{0, 0}});
  Entity crop = AddCrop("tomato", 3, 5);
  UiUtils::Crop::EnableItemInfoPanel(crop);
  Step();
  Step();
  ASSERT_EQ(Active(), MenuType::ItemInfo);
  Press("ItemInfoMenu/SellButton");
  ASSERT_EQ(Active(), MenuType::CustomPopup);
  EXPECT_EQ(*ui->GetValue("custompopup.title").AsString(), "Sell");
  Press("CustomPopupMenu/Button1");  // "no": back to the crop's popup
  EXPECT_EQ(Active(), MenuType::ItemInfo);
  // The first answer has to leave the crop untouched. The sale is then confirmed on the same crop,
  // which shows that refusing left the popup usable.
  EXPECT_FALSE(crop.isCompost());
  Press("ItemInfoMenu/SellButton");
  Press("CustomPopupMenu/Button2");
  EXPECT_TRUE(crop.isCompost());
  // Confirming closes the question and the crop's own popup together, since the crop it described
  // has been sold.
  EXPECT_EQ(Active(), MenuType::InGame);
}

TEST_F(ScreensTest, ACropSpeedUpActsOnTheCropOfTheClickAndIsRefusedBeforeTheVideoWhenItCannotBePaid) {
  struct RecordingMediation : MediationDouble {
    // Callbacks are kept instead of run, so the test decides when a video ends and can change
    // things in between.
    std::vector<std::function<void()>> shown;
    void ShowRewardedVideo(std::function<void()> callback) override { shown.push_back(std::move(callback)); }
  };
  auto videos = std::make_shared<RecordingMediation>();
  videos->rewardedReady = true;
  MediationManagerPort::SetImplementation(videos);
  Entity seedling = AddCrop("tomato", 1, 0, 5.0f);
  UiUtils::Crop::EnableItemInfoPanel(seedling);
  Step();
  Step();
  Press("ItemInfoMenu/AccelerateButton");
  ASSERT_EQ(videos->shown.size(), 1u);
  // The info panel works on a "current crop" that can change while the video plays. The reward
  // must go to the crop captured at the click.
  UiUtils::Crop::SetCurrentCrop(AddCrop("tomato", 2, 0));  // another crop became current meanwhile
  videos->shown[0]();
  // The seedling was added at level 1, and one speed-up raises it to 2.
  EXPECT_EQ(seedling.crop().data->level, 2) << "the seedling of the click sprouted";

  UiUtils::Crop::SetCurrentCrop(seedling);
  // The rewarded video is still ready, so only the missing gold can stop the speed-up.
  player().softCurrency = 0;  // the quick-grow cost is not covered
  Press("ItemInfoMenu/AccelerateButton");
  // The count is unchanged from the first click: the rules are asked before the video is shown, so
  // no one watches it for nothing.
  EXPECT_EQ(videos->shown.size(), 1u) << "no video for a speed-up the rules refuse";
  EXPECT_EQ(*ui->GetValue("custompopup.text").AsString(), "not enough gold!");
}

TEST_F(ScreensTest, AShopPurchaseClosesTheShopAndARefusedOneLeavesItOpen) {
  MakeBoard(3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
  // Returns false when no bench is listed, so a missing entry fails the ASSERT instead of looking
  // like a refused purchase.
  auto pressBench = [&] {
    Press("InGameMenu/ShopButton");
    Press("ShopMenu/decoration");
    auto* list = Find("ShopMenu/ScrollView")->GetComponent<Comp::ListComponentBinding>();
    for (auto* item : list->GetCurrentListItems())
      if (*ui->GetValue(item->ContextPath() + ".id").AsString() == "bench") {
        item->gameObject().GetComponent<Platform::UI::Button>()->Press();
        Step();
        Step();
        // Leaves the loop right after the purchase, because the shop may have closed and its list
        // may no longer match the items being walked.
        return true;
      }
    return false;
  };
  ASSERT_TRUE(pressBench());
  EXPECT_EQ(Active(), MenuType::InGame) << "bought: the shop closes";
  // The bench costs 50, so 70 gold remain. The second attempt sets gold to 0 to force the refusal.
  EXPECT_EQ(player().softCurrency, 120 - 50);
  EXPECT_EQ(pool().GetGroup(GameMatcher::Decoration())->count(), 1);
  player().softCurrency = 0;
  ASSERT_TRUE(pressBench());
  ASSERT_EQ(Active(), MenuType::CustomPopup);
  EXPECT_EQ(*ui->GetValue("custompopup.text").AsString(), "not enough gold!");
  // The message is an overlay on the shop, so the shop must be its presenter; otherwise closing
  // the message would drop the player back on the HUD.
  EXPECT_EQ(manager->activeMenu()->presentingMenu->type(), MenuType::Shop) << "the shop stays open below";
}

TEST_F(ScreensTest, AnOrderIsCompletedFromItsTooltipOnlyWhenItsProductsAreInStock) {
  auto orders = std::make_shared<OrderProvider>(nullptr);
  // The same object is registered under its interface and its own type, so lookups by either one
  // reach the same orders.
  Services::ServiceLocator::Instance().LoadServices(
      Services::ServiceBatch().Add<IOrderProvider>(orders).Add<OrderProvider>(orders));
  player().orders->activeOrders.clear();
  // Order 7 needs 5 tomatoes and stays 2 short with 3 in stock; order 8 needs 2 and can be
  // completed.
  for (auto [id, amount] : {std::pair{7, 5}, std::pair{8, 2}}) {  // stock: 3 tomatoes
    auto order = std::make_shared<OrderData>();
    order->id = id;
    order->requirements = {{"tomato", amount}};
    order->customer = 1;
    order->rewardGold = 40;
    order->story = "{0} wants tomatoes.";
    player().orders->activeOrders.push_back(order);
  }
  UiUtils::Order::UpdateOrders(0, nullptr);
  Step();
  Step();
  auto* list = Find("InGameMenu/OrderScrollRect")->GetComponent<Comp::ListComponentBinding>();
  auto items = list->GetCurrentListItems();
  ASSERT_EQ(items.size(), 2u);
  auto tap = [&](Comp::ListItemComponentBinding* item) {
    item->gameObject().GetComponent<Platform::UI::Button>()->Press();
    Step();
  };
  // The refused order leaves the tooltip open, so tapping the second order moves it there instead
  // of opening a new one.
  tap(items[0]);
  ASSERT_NE(Find("InGameMenu/OrderToolTip"), nullptr) << "the tooltip opens";
  Press("InGameMenu/OrderToolTip");
  EXPECT_EQ(player().orders->activeOrders.size(), 2u) << "two tomatoes short: nothing happens";
  tap(items[1]);
  Press("InGameMenu/OrderToolTip");
  EXPECT_EQ(player().orders->activeOrders.size(), 1u);
  // Only order 8 pays: 120 + 40 = 160 gold.
  EXPECT_EQ(player().softCurrency, 120 + 40);
  EXPECT_EQ(Find("InGameMenu/OrderToolTip"), nullptr) << "the tooltip closes";
}

TEST_F(ScreensTest, SellingADecorationConfirmsAndPaysItsSellPrice) {
  MakeBoard(3, 3, {{0, 0}, {1, 0}, {2, 0}});
  ASSERT_TRUE(DecorationUtils::BuyDecoration("bench"));
  // Read after the purchase, so the check at the end measures just the sale, which pays 20 of the
  // 50 gold spent.
  const int gold = player().softCurrency;
  // The board starts without decorations, so the bench just bought is the only one in the group.
  Entity bench(pool().GetGroup(GameMatcher::Decoration())->GetEntities().front());
  UiUtils::Decoration::EnableInfoPanel(bench);
  Step();
  Step();
  ASSERT_EQ(Active(), MenuType::DecorationInfo);
  Press("DecorationInfoMenu/SellButton");
  ASSERT_EQ(Active(), MenuType::CustomPopup);
  EXPECT_EQ(*ui->GetValue("custompopup.title").AsString(), "Sell\nBench");
  Press("CustomPopupMenu/Button2");
  EXPECT_EQ(Active(), MenuType::InGame);
  EXPECT_EQ(player().softCurrency, gold + 20);
}

TEST_F(ScreensTest, ClosingTheLevelUpPopupAtLevelTwoReportsItToTheTutorial) {
  TutorialController::ResetContextForTests();
  // Set directly, without earning experience, so the trigger checked below can come only from
  // closing the popup.
  player().xpLevel = 2;
  manager->PresentMenu(MenuType::LevelUp);
  Step();
  Step();
  Press("LevelUpMenu/OkButton");
  EXPECT_TRUE(TutorialController::context().HasTrigger("reached_level_2"));
  TutorialController::ResetContextForTests();
}

// Effects and music that really switch, as the audio service does.
struct SwitchingAudio : TarvellGames::Framework::Services::AudioService::IMusicAudio {
  // Two independent flags: switching one off must not touch the other. The playing methods are
  // empty because only the switches are observed here.
  bool muted = false, musicMuted = false;
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  void PlayEffect(const std::string&, float, float, bool) override {}
  bool IsMuted() override { return muted; }
  void ToggleAudio() override { muted = !muted; }
  void PlayMusic(float, float) override {}
  bool IsMusicMuted() override { return musicMuted; }
  void SetMusic(::Music) override {}
  void ToggleMusic() override { musicMuted = !musicMuted; }
  void StopEffect(const std::string&) override {}
  void PauseLoopingSounds() override {}
  void UnpauseLoopingSounds() override {}
  void PauseMusic() override {}
  void UnpauseMusic() override {}
};

TEST_F(ScreensTest, TheSettingsSwitchesFlipTheAudioAndShowItsState) {
  namespace Audio = TarvellGames::Framework::Services::AudioService;
  // The recording service from SetUp is removed first, so that the settings menu works with the
  // switching one.
  Services::ServiceLocator::Instance().RemoveService<Audio::IAudio>();
  auto audio = std::make_shared<SwitchingAudio>();
  Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<Audio::IMusicAudio>(audio));
  Press("InGameMenu/SettingsButton");
  ASSERT_EQ(Active(), MenuType::Settings);
  struct Case {
    const char* button;
    const char* shownImage;
    bool muted, musicMuted;
  };
  // The rows accumulate: sound off, then music off as well, then sound on again while music stays
  // off.
  const Case cases[] = {
      {"SettingsMenu/SoundButton", "SoundButton/Off", true, false},
      {"SettingsMenu/MusicButton", "MusicButton/Off", true, true},
      {"SettingsMenu/SoundButton", "SoundButton/On", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Press(c.button);
    EXPECT_EQ(audio->muted, c.muted);
    EXPECT_EQ(audio->musicMuted, c.musicMuted);
    // Find returns only active objects, so finding the image proves that it is the one displayed.
    EXPECT_NE(Find(c.shownImage), nullptr);
  }
}

TEST_F(ScreensTest, TheCreditsScrollUpFromBelowAndCloseThemselvesAtTheTop) {
  Press("InGameMenu/SettingsButton");
  Press("SettingsMenu/CreditsButton");
  ASSERT_EQ(Active(), MenuType::Credits);
  // FindChild is used because the text is inactive at first, and the fixture's Find would skip it.
  auto* credits = manager->activeMenu()->gameObject().FindChild("Credits");
  ASSERT_NE(credits, nullptr);
  EXPECT_NE(credits->GetComponent<Platform::UI::Text>()->text.find("Thank you for playing!"), std::string::npos);
  EXPECT_FALSE(credits->activeSelf()) << "shown after 0.3 s";
  EXPECT_FLOAT_EQ(credits->transform().position().y, -12.0f);
  // Ten steps of 0.05 s make 0.5 s, safely past the 0.3 s delay.
  for (int i = 0; i < 10; ++i) Platform::Engine::Current().Step(0.05f);
  EXPECT_TRUE(credits->activeSelf());
  // The limit of 420 steps is 21 s of scrolling. It ends the loop even if the menu never closes,
  // and the check below then fails.
  for (int i = 0; i < 420 && Active() == MenuType::Credits; ++i) Platform::Engine::Current().Step(0.05f);
  EXPECT_EQ(Active(), MenuType::Settings) << "the scroll's end closes the credits as the back button does";
  EXPECT_EQ(effects.back(), "uitap");
}

TEST_F(ScreensTest, AChallengeThatExpiresWhileItsPopupIsOpenShowsExpiredAndReopensWithTheCurrentOne) {
  auto provider = StartHourChallenge();
  auto challenge = player().dailyChallenge;
  manager->PresentMenu(MenuType::DailyChallenge);
  Step();
  Step();
  ASSERT_EQ(Active(), MenuType::DailyChallenge);
  auto* menu = dynamic_cast<DailyChallengeMenu*>(manager->activeMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentDailyChallenge, challenge);
  EXPECT_TRUE(menu->sellButton->activeSelf());
  EXPECT_FALSE(menu->timer->text.empty()) << "the time left runs";
  // Raised by hand while the end date is still an hour away. That is why opening the popup again
  // further down finds the same challenge valid.
  provider->OnDailyChallengeExpired.Invoke();
  EXPECT_EQ(menu->timer->text, "EXPIRED");
  EXPECT_FALSE(menu->sellButton->activeSelf());
  EXPECT_EQ(menu->currentDailyChallenge, nullptr);
  // A timer still running would replace the text with the time left during this step.
  Step();
  EXPECT_EQ(menu->timer->text, "EXPIRED") << "the timer stops";
  Press("DailyChallengeMenu/CloseButton");
  EXPECT_EQ(Active(), MenuType::InGame);
  manager->PresentMenu(MenuType::DailyChallenge);
  Step();
  Step();
  // Expiry cleared the menu's challenge, so it has to be fetched again from the player each time
  // the popup opens; the sell button returns with it.
  EXPECT_EQ(menu->currentDailyChallenge, challenge);
  EXPECT_TRUE(menu->sellButton->activeSelf());
}

TEST_F(ScreensTest, TheOrderTooltipOpensWholeOnTheScreenAndPointsAtTheTappedOrder) {
  // The board's camera: 120 pixels a unit over the 1080 x 1920 screen.
  auto& cam = Platform::GameObject::Create("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 0, -10});
  // Half the visible height in units: 1920 pixels over 16 units gives the 120 pixels a unit named
  // above.
  cam.AddComponent<Platform::Camera>().orthographicSize = 8.0f;
  player().orders->activeOrders.clear();
  for (int id = 1; id <= 4; ++id) {
    auto order = std::make_shared<OrderData>();
    order->id = id;
    // More than the stock holds, so the orders stay incomplete and the tooltip shows its waiting
    // pointer.
    order->requirements = {{"tomato", 50}};
    order->customer = 1;
    order->rewardGold = 40;
    order->story = "{0} wants tomatoes.";
    player().orders->activeOrders.push_back(order);
  }
  UiUtils::Order::UpdateOrders(0, nullptr);
  Step();
  Step();
  auto items = Find("InGameMenu/OrderScrollRect")->GetComponent<Comp::ListComponentBinding>()->GetCurrentListItems();
  ASSERT_EQ(items.size(), 4u);
  // The first and the last order are the critical ones: a tooltip simply centred on them would be
  // the most likely to run over the edge of the screen.
  for (size_t i : {size_t{0}, size_t{3}}) {
    SCOPED_TRACE(i);
    items[i]->gameObject().GetComponent<Platform::UI::Button>()->Press();
    Step();
    auto* tip = Find("InGameMenu/OrderToolTip");
    ASSERT_NE(tip, nullptr);
    Platform::Vector3 c[4];
    Platform::UI::RectTransform::Of(*tip).GetWorldCorners(c);
    EXPECT_GE(c[0].x, -0.5f) << "whole on the screen";
    EXPECT_LE(c[2].x, 1080.5f);
    const float itemX = items[i]->transform().position().x;
    // The tooltip may be pushed sideways to fit, but its span must still include the order, and
    // its arrow has to make up for the shift.
    EXPECT_LE(c[0].x, itemX);
    EXPECT_GE(c[2].x, itemX) << "over the order it was opened for";
    // Waiting for 50 tomatoes: its waiting pointer, at the order.
    auto* arrow = Find("InGameMenu/OrderToolTip/NotReadyArrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->transform().position().x, itemX, 1.0f);
    EXPECT_EQ(Find("InGameMenu/OrderToolTip/ReadyArrow"), nullptr);
    items[i]->gameObject().GetComponent<Platform::UI::Button>()->Press();  // closes it
    Step();
  }
}

TEST_F(ScreensTest, TheSharedPictureKeepsItsProportions) {
  auto picture = std::make_shared<Platform::Sprite>();
  picture->name = "capture";
  picture->width = 1080;
  picture->height = 1920;
  facade->ShowScreenshotSharePopup(picture, [] {});
  Step();
  Step();
  auto* shown = Find("ShareScreenshotMenu/Picture");
  ASSERT_NE(shown, nullptr);
  const auto r = Platform::UI::RectTransform::Of(*shown).rect();
  ASSERT_GT(r.height, 0.0f);
  // 1080 / 1920 is 0.5625. The frame may have any size as long as this ratio holds, and the check
  // below adds a minimum height.
  EXPECT_NEAR(r.width / r.height, 1080.0f / 1920.0f, 0.01f);
  EXPECT_GT(r.height, 900.0f) << "a picture to look at, not a stamp";
}

TEST_F(ScreensTest, EveryBuildingAndPenStateHasArtOfItsOwnThatFitsItsCells) {
  auto& buildings = BuildingVisualFactory::Instance();
  auto& pens = AnimalVisualFactory::Instance();
  // Serves as the reference: a finished building or pen whose sprite has this name is still
  // showing the construction site.
  const auto site = buildings.GetBuildingSprite("underconstruction", 1);
  ASSERT_NE(site, nullptr);
  // At 100 pixels a unit a 2 x 2 item is at most 200 wide.
  for (const char* id : {"bakery", "juicery"}) {
    SCOPED_TRACE(id);
    // The whole sprite and the body sprite are fetched separately, so both must exist and both
    // must fit the two cells.
    for (const auto& sprite : {buildings.GetBuildingSprite(id, 1), buildings.GetBodySprite(id, 1)}) {
      ASSERT_NE(sprite, nullptr);
      EXPECT_NE(sprite->name, site->name);
      EXPECT_NE(sprite->name.find(id), std::string::npos) << sprite->name << ": its own art";
      EXPECT_LE(sprite->width, 200.0f);
      EXPECT_LE(sprite->height, 200.0f);
    }
  }
  for (const char* id : {"chicken", "cow"}) {
    SCOPED_TRACE(id);
    const auto preview = pens.GetPreviewSprite(id, 1);
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->name, site->name);
    EXPECT_LE(preview->width, 200.0f);
  }
  EXPECT_LE(site->width, 200.0f);
}

// ---- every path the facade writes has a reader on the screens ----

namespace Core = TarvellGames::DataBinding::Core;

// The "ui" context, noting every path written and every path a binding follows
// or a controller reads.
class RecordingContext : public Core::Context {
 public:
  // Paths are stored exactly as used, with their list indices. They are turned into patterns only
  // when the session is over.
  std::set<std::string> written, read;
  // Notes the path and then passes the value on, so the screens behave as they do with a plain
  // context.
  void SetValue(const std::string& path, const Core::Value& value) override {
    written.insert(path);
    Core::Context::SetValue(path, value);
  }
  Core::Value GetValue(const std::string& path) override {
    read.insert(path);
    return Core::Context::GetValue(path);
  }
  // Bindings follow their paths this way, so a path counts as read once something listens to it,
  // even if its value never changes.
  Core::Value RegisterListener(const std::string& path, const Core::ValueListener& listener) override {
    read.insert(path);
    return Core::Context::RegisterListener(path, listener);
  }
};

// A path with its list indices as {i} ("order.list.item.{i}.requirement.{i}.image").
std::string Pattern(const std::string& path) {
  // A dot and digits count as an index only if another dot or the end follows. That dot is looked
  // at but not consumed, so "a.0.1" becomes "a.{i}.{i}" and a name such as ".2x" stays as it is.
  static const std::regex index(R"(\.\d+(?=\.|$))");
  return std::regex_replace(path, index, ".{i}");
}

// Written paths no widget shows, and why.
const std::map<std::string, const char*> kNotShown = {
    {"order.list.item.{i}.data", "the order itself, read by the order strip's controller on a tap"},
    {"catalogue.item.{i}.id", "read by the catalogue's controller on a tap"},
    {"catalogue.item.{i}.type", "read by the catalogue's controller on a tap"},
    {"catalogue.item.{i}.data", "read by a catalogue entry binding; the HUD's catalogue buys through its controller"},
    {"shop.popup.list.item.{i}.id", "read by the shop's controller on a tap"},
    {"shop.popup.list.item.{i}.type", "read by the shop's controller on a tap"},
    {"building.popup.list.item.{i}.recipe", "the recipe, read by the recipe list's controller on a tap"},
    {"itemInfoPanel.backgroundSize", "the panel size of the original art (599 units wide); our popup has one size "
                                     "that holds every state"},
    {"animalInfoPanel.backgroundSize", "as itemInfoPanel.backgroundSize"},
    {"itemInfoPanel.cropLevels.contentPosition", "the original strip's scroll offset in its art units; our strip "
                                                 "of levels fits the panel and does not scroll"},
    {"itemInfoPanel.cropLevels.item.{i}.state", "the level's look (locked, unlocked, active): shown by its colour "
                                                "and scale, which are written beside it"},
    {"order.offer.active", "the rewarded-orders offer, read back by the facade itself; the offer button follows "
                           "order.rewarded.active"},
    {"tutorialref.storageButton", "the storage button's object, read by the tutorial and the products' flights"},
    {"custompopup.size", "the generic popup's height in the original art; our popup has one size that holds "
                         "its text by best fit"},
};

class ScreenPathsTest : public ScreensTest {
 protected:
  Platform::GameObject* ScreensParent() override {
    // Runs inside the base SetUp, before the layouts are built. The context needs its name by
    // then, or the bindings would not find it under "ui".
    auto& go = Platform::GameObject::Create("UiContext");
    recording = &go.AddComponent<RecordingContext>();
    recording->contextName = "ui";
    return &go;
  }
  Sowmere::Entity AddPen(const std::string& id, bool active, bool underConstruction) {
    auto data = std::make_shared<AnimalGridData>();
    data->id = id;
    data->level = 1;
    data->productAmount = 1;
    // An active pen gets time left on its timer and an idle one gets none, so the flag and the
    // timer agree as the popup expects.
    data->generalTimer = active ? 100.0f : 0.0f;
    data->isActive = active;
    data->isUnderConstruction = underConstruction;
    auto e = pool().CreateEntity();
    e.AddAnimal(data);
    return e;
  }
  Sowmere::Entity AddBuilding(const std::string& id, bool underConstruction) {
    auto data = std::make_shared<BuildingGridData>();
    data->id = id;
    data->level = 1;
    data->isUnderConstruction = underConstruction;
    data->timer = 10.0f;
    auto e = pool().CreateEntity();
    e.AddBuilding(0.0f, data);
    return e;
  }
  // Two by default, as in Press: one frame to show a menu and one for its first run.
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) Step();
  }
  RecordingContext* recording = nullptr;
};

TEST_F(ScreenPathsTest, EveryPathTheFacadeWritesDuringASessionIsShownOrNamedWithItsReason) {
  // If the screens used another context, nothing would be recorded and an empty set of unread
  // paths would look like success.
  ASSERT_EQ(ui, recording) << "the screens bind the recording context";
  mediation->rewardedReady = true;
  MakeBoard(3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
  auto orders = std::make_shared<OrderProvider>(nullptr);
  Services::ServiceLocator::Instance().LoadServices(
      Services::ServiceBatch().Add<IOrderProvider>(orders).Add<OrderProvider>(orders));
  player().orders->activeOrders.clear();
  // Two orders with two requirements each, so the indexed paths are written for more than one
  // entry on both levels.
  for (auto [id, amount] : {std::pair{7, 5}, std::pair{8, 2}}) {
    auto order = std::make_shared<OrderData>();
    order->id = id;
    order->requirements = {{"tomato", amount}, {"wheat", 1}};
    order->customer = 1;
    order->rewardGold = 40;
    order->story = "{0} wants tomatoes.";
    player().orders->activeOrders.push_back(order);
  }
  // The HUD: gold, experience, orders and a tooltip, the catalogue, the boosts.
  facade->PlayerUpdateGold();
  facade->PlayerUpdateXp();
  UiUtils::Order::UpdateOrders(0, nullptr);
  Frames();
  auto* list = Find("InGameMenu/OrderScrollRect")->GetComponent<Comp::ListComponentBinding>();
  ASSERT_EQ(list->GetCurrentListItems().size(), 2u);
  list->GetCurrentListItems()[1]->gameObject().GetComponent<Platform::UI::Button>()->Press();
  Frames();
  Press("InGameMenu/OrderToolTip");
  // These facade methods are called directly, because nothing in this session can be relied on to
  // trigger them and their paths must be written too.
  facade->OrderUpdateOrderTimer();
  UiUtils::Crop::UpdateCropCatalogue();
  facade->UpdateHarvestAccelerate();
  facade->UpdateSeedBoost();
  facade->UpdateDailyChallengeButton();
  Frames();
  // The menus of the HUD's buttons, every shop tab and the daily challenge.
  Press("InGameMenu/ShopButton");
  // Each tab fills the same list paths with another kind of item, and some fields may be written
  // for one kind only.
  for (const char* tab : {"ShopMenu/decoration", "ShopMenu/animal", "ShopMenu/building"}) Press(tab);
  Press("ShopMenu/CloseButton");
  Press("InGameMenu/StorageButton");
  Press("StorageMenu/CloseButton");
  // A daily challenge: its item in the strip and its popup.
  auto provider = std::make_shared<DailyChallengeProvider>();
  Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<IDailyChallengeProvider>(provider));
  auto challenge = std::make_shared<DailyChallenge>();
  challenge->startDate = Platform::DateTime::Now();
  challenge->endDate = Platform::DateTime::Now() + Platform::TimeSpan::FromSeconds(3600);
  challenge->orders.push_back({});
  challenge->orders.back().type = "tomato";
  challenge->orders.back().level = 2;
  player().dailyChallenge = challenge;
  // The item is switched on by hand, since its bindings and its timer are at work only while it is
  // visible.
  if (auto* hud = dynamic_cast<InGameMenu*>(manager->activeMenu())) hud->DailyChallengeItem->SetActive(true);
  facade->UpdateDailyChallengeButton();
  manager->PresentMenu(MenuType::DailyChallenge);
  Frames();
  ASSERT_EQ(Active(), MenuType::DailyChallenge);
  Press("DailyChallengeMenu/CloseButton");
  // The popups: level up, a new item, a message, the picture to share.
  facade->UpdateLevelUpInfoPanel();
  manager->PresentMenu(MenuType::LevelUp);
  Frames();
  Press("LevelUpMenu/OkButton");
  facade->ShowItemDiscoveredPopup("Tomato Bush", nullptr);
  Frames();
  Press("ItemDiscoveredMenu/OkButton");
  // Both buttons get a text and a callback, so the paths of the two-button form are written as
  // well.
  UiUtils::ShowCustomPopup("Info", "hello", "no", [] {}, "yes", [] {}, 500.0f, true);
  Frames();
  Press("CustomPopupMenu/Button1");
  auto picture = std::make_shared<Platform::Sprite>();
  picture->width = 1080;
  picture->height = 1920;
  facade->ShowScreenshotSharePopup(picture, [] {});
  Frames();
  Press("ShareScreenshotMenu/CloseButton");
  // The item popups: crops growing, grown and of several levels; pens and
  // buildings under construction, idle and crafting; a decoration.
  for (auto [level, fruit] : {std::pair{1, 0}, std::pair{3, 2}, std::pair{2, 0}}) {
    // The three crops are a first-level seedling, a level 3 plant with 2 fruits and a level 2
    // plant without any, so the panel goes through its different states.
    UiUtils::Crop::EnableItemInfoPanel(AddCrop("tomato", level, fruit, 5.0f));
    facade->CropUpdateItemInfoPanelTimer();
    Frames();
    Press("ItemInfoMenu/CloseButton");
  }
  // The pair is passed on in AddPen's order, active and then under construction: a site, a
  // producing pen and an idle one.
  for (auto [active, building] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
    facade->AnimalEnableInfoPanel(AddPen("chicken", active, building));
    Frames();
    Press("AnimalInfoMenu/CloseButton");
  }
  auto site = AddBuilding("bakery", true);
  facade->BuildingEnableBuildingPanel(site);
  facade->BuildingUpdateBuildingMenuTimer(site, nullptr);
  Frames();
  Press("BuildingMenu/CloseButton");
  auto bakery = AddBuilding("bakery", false);
  auto& data = *bakery.building().data;
  // A copy of the configured recipe. Together with the amount below it puts the bakery in its
  // crafting state, whose paths the construction site does not write.
  data.activeRecipe = std::make_shared<RecipeData>(config->buildings.at("bakery").recipes(0, 0));
  data.activeAmount = 1;
  facade->BuildingEnableBuildingPanel(bakery);
  Frames();
  Press("BuildingMenu/CloseButton");
  auto bench = pool().CreateEntity();
  auto decoration = std::make_shared<DecorationGridData>();
  decoration->id = "bench";
  bench.AddDecoration(decoration);
  facade->DecorationEnableInfoPanel(bench);
  Frames();
  Press("DecorationInfoMenu/CloseButton");

  std::set<std::string> read;
  // Both sides are reduced to patterns, so a widget that reads item 0 also accounts for item 5,
  // even if that one was written but never displayed.
  for (const auto& p : recording->read) read.insert(Pattern(p));
  std::set<std::string> unread;
  for (const auto& p : recording->written) {
    const std::string pattern = Pattern(p);
    // A path passes if something read it or if the table above gives a reason for it. A newly
    // written path therefore needs a widget or an entry there.
    if (!read.count(pattern) && !kNotShown.count(pattern)) unread.insert(pattern);
  }
  std::string names;
  for (const auto& p : unread) names += "\n  " + p;
  EXPECT_TRUE(unread.empty()) << "written, shown by no widget and not named:" << names;
  // A floor for the session itself: if the menus stopped opening, few paths would be written and
  // the check above would pass too easily.
  EXPECT_GT(recording->written.size(), 150u) << "the session reached the screens";
}

}  // namespace
