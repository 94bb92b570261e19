/*
 * Feeds finger reports to the touch input and checks what comes out of it: phases, gesture events,
 * clicks and drags on UI components. Reports are queued and take effect in the next engine frame,
 * so the tests alternate between reporting and stepping, and a press and release reported together
 * need two frames. Recorder turns the gesture events into short lines to compare with the expected
 * sequence. The UI tests also need a canvas and an EventSystem. The last tests check sorting
 * layers and the order of siblings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Touch.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

using namespace Platform;

namespace {

using TouchTest = Testing::EngineFixture;

void Frame() { Engine::Current().Step(1.0f / 60.0f); }

std::string PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "still";
    case TouchPhase::Ended: return "ended";
  }
  return "?";
}

// The gesture events of every frame, as "down 3,4" / "set" / "up" / "drag dx,dy".
struct Recorder {
  // Lines hold only the x coordinate, cut to an integer; a press over the UI ends in " ui", and a
  // release also names where the finger started.
  std::vector<std::string> log;
  // The handlers capture this, so the Recorder must stay at its address while it is subscribed.
  Subscription a, b, c, d;
  Recorder() {
    a = Fingers::OnFingerDown().Subscribe([this](const Finger& f) {
      log.push_back("down " + std::to_string(int(f.screenPosition.x)) + (f.isOverGui ? " ui" : ""));
    });
    b = Fingers::OnFingerSet().Subscribe([this](const Finger& f) { log.push_back("set " + std::to_string(int(f.screenPosition.x))); });
    c = Fingers::OnFingerUp().Subscribe([this](const Finger& f) {
      log.push_back("up " + std::to_string(int(f.screenPosition.x)) + " from " + std::to_string(int(f.startScreenPosition.x)));
    });
    d = Fingers::OnSoloDrag().Subscribe([this](const Vector2& px) { log.push_back("drag " + std::to_string(int(px.x))); });
  }
  // Hands out the log and leaves it empty, so each check sees only the events since the one
  // before.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST_F(TouchTest, ATapReportedAtOnceSpreadsOverTwoFramesAsOnADevice) {
  Recorder rec;
  Touches::Down(0, {100, 50});
  Touches::Up(0, {100, 50});
  EXPECT_EQ(Touches::touchCount(), 0);  // nothing before the next frame

  Frame();
  ASSERT_EQ(Touches::touchCount(), 1);
  EXPECT_EQ(PhaseName(Touches::GetTouch(0).phase), "began");
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down 100", "set 100"}));
  // The release is held back for the next frame; otherwise the press would be lost to code that
  // looks at the phase once a frame.
  EXPECT_EQ(Touches::pendingCount(), 1u);

  Frame();
  EXPECT_EQ(PhaseName(Touches::GetTouch(0).phase), "ended");
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"up 100 from 100"}));

  Frame();
  EXPECT_EQ(Touches::touchCount(), 0);
  EXPECT_TRUE(rec.Take().empty());
}

// Frames with no finger leave the touch input idle; the next report is seen
// in the frame after it, as ever.
TEST_F(TouchTest, AFingerAfterFramesWithoutOneIsSeenInTheNextFrame) {
  Recorder rec;
  // The second round starts after a finger has come and gone, so it also shows that the ended
  // touch is cleared and its id can be used again.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Touches::touchCount(), 0);
    Touches::Down(0, {40, 10});
    Frame();
    ASSERT_EQ(Touches::touchCount(), 1);
    EXPECT_EQ(PhaseName(Touches::GetTouch(0).phase), "began");
    Touches::Up(0, {40, 10});
    Frame();
    EXPECT_EQ(PhaseName(Touches::GetTouch(0).phase), "ended");
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down 40", "set 40", "up 40 from 40"}));
  }
}

TEST_F(TouchTest, MovesShowAsPhasesAndDeltasAndTheFingerKeepsItsStart) {
  Device::SetDpi(200);  // threshold 10 pixels
  Recorder rec;
  Touches::Down(0, {100, 50});
  Frame();
  Touches::Move(0, {105, 50});  // below the threshold: no solo drag
  Frame();
  EXPECT_EQ(PhaseName(Touches::GetTouch(0).phase), "moved");
  EXPECT_EQ(Touches::GetTouch(0).deltaPosition.x, 5.0f);
  Frame();
  EXPECT_EQ(PhaseName(Touches::GetTouch(0).phase), "still");
  Touches::Move(0, {112, 50});
  // The finger was last seen at 105, so the frame's delta is 7 + 18 = 25.
  Touches::Move(0, {130, 50});  // two reports in one frame add up
  Frame();
  EXPECT_EQ(Touches::GetTouch(0).deltaPosition.x, 25.0f);
  Touches::Up(0, {140, 50});
  Frame();
  // The still frame logs "set 105" again, since a held finger is set in each frame. The drag
  // starts once the finger is 30 pixels from its start, past the threshold of 10, and the frame of
  // the release gives neither a set nor a drag.
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down 100", "set 100", "set 105", "set 105", "set 130", "drag 25",
                                                  "up 140 from 100"}));
}

TEST_F(TouchTest, TheDragThresholdScalesWithDpiAndAnUnknownDpiUsesTheDefault) {
  struct Case {
    float dpi;
    float pixels;
  };
  // The threshold is 10 pixels at 200 dpi and grows in proportion, so 400 gives 20. A dpi of 0
  // stands for unknown and is replaced by the default.
  for (const Case& c : {Case{200, 10}, Case{400, 20}, Case{0, 10 * Device::kDefaultDpi / 200}}) {
    Device::SetDpi(c.dpi);
    EXPECT_FLOAT_EQ(Fingers::dragThresholdPixels(), c.pixels) << c.dpi;
  }
}

TEST_F(TouchTest, TwoFingersGiveNoSoloDrag) {
  Device::SetDpi(200);
  Recorder rec;
  Touches::Down(0, {100, 50});
  Touches::Down(1, {300, 50});
  Frame();
  // A move of 100 pixels is far past the threshold, so only the second finger can be what prevents
  // the drag.
  Touches::Move(0, {200, 50});
  Frame();
  for (const auto& line : rec.Take()) EXPECT_EQ(line.rfind("drag", 0), std::string::npos) << line;
}

// A button of 200 x 200 pixels in the middle of a 1000 x 2000 screen's canvas.
UI::Button& ButtonOnAScreen(const std::string& name) {
  // The screen is set before the canvas is built on it. The button is centred at (500, 1000) and
  // covers x 400..600 and y 900..1100, so a touch at (50, 50) misses it.
  Device::SetScreen(1000, 2000);
  auto& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<UI::Canvas>();
  auto& go = GameObject::Create(name, &canvas);
  go.AddComponent<UI::RectTransform>().setSizeDelta({200, 200});
  go.AddComponent<UI::Image>();
  return go.AddComponent<UI::Button>();
}

TEST_F(TouchTest, TouchesReachTheUiEventSystemAndMarkFingersOverTheUi) {
  auto& clickable = ButtonOnAScreen("Button");
  int clicks = 0;
  clickable.onClick.AddListener([&] { ++clicks; });
  GameObject::Create("EventSystem").AddComponent<UI::EventSystem>();
  Frame();

  Recorder rec;
  Touches::Down(0, {500, 1000});  // the button's centre
  Touches::Up(0, {500, 1000});
  // The first frame takes the press and the second the release, which completes the click.
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
  Touches::Down(0, {50, 50});
  Frame();
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down 500 ui", "set 500", "up 500 from 500", "down 50", "set 50"}));
}

// A panel that closes on the pointer-down it receives.
class ClosesOnDown : public Component, public UI::IPointerDownHandler {
 public:
  void OnPointerDown(UI::PointerEventData&) override { gameObject().SetActive(false); }
};

TEST_F(TouchTest, AFingerDownOnAPanelThatClosesAtTheTouchStaysOverTheUi) {
  // The panel took the touch: the board under it must not take it as well.
  Device::SetScreen(1000, 2000);
  auto& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<UI::Canvas>();
  auto& panel = GameObject::Create("Panel", &canvas);
  panel.AddComponent<UI::RectTransform>().setSizeDelta({400, 400});
  panel.AddComponent<UI::Image>();
  panel.AddComponent<ClosesOnDown>();
  GameObject::Create("EventSystem").AddComponent<UI::EventSystem>();
  Frame();

  Recorder rec;
  Touches::Down(0, {500, 1000});
  // The panel is already closed by the end of this frame, so looking again for what is under the
  // finger would find nothing. The mark must come from the state at the press.
  Frame();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down 500 ui", "set 500"}));
}

// A control that takes its own drags and follows the finger, as a list item
// that hands its drag to its row does: the finger is still on it at the release.
class FollowsTheFinger : public Component,
                         public UI::IBeginDragHandler,
                         public UI::IDragHandler,
                         public UI::IEndDragHandler {
 public:
  // Counts drags begun, not moves, so one gesture adds 1 however many frames it takes.
  int drags = 0;
  void OnBeginDrag(UI::PointerEventData&) override { ++drags; }
  void OnDrag(UI::PointerEventData& data) override {
    auto& rt = *gameObject().GetComponent<UI::RectTransform>();
    // The item moves by as much as the finger, so the finger stays over it and the release lands
    // on the same item.
    rt.setAnchoredPosition(rt.anchoredPosition() + data.delta);
  }
  void OnEndDrag(UI::PointerEventData&) override {}
};

TEST_F(TouchTest, ADragPastTheThresholdIsNeverAClickWhateverItsSpeedOrDirection) {
  auto& button = ButtonOnAScreen("Item");
  auto& item = button.gameObject();
  auto& rt = *item.GetComponent<UI::RectTransform>();
  auto& follows = item.AddComponent<FollowsTheFinger>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  GameObject::Create("EventSystem").AddComponent<UI::EventSystem>().pixelDragThreshold = 10;
  Frame();

  struct Case {
    const char* what;
    Vector2 to;
    // How many equal moves lead to the target, one a frame. With 0 the finger goes up where it
    // came down.
    int steps;
    bool clicks;
  };
  // The threshold is 10 pixels: 9 is still a click and 11 is a drag. The long drags of 300 pixels
  // leave the button's first place, 100 pixels to each side, so only an item that follows stays
  // under the finger.
  const Case cases[] = {
      {"a tap", {500, 1000}, 0, true},
      {"a move below the threshold", {509, 1000}, 3, true},
      {"a slow sideways drag", {200, 1000}, 6, false},
      {"a slow drag the other way", {800, 1000}, 24, false},
      {"a fast sideways drag", {200, 1000}, 1, false},
      {"an upward drag", {500, 1300}, 6, false},
      {"a drag just past the threshold", {511, 1000}, 2, false},
  };
  for (const auto& c : cases) {
    // The case before may have carried the item away, and the press at the centre must hit it
    // again.
    rt.setAnchoredPosition({0, 0});
    const int before = clicks, dragsBefore = follows.drags;
    const Vector2 from{500, 1000};
    Touches::Down(0, from);
    Frame();
    for (int i = 1; i <= c.steps; ++i) {
      // Each step goes an equal share of the way: 300 pixels in 6 steps are 50 a frame, in 24
      // steps 12.5.
      Touches::Move(0, from + (c.to - from) * (static_cast<float>(i) / static_cast<float>(c.steps)));
      Frame();
    }
    Touches::Up(0, c.to);
    Frame();
    Frame();
    EXPECT_EQ(clicks - before, c.clicks ? 1 : 0) << c.what;
    EXPECT_EQ(follows.drags - dragsBefore, c.clicks ? 0 : 1) << c.what;
    // Proves that the click was withheld because of the drag and not because the finger had left
    // the item.
    EXPECT_FALSE(UI::EventSystem::RaycastAll(c.to).empty()) << c.what << ": released over the item";
  }
}

TEST_F(TouchTest, SortingLayersHaveStableIdsAndUnknownNamesReadAsDefault) {
  EXPECT_EQ(SortingLayer::NameToID("Default"), 0);
  const int fg = SortingLayer::NameToID("Foreground");
  EXPECT_NE(fg, 0);
  EXPECT_EQ(SortingLayer::IDToName(fg), "Foreground");
  // An unknown name gives the same id as "Default", so the two cannot be told apart by the id.
  EXPECT_EQ(SortingLayer::NameToID("nope"), 0);
  EXPECT_GT(SortingLayer::GetLayerValueFromID(fg), SortingLayer::GetLayerValueFromID(0));
  auto& r = GameObject::Create("r").AddComponent<SpriteRenderer>();
  // Setting the id also changes the layer's name, and the id read back agrees with it.
  r.setSortingLayerID(fg);
  EXPECT_EQ(r.sortingLayerName, "Foreground");
  EXPECT_EQ(r.sortingLayerID(), fg);
}

TEST_F(TouchTest, SiblingOrderCanBeChanged) {
  auto& parent = GameObject::Create("p");
  auto& a = GameObject::Create("a", &parent);
  auto& b = GameObject::Create("b", &parent);
  auto& c = GameObject::Create("c", &parent);
  EXPECT_EQ(c.GetSiblingIndex(), 2);
  // The order goes from a, b, c to c, a, b, and then to c, b, a once a is moved to the end.
  c.SetAsFirstSibling();
  a.SetAsLastSibling();
  std::vector<std::string> names;
  for (auto* k : parent.children()) names.push_back(k->name());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
  // Moving b to the front shifts c to index 1 and leaves a at 2.
  b.SetSiblingIndex(0);
  EXPECT_EQ(parent.child(0)->name(), "b");
  EXPECT_EQ(a.GetSiblingIndex(), 2);
}

}  // namespace
