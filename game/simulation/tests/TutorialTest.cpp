// The tutorial: steps start on their triggers, show an overlay, end on what
// dismisses them and complete; the overlay's holes and presses.
#include <gtest/gtest.h>

#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "platform/core/FrameCaches.h"
#include "platform/device/Device.h"
#include "platform/ui/UI.h"

namespace {

using namespace RulesTesting;
using namespace TarvellGames::Sowmere;
using Platform::UI::Rect;

// The menu root: a 1080 x 1920 overlay canvas with an event system; a button
// of the HUD at canvas (300, 500) from the centre.
class TutorialTest : public RulesFixture {
 public:
  // Triggers live in a context reached through static calls, so ones left by an earlier test could
  // start steps here. It is emptied before the scene is built.
  void SetUp() override {
    RulesFixture::SetUp();
    TutorialController::ResetContextForTests();
    // The screen has the size of the canvas, so one canvas unit is one pixel and Tap can convert
    // with a plain offset.
    Platform::Device::SetScreen(1080, 1920);
    auto& root = Platform::GameObject::Create("Menus");
    root.AddComponent<Platform::UI::Canvas>();
    menuRoot = &root;
    events = &Platform::GameObject::Create("EventSystem").AddComponent<Platform::UI::EventSystem>();
    auto& hudButton = Platform::GameObject::Create("StorageButton", &root);
    auto& rt = hudButton.AddComponent<Platform::UI::RectTransform>();
    rt.setSizeDelta({200, 200});
    rt.setAnchoredPosition({300, 500});
    hudButton.AddComponent<Platform::UI::Image>();
    button = &hudButton.AddComponent<Platform::UI::Button>();
    button->onClick.AddListener([this] { ++hudClicks; });
  }
  // The controller goes first, while the context it listens to and the scene it points into still
  // exist.
  void TearDown() override {
    controller.reset();
    TutorialController::ResetContextForTests();
    RulesFixture::TearDown();
  }

  // Builds a step that is ready to run. With completeWhen left empty, the dismissal also completes
  // the step; with a trigger name there, the step stays uncompleted after its dismissal until that
  // trigger arrives. An empty condition list lets it start without any trigger.
  static std::shared_ptr<TutorialData> Step(const std::string& id, std::vector<std::string> conditions,
                                            const std::string& dismissWhen, const std::string& completeWhen = {}) {
    auto s = std::make_shared<TutorialData>();
    s->id = id;
    s->type = "game";
    s->conditions = std::move(conditions);
    s->dismissWhen = dismissWhen;
    s->completeWhen = completeWhen;
    s->popupText = "text of " + id;
    s->popupRect = {0, -600, 900, 300};
    s->highlightTransparency = 0.7f;
    return s;
  }
  // The steps are shared with the controller, so a test can read or set isCompleted through its
  // own pointers. When a test starts twice without a reset, the new controller is constructed
  // before the assignment destroys the old one.
  void Start(std::vector<std::shared_ptr<TutorialData>> steps) {
    script = steps;
    controller = std::make_unique<TutorialController>(steps);
    // The menu root is set before Enable, because a step without conditions can become active
    // right away and its overlay is shown under this root.
    controller->menuRoot = menuRoot->ref();
    controller->Enable();
  }
  // One frame at 60 per second: the engine steps first, then the controller is updated by hand.
  // The null check lets a test run frames after it has destroyed the controller.
  void Frame() {
    Platform::Engine::Current().Step(1.0f / 60.0f);
    if (controller) controller->Update(1.0f / 60.0f);
  }
  // A press at a canvas point (origin at the centre), through the event system.
  void Tap(Platform::Vector2 canvas) {
    // Half the screen size moves the origin from the centre to the corner: canvas (300, 500)
    // becomes screen (840, 1460).
    const Platform::Vector2 screen{canvas.x + 540.0f, canvas.y + 960.0f};
    events->PointerDown(0, screen);
    events->PointerUp(0, screen);
  }
  bool Has(const std::string& trigger) const { return TutorialController::context().HasTrigger(trigger); }

