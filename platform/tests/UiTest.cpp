/*
 * Checks the event list, canvas layout, pointer input, widgets, text, animator, camera, particles
 * and fades by building small scenes in code and comparing exact results. The scene tests run on
 * the engine fixture: helpers create a canvas and elements, pointer calls go straight to an
 * EventSystem, and frames advance where a test calls Step on the current engine. Screen points are
 * in pixels with the origin at the bottom left and y upwards, so an element placed at {0, 0} under
 * the canvas is centred on (500, 1000). Many expected numbers follow from that point and the
 * element sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/core/Event.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Tween.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

using namespace Platform;
using namespace Platform::UI;

namespace {

using UiTest = Testing::EngineFixture;

// A screen of 1000 x 2000 pixels with one root canvas at scale 1.
GameObject& MakeCanvas(int sortingOrder = 0) {
  // Every call resets the screen to 1000 x 2000, so a test that needs another size must set it
  // after its last canvas is made.
  Device::SetScreen(1000, 2000);
  auto& go = GameObject::Create("Canvas");
  go.AddComponent<Canvas>().sortingOrder = sortingOrder;
  return go;
}

// A child rectangle of `size` centred at `pos` (anchored to the parent's centre).
template <class G = Image>
G& MakeElement(GameObject& parent, const std::string& name, Vector2 pos, Vector2 size) {
  // G can be any component, not just a graphic. An element made with Button or DownCounter needs
  // an Image added afterwards before a raycast can hit it.
  auto& go = GameObject::Create(name, &parent);
  auto& rt = go.AddComponent<RectTransform>();
  rt.setSizeDelta(size);
  rt.setAnchoredPosition(pos);
  return go.AddComponent<G>();
}

// Reduces hits to names, keeping their order, so one comparison checks both which objects were hit
// and which lies in front.
std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.gameObject->name());
  return out;
}

TEST(EventTest, ListenersRunInOrderAndRemovalDuringRaiseTakesEffectAtOnce) {
  Event<int> e;
  std::vector<std::string> log;
  // Declared before the first listener because that lambda captures it by reference. The real id
  // is stored once the second Add returns, before the first raise reads it.
  Event<int>::Id second = 0;
  e.Add([&](int v) {
    log.push_back("a" + std::to_string(v));
    e.Remove(second);                               // removed before it runs
    e.Add([&](int w) { log.push_back("late" + std::to_string(w)); });  // waits for the next raise
  });
  second = e.Add([&](int v) { log.push_back("b" + std::to_string(v)); });
  // Logs a1, drops b before its turn and adds a late listener that stays silent in this raise.
  e.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
  log.clear();
  // Each raise adds another late listener. This one runs the listener from the first raise, and a
  // third raise would run two.
  e.Invoke(2);
  EXPECT_EQ(log[0], "a2");
  EXPECT_EQ(log[1], "late2");
}

// A raise walks the listeners in place: what is removed, cleared or added
// inside it (also inside a nested raise) counts at once for the counts and the
// rest of the raise, and an event destroyed by its own listener ends the raise safely.
TEST(EventTest, ChangesDuringANestedRaiseCountAtOnceAndTheListIsWholeAfterwards) {
  Event<int> e;
  std::vector<std::string> log;
  Event<int>::Id c = 0, d = 0;
  e.Add([&](int v) {
    log.push_back("a" + std::to_string(v));
    // The guard on 1 keeps the nested raise from nesting again: with the value 2 each listener
    // just logs.
    if (v == 1) {
      // Runs to its end before the outer raise moves on, so a2, b2, c2 and d2 all stand before b1
      // in the log.
      e.Invoke(2);  // nested: sees b, c, d
      e.Remove(c);
      EXPECT_EQ(e.count(), 3u) << "a, b, d";
      EXPECT_FALSE(e.Remove(c)) << "removed once";
    }
  });
  e.Add([&](int v) { log.push_back("b" + std::to_string(v)); });
  c = e.Add([&](int v) { log.push_back("c" + std::to_string(v)); });
  d = e.Add([&](int v) {
    log.push_back("d" + std::to_string(v));
    if (v == 1) {
      // Clearing from inside d also removes a and d themselves. The listener added next is then
      // the only one left, which gives the count of 1.
      e.Clear();
      EXPECT_FALSE(e.hasListeners());
      e.Add([&](int w) { log.push_back("e" + std::to_string(w)); });
      EXPECT_EQ(e.count(), 1u);
    }
  });
  e.Invoke(1);
  // There is no c1, because c was removed before the outer raise reached it, and no e1, because a
  // listener added during a raise waits for the next one.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b2", "c2", "d2", "b1", "d1"}));
  EXPECT_EQ(e.count(), 1u);
  EXPECT_FALSE(e.Remove(d)) << "cleared";
  log.clear();
  e.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"e3"}));

  auto owned = std::make_unique<Event<>>();
  int after = 0;
  // The listener destroys the event while its Invoke is still running. The second listener must
  // still be called, so the raise cannot depend on the event object staying alive.
  owned->Add([&] { owned.reset(); });
  owned->Add([&] { ++after; });
  owned->Invoke();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(after, 1) << "the raise under way ends over the listeners it began with";
}

TEST(EventTest, SubscriptionRemovesItsListenerAndMayOutliveTheEvent) {
  Subscription keep;
  int calls = 0;
  {
    Event<> e;
    {
      // The subscription lives as long as this inner block. Its destructor takes the listener off,
      // so the count falls to 0 and the next raise leaves calls at 1.
      Subscription s = e.Subscribe([&] { ++calls; });
      e.Invoke();
      EXPECT_EQ(e.count(), 1u);
    }
    EXPECT_EQ(e.count(), 0u);
    e.Invoke();
    // Moved into the outer variable, this subscription outlives the event. Its listener never
    // runs, as no raise follows before the event is destroyed.
    keep = e.Subscribe([&] { ++calls; });
  }
  keep.Cancel();  // the event is gone: nothing happens
  EXPECT_EQ(calls, 1);
}

TEST_F(UiTest, StretchedRectanglesFollowTheirParentAndKeepAnchoredPositions) {
  auto& canvas = MakeCanvas();
  auto& panelGo = GameObject::Create("Panel", &canvas);
  auto& panel = panelGo.AddComponent<RectTransform>();
  panel.setSizeDelta({400, 300});
  auto& childGo = GameObject::Create("Child", &panelGo);
  auto& child = childGo.AddComponent<RectTransform>();
  // With anchors on opposite corners, the size delta is added to the parent's size instead of
  // being the size itself: 400 - 20 = 380 and 300 - 20 = 280.
  child.setAnchors({0, 0}, {1, 1});
  child.setSizeDelta({-20, -20});
  EXPECT_FLOAT_EQ(child.rect().width, 380.0f);
  EXPECT_FLOAT_EQ(child.rect().height, 280.0f);

  auto& cornerGo = GameObject::Create("Corner", &panelGo);
  auto& corner = cornerGo.AddComponent<RectTransform>();
  // Both anchors sit on the parent's top-left corner, so the offset (5, -5) is measured from there
  // and must not change when the parent grows.
  corner.setAnchors({0, 1}, {0, 1});
  corner.setSizeDelta({10, 10});
  corner.setAnchoredPosition({5, -5});
  // Growing the panel keeps the corner at the panel's top-left, as anchored.
  panel.setSizeDelta({600, 500});
  EXPECT_FLOAT_EQ(child.rect().width, 580.0f);
  EXPECT_EQ(corner.anchoredPosition(), Vector2(5, -5));
  Vector3 c[4];
  // Corner 0 is the bottom left and corner 2 the top right. A 10 x 10 square centred on (205,
  // 1245) has its left edge at 200 and its top at 1250.
  corner.GetWorldCorners(c);
  // Canvas centre (500, 1000); panel top-left (200, 1250); corner centre (205, 1245).
  EXPECT_FLOAT_EQ(c[0].x, 200.0f);
  EXPECT_FLOAT_EQ(c[2].y, 1250.0f);
}

TEST_F(UiTest, CanvasCoversTheScreenInCanvasUnits) {
  auto& go = MakeCanvas();
  auto& scaler = go.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {500, 1000};
  scaler.matchWidthOrHeight = 0.5f;
  // The canvas takes its scale from the scaler during a frame, so one must run first. Width and
  // height both give 2 (1000 / 500 and 2000 / 1000), whatever the match value.
  Engine::Current().Step(0.016f);
  auto* canvas = go.GetComponent<Canvas>();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  auto* rt = go.GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(rt->rect().width, 500.0f);
  EXPECT_FLOAT_EQ(rt->rect().height, 1000.0f);
  // A screen resize is picked up in the next frame.
  Device::SetScreen(2000, 4000);
  Engine::Current().Step(0.016f);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 4.0f);
  Vector3 corners[4];
  // World corners are in pixels while the rectangle is in canvas units: 500 x 1000 units at scale
  // 4 reach (2000, 4000).
  rt->GetWorldCorners(corners);
  EXPECT_FLOAT_EQ(corners[2].x, 2000.0f);
  EXPECT_FLOAT_EQ(corners[2].y, 4000.0f);
}

// The scaler keeps its last answer: each setting changed after it was asked shows.
TEST_F(UiTest, TheScaleFactorFollowsEverySettingChangedAfterItWasAsked) {
  Device::SetScreen(1000, 2000);
  auto& scaler = MakeCanvas().AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {500, 1000};
  // A match of 0 uses the width alone, 1000 / 500 = 2. The height would give 2000 / 1000 = 2 as
  // well; the next step tells them apart.
  scaler.matchWidthOrHeight = 0.0f;
  ASSERT_FLOAT_EQ(scaler.ComputeScaleFactor(), 2.0f);
  scaler.referenceResolution = {250, 1000};
  EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(), 4.0f);
  scaler.referenceResolution = {250, 500};
  // A match of 1 uses the height alone: 2000 / 500 = 4, then 2000 / 250 = 8 once the reference
  // height is halved.
  scaler.matchWidthOrHeight = 1.0f;
  EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(), 4.0f);
  scaler.referenceResolution = {250, 250};
  EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(), 8.0f);
  scaler.matchWidthOrHeight = 0.5f;  // between 4 and 8: the geometric mean
  EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(), std::sqrt(32.0f));
  // No setting of the scaler changes here, so a remembered answer must also depend on the screen
  // size. Both ratios are now 500 / 250 = 2.
  Device::SetScreen(500, 500);
  EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(), 2.0f);
  // Width gives 2 and height gives 4, so the even match is the square root of 2 x 4.
  Device::SetScreen(500, 1000);
  EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(), std::sqrt(8.0f));
}

TEST_F(UiTest, RaycastFindsEveryElementUnderThePointFrontToBack) {
  auto& canvas = MakeCanvas();
  auto& back = MakeElement(canvas, "Back", {0, 0}, {800, 800});
  MakeElement(back.gameObject(), "Front", {0, 0}, {100, 100});
  auto& ghost = MakeElement(canvas, "Ghost", {0, 0}, {100, 100});
  // Ghost, Hidden and Grouped lie on the tested point too, each ruled out by a different switch:
  // its own target flag, an inactive object, and a group that lets rays through.
  ghost.raycastTarget = false;
  auto& hidden = MakeElement(canvas, "Hidden", {0, 0}, {100, 100});
  hidden.gameObject().SetActive(false);
  auto& grouped = MakeElement(canvas, "Grouped", {0, 0}, {100, 100});
  grouped.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  MakeElement<Text>(canvas, "Label", {0, 0}, {50, 50});
  auto& overlay = MakeCanvas(5);
  MakeElement(overlay, "Overlay", {0, 0}, {10, 10});

  const Vector2 centre{500, 1000};
  // The canvas with the higher sorting order comes first. Within a canvas, later siblings lie in
  // front of earlier ones, and a child in front of its parent, hence Front before Back.
  EXPECT_EQ(Names(EventSystem::RaycastAll(centre)), (std::vector<std::string>{"Overlay", "Label", "Front", "Back"}));
  // Back reaches 400 pixels from the centre, so 300 to the right is still inside it and outside
  // the smaller elements. The point (10, 10) misses it as well.
  EXPECT_EQ(Names(EventSystem::RaycastAll({500 + 300, 1000})), (std::vector<std::string>{"Back"}));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(centre));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject({10, 10}));
}

TEST_F(UiTest, LayoutListenersSurviveRemoveAllListenersAndInteractabilityGatesClicks) {
  auto& canvas = MakeCanvas();
  auto& button = MakeElement<Button>(canvas, "Button", {0, 0}, {100, 100});
  std::vector<std::string> log;
  button.onClick.AddPersistentListener([&] { log.push_back("layout"); });
  button.onClick.AddListener([&] { log.push_back("code"); });
  button.Press();
  EXPECT_EQ(log, (std::vector<std::string>{"layout", "code"}));
  // Drops the listeners added from code and leaves the persistent ones, so a screen can reset its
  // own handlers without losing those wired by the layout.
  button.onClick.RemoveAllListeners();
  log.clear();
  button.Press();
  EXPECT_EQ(log, (std::vector<std::string>{"layout"}));

  log.clear();
  button.interactable = false;
  button.Press();
  button.interactable = true;
  // The button's own flag is back on, so this press is stopped by the group on its ancestor alone.
  // Each of the two gates is tested by itself.
  canvas.AddComponent<CanvasGroup>().interactable = false;
  button.Press();
  EXPECT_TRUE(log.empty());
}

// Being an Image, it is hit by raycasts without a further component. It logs just the y position,
// cut to whole pixels, because the drags in its test are vertical.
struct DragRecorder : Image, IBeginDragHandler, IDragHandler, IEndDragHandler {
  std::vector<std::string> log;
  void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(PointerEventData& d) override { log.push_back("drag " + std::to_string(static_cast<int>(d.position.y))); }
  void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

TEST_F(UiTest, PointerInputClicksBelowTheDragThresholdAndDragsFromIt) {
  auto& canvas = MakeCanvas();
  auto& es = GameObject::Create("EventSystem").AddComponent<EventSystem>();
  es.pixelDragThreshold = 10;
  EXPECT_EQ(EventSystem::current(), &es);
  auto& drag = MakeElement<DragRecorder>(canvas, "List", {0, 0}, {600, 600});
  // The item sits inside the list, so one press can become either a click on the item or a drag of
  // the list. The distance moved decides which.
  auto& button = MakeElement<Button>(drag.gameObject(), "Item", {0, 0}, {100, 100});
  button.gameObject().AddComponent<Image>();  // what the raycast hits
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  es.PointerDown(0, {500, 1000});
  EXPECT_TRUE(es.IsPointerOverGameObject(0));
  es.PointerMove(0, {500, 1009});  // 9 pixels: still a press
  es.PointerUp(0, {500, 1009});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(drag.log.empty());

  es.PointerDown(0, {500, 1000});
  es.PointerMove(0, {500, 1010});  // 10 pixels: a drag, no click
  es.PointerMove(0, {500, 1030});
  es.PointerUp(0, {500, 1030});
  EXPECT_EQ(clicks, 1);
  // The move that reaches the threshold sends both the begin and the first drag, so 1010 is
  // reported and not lost. Reaching 10 exactly is enough.
  EXPECT_EQ(drag.log, (std::vector<std::string>{"begin", "drag 1010", "drag 1030", "end"}));

  // Releasing over something else is no click.
  es.PointerDown(0, {500, 1000});
  // The item spans y from 950 to 1050, so a release at 1200 lands on the list behind it.
  es.PointerUp(0, {500, 1200});
  EXPECT_EQ(clicks, 1);
}

// Counts the pointer-downs it receives.
class DownCounter : public Component, public IPointerDownHandler {
 public:
  int downs = 0;
  void OnPointerDown(PointerEventData&) override { ++downs; }
};

TEST_F(UiTest, ATouchOnAButtonReachesTheButtonAloneNotAPanelAboveIt) {
  // A full-screen panel that acts on pointer-downs holds a button: a tap on
  // the button is the button's, and the panel does not act on it too.
  auto& canvas = MakeCanvas();
  auto& es = GameObject::Create("EventSystem").AddComponent<EventSystem>();
  auto& panel = MakeElement<DownCounter>(canvas, "Panel", {0, 0}, {1000, 2000});
  panel.gameObject().AddComponent<Image>();
  auto& button = MakeElement<Button>(panel.gameObject(), "Button", {0, 0}, {200, 100});
  button.gameObject().AddComponent<Image>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // A second button that also follows its pointer-downs (as the harvester button does).
  auto& other = MakeElement<Button>(panel.gameObject(), "Other", {0, 300}, {200, 100});
  other.gameObject().AddComponent<Image>();
  // Sits on the same object as the Button, unlike the panel's counter on the parent. The touch
  // goes to the nearest object that handles it, and all its handlers are told.
  auto& otherDowns = other.gameObject().AddComponent<DownCounter>();

  es.PointerDown(0, {500, 1000});
  es.PointerUp(0, {500, 1000});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(panel.downs, 0);
  // Every handler of the object that took the touch hears it.
  es.PointerDown(0, {500, 1300});
  es.PointerUp(0, {500, 1300});
  EXPECT_EQ(otherDowns.downs, 1);
  EXPECT_EQ(panel.downs, 0);

  // Beside the buttons the panel takes the touch.
  es.PointerDown(0, {100, 100});
  es.PointerUp(0, {100, 100});
  EXPECT_EQ(panel.downs, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ScrollRectDragsItsContentGlidesOnAndSpringsBack) {
  auto& canvas = MakeCanvas();
  auto& es = GameObject::Create("EventSystem").AddComponent<EventSystem>();
  auto& viewGo = GameObject::Create("Scroll", &canvas);
  viewGo.AddComponent<RectTransform>().setSizeDelta({400, 400});
  viewGo.AddComponent<Image>();
  auto& scroll = viewGo.AddComponent<ScrollRect>();
  auto& contentGo = GameObject::Create("Content", &viewGo);
  auto& content = contentGo.AddComponent<RectTransform>();
  // Content of 2000 in a view of 400 can move (2000 - 400) / 2 = 800 to either side of the centre
  // before an edge shows.
  content.setSizeDelta({2000, 400});
  scroll.content = content.ref<RectTransform>();
  scroll.vertical = false;

  es.PointerDown(0, {500, 1000});
  // Five moves of 40 pixels to the left, with a frame after each, make the 200 checked below and
  // give the content a speed to keep on release.
  for (int i = 1; i <= 5; ++i) {
    es.PointerMove(0, {500.0f - 40.0f * static_cast<float>(i), 1000});
    Engine::Current().Step(1.0f / 60.0f);
  }
  EXPECT_FLOAT_EQ(content.anchoredPosition().x, -200.0f);  // inside the bounds: follows the finger
  es.PointerUp(0, {300, 1000});
  EXPECT_LT(scroll.velocity().x, 0.0f);
  Engine::Current().Step(1.0f / 60.0f);
  EXPECT_LT(content.anchoredPosition().x, -200.0f);  // glides on
  // The limit of 600 frames, ten seconds, makes the test fail instead of hanging if the glide
  // never ends. The speed must become exactly 0, not just small.
  for (int i = 0; i < 600 && scroll.velocity().x != 0.0f; ++i) Engine::Current().Step(1.0f / 60.0f);
  EXPECT_EQ(scroll.velocity().x, 0.0f);

  // Pulled past its start, the content springs back to it.
  content.setAnchoredPosition({1000, 0});
  // Two seconds of frames let the spring settle. At 800 the content's left edge is 800 - 1000 =
  // -200 from the centre, where the view's edge is. The tolerance allows for a remainder.
  for (int i = 0; i < 120; ++i) Engine::Current().Step(1.0f / 60.0f);
  EXPECT_NEAR(content.anchoredPosition().x, 800.0f, 0.5f);  // left edge of content meets the view's
}

TEST_F(UiTest, ToggleAndInputFieldReportChanges) {
  auto& canvas = MakeCanvas();
  auto& check = MakeElement(canvas, "Check", {0, 0}, {10, 10});
  auto& toggle = MakeElement<Toggle>(canvas, "Toggle", {0, 0}, {10, 10});
  toggle.graphic = check.ref<Graphic>();
  std::vector<bool> changes;
  toggle.onValueChanged.Add([&](bool v) { changes.push_back(v); });
  PointerEventData d;
  toggle.OnPointerClick(d);
  toggle.setIsOn(true);  // unchanged: no notice
  // Switches the toggle off silently: no change is reported, yet the check graphic must still be
  // disabled, as asserted below.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  EXPECT_FALSE(check.enabled());

  auto& field = MakeElement<InputField>(canvas, "Field", {0, 0}, {10, 10});
  field.characterLimit = 4;
  std::vector<std::string> values, ends;
  field.onValueChanged.Add([&](const std::string& s) { values.push_back(s); });
  field.onEndEdit.Add([&](const std::string& s) { ends.push_back(s); });
  field.Type("ab");  // not focused: ignored
  field.ActivateInputField();
  field.Type("ab");
  // The limit of 4 cuts this to "ab", the accented letter and x, which is five bytes but four
  // characters. The hex escape ends at x because x is not a hex digit; a letter from a to f there
  // would be read as part of it.
  field.Type("\xc3\xa9xyz");  // e-acute counts as one character
  // Removes the x. Like typing, it reports the new value, while the end of editing is reported
  // once, with the final text.
  field.Backspace();
  field.DeactivateInputField();
  EXPECT_EQ(values, (std::vector<std::string>{"ab", "ab\xc3\xa9x", "ab\xc3\xa9"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"ab\xc3\xa9"}));
}

TEST_F(UiTest, VerticalLayoutStacksActiveChildrenFromTheTop) {
  auto& canvas = MakeCanvas();
  auto& listGo = GameObject::Create("List", &canvas);
  listGo.AddComponent<RectTransform>().setSizeDelta({200, 500});
  std::vector<RectTransform*> items;
  for (int i = 0; i < 3; ++i) {
    auto& go = GameObject::Create("Item" + std::to_string(i), &listGo);
    auto& rt = go.AddComponent<RectTransform>();
    rt.setSizeDelta({100, 50});
    items.push_back(&rt);
  }
  // An inactive child takes neither height nor spacing, so the third item moves up to directly
  // follow the first.
  items[1]->gameObject().SetActive(false);
  auto& layout = listGo.AddComponent<VerticalLayoutGroup>();
  layout.padding.top = 10;
  layout.spacing = 5;
  layout.childAlignment = TextAnchor::UpperCenter;
  layout.Rebuild();
  // Positions are measured from the list's top left to the item's centre. The first lies at 10 +
  // 50 / 2 = 35 down, the next at 10 + 50 + 5 + 25 = 90, and x is half of 200.
  EXPECT_EQ(items[0]->anchoredPosition(), Vector2(100, -35));
  EXPECT_EQ(items[2]->anchoredPosition(), Vector2(100, -90));
  // Compared as a difference because earlier passes may already be counted. Disabling adds none
  // and enabling adds one.
  const int passes = layout.layoutPasses();
  layout.setEnabled(false);
  layout.setEnabled(true);  // enabling forces a pass
  EXPECT_EQ(layout.layoutPasses(), passes + 1);
}

// A child stretched across its group (the usual full-width list item) keeps
// its size when the group places it, in either direction.
TEST_F(UiTest, LayoutGroupsKeepTheSizeOfStretchedChildren) {
  struct Case {
    bool vertical;
    Vector2 anchorMin, anchorMax, sizeDelta;
    Vector2 size;      // expected size after the layout pass
    Vector2 position;  // expected anchored position (pivot at the centre)
  };
  // The list is 400 x 300. In the second case the insets give 400 - 20 = 380 by 300 - 100 = 200,
  // and half of each is the centre's offset from the top left: (190, -100).
  const Case cases[] = {
      {true, {0, 1}, {1, 1}, {0, 60}, {400, 60}, {200, -30}},      // full width, fixed height
      {true, {0, 0}, {1, 1}, {-20, -100}, {380, 200}, {190, -100}},  // stretched both ways with insets
      {false, {0, 0}, {0, 1}, {80, 0}, {80, 300}, {40, -150}},     // full height, fixed width
  };
  auto& canvas = MakeCanvas();
  for (const auto& c : cases) {
    auto& listGo = GameObject::Create("List", &canvas);
    listGo.AddComponent<RectTransform>().setSizeDelta({400, 300});
    auto& item = GameObject::Create("Item", &listGo).AddComponent<RectTransform>();
    item.setAnchors(c.anchorMin, c.anchorMax);
    item.setSizeDelta(c.sizeDelta);
    if (c.vertical)
      listGo.AddComponent<VerticalLayoutGroup>();
    else
      listGo.AddComponent<HorizontalLayoutGroup>();
    // Rebuild is not called here, so the layout pass that belongs to a frame has to place the
    // item.
    Engine::Current().Step(0.016f);
    EXPECT_EQ(item.rect().size(), c.size) << c.vertical;
    EXPECT_EQ(item.anchoredPosition(), c.position) << c.vertical;
    // Removes the list at once, so the next case starts without it on the canvas.
    GameObject::DestroyImmediate(&listGo);
  }
}

TEST_F(UiTest, AspectRatioFitterAndImageState) {
  auto& canvas = MakeCanvas();
  auto& image = MakeElement(canvas, "Image", {0, 0}, {300, 100});
  auto& fitter = image.gameObject().AddComponent<AspectRatioFitter>();
  fitter.setAspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
  fitter.setAspectRatio(1.5f);
  // The width of 300 stays and the height follows from the ratio: 300 / 1.5 = 200.
  EXPECT_FLOAT_EQ(image.rectTransform().rect().height, 200.0f);

  // Values above 1 are clamped, so the getter returns 1 and not what was passed in.
  image.setFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
  image.sprite = std::make_shared<Sprite>(Sprite{.name = "coin", .width = 64, .height = 32, .pixelsPerUnit = 100, .texture = nullptr});
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform().sizeDelta(), Vector2(64, 32));
}

TEST_F(UiTest, RichTextStripsTagsAndFindsTheLinkUnderAPoint) {
  auto& canvas = MakeCanvas();
  auto& label = MakeElement<RichText>(canvas, "Label", {0, 0}, {100, 100});
  label.fontSize = 10;  // 5 x 12 pixel cells
  label.text = "<color=#91959D>Read <b><link=\"tosLink\">terms</link></b><br>and <link=\"legalAds\">ads</link></color> <x>";
  // Known tags vanish and the line-break tag becomes a newline, while the unknown tag <x> stays as
  // ordinary text.
  EXPECT_EQ(label.GetParsedText(), "Read terms\nand ads <x>");
  auto links = label.GetLinks();
  // An assertion that stops the test, since the lines below index into the list.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].id, "tosLink");
  EXPECT_EQ(links[1].text, "ads");
  // Link numbers follow their order in the text. LinkPosition supplies a point on the link, so the
  // check needs no coordinates worked out by hand.
  EXPECT_EQ(label.FindIntersectingLink(label.LinkPosition(1)), 1);
  EXPECT_EQ(label.FindIntersectingLink(label.LinkPosition(0)), 0);
  // The first character of the label is plain text. Label top-left is (450, 1050).
  EXPECT_EQ(label.FindIntersectingLink({452, 1045}), -1);
}

TEST_F(UiTest, AnimatorRecordsStatesAndTriggers) {
  auto& a = GameObject::Create("Anim").AddComponent<Animator>();
  a.Play("idle");
  a.Play("Daily-Challenges", 0, 0.99f);
  a.speed = 0.0f;
  a.SetTrigger("sleep");
  // Resetting a trigger that was never set still counts as a call, which is why two calls are
  // expected with just one trigger left set.
  a.ResetTrigger("idle");
  EXPECT_EQ(a.CurrentState(0), "Daily-Challenges");
  EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(0), 0.99f);
  ASSERT_EQ(a.played().size(), 2u);
  EXPECT_TRUE(a.IsTriggerSet("sleep"));
  EXPECT_FALSE(a.IsTriggerSet("idle"));
  EXPECT_EQ(a.triggerCalls().size(), 2u);
}

TEST_F(UiTest, CameraConvertsBetweenWorldViewportAndScreen) {
  Device::SetScreen(1000, 2000);
  auto& go = GameObject::Create("Camera");
  // Camera::main finds the camera by this tag.
  go.setTag("MainCamera");
  auto& cam = go.AddComponent<Camera>();
  // The orthographic size is half the visible height. At 1000 x 2000 half the width is 10 x 0.5 =
  // 5, so the camera at (3, 4) sees x from -2 to 8 and y from -6 to 14.
  cam.orthographicSize = 10;
  go.transform().setPosition({3, 4, -10});
  EXPECT_EQ(Camera::main(), &cam);
  const Vector3 v = cam.WorldToViewportPoint({3, 4, 0});
  EXPECT_FLOAT_EQ(v.x, 0.5f);
  EXPECT_FLOAT_EQ(v.y, 0.5f);
  const Vector3 s = cam.WorldToScreenPoint({8, 14, 0});  // half width is 5 world units
  EXPECT_FLOAT_EQ(s.x, 1000.0f);
  EXPECT_FLOAT_EQ(s.y, 2000.0f);
  // The z passed in is the distance in front of the camera, so 10 from a camera at -10 gives world
  // z 0. Pixel (0, 0) is the bottom-left corner of the view.
  const Vector3 w = cam.ScreenToWorldPoint({0, 0, 10});
  EXPECT_FLOAT_EQ(w.x, -2.0f);
  EXPECT_FLOAT_EQ(w.y, -6.0f);
  EXPECT_FLOAT_EQ(w.z, 0.0f);
}

TEST_F(UiTest, ParticleSystemPlaysAndStops) {
  auto& go = GameObject::Create("Fx");
  // Switched off before the component is added, so that playOnAwake is already set when activation
  // starts the system.
  go.SetActive(false);
  auto& ps = go.AddComponent<ParticleSystem>();
  ps.playOnAwake = true;
  go.SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  // Counts starts, so stopping leaves it at 1.
  EXPECT_EQ(ps.playCount(), 1);
}

TEST_F(UiTest, ImagesAndCanvasGroupsFade) {
  auto& canvas = MakeCanvas();
  auto& image = MakeElement(canvas, "Image", {0, 0}, {10, 10});
  auto& group = canvas.AddComponent<CanvasGroup>();
  Tweens::Fade(image, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::Fade(group, 0.5f, 1.0f).SetEase(Ease::Linear);
  // Three steps of half a second pass the one-second length of both fades, so they must stop on
  // their end values and not overshoot.
  for (int i = 0; i < 3; ++i) Engine::Current().Step(0.5f);
  EXPECT_FLOAT_EQ(image.color.a, 0.0f);
  EXPECT_FLOAT_EQ(group.alpha(), 0.5f);
  // The effective alpha comes from the groups above the object. The image's own colour alpha, now
  // 0, is not multiplied in.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(image.gameObject()), 0.5f);
}

}  // namespace
