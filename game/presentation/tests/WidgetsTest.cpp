/*
 * Checks the menu widgets by building small scene objects under the fixture's root, driving them
 * with button presses, pointer events and stepped frames, and reading back the visible state.
 * Build fills in a widget through a callback, so references and listeners are set there before the
 * assertions start. Tab tests share a three-tab bar made in SetUp; the other tests make their own
 * objects. Some tests change state outside their own objects, such as the device density or the
 * shop tab event, so the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/presentation/menus/ScrollRectSnapBackPositionBinding.h"
#include "game/presentation/menus/Widgets.h"
#include "game/presentation/tests/BindingTestSupport.h"
#include "platform/device/Device.h"
#include "platform/scene/Tween.h"

namespace BindingTest {
namespace {

using Core::Value;
using TarvellGames::Sowmere::AnimatedText;
using TarvellGames::Sowmere::CanvasExtensions;
using TarvellGames::Sowmere::PauseAnimation;
using TarvellGames::Sowmere::PixelDragThresholdFix;
using TarvellGames::Sowmere::ScrollRectSnapBack;
using TarvellGames::Sowmere::ScrollRectWithEvents;
using TarvellGames::Sowmere::SpriteProgress;
using TarvellGames::Sowmere::SwitchButton;
using TarvellGames::Sowmere::UITab;
using TarvellGames::Sowmere::UITabNavigation;

class WidgetsTest : public Fixture {
 protected:
  // Advances the engine by one frame, a sixtieth of a second unless told otherwise. Timed widgets
  // are checked by counting these steps, so no test depends on the wall clock.
  void Step(float dt = 1.0f / 60.0f) { Engine::Current().Step(dt); }
};

// Builds a bar with the tabs "building", "decoration" and "animal", in that order, which is also
// their index in the tabs vector. Active and inactive colours differ for both background and text,
// so a repaint can be read from the colours alone.
class TabsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    auto& barGo = Build(*root, "Tabs", [&](GameObject& bar) {
      for (const char* id : {"building", "decoration", "animal"}) {
        auto& go = GameObject::Create(id, &bar);
        go.AddComponent<RectTransform>();
        auto& bg = go.AddComponent<Image>();
        go.AddComponent<Button>();
        auto& label = GameObject::Create("Label", &go).AddComponent<Text>();
        auto& tab = go.AddComponent<UITab>();
        tab.id = id;
        tab.background = bg.ref<Image>();
        tab.text = label.ref<Text>();
        tab.activeBackgroundColor = Color(1, 1, 0, 1);
        tab.deactiveBackgroundColor = Color(0.5f, 0.5f, 0.5f, 1);
        tab.activeTextColor = Color::black();
        tab.deactiveTextColor = Color::white();
        tabs.push_back(&tab);
      }
      // The navigation is added after its child tabs exist, and SetUp then runs one Step, because
      // button presses have no effect on the bar until the tabs are wired.
      bar.AddComponent<UITabNavigation>();
    });
    nav = barGo.GetComponent<UITabNavigation>();
    Step();  // the tabs wire their buttons
  }
  // The active tab is recognised by its button being switched off, which is the same state that
  // stops it from being clicked again.
  bool Active(int i) const { return !tabs[i]->gameObject().GetComponent<Button>()->interactable; }

  // This event is reached through a static function and not through the bar, so a bar that stayed
  // subscribed after its destruction would still be called by later invocations.
  UITabNavigation::ShopTabChangedEvent& shopTabChanged = UITabNavigation::ShopTabChanged();
  std::vector<UITab*> tabs;
  UITabNavigation* nav = nullptr;
};

TEST_F(TabsTest, TheFirstTabIsActiveAndANewListenerLearnsItAtOnce) {
  EXPECT_EQ(nav->GetActiveTab(), "building");
  EXPECT_TRUE(Active(0));
  EXPECT_FALSE(Active(1));
  EXPECT_EQ(tabs[0]->background->color, Color(1, 1, 0, 1));
  std::vector<std::string> heard;
  {
    // Adding the listener calls it at once with the current id, so "building" is heard before any
    // click. The returned subscription must be kept: the inner block ends its life, and the press
    // of "animal" after that block adds nothing to the list.
    Platform::Subscription held = nav->AddListener([&](const std::string& id) { heard.push_back(id); });
    EXPECT_EQ(heard, (std::vector<std::string>{"building"}));
    tabs[1]->gameObject().GetComponent<Button>()->Press();
    EXPECT_EQ(heard, (std::vector<std::string>{"building", "decoration"}));
  }
  // Its subscription ended: a later click reaches it no more.
  tabs[2]->gameObject().GetComponent<Button>()->Press();
  EXPECT_EQ(heard, (std::vector<std::string>{"building", "decoration"}));
}

TEST_F(TabsTest, ClickingATabSelectsItAndTheActiveTabCannotBeClicked) {
  std::vector<std::string> selected;
  nav->OnTabSelected.Add([&](const std::string& id) { selected.push_back(id); });
  // Tab 0 is already active and its button is not interactable, so this press must raise no
  // selection. The press of tab 2 then raises exactly one.
  tabs[0]->gameObject().GetComponent<Button>()->Press();
  EXPECT_TRUE(selected.empty());
  tabs[2]->gameObject().GetComponent<Button>()->Press();
  EXPECT_EQ(selected, (std::vector<std::string>{"animal"}));
  EXPECT_EQ(nav->GetActiveTab(), "animal");
  EXPECT_FALSE(Active(0));
  EXPECT_TRUE(Active(2));
  EXPECT_EQ(tabs[0]->background->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(tabs[2]->text->color, Color::black());
}

TEST_F(TabsTest, TheShopsTabEventRepaintsOnlyAndIsLeftWhenTheBarIsDestroyed) {
  std::vector<std::string> selected;
  nav->OnTabSelected.Add([&](const std::string& id) { selected.push_back(id); });
  // The event moves the highlight to "decoration" but leaves the selection alone: GetActiveTab
  // still answers "building" and OnTabSelected stays silent. What is painted and what is selected
  // can therefore differ after this event.
  shopTabChanged.Invoke("decoration");
  EXPECT_TRUE(Active(1));
  EXPECT_FALSE(Active(0));
  EXPECT_EQ(nav->GetActiveTab(), "building");
  EXPECT_TRUE(selected.empty());
  shopTabChanged.Invoke("nothing");  // no such tab: all shown inactive, none active
  EXPECT_FALSE(Active(1));
  EXPECT_EQ(shopTabChanged.Count(), 1u);
  // The listener count falls from 1 to 0 once the bar is destroyed and a frame has run. The last
  // Invoke then shows that raising the event without any listener is harmless.
  GameObject::Destroy(&nav->gameObject());
  Step();
  EXPECT_EQ(shopTabChanged.Count(), 0u);
  shopTabChanged.Invoke("animal");
}

TEST_F(WidgetsTest, SwitchButtonSlidesItsHandleAndSwapsBackgrounds) {
  SwitchButton* sw = nullptr;
  GameObject *on = nullptr, *off = nullptr;
  RectTransform* handle = nullptr;
  std::vector<bool> toggles;
  Build(*root, "Switch", [&](GameObject& go) {
    go.AddComponent<Image>();
    go.AddComponent<Button>();
    on = &GameObject::Create("On", &go);
    off = &GameObject::Create("Off", &go);
    auto& h = GameObject::Create("Handle", &go);
    handle = &h.AddComponent<RectTransform>();
    // The handle starts with a height of 7 so that the later checks can tell whether sliding
    // changes only x: it goes to 46 when on and to -2 when off, and y stays 7.
    handle->setAnchoredPosition({0, 7});
    sw = &go.AddComponent<SwitchButton>();
    sw->backgroundOn = on->ref();
    sw->backgroundOff = off->ref();
    sw->handle = h.ref();
    sw->InitiallyChecked = true;
    // The listener is attached while the switch is still being built, so it also hears the initial
    // checked state. That is why the expected list starts with true, before the press adds false.
    sw->onToggle.Add([&](bool v) { toggles.push_back(v); });
  });
  EXPECT_TRUE(sw->IsChecked());
  EXPECT_EQ(handle->anchoredPosition(), Vector2(46, 7));
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  sw->gameObject().GetComponent<Button>()->Press();
  EXPECT_EQ(handle->anchoredPosition(), Vector2(-2, 7));
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  sw->setIsChecked(false);  // unchanged: nothing raised
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST_F(WidgetsTest, DecelerationTimeCountsFixedStepsAndAlwaysEnds) {
  auto& go = GameObject::Create("Scroll", root);
  auto& snap = go.AddComponent<ScrollRectSnapBack>();
  struct Case {
    Vector2 velocity;
    float rate;
    float seconds;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The expected times are multiples of 0.02 seconds; 0.14, for example, is seven such steps.
  // Speeds of 1.0 and 1.1 at rate 0.135 both give zero, and the last case shows that vertical
  // speed counts as well as horizontal.
  for (const Case& c : {Case{{1.0f, 0.0f}, 0.135f, 0.0f}, Case{{1.1f, 0.0f}, 0.135f, 0.0f},
                        Case{{100.0f, 0.0f}, 0.5f, 0.14f}, Case{{0.0f, 3.0f}, 1.0f, 0.02f}}) {
    snap.setVelocity(c.velocity);
    snap.decelerationRate = c.rate;
    EXPECT_NEAR(snap.GetDecelerationTime(), c.seconds, 1e-5f) << c.velocity.x << "," << c.velocity.y << " " << c.rate;
  }
  // Rates that never slow the content down, and velocities that are not numbers.
  for (float rate : {0.0f, 2.0f, -1.0f, 1e-9f}) {
    // A result of at most 201 seconds is accepted, since the point is that the calculation ends.
    // The same bound covers infinite speed below, while a speed that is not a number must give
    // exactly zero.
    snap.setVelocity({500.0f, 0.0f});
    snap.decelerationRate = rate;
    EXPECT_LE(snap.GetDecelerationTime(), 201.0f) << rate;
  }
  snap.decelerationRate = 0.5f;
  snap.setVelocity({std::nanf(""), 0.0f});
  EXPECT_EQ(snap.GetDecelerationTime(), 0.0f);
  snap.setVelocity({inf, 0.0f});
  EXPECT_LE(snap.GetDecelerationTime(), 201.0f);
}

TEST_F(WidgetsTest, SnapBackScrollViewGlidesHomeAfterADrag) {
  auto& es = GameObject::Create("Events").AddComponent<EventSystem>();
  ScrollRectSnapBack* snap = nullptr;
  RectTransform* content = nullptr;
  auto& go = Build(*root, "Scroll", [&](GameObject& g) {
    g.GetComponent<RectTransform>()->setSizeDelta({400, 400});
    g.AddComponent<Image>();
    snap = &g.AddComponent<ScrollRectSnapBack>();
    content = &GameObject::Create("Content", &g).AddComponent<RectTransform>();
    content->setSizeDelta({1200, 400});
    snap->content = content->ref<RectTransform>();
    snap->vertical = false;
    auto& b = g.AddComponent<Comp::ScrollRectSnapBackPositionBinding>();
    b.path = "shop.scroll";
  });
  (void)go;
  // Setting the bound value both moves the content and becomes the snap position. The later return
  // to -100 relies on this, because the drag itself must not change the home position.
  ui->SetValue("shop.scroll", Value(Vector2(-100, 0)));
  EXPECT_EQ(content->anchoredPosition(), Vector2(-100, 0));
  EXPECT_EQ(snap->snapPosition, Vector2(-100, 0));

  es.PointerDown(0, {500, 1000});
  // Ten moves of 20 pixels take the pointer from 500 to 300, so the content goes from -100 to
  // -300. The Step after each move gives the scroll view elapsed time from which to derive a
  // speed.
  for (int i = 1; i <= 10; ++i) {
    es.PointerMove(0, {500.0f - 20.0f * static_cast<float>(i), 1000});
    Step();
  }
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, -300.0f);
  EXPECT_EQ(snap->movementType, ScrollRect::MovementType::Elastic);
  es.PointerUp(0, {300, 1000});
  EXPECT_GT(snap->GetDecelerationTime(), 0.0f);  // the fling decays first
  // The movement type is Elastic before the snap as well as after it, so waiting for Elastic alone
  // would succeed at once. The flag requires Unrestricted to have been seen first, which proves
  // that the glide ran and then restored the type.
  bool sawUnrestricted = false;
  ASSERT_TRUE(Testing::StepUntil([&] {
    sawUnrestricted = sawUnrestricted || snap->movementType == ScrollRect::MovementType::Unrestricted;
    return sawUnrestricted && snap->movementType == ScrollRect::MovementType::Elastic;
  }, 400));
  EXPECT_NEAR(content->anchoredPosition().x, -100.0f, 1e-3f);

  // A new drag cancels a pending snap.
  es.PointerDown(0, {500, 1000});
  es.PointerMove(0, {400, 1000});
  es.PointerUp(0, {400, 1000});
  // No Step runs after the release, so the snap is already scheduled as a tween on the content but
  // has not finished. The next drag must remove that tween, or it would pull the content away from
  // under the pointer.
  EXPECT_TRUE(Tweens::IsTweening(content->gameObject()));
  es.PointerDown(0, {400, 1000});
  es.PointerMove(0, {300, 1000});
  EXPECT_FALSE(Tweens::IsTweening(content->gameObject()));
  EXPECT_EQ(snap->movementType, ScrollRect::MovementType::Elastic);
}

TEST_F(WidgetsTest, ScrollViewWithEventsReportsItsDrag) {
  auto& es = GameObject::Create("Events").AddComponent<EventSystem>();
  ScrollRectWithEvents* scroll = nullptr;
  Build(*root, "Orders", [&](GameObject& g) {
    g.GetComponent<RectTransform>()->setSizeDelta({400, 400});
    g.AddComponent<Image>();
    scroll = &g.AddComponent<ScrollRectWithEvents>();
    auto& c = GameObject::Create("Content", &g).AddComponent<RectTransform>();
    scroll->content = c.ref<RectTransform>();
  });
  std::vector<std::string> log;
  scroll->OnBeginDragEvent.Add([&] { log.push_back("begin"); });
  scroll->OnDragEvent.Add([&] { log.push_back("drag"); });
  scroll->OnEndDragEvent.Add([&] { log.push_back("end"); });
  es.PointerDown(0, {500, 1000});
  // One move of 50 pixels is enough to produce both the begin and the drag event, in that order;
  // the release adds the end.
  es.PointerMove(0, {500, 1050});
  es.PointerUp(0, {500, 1050});
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "drag", "end"}));
}

TEST_F(WidgetsTest, AnimatedTextCountsToTheNewestTarget) {
  AnimatedText* counter = nullptr;
  Text* text = nullptr;
  Build(*root, "Counter", [&](GameObject& g) {
    text = &g.AddComponent<Text>();
    text->text = "10";
    counter = &g.AddComponent<AnimatedText>();
  });
  Step();  // first run finds the label
  counter->SetInt(20);
  // Fifteen steps make a quarter of a second, when the count must be strictly between 10 and 20.
  // Thirty more bring it to three quarters of a second, by which time it must have arrived.
  for (int i = 0; i < 15; ++i) Step(1.0f / 60.0f);
  const int mid = std::stoi(text->text);
  EXPECT_GT(mid, 10);
  EXPECT_LT(mid, 20);
  for (int i = 0; i < 30; ++i) Step(1.0f / 60.0f);
  EXPECT_EQ(text->text, "20");

  counter->SetInt(100);
  Step();
  counter->SetInt(50);  // the older count stops once it would pass the newer target
  for (int i = 0; i < 60; ++i) Step(1.0f / 60.0f);
  EXPECT_EQ(text->text, "50");
  // Counting down is checked too: from 50 to 0 within sixty steps, or one second.
  counter->SetInt(0);
  for (int i = 0; i < 60; ++i) Step(1.0f / 60.0f);
  EXPECT_EQ(text->text, "0");
}

TEST_F(WidgetsTest, SpriteProgressScalesWithinItsFullWidth) {
  SpriteProgress* bar = nullptr;
  Build(*root, "Bar", [&](GameObject& g) {
    g.transform().setLocalScale({2.0f, 1.0f, 1.0f});
    bar = &g.AddComponent<SpriteProgress>();
  });
  // The x scale at build time, 2, stands for a full bar. A quarter gives 2 * 0.25 = 0.5, 1.5 is
  // held at 2, and -1 is held at 0. The y scale must stay at 1 throughout.
  bar->SetValue(0.25f);
  EXPECT_FLOAT_EQ(bar->transform().localScale().x, 0.5f);
  bar->SetValue(1.5f);
  EXPECT_FLOAT_EQ(bar->transform().localScale().x, 2.0f);
  bar->SetValue(-1.0f);
  EXPECT_FLOAT_EQ(bar->transform().localScale().x, 0.0f);
  EXPECT_FLOAT_EQ(bar->transform().localScale().y, 1.0f);
}

TEST_F(WidgetsTest, PauseAnimationFreezesTheEndPose) {
  auto& go = Build(*root, "Challenge", [](GameObject& g) {
    g.AddComponent<Animator>();
    g.AddComponent<PauseAnimation>();
  });
  Step();
  auto* a = go.GetComponent<Animator>();
  EXPECT_EQ(a->CurrentState(0), "Daily-Challenges");
  // The pose is held just short of the end of the clip, at 0.99, and the zero speed keeps it
  // there.
  EXPECT_FLOAT_EQ(a->CurrentNormalizedTime(0), 0.99f);
  EXPECT_EQ(a->speed, 0.0f);
}

TEST_F(WidgetsTest, DragThresholdFollowsTheScreenDensity) {
  struct Case {
    float dpi;
    int referenceDpi;
    float referenceDrag;
    int threshold;
  };
  const int unknown = Mathf::RoundToInt(8.0f * (Device::kDefaultDpi / 100.0f));
  // The threshold is the reference drag scaled by the density ratio: 320 / 100 * 8 = 25.6 gives
  // 26. The halves go to the even neighbour, so 50 / 100 * 5 = 2.5 gives 2 and 150 / 100 * 5 = 7.5
  // gives 8. A density of 0 falls back to the default density, and a reference density of 0 leaves
  // the drag of 8 unscaled.
  for (const Case& c : {Case{320, 100, 8, 26}, Case{100, 100, 8, 8}, Case{0, 100, 8, unknown}, Case{50, 100, 5, 2},
                        Case{150, 100, 5, 8}, Case{320, 0, 8, 8}}) {
    Device::SetDpi(c.dpi);
    auto& go = Build(*root, "Events", [&](GameObject& g) {
      g.AddComponent<EventSystem>();
      auto& fix = g.AddComponent<PixelDragThresholdFix>();
      fix.referenceDPI = c.referenceDpi;
      fix.referencePixelDrag = c.referenceDrag;
    });
    EXPECT_EQ(go.GetComponent<EventSystem>()->pixelDragThreshold, c.threshold) << c.dpi << " " << c.referenceDpi;
    // The object is removed at once so that the next case starts without the previous event system
    // in the scene.
    GameObject::DestroyImmediate(&go);
  }
}

TEST_F(WidgetsTest, CanvasPositionsAreMeasuredFromTheCanvasCentre) {
  auto& camGo = GameObject::Create("Camera");
  camGo.setTag("MainCamera");
  auto& cam = camGo.AddComponent<Camera>();
  cam.orthographicSize = 10;
  camGo.transform().setPosition({5, 5, -10});
  auto* canvas = root->GetComponent<Canvas>();
  // The point in front of the camera maps to the canvas centre at each scale factor, since scaling
  // zero leaves zero.
  for (float scale : {1.0f, 2.0f, 0.5f}) {
    canvas->setScaleFactor(scale);
    EXPECT_EQ(CanvasExtensions::WorldToCanvas(*canvas, {5, 5, 0}), Vector2(0, 0)) << scale;
  }
  // With an orthographic size of 10, one world unit covers 100 pixels. The point (10, 15) lies (5,
  // 10) units from the camera at (5, 5), hence (500, 1000); in the other direction, -250 pixels is
  // 2.5 units to the left, hence x = 2.5.
  canvas->setScaleFactor(1.0f);
  // The screen is 1000 x 2000: the view is 10 x 20 world units.
  EXPECT_EQ(CanvasExtensions::WorldToCanvas(*canvas, {10, 15, 0}), Vector2(500, 1000));
  EXPECT_EQ(CanvasExtensions::CanvasToWorld(*canvas, {500, 1000}), Vector2(10, 15));
  EXPECT_EQ(CanvasExtensions::CanvasToWorld(*canvas, {-250, 0}), Vector2(2.5f, 5));

  // Without a main camera the conversion must answer zero and log one error instead of failing.
  GameObject::DestroyImmediate(&camGo);
  ConsoleCapture log;
  EXPECT_EQ(CanvasExtensions::WorldToCanvas(*canvas, {1, 1, 0}), Vector2(0, 0));
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_FALSE(AutoLetterBox::AutoLetterBoxDeviceUtil::IsiPhoneX());
  EXPECT_EQ(AutoLetterBox::AutoLetterBoxDeviceUtil::GetIphoneVersion(), "andorid");
}

}  // namespace
}  // namespace BindingTest