  Platform::GameObject* menuRoot = nullptr;
  Platform::UI::EventSystem* events = nullptr;
  Platform::UI::Button* button = nullptr;
  // Counts the presses that reach the HUD button. Tests with several cases set it back to zero for
  // each one.
  int hudClicks = 0;
  std::vector<std::shared_ptr<TutorialData>> script;
  std::unique_ptr<TutorialController> controller;
};

// Takes one step per kind of dismissal through its whole life: waiting, active with an overlay,
// dismissed, completed.
TEST_F(TutorialTest, EachStepStartsOnItsTriggerShowsItsOverlayAndEndsOnWhatDismissesIt) {
  struct Case {
    const char* dismissWhen;
    std::function<void(TutorialTest&)> dismiss;
    // Expected value of shouldDisableInput while the step is active; of these cases, button_click
    // alone sets it.
    bool disablesInput;
  };
  // The hole spans x 200 to 400 and y 400 to 600. So (-400, 800) is a tap outside it, while (300,
  // 500) and (250, 450) fall inside.
  const Case cases[] = {
      {"tap_anywhere", [](TutorialTest& t) { t.Tap({-400, 800}); }, false},
      {"tap_highlight", [](TutorialTest& t) { t.Tap({300, 500}); }, false},  // on the HUD button in the hole
      {"finger_down", [](TutorialTest& t) { t.Tap({250, 450}); }, false},
      {"button_click", [](TutorialTest& t) { t.controller->overlay()->button->Press(); }, true},
      {"merge", [](TutorialTest&) { MergeSystem::OnMerge().Invoke(); }, false},
      {"harvest", [](TutorialTest&) { HarvestSystem::OnHarvest().Invoke(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dismissWhen);
    // Without this, the "go" of the previous case would still be present and the step would start
    // before the wait is checked.
    TutorialController::ResetContextForTests();
    hudClicks = 0;
    auto step = Step("S", {"go"}, c.dismissWhen);
    step->showHighlight = true;
    // Given as corner and size in canvas units, which matches the 200 x 200 button centred on
    // (300, 500).
    step->highlightRects = {{200, 400, 200, 200}};  // around the HUD button
    step->buttonText = "OK";
    Start({step});
    Frame();
    EXPECT_FALSE(controller->GetActiveTutorial()) << "waits for its condition";
    TutorialController::context().AddTrigger("go");
    // No frame runs between the trigger and this check: adding a trigger selects a step at once.
    // The step has no delay here, so its overlay is expected just as early.
    ASSERT_EQ(controller->GetActiveTutorial().value_or(""), "S");
    ASSERT_NE(controller->overlay(), nullptr);
    EXPECT_TRUE(controller->isRunning);
    EXPECT_EQ(controller->shouldDisableInput, c.disablesInput);
    EXPECT_EQ(controller->overlay()->PopupText->text, "text of S");
    // A frame without any input, to tell a real dismissal from a step that would run out by
    // itself.
    Frame();
    EXPECT_TRUE(controller->isRunning) << "nothing ends it by itself";
    c.dismiss(*this);
    // The results of a dismissal are read one frame later, the same for presses and for game
    // events.
    Frame();
    EXPECT_FALSE(controller->isRunning);
    EXPECT_FALSE(controller->GetActiveTutorial());
    EXPECT_TRUE(step->isCompleted);
    // Two separate triggers: "after_S" marks the dismissal and "S_completed" the completion. They
    // arrive together here because the step names no completion trigger.
    EXPECT_TRUE(Has("after_S"));
    EXPECT_TRUE(Has("S_completed"));
    EXPECT_TRUE(manager->calls.Has("tutorial_complete_S"));
    if (std::string(c.dismissWhen) == "tap_highlight") {
      EXPECT_EQ(hudClicks, 1) << "the press reaches the button";
    }
    // The old controller is gone for one frame before the next case starts a step with the same
    // id.
    controller.reset();
    Frame();
  }
}

// Follows three steps through a chain of triggers, with First dismissed well before it completes.
TEST_F(TutorialTest, StepsRunInScriptOrderAndACompletionTriggerCompletesAnAwaitingStep) {
  // Already completed before the start. Its "Done_completed" and "after_Done" are nevertheless
  // there for the steps below, so the controller must supply them for steps finished earlier.
  auto done = Step("Done", {}, "merge");
  done->isCompleted = true;
  auto first = Step("First", {"Done_completed", "after_Done"}, "merge", "later");
  auto second = Step("Second", {"Done_completed"}, "merge");
  auto third = Step("Third", {"First_completed"}, "merge");
  std::vector<std::string> completed;
  Start({done, first, second, third});
  // Added after Start, so the list records completions from here on. Done was complete before and
  // is not expected in it.
  controller->OnStepComplete.Add([&](const std::string& id) { completed.push_back(id); });
  Frame();  // both conditions met at construction: the earlier step wins
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "First");
  // First is dismissed by the merge but names "later" as its completion trigger, so only
  // "after_First" may appear now.
  MergeSystem::OnMerge().Invoke();
  Frame();
  EXPECT_TRUE(Has("after_First"));
  EXPECT_FALSE(first->isCompleted) << "it waits for its completion trigger";
  EXPECT_FALSE(Has("First_completed"));
  // "after_First" arrives while no step is active: the next step is selected at once.
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Second");
  // Completes First on the spot, without a frame and although Second is the active step. That also
  // provides the "First_completed" Third waits for.
  TutorialController::context().AddTrigger("later");
  EXPECT_TRUE(first->isCompleted);
  MergeSystem::OnMerge().Invoke();
  Frame();  // Second ends; Third (First_completed) starts at once from the trigger
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Third");
  MergeSystem::OnMerge().Invoke();
  Frame();
  // Comparing the whole list also shows that no step reported its completion twice.
  EXPECT_EQ(completed, (std::vector<std::string>{"First", "Second", "Third"}));
  Frame();
  EXPECT_FALSE(controller->isEnabled()) << "nothing left: the controller stops";
  EXPECT_EQ(TutorialController::current(), controller.get()) << "the screens find the game's controller";
  // The static current() must not keep pointing at a destroyed controller.
  controller.reset();
  EXPECT_EQ(TutorialController::current(), nullptr);
}

// Steps marked completed from outside leave the controller idle; a step added
// to the pending list, or the script restarted, starts again at the next frame.
TEST_F(TutorialTest, AControllerWhoseStepsWereAllMarkedDoneStartsAStepThatBecomesPendingAgain) {
  // The result must be the same with and without frame caches, since a cached answer of "nothing
  // pending" could hide a step added later.
  for (bool caches : {true, false}) {
    SCOPED_TRACE(caches ? "frame caches on" : "frame caches off");
    Platform::FrameCaches::on = caches;
    TutorialController::ResetContextForTests();
    auto a = Step("A", {}, "merge");
    auto b = Step("B", {}, "merge");
    Start({a, b});
    // Set directly on the shared data, so no trigger or event tells the controller that its steps
    // are done.
    a->isCompleted = b->isCompleted = true;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(controller->GetActiveTutorial());
    // Unlike a controller that completed its own last step, this one stays enabled and keeps
    // looking for work.
    EXPECT_TRUE(controller->isEnabled());

    auto added = Step("Added", {}, "merge");
    // The list is changed without a call to the controller, so the next frame has to notice it.
    controller->tutorials.push_back(added);
    Frame();
    EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Added");
    MergeSystem::OnMerge().Invoke();
    Frame();
    EXPECT_TRUE(added->isCompleted);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(controller->GetActiveTutorial());

    // Both steps still have isCompleted set from above, yet A becomes active: a restart makes
    // completed steps pending again. With an equal number of steps, comparing list lengths alone
    // would miss the change.
    controller->RestartAll({a, b});  // as many pending steps as the idle list held
    Frame();
    EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "A");
    controller.reset();
  }
  // The switch is static, so later tests would otherwise run with the caches off.
  Platform::FrameCaches::on = true;
}

// Checks what a step does to the scene while it is shown, and that its end undoes it.
TEST_F(TutorialTest, AStepHidesWhatItNamesPausesTheGameAndSkipsANameTheSceneDoesNotHold) {
  auto& hud = Platform::GameObject::Create("CatalogueScrollRect");
  auto step = Step("Pause", {}, "merge");
  step->hideUI = {"CatalogueScrollRect", "NoSuchObject"};
  step->pauseGame = true;
  // Half a second is 30 frames at 1/60 s. The loop below allows 40, so an overlay that never
  // appears fails the test instead of hanging it.
  step->delay = 0.5f;
  Start({step});
  Frame();
  // The step already counts as active during its delay, while its overlay does not exist yet.
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Pause");
  EXPECT_EQ(controller->overlay(), nullptr) << "shown after its delay";
  for (int i = 0; i < 40 && !controller->overlay(); ++i) Frame();
  ASSERT_NE(controller->overlay(), nullptr);
  EXPECT_FALSE(hud.activeSelf());
  EXPECT_FLOAT_EQ(Platform::Time::timeScale(), 0.0f);
  // The unknown name is logged and passed over; the step still hides the other object and pauses
  // the game.
  EXPECT_TRUE(Logged("NoSuchObject"));
  MergeSystem::OnMerge().Invoke();
  Frame();
  EXPECT_TRUE(hud.activeSelf());
  EXPECT_FLOAT_EQ(Platform::Time::timeScale(), 1.0f);
  EXPECT_TRUE(step->isCompleted);
}

// Reads single pixels of the overlay's texture around one hole.
TEST_F(TutorialTest, HolesClearTheirPixelsWithRoundedCornersAndKeepTheFirstOpacity) {
  auto* panel = TutorialPanel::Show(*menuRoot);
  ASSERT_NE(panel, nullptr);
  const Rect canvas = menuRoot->GetComponent<Platform::UI::RectTransform>()->rect();
  // Canvas coordinates start at the centre and texture pixels at the lower left corner. So x -50
  // becomes 540 - 50 = 490 and y -50 becomes 960 - 50 = 910, and the hole covers columns 490 to
  // 589 and rows 910 to 1009.
  panel->SetHighlight({-50, -50, 100, 100}, canvas, 0.7f, false);
  panel->SetHighlight({2000, 2000, 100, 100}, canvas, 0.2f, false);  // off the texture: nothing written outside it
  auto texture = panel->texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 1080);
  EXPECT_EQ(texture->height(), 1920);
  struct Case {
    int x, y;
    int alpha;  // -1: any value between clear and the dim
  };
  // 0.7 of 255 is about 178.5, so the comparison below allows one step either way for rounding.
  // Had the second hole's 0.2 replaced it, the dim would be about 51.
  const int dim = static_cast<int>(std::lround(0.7f * 255));
  const Case cases[] = {
      {540, 960, 0},    // the middle of the hole
      {489, 960, dim},  // left of it
      {589, 960, 0},    // its last column
      {590, 960, dim},  // past it
      {540, 909, dim},  // below it
      {540, 1009, 0},   // its top row
      {490, 910, -1},   // a corner: rounded
      {10, 10, dim},    // the dim keeps the first hole's opacity
  };
  for (const auto& c : cases) {
    const int a = texture->GetPixel32(c.x, c.y).a;
    // For -1 only the lower bound is checked: an alpha above 0 means the corner was not fully cut
    // out.
    if (c.alpha >= 0)
      EXPECT_NEAR(a, c.alpha, 1) << c.x << "," << c.y;
    else
      EXPECT_GT(a, 0) << c.x << "," << c.y;
  }
  // Takes texture pixels, like GetPixel32. The hole begins at (490, 910), so (491, 911) is just
  // inside, while x 490 lies on the edge and does not count.
  EXPECT_TRUE(panel->IsHighlighted(491, 911));
  EXPECT_FALSE(panel->IsHighlighted(490, 960)) << "edges are outside";
}

