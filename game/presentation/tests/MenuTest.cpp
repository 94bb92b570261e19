/*
 * Checks how the menu manager keeps its chain of open menus. PresentMenu links the new menu to the
 * active one at once and defers the visible change to the next engine step, while Pop acts
 * immediately. The fixture builds a manager with a main menu and four recording menus, which
 * append their callbacks to one shared log, so tests can compare the exact order of a transition.
 * A recording menu can also keep its entrance callback back, which holds the manager in the
 * presenting state until the test releases it. Tests start from the main menu or, through ShowHud,
 * from the HUD above it with an empty log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/presentation/menus/Menu.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"

namespace {

using namespace Platform;
using TarvellGames::Sowmere::MainMenu;
using TarvellGames::Sowmere::Menu;
using TarvellGames::Sowmere::MenuManager;
using TarvellGames::Sowmere::MenuType;

// A menu that records its steps; its entrance may be held open.
struct TestMenu : Menu {
  // Set by Add before the menu can wake. The overrides dereference it without a check, so a menu
  // made any other way must set it too.
  std::vector<std::string>* log = nullptr;
  // Read at each Present. While true, Present returns with its callback unfired, and the manager
  // keeps reporting isPresenting.
  bool holdEntrance = false;
  // The completion callback of the last held entrance. It stays callable after use or after the
  // menu is popped, which lets tests fire it late.
  std::function<void()> entranceDone;

  std::string Name() const { return gameObject().name(); }
  void OnMenuWillAppear() override {
    Menu::OnMenuWillAppear();
    log->push_back(Name() + ".willAppear");
  }
  void OnMenuWillDisappear() override {
    Menu::OnMenuWillDisappear();
    log->push_back(Name() + ".willDisappear");
  }
  void OnMenuDidAppear() override {
    Menu::OnMenuDidAppear();
    log->push_back(Name() + ".didAppear");
  }
  void OnMenuDidDisappear() override {
    Menu::OnMenuDidDisappear();
    log->push_back(Name() + ".didDisappear");
  }
  // Replaces the base entrance instead of extending it. By default the callback runs at once, so a
  // whole transition fits into a single step.
  void Present(std::function<void()> onComplete) override {
    log->push_back(Name() + ".present");
    if (holdEntrance)
      entranceDone = std::move(onComplete);
    else
      onComplete();
  }
};

class MenuTest : public Testing::EngineFixture {
 protected:
  void SetUp() override {
    Testing::EngineFixture::SetUp();
    auto& go = GameObject::Create("Menus");
    // Kept inactive while it is filled, so that no component wakes before the root menu, the types
    // and the overlay flags are set.
    go.SetActive(false);
    manager = &go.AddComponent<MenuManager>();
    auto& mainGo = GameObject::Create("Main", &go);
    mainGo.SetActive(false);
    mainMenu = &mainGo.AddComponent<MainMenu>();
    manager->_rootMenu = mainMenu->ref<Menu>();
    hud = &Add("HUD", MenuType::InGame);
    shop = &Add("Shop", MenuType::Shop);
    // The only overlay of the four: the menu below it stays visible.
    popup = &Add("Popup", MenuType::CustomPopup, true);
    settings = &Add("Settings", MenuType::Settings);
    go.SetActive(true);
    Step();  // first run: the main menu is presented
    Step();  // ... and shown
  }

  TestMenu& Add(const std::string& name, MenuType type, bool overlay = false) {
    auto& go = GameObject::Create(name, &manager->gameObject());
    // Inactive before the component is added, so type, overlay flag and log are in place by the
    // time the menu wakes.
    go.SetActive(false);
    auto& m = go.AddComponent<TestMenu>();
    m._type = type;
    m._isOverlay = overlay;
    m.log = &log;
    return m;
  }

  void Step() { Engine::Current().Step(1.0f / 60.0f); }
  bool Shown(const Menu* m) const { return m->gameObject().activeSelf(); }
  // One step is enough because recording menus finish their entrance at once. Clearing the log
  // means that tests see just their own transitions, with the chain at main menu, then HUD.
  void ShowHud() {
    manager->PresentMenu(MenuType::InGame);
    Step();
    log.clear();
  }

  MenuManager* manager = nullptr;
  MainMenu* mainMenu = nullptr;
  TestMenu *hud = nullptr, *shop = nullptr, *popup = nullptr, *settings = nullptr;
  std::vector<std::string> log;
};

TEST_F(MenuTest, TheManagerRegistersItsMenusAndShowsTheRoot) {
  EXPECT_EQ(MenuManager::instance(), manager);
  EXPECT_EQ(manager->activeMenu(), mainMenu);
  EXPECT_TRUE(Shown(mainMenu));
  EXPECT_FALSE(manager->isPresenting());
  EXPECT_EQ(hud->menuManager(), manager);
  // The main menu plus the four made by Add; inactive menus are counted too.
  EXPECT_EQ(manager->GetAllMenus().size(), 5u);
  EXPECT_EQ(manager->PresentMenu(MenuType::Storage), nullptr);  // no such menu in the layout
  EXPECT_EQ(manager->PresentMenu(MenuType::Main), nullptr);     // already active
}

TEST_F(MenuTest, PresentingLinksAtOnceAndShowsOneFrameLater) {
  ShowHud();
  EXPECT_EQ(manager->PresentMenu(MenuType::Shop), shop);
  EXPECT_EQ(manager->activeMenu(), shop);
  EXPECT_TRUE(manager->isPresenting());
  EXPECT_EQ(shop->presentingMenu.get(), hud);
  EXPECT_EQ(hud->presentedMenu.get(), shop);
  // The chain was already updated by the first call, so Shop counts as active although it is not
  // visible yet, and the repeat is refused with null.
  EXPECT_EQ(manager->PresentMenu(MenuType::Shop), nullptr);  // asked twice in one frame
  EXPECT_TRUE(Shown(hud));
  EXPECT_FALSE(Shown(shop));
  Step();
  EXPECT_FALSE(Shown(hud));
  EXPECT_TRUE(Shown(shop));
  EXPECT_FALSE(manager->isPresenting());
  // Both "will" steps come before the entrance and both "did" steps after it, with the leaving
  // menu first in each pair.
  EXPECT_EQ(log, (std::vector<std::string>{"HUD.willDisappear", "Shop.willAppear", "Shop.present", "HUD.didDisappear",
                                           "Shop.didAppear"}));
}

TEST_F(MenuTest, AnOverlayLeavesTheMenuBelowShownAndPoppingRevealsItWithoutPresenting) {
  ShowHud();
  manager->PresentMenu(MenuType::CustomPopup);
  Step();
  EXPECT_TRUE(Shown(hud));
  EXPECT_TRUE(Shown(popup));
  log.clear();
  manager->Pop();
  EXPECT_EQ(manager->activeMenu(), hud);
  EXPECT_FALSE(Shown(popup));
  // The HUD was visible all along, yet it still gets its appear callbacks. "HUD.present" is
  // missing because a revealed menu plays no entrance.
  EXPECT_EQ(log, (std::vector<std::string>{"Popup.willDisappear", "HUD.willAppear", "Popup.didDisappear", "HUD.didAppear"}));
  EXPECT_EQ(popup->presentingMenu.get(), nullptr);
  EXPECT_EQ(hud->presentedMenu.get(), nullptr);
}

TEST_F(MenuTest, TheHudIsNeverPoppedAndPopToRootStopsAtIt) {
  ShowHud();
  manager->Pop();
  EXPECT_EQ(manager->activeMenu(), hud);
  manager->PresentMenu(MenuType::Shop);
  Step();
  manager->PresentMenu(MenuType::CustomPopup);
  Step();
  log.clear();
  manager->PopToRoot();
  EXPECT_EQ(manager->activeMenu(), hud);
  EXPECT_TRUE(Shown(hud));
  EXPECT_FALSE(Shown(shop));
  EXPECT_FALSE(Shown(popup));
  int pops = 0;
  // Adds 1 for each didDisappear entry. Popup and Shop give 2; a HUD that was popped as well would
  // give 3.
  for (auto& l : log) pops += l.find(".didDisappear") != std::string::npos;
  EXPECT_EQ(pops, 2);
}

TEST_F(MenuTest, PopToRootEndsWhenTheHudSitsOnAnotherMenu) {
  // Builds the chain main menu, Settings, HUD. A loop that popped until the presenter is the main
  // menu would never finish on it, since the HUD refuses to be popped.
  manager->PresentMenu(MenuType::Settings);
  Step();
  manager->PresentMenu(MenuType::InGame);
  Step();
  manager->PopToRoot();  // the HUD's presenter is not the main menu, but the HUD stays
  EXPECT_EQ(manager->activeMenu(), hud);
  EXPECT_EQ(hud->presentingMenu.get(), settings);
}

TEST_F(MenuTest, TwoPresentationsInOneFrameRunInRequestOrder) {
  ShowHud();
  manager->PresentMenu(MenuType::Shop);
  manager->PresentMenu(MenuType::Settings);
  // The second request links to Shop, which is active but not yet visible, so the chain is HUD,
  // Shop, Settings before any frame has run.
  EXPECT_EQ(settings->presentingMenu.get(), shop);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"HUD.willDisappear", "Shop.willAppear", "Shop.present", "HUD.didDisappear",
                                           "Shop.didAppear", "Shop.willDisappear", "Settings.willAppear",
                                           "Settings.present", "Shop.didDisappear", "Settings.didAppear"}));
  EXPECT_FALSE(Shown(shop));
  EXPECT_TRUE(Shown(settings));
  EXPECT_FALSE(manager->isPresenting());
}

TEST_F(MenuTest, PoppingAMenuStillWaitingToBeShownCancelsIt) {
  ShowHud();
  manager->PresentMenu(MenuType::Shop);
  // Shop is linked but not shown. Unlinking it is not enough: the step queued for the next frame
  // has to be dropped as well, or Shop would appear without being in the chain.
  manager->Pop();
  EXPECT_EQ(manager->activeMenu(), hud);
  EXPECT_FALSE(manager->isPresenting());
  Step();
  Step();
  EXPECT_FALSE(Shown(shop));  // it never shows outside the chain
  EXPECT_TRUE(Shown(hud));
  // Neither menu got a callback, because the transition was cancelled before its first step.
  EXPECT_TRUE(log.empty());
  // And it can be presented again normally.
  EXPECT_EQ(manager->PresentMenu(MenuType::Shop), shop);
  Step();
  EXPECT_TRUE(Shown(shop));

  // Popped while its entrance is still playing: the entrance's end does nothing.
  manager->Pop();
  // From here on the step shows Shop but leaves its entrance open, so the next Pop meets a menu
  // that is visible and still presenting.
  shop->holdEntrance = true;
  manager->PresentMenu(MenuType::Shop);
  Step();
  EXPECT_TRUE(manager->isPresenting());
  manager->Pop();
  EXPECT_FALSE(manager->isPresenting());
  EXPECT_FALSE(Shown(shop));
  log.clear();
  // The callback belongs to a presentation that is over. It must not raise didAppear or touch the
  // chain.
  shop->entranceDone();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager->activeMenu(), hud);
}

// Hiding the manager drops its pending steps: whatever was pending, it never
// stays presenting, nothing shows outside the chain, and it presents again.
TEST_F(MenuTest, HidingTheManagerWithAPresentationPendingEndsIt) {
  ShowHud();
  // The two rounds hide the manager at different points: before the deferred step has run, and
  // after it while the entrance is still open. The outcome differs, as the branches below check.
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "entrance playing" : "not shown yet");
    shop->holdEntrance = held;
    manager->PresentMenu(MenuType::Shop);
    if (held) Step();
    manager->gameObject().SetActive(false);
    EXPECT_FALSE(manager->isPresenting());
    manager->gameObject().SetActive(true);
    // More frames than a presentation needs, so a step left over from before the hiding would have
    // shown itself by now.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_FALSE(manager->isPresenting());
    if (held) {
      // It was showing: it stays, finished, and its late entrance end changes nothing.
      EXPECT_EQ(manager->activeMenu(), shop);
      EXPECT_TRUE(Shown(shop));
      EXPECT_FALSE(shop->isAnimating);
      log.clear();
      shop->entranceDone();
      EXPECT_TRUE(log.empty());
      // Shop stayed in the chain in this round. Popping it brings both rounds to the same state,
      // HUD on top, for the checks that follow.
      manager->Pop();
    } else {
      // Never shown: it is off the chain.
      EXPECT_EQ(manager->activeMenu(), hud);
      EXPECT_EQ(hud->presentedMenu.get(), nullptr);
      EXPECT_FALSE(Shown(shop));
    }
    EXPECT_TRUE(Shown(hud));
    shop->holdEntrance = false;
    EXPECT_EQ(manager->PresentMenu(MenuType::Shop), shop);
    Step();
    EXPECT_TRUE(Shown(shop));
    EXPECT_FALSE(manager->isPresenting());
    manager->Pop();
  }
}

TEST_F(MenuTest, HidingTheManagerBeforeItsRootShowsPresentsTheRootWhenShownAgain) {
  auto& go = GameObject::Create("Menus2");
  auto& second = go.AddComponent<MenuManager>();
  auto& root = GameObject::Create("Main2", &go).AddComponent<MainMenu>();
  root.gameObject().SetActive(false);
  second._rootMenu = root.ref<Menu>();
  Step();  // first run: the root is linked, shown one frame later
  go.SetActive(false);
  EXPECT_FALSE(second.isPresenting());
  // The root never became visible, so hiding takes it off the chain and leaves no active menu at
  // all.
  EXPECT_EQ(second.activeMenu(), nullptr);
  go.SetActive(true);
  // Showing the manager links the root again immediately; it becomes visible with the step below,
  // as on a first run.
  EXPECT_EQ(second.activeMenu(), &root);
  Step();
  EXPECT_TRUE(root.gameObject().activeSelf());
  EXPECT_FALSE(second.isPresenting());
}

TEST_F(MenuTest, PresentingAMenuAlreadyInTheChainKeepsTheChain) {
  ShowHud();
  manager->PresentMenu(MenuType::Shop);
  Step();
  manager->PresentMenu(MenuType::Settings);
  Step();
  ConsoleCapture capture;
  // The chain is now main menu, HUD, Shop, Settings. Linking Shop or the HUD a second time would
  // overwrite their presenter and break the way back, so both are refused and two pops still lead
  // to Shop and then to the HUD.
  EXPECT_EQ(manager->PresentMenu(MenuType::Shop), nullptr);
  EXPECT_EQ(manager->PresentMenu(MenuType::InGame), nullptr);
  EXPECT_TRUE(capture.Contains("is already open", LogType::Warning));
  manager->Pop();
  EXPECT_EQ(manager->activeMenu(), shop);
  manager->Pop();
  EXPECT_EQ(manager->activeMenu(), hud);
  EXPECT_TRUE(Shown(hud));
}

TEST_F(MenuTest, BackButtonPopsOnlyOutsideTransitionsAndNeverTheRoot) {
  ShowHud();
  EXPECT_FALSE(manager->HandleBackButton());
  EXPECT_TRUE(mainMenu->HandleBackButton());  // the main menu swallows it
  EXPECT_EQ(manager->activeMenu(), hud);
  manager->PresentMenu(MenuType::Shop);
  Step();
  // Set by hand to stand for a running transition. The back button is then ignored and returns
  // false, and the same call works once the flag is cleared.
  shop->isAnimating = true;
  EXPECT_FALSE(shop->HandleBackButton());
  shop->isAnimating = false;
  EXPECT_TRUE(shop->HandleBackButton());
  EXPECT_EQ(manager->activeMenu(), hud);
}

}  // namespace