// Tells apart three places to press: a hole with a button under it, a hole with nothing under it,
// and the dim.
TEST_F(TutorialTest, PressesOnTheOverlayRaiseItsEventsAndAPressThroughItRaisesNone) {
  std::vector<std::string> raised;
  auto* panel = TutorialPanel::Show(*menuRoot);
  panel->OnClickHighlight.Add([&] { raised.push_back("highlight"); });
  panel->OnFingerDown.Add([&] { raised.push_back("finger"); });
  panel->OnClickOther.Add([&] { raised.push_back("other"); });
  const Rect canvas = menuRoot->GetComponent<Platform::UI::RectTransform>()->rect();
  panel->SetHighlight({200, 400, 200, 200}, canvas, 0.5f, false);  // over the HUD button
  panel->SetHighlight({-300, -300, 100, 100}, canvas, 0.5f, false);  // over nothing
  struct Case {
    Platform::Vector2 at;
    // The order counts: over a button, "highlight" is raised before "finger".
    std::vector<std::string> events;
    int clicks;
  };
  // A press in a hole always raises "finger", but "highlight" needs a button to receive it: (-250,
  // -250) lies in the second hole, over nothing. The dim raises "other" and lets no click through.
  const Case cases[] = {
      {{300, 500}, {"highlight", "finger"}, 1},
      {{-250, -250}, {"finger"}, 0},
      {{-400, 0}, {"other"}, 0},
  };
  for (const auto& c : cases) {
    raised.clear();
    hudClicks = 0;
    Tap(c.at);
    EXPECT_EQ(raised, c.events);
    EXPECT_EQ(hudClicks, c.clicks);
  }
  auto* through = TutorialPanel::Show(*menuRoot);
  int count = 0;
  through->OnClickOther.Add([&] { ++count; });
  // The last argument makes this overlay let presses through. The tap below uses the point that
  // raised "other" on the first panel.
  through->SetHighlight({-300, -300, 100, 100}, canvas, 0.5f, true);
  // The first panel is removed and a frame passes before the tap, so the second overlay is tested
  // without it.
  panel->Destroy();
  Frame();
  Tap({-400, 0});
  EXPECT_EQ(count, 0);
}

// A popup over the HUD: a dim over the whole screen and its own button at
// canvas (-300, -500), drawn after the tutorial layer.
struct PopupOverHud {
  Platform::GameObject* layer = nullptr;
  Platform::GameObject* popup = nullptr;
  int clicks = 0;
};

// Adds a tutorial layer and a popup to the menu root. Siblings are drawn in order, so creating the
// layer first puts it beneath the popup.
class TutorialLayersTest : public TutorialTest {
 public:
  void SetUp() override {
    TutorialTest::SetUp();
    auto& layer = Platform::GameObject::Create(TutorialPanel::kLayerName, menuRoot);
    auto& lrt = layer.AddComponent<Platform::UI::RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the rectangle over its whole
    // parent. The popup below is stretched the same way, so its image covers the HUD button.
    lrt.setAnchors({0, 0}, {1, 1});
    lrt.setSizeDelta({0, 0});
    auto& popup = Platform::GameObject::Create("SettingsMenu", menuRoot);
    auto& prt = popup.AddComponent<Platform::UI::RectTransform>();
    prt.setAnchors({0, 0}, {1, 1});
    prt.setSizeDelta({0, 0});
    popup.AddComponent<Platform::UI::Image>();  // the dim
    auto& close = Platform::GameObject::Create("CloseButton", &popup);
    auto& crt = close.AddComponent<Platform::UI::RectTransform>();
    crt.setSizeDelta({200, 200});
    crt.setAnchoredPosition({-300, -500});
    close.AddComponent<Platform::UI::Image>();
    close.AddComponent<Platform::UI::Button>().onClick.AddListener([this] { ++ui.clicks; });
    ui.layer = &layer;
    ui.popup = &popup;
  }
  // A step without conditions that a tap in the given hole ends, so the position of the hole is
  // all that differs between the tests.
  std::shared_ptr<TutorialData> PointingAt(Rect hole) {
    auto step = Step("S", {}, "tap_highlight");
    step->showHighlight = true;
    step->highlightRects = {hole};
    return step;
  }
  PopupOverHud ui;
};

TEST_F(TutorialLayersTest, AnOverlayIsDrawnUnderAPopupAndThePopupTakesItsTouches) {
  Start({PointingAt({200, 400, 200, 200})});  // the HUD's button, under the open popup
  Frame();
  auto* overlay = controller->overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->gameObject().parent(), ui.layer);
  EXPECT_LT(ui.layer->GetSiblingIndex(), ui.popup->GetSiblingIndex());
  // Hits the popup's close button. Neither the HUD button nor the step under the popup may react.
  Tap({-300, -500});
  EXPECT_EQ(ui.clicks, 1) << "the popup's button took the touch";
  EXPECT_EQ(hudClicks, 0);
  Frame();
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "S") << "the step waits under the popup";
  // With the popup hidden, the same overlay receives the tap in its hole and passes it on to the
  // HUD button.
  ui.popup->SetActive(false);
  Tap({300, 500});
  Frame();
  EXPECT_EQ(hudClicks, 1);
  EXPECT_FALSE(controller->GetActiveTutorial());
}

TEST_F(TutorialLayersTest, AStepPointingIntoAPopupIsDrawnOverItAndEndsWhenThePopupCloses) {
  // The close button is 200 wide around (-300, -500), so it spans x -400 to -200 and y -600 to
  // -400, exactly this hole.
  Start({PointingAt({-400, -600, 200, 200})});  // the popup's own button
  Frame();
  auto* overlay = controller->overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->gameObject().parent(), menuRoot);
  // Directly after the popup among its siblings: above this popup, but not simply last of all.
  EXPECT_EQ(overlay->gameObject().GetSiblingIndex(), ui.popup->GetSiblingIndex() + 1);
  // The game closes the popup under the step: nothing is left to tap.
  ui.popup->SetActive(false);
  // The step must survive 29 frames without its target and be over after 32, so the limit lies
  // around half a second.
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_TRUE(controller->GetActiveTutorial()) << "a list rebuilt for a few frames is no closed menu";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(controller->GetActiveTutorial());
  // A step whose target vanished counts as completed, although nobody tapped it, so steps waiting
  // for it can go on.
  EXPECT_TRUE(Has("S_completed"));
}

// The bread steps of the shipped script, on a farm that has a bakery or no room for one.
class BreadStepsTest : public TutorialTest {
 public:
  void SetUp() override {
    TutorialTest::SetUp();
    grid = MakeGrid({4, 4});
    // The size is set here so that the room needed on the 4 x 4 grid is known: a free block of 2 x
    // 2 cells.
    auto& bakery = config->buildings["bakery"];
    bakery.id = "bakery";
    bakery.gridSize = IntVector2(2, 2);
    // The two steps are linked both ways: dismissing Bread1 starts BuildingButton1, and only the
    // completion of that one completes Bread1.
    bread = Step("Bread1", {"received_first_order_for_bread"}, "tap_highlight", "BuildingButton1_completed");
    bread->showHighlight = true;
    bread->highlightRects = {{200, 400, 200, 200}};
    building = Step("BuildingButton1", {"after_Bread1"}, "tap_highlight");
  }
  // Puts a crop on each cell from one corner to the other, both included.
  void Fill(IntVector2 from, IntVector2 to) {
    for (int x = from.x; x <= to.x; ++x)
      for (int y = from.y; y <= to.y; ++y)
        CropUtils::CreateCropEntity(*pool, {x, y}, CropUtils::CreateCropData("tomato", 1, false));
  }
  // The grid cells are released first, because their positions are read from the entity that is
  // destroyed afterwards.
  void Clear(Entity e) {
    for (const auto& cell : GridUtils::GetGridPositions(e.gridElement().origin, e.gridElement().size))
      GridUtils::Remove(grid, cell);
    pool->DestroyEntity(e);
  }
  void Bakery() { BuildingUtils::CreateBuildingEntity(*pool, {0, 0}, BuildingUtils::CreateBuildingData("bakery", 1)); }
  Entity grid;
  std::shared_ptr<TutorialData> bread, building;
};

TEST_F(BreadStepsTest, WithABakeryStandingOrBeingBuiltBothStepsCountAsDoneWithoutShowing) {
  struct Case {
    const char* name;
    // The first runs once the controller is started but before the trigger, the second right after
    // the trigger.
    std::function<void(BreadStepsTest&)> before, after;  // around the first bread order
  };
  const Case cases[] = {
      {"a bakery before the order", [](BreadStepsTest& t) { t.Bakery(); }, [](BreadStepsTest&) {}},
      {"a bakery during the step's delay", [](BreadStepsTest&) {}, [](BreadStepsTest& t) { t.Bakery(); }},
      {"a bakery while the shop step waits",
       [](BreadStepsTest&) {},
       [](BreadStepsTest& t) {
         for (int i = 0; i < 60 && !t.controller->overlay(); ++i) t.Frame();
         // A failed ASSERT in here leaves only the lambda; the checks of the case still run.
         ASSERT_EQ(t.controller->GetActiveTutorial().value_or(""), "Bread1");
         t.Tap({300, 500});  // the shop button in its hole
         t.Frame();
         ASSERT_FALSE(t.bread->isCompleted) << "dismissed, waiting for the next step";
         t.Bakery();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TutorialController::ResetContextForTests();
    // Removes the bakery of the previous case, which would otherwise settle the steps before this
    // case begins.
    for (Entity e : pool->GetGroup(GameMatcher::Building())->GetEntities()) Clear(e);
    bread->isCompleted = building->isCompleted = false;
    // 30 frames of delay against the 5 run below: in the first two cases the steps must be done
    // before an overlay was due.
    bread->delay = 0.5f;
    Start({bread, building});
    c.before(*this);
    Frame();
    TutorialController::context().AddTrigger("received_first_order_for_bread");
    c.after(*this);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(bread->isCompleted);
    EXPECT_TRUE(building->isCompleted);
    EXPECT_FALSE(controller->GetActiveTutorial());
    EXPECT_EQ(controller->overlay(), nullptr);
    EXPECT_TRUE(Has("Bread1_completed"));
  }
}

// A step that cannot be carried out yet must neither block the others nor be lost.
TEST_F(BreadStepsTest, WithoutRoomForABakeryTheStepWaitsAndOthersGoOn) {
  auto later = Step("Merge3", {"received_first_order_for_bread"}, "merge");
  Fill({0, 0}, {3, 1});
  Fill({0, 2}, {0, 3});
  // What stays free is x 1 and x 3 in rows 2 and 3: two columns, each one cell wide, so no 2 x 2
  // block fits.
  Fill({2, 2}, {2, 3});  // every 2x2 block holds a crop
  Start({bread, building, later});
  TutorialController::context().AddTrigger("received_first_order_for_bread");
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Merge3") << "the bread step does not hold the board";
  MergeSystem::OnMerge().Invoke();
  Frame();
  Frame();
  EXPECT_FALSE(controller->GetActiveTutorial());
  for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities())
    if (e.gridElement().origin.x == 2 || e.gridElement().origin.x == 3) Clear(e);  // a block frees up
  // The trigger is not added again. It was kept from before, so the bread step starts as soon as
  // there is room.
  for (int i = 0; i < 60 && !controller->overlay(); ++i) Frame();
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Bread1");
}

// Runs the steps of the real configuration instead of ones built here, so a change to the start of
// that script shows up.
TEST_F(TutorialTest, TheShippedScriptStartsWithTheWelcomeAndItsMergeStep) {
  ConfigUtils::InitTutorialData();
  std::vector<std::shared_ptr<TutorialData>> steps;
  for (const auto& s : config->tutorials)
    if (s->type == "game") steps.push_back(s);
  // Guards the access to steps[1] at the end.
  ASSERT_GE(steps.size(), 2u);
  Start(steps);
  TutorialController::context().AddTrigger("first_game_started");
  // Waits up to two seconds, so the delays in the script can change without breaking the test.
  for (int i = 0; i < 120 && !controller->overlay(); ++i) Frame();
  ASSERT_EQ(controller->GetActiveTutorial().value_or(""), "Welcome");
  Tap({-400, 800});
  Frame();
  EXPECT_TRUE(Has("after_Welcome"));
  for (int i = 0; i < 120 && !controller->overlay(); ++i) Frame();
  EXPECT_EQ(controller->GetActiveTutorial().value_or(""), "Merge2");
  MergeSystem::OnMerge().Invoke();
  Frame();
  EXPECT_EQ(steps[1]->id, "Merge2");
  EXPECT_TRUE(steps[1]->isCompleted);
}

}  // namespace
