// Layout that sizes children, content fitting, grids, scroll positions, canvas
// render modes and screen text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/FrameCaches.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

using namespace Platform;
using namespace Platform::UI;

namespace {

class UiLayoutTest : public Testing::EngineFixture {
 protected:
  void SetUp() override {
    Testing::EngineFixture::SetUp();
    Device::SetScreen(1000, 2000);
    canvas = &GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  RectTransform& Rect(GameObject& parent, const std::string& name, Vector2 size) {
    auto& rt = GameObject::Create(name, &parent).AddComponent<RectTransform>();
    rt.setSizeDelta(size);
    return rt;
  }
  void Step() { Engine::Current().Step(1.0f / 60.0f); }
  // A play run with the frame caches on and again with nothing kept between
  // frames: what it saw must be the same both ways.
  template <class Play>
  static void ExpectTheSameWithoutCaches(Play play) {
    std::vector<decltype(play())> runs;
    for (bool caches : {true, false}) {
      FrameCaches::on = caches;
      runs.push_back(play());
    }
    FrameCaches::on = true;
    EXPECT_EQ(runs[0], runs[1]);
  }
  // A view of 300 x 200 holding (through a stretched holder) a content 340 high
  // at its top, and its scroll view.
  struct Scroll {
    RectTransform& view;
    GameObject& holder;
    RectTransform& content;
    ScrollRect& scroll;
  };
  Scroll ScrollTree() {
    auto& view = Rect(*canvas, "View", {300, 200});
    auto& holder = Rect(view.gameObject(), "Holder", {0, 0}).gameObject();
    holder.GetComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
    auto& content = Rect(holder, "Content", {300, 0});
    content.setAnchors({0, 1}, {1, 1});
    content.setPivot({0.5f, 1});
    content.setSizeDelta({0, 340});
    auto& scroll = view.gameObject().AddComponent<ScrollRect>();
    scroll.content = content.ref<RectTransform>();
    return {view, holder, content, scroll};
  }
  GameObject* canvas = nullptr;
};

// A row of 400 x 100 with padding 10 left and right and spacing 20; three
// children: two of preferred width 50 and one flexible (preferred 30, flexible 1).
TEST_F(UiLayoutTest, ARowSharesItsWidthByPreferredAndFlexibleSizes) {
  struct Case {
    const char* name;
    bool controlWidth, forceExpandWidth, controlHeight;
    float widths[3];
    float xs[3];     // left edges from the row's left edge
    float height0;   // height of the first child (50 when not controlled)
  };
  const Case cases[] = {
      // The flexible child takes all the surplus: 380 - 40 - 130 = 210 more.
      {"control", true, false, true, {50, 50, 240}, {10, 80, 150}, 100},
      // Expanding makes every child flexible by at least 1: 210 / 3 each.
      {"control+expand", true, true, false, {120, 120, 100}, {10, 150, 290}, 50},
      // Not controlled: own sizes (40) kept; packed from the left.
      {"own sizes", false, false, false, {40, 40, 40}, {10, 70, 130}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& row = Rect(*canvas, "Row", {400, 100});
    for (int i = 0; i < 3; ++i) {
      auto& child = Rect(row.gameObject(), "C" + std::to_string(i), {40, 50});
      auto& le = child.gameObject().AddComponent<LayoutElement>();
      le.preferredWidth = i < 2 ? 50.0f : 30.0f;
      le.flexibleWidth = i < 2 ? 0.0f : 1.0f;
      le.preferredHeight = 100.0f;
    }
    auto& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    group.padding.left = group.padding.right = 10;
    group.spacing = 20;
    group.childControlWidth = c.controlWidth;
    group.childForceExpandWidth = c.forceExpandWidth;
    group.childControlHeight = c.controlHeight;
    group.Rebuild();
    const auto children = row.gameObject().children();
    for (int i = 0; i < 3; ++i) {
      auto* rt = children[i]->GetComponent<RectTransform>();
      EXPECT_FLOAT_EQ(rt->rect().width, c.widths[i]) << i;
      const float left = rt->anchoredPosition().x - rt->rect().width * rt->pivot().x;
      EXPECT_FLOAT_EQ(left, c.xs[i]) << i;
    }
    EXPECT_FLOAT_EQ(children[0]->GetComponent<RectTransform>()->rect().height, c.height0);
    GameObject::DestroyImmediate(&row.gameObject());
  }
}

// A scroll list: a column that fits its height to its items, nested rows, and
// items added later grow it on the next frame.
TEST_F(UiLayoutTest, AFittedColumnGrowsWithItsItemsAndScrollsByNormalizedPosition) {
  auto& view = Rect(*canvas, "View", {300, 200});
  auto& content = Rect(view.gameObject(), "Content", {300, 0});
  content.setAnchors({0, 1}, {1, 1});
  content.setPivot({0.5f, 1});
  content.setSizeDelta({0, 0});
  content.setAnchoredPosition({0, 0});
  auto& column = content.gameObject().AddComponent<VerticalLayoutGroup>();
  column.spacing = 10;
  column.childControlWidth = column.childForceExpandWidth = true;
  column.childControlHeight = true;
  auto& fitter = content.gameObject().AddComponent<ContentSizeFitter>();
  fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto& scroll = view.gameObject().AddComponent<ScrollRect>();
  scroll.content = content.ref<RectTransform>();
  scroll.horizontal = false;
  std::vector<Vector2> moves;
  scroll.onValueChanged.Add([&](Vector2 v) { moves.push_back(v); });

  for (int i = 0; i < 5; ++i) {
    auto& item = Rect(content.gameObject(), "Item" + std::to_string(i), {10, 10});
    item.gameObject().AddComponent<LayoutElement>().preferredHeight = 60;
  }
  Step();
  // 5 x 60 + 4 x 10, full width.
  EXPECT_FLOAT_EQ(content.rect().height, 340.0f);
  auto* last = content.gameObject().children().back()->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(last->rect().width, 300.0f);
  EXPECT_FLOAT_EQ(last->anchoredPosition().y, -(4 * 70.0f + 30.0f));
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);  // at the top
  EXPECT_TRUE(moves.empty());

  scroll.setVerticalNormalizedPosition(0.0f);  // the bottom: moved up by 340 - 200
  EXPECT_FLOAT_EQ(content.anchoredPosition().y, 140.0f);
  Step();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_FLOAT_EQ(moves[0].y, 0.0f);
}

TEST_F(UiLayoutTest, AGridPlacesCellsInRowsFromItsStartCorner) {
  struct Case {
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Constraint constraint;
    Vector2 cell3;  // upper-left corner of the fourth cell, from the grid's upper-left
  };
  // 230 wide: two 100-wide cells with 10 spacing fit in a row.
  const Case cases[] = {
      {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Constraint::Flexible, {110, 60}},
      {GridLayoutGroup::Corner::UpperRight, GridLayoutGroup::Constraint::Flexible, {0, 60}},
      // Three columns: the fourth cell starts row two.
      {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Constraint::FixedColumnCount, {0, 60}},
  };
  for (const auto& c : cases) {
    auto& grid = Rect(*canvas, "Grid", {230, 400});
    for (int i = 0; i < 5; ++i) Rect(grid.gameObject(), "Cell" + std::to_string(i), {7, 7});
    auto& g = grid.gameObject().AddComponent<GridLayoutGroup>();
    g.cellSize = {100, 50};
    g.spacing = {10, 10};
    g.startCorner = c.corner;
    g.constraint = c.constraint;
    g.constraintCount = 3;
    g.Rebuild();
    auto* fourth = grid.gameObject().children()[3]->GetComponent<RectTransform>();
    EXPECT_EQ(fourth->rect().size(), Vector2(100, 50));
    const Vector2 p = fourth->anchoredPosition();
    const Vector2 topLeft{p.x - 50, -(p.y + 25)};
    EXPECT_EQ(topLeft, c.cell3);
    const float expectedHeight = c.constraint == GridLayoutGroup::Constraint::FixedColumnCount ? 110.0f : 170.0f;
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(grid, Axis::Vertical), expectedHeight);
    GameObject::DestroyImmediate(&grid.gameObject());
  }
}

TEST_F(UiLayoutTest, CanvasRenderModesSizeAndHitTestTheirCanvases) {
  auto& camGo = GameObject::Create("Camera");
  camGo.setTag("MainCamera");
  auto& camera = camGo.AddComponent<Camera>();
  camera.orthographicSize = 10;  // 20 world units high, 10 wide at 1000 x 2000
  // A camera canvas covers its camera's target.
  auto& capture = GameObject::Create("CaptureCamera").AddComponent<Camera>();
  capture.targetTexture = std::make_shared<RenderTexture>(300, 600);
  auto& cameraCanvas = GameObject::Create("CameraCanvas").AddComponent<Canvas>();
  cameraCanvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
  cameraCanvas.worldCamera = capture.ref<Camera>();
  // A world canvas keeps its own rectangle, in world units.
  auto& worldGo = GameObject::Create("WorldCanvas");
  auto& world = worldGo.AddComponent<Canvas>();
  world.renderMode = Canvas::RenderMode::WorldSpace;
  auto& worldRect = RectTransform::Of(worldGo);
  worldRect.setSizeDelta({4, 2});
  worldGo.transform().setPosition({1, 1, 0});
  auto& label = GameObject::Create("Label", &worldGo).AddComponent<Image>();
  label.rectTransform().setAnchors({0, 0}, {1, 1});
  label.rectTransform().setSizeDelta({0, 0});
  Step();
  EXPECT_EQ(RectTransform::Of(cameraCanvas.gameObject()).rect().size(), Vector2(300, 600));
  EXPECT_EQ(worldRect.rect().size(), Vector2(4, 2));
  EXPECT_EQ(world.renderCamera(), &camera);
  // World (1, 1) is the screen point (600, 1100): 100 px per unit, from the centre.
  EXPECT_TRUE(label.Raycast({600, 1100}));
  EXPECT_TRUE(label.Raycast({790, 1190}));
  EXPECT_FALSE(label.Raycast({810, 1100}));  // x = 3.1 units: outside
}

// A camera canvas that ran for frames without its camera covers the camera's
// target from the frame after it is given one.
TEST_F(UiLayoutTest, ACameraCanvasGivenItsCameraLateCoversTheCamerasTarget) {
  ExpectTheSameWithoutCaches([&] {
    TearDown();
    SetUp();
    auto& cameraCanvas = GameObject::Create("CameraCanvas").AddComponent<Canvas>();
    cameraCanvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    for (int i = 0; i < 8; ++i) Step();
    auto& capture = GameObject::Create("CaptureCamera").AddComponent<Camera>();
    capture.targetTexture = std::make_shared<RenderTexture>(300, 600);
    cameraCanvas.worldCamera = capture.ref<Camera>();
    Step();
    const Vector2 size = RectTransform::Of(cameraCanvas.gameObject()).rect().size();
    EXPECT_EQ(size, Vector2(300, 600));
    return std::vector<float>{size.x, size.y};
  });
}

TEST_F(UiLayoutTest, TextWrapsAlignsAndFitsTheLargestSizeThatHoldsIt) {
  auto& rt = Rect(*canvas, "Label", {200, 60});
  auto& text = rt.gameObject().AddComponent<Text>();
  text.text = "Harvest the tomatoes";
  text.fontSize = 20;
  ASSERT_TRUE(text.font && text.font->available()) << "the DejaVu fonts are installed by scripts/setup";
  const float one = TextMeasure::Width(*text.font, 20, text.text);
  EXPECT_FLOAT_EQ(text.preferredWidth(), one);
  const auto lines = text.lines();
  if (one > 200.0f) {
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + " " + lines[1], text.text);
  }
  text.horizontalOverflow = Text::HorizontalWrapMode::Overflow;
  EXPECT_EQ(text.lines().size(), 1u);

  // Best fit: the largest size whose lines fit 200 x 60; a longer text fits smaller.
  text.horizontalOverflow = Text::HorizontalWrapMode::Wrap;
  text.resizeTextForBestFit = true;
  text.resizeTextMinSize = 8;
  text.resizeTextMaxSize = 250;
  const int fitted = text.resolvedFontSize();
  EXPECT_GT(fitted, 8);
  EXPECT_LT(fitted, 250);
  for (const auto& l : text.lines()) EXPECT_LE(TextMeasure::Width(*text.font, fitted, l), 200.01f);
  text.text += " and the wheat";
  EXPECT_LE(text.resolvedFontSize(), fitted);
  text.text = "Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide";
  text.resizeTextMinSize = 30;
  EXPECT_EQ(text.resolvedFontSize(), 30);  // nothing fits: the minimum
}

TEST_F(UiLayoutTest, BestFitShrinksBeforeItCutsAWordAndSaysWhetherTheTextFits) {
  struct Case {
    const char* text;
    Vector2 box;
    int minSize;
    bool fits;
  };
  // "Settings" at 30 in a narrow button was drawn as "Setting" / "s".
  const Case cases[] = {
      {"Settings", {108, 108}, 14, true},
      {"Level 2", {240, 240}, 14, true},
      {"Notifications", {40, 40}, 14, false},        // no size keeps the word whole
      {"one two three four five", {60, 20}, 14, false},  // too many lines even at the minimum
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& rt = Rect(*canvas, "Label", c.box);
    auto& text = rt.gameObject().AddComponent<Text>();
    text.text = c.text;
    text.fontSize = 110;
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = c.minSize;
    text.resizeTextMaxSize = 110;
    EXPECT_EQ(text.Fits(), c.fits);
    if (!c.fits) continue;
    // Every word is whole on its line.
    std::string joined;
    for (const auto& l : text.lines()) joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, c.text);
  }
}


// A column whose pass runs after the updates only when something it reads
// changed: the frame's pass must then leave what a full pass leaves.
class LazyLayoutTest : public UiLayoutTest {
 public:
  using UiLayoutTest::Rect;
  void SetUp() override {
    UiLayoutTest::SetUp();
    list = &Rect(*canvas, "List", {200, 600});
    column = &list->gameObject().AddComponent<VerticalLayoutGroup>();
    column->spacing = 10;
    column->childControlHeight = true;
    column->childAlignment = TextAnchor::UpperCenter;
    a = &Rect(list->gameObject(), "A", {100, 50});
    a->gameObject().AddComponent<LayoutElement>().preferredHeight = 50;
    b = &Rect(list->gameObject(), "B", {150, 20});
    label = &b->gameObject().AddComponent<Text>();
    label->text = "one";
    c = &Rect(list->gameObject(), "C", {120, 30});
    c->gameObject().AddComponent<LayoutElement>().preferredHeight = 30;
    for (int i = 0; i < 3; ++i) Step();
  }
  void TearDown() override { UiLayoutTest::TearDown(); }
  // Where the column's children are and how large.
  std::vector<Vector2> Placed() const {
    std::vector<Vector2> out;
    for (auto* child : list->gameObject().children())
      if (auto* rt = child->GetComponent<RectTransform>()) {
        out.push_back(rt->anchoredPosition());
        out.push_back(rt->sizeDelta());
      }
    return out;
  }
  Canvas& canvasOf() { return *canvas->GetComponent<Canvas>(); }
  RectTransform* list = nullptr;
  VerticalLayoutGroup* column = nullptr;
  RectTransform *a = nullptr, *b = nullptr, *c = nullptr;
  Text* label = nullptr;
};

TEST_F(LazyLayoutTest, AFrameInWhichNothingChangedLaysNothingOut) {
  const int passes = column->layoutPasses();
  const auto placed = Placed();
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(column->layoutPasses(), passes);
  EXPECT_EQ(Placed(), placed);
}

TEST_F(LazyLayoutTest, WhatAColumnReadsRelaysItOutInTheNextFrame) {
  struct Case {
    const char* name;
    std::function<void(LazyLayoutTest&)> change;
    bool moves = true;  // false: the pass puts back what the change moved
  };
  const std::vector<Case> cases = {
      {"text", [](LazyLayoutTest& t) { t.label->text = "one\ntwo\nthree"; }},
      {"font size", [](LazyLayoutTest& t) { t.label->fontSize = 40; }},
      {"layout element", [](LazyLayoutTest& t) { t.a->gameObject().GetComponent<LayoutElement>()->preferredHeight = 80; }},
      {"layout element ignored", [](LazyLayoutTest& t) { t.a->gameObject().GetComponent<LayoutElement>()->ignoreLayout = true; }},
      {"spacing", [](LazyLayoutTest& t) { t.column->spacing = 25; }},
      {"padding", [](LazyLayoutTest& t) { t.column->padding.top = 15; }},
      {"alignment", [](LazyLayoutTest& t) { t.column->childAlignment = TextAnchor::UpperRight; }},
      {"child added",
       [](LazyLayoutTest& t) {
         auto& d = t.Rect(t.list->gameObject(), "D", {80, 40});
         d.gameObject().SetAsFirstSibling();
       }},
      {"child destroyed", [](LazyLayoutTest& t) { GameObject::DestroyImmediate(&t.a->gameObject()); }},
      {"child deactivated", [](LazyLayoutTest& t) { t.a->gameObject().SetActive(false); }},
      {"child's width", [](LazyLayoutTest& t) { t.a->setSizeDelta({60, 50}); }},
      {"column's width", [](LazyLayoutTest& t) { t.list->setSizeDelta({400, 600}); }},
      {"canvas's size", [](LazyLayoutTest& t) { t.list->setAnchors({0, 0}, {1, 1}); }},
      {"sibling order", [](LazyLayoutTest& t) { t.c->gameObject().SetAsFirstSibling(); }},
      {"child moved by code", [](LazyLayoutTest& t) { t.c->setAnchoredPosition({5, 5}); }, false},
      {"child resized by code", [](LazyLayoutTest& t) { t.c->setSizeDelta({120, 90}); }, false},
  };
  for (const auto& k : cases) {
    TearDown();
    SetUp();
    const auto before = Placed();
    k.change(*this);
    Step();
    const auto laidOut = Placed();
    column->Rebuild();
    EXPECT_EQ(laidOut, Placed()) << k.name;
    if (k.moves)
      EXPECT_NE(laidOut, before) << k.name;
    else
      EXPECT_EQ(laidOut, before) << k.name;
    // Then it settles: frames lay nothing out again.
    Step();
    Step();
    const int passes = column->layoutPasses();
    Step();
    EXPECT_EQ(column->layoutPasses(), passes) << k.name;
  }
}

// A sprite resized where it is (no new sprite on the image) still relays its column out.
TEST_F(LazyLayoutTest, ASpriteResizedInPlaceRelaysOutItsImage) {
  auto& d = Rect(list->gameObject(), "D", {40, 40});
  auto& image = d.gameObject().AddComponent<Image>();
  image.sprite = std::make_shared<Sprite>();
  image.sprite->height = 40;
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_FLOAT_EQ(d.sizeDelta().y, 40);
  const int passes = column->layoutPasses();
  image.sprite->height = 90;
  Step();
  EXPECT_GT(column->layoutPasses(), passes);
  EXPECT_FLOAT_EQ(d.sizeDelta().y, 90);
}

TEST_F(LazyLayoutTest, AChangeInOneTreeLeavesAnotherAlone) {
  auto& other = Rect(*canvas, "Other", {200, 200});
  auto& row = other.gameObject().AddComponent<HorizontalLayoutGroup>();
  Rect(other.gameObject(), "X", {50, 50});
  for (int i = 0; i < 3; ++i) Step();
  const int rowPasses = row.layoutPasses();
  const int columnPasses = column->layoutPasses();
  label->text = "longer text";
  a->setSizeDelta({70, 50});
  Step();
  EXPECT_GT(column->layoutPasses(), columnPasses);
  EXPECT_EQ(row.layoutPasses(), rowPasses);
}

// A canvas and its scaler that saw the same screen for many frames: each change
// they work from, made then (in one frame, or over two), shows in the next
// frame, the same as with nothing kept between frames.
TEST_F(UiLayoutTest, ACanvasAndItsScalerSeeEveryChangeAfterFramesOfTheSameScreen) {
  using Change = std::function<void(GameObject& scaled, CanvasScaler&, GameObject& plain)>;
  struct Case {
    const char* name;
    Change change;
    float factor;        // the canvas's scale factor afterwards
    Vector2 size;        // the canvas's rectangle afterwards
    Change then = {};    // a frame later
  };
  const auto screen = [](GameObject&, CanvasScaler&, GameObject&) { Device::SetScreen(2000, 4000); };
  const std::vector<Case> cases = {
      {"screen resized", screen, 4.0f, {500, 1000}},
      {"screen turned", [](GameObject&, CanvasScaler&, GameObject&) { Device::SetScreen(2000, 1000); }, 4.0f,
       {500, 250}},
      {"reference resolution", [](GameObject&, CanvasScaler& s, GameObject&) { s.referenceResolution = {250, 500}; },
       4.0f, {250, 500}},
      {"match",
       [](GameObject&, CanvasScaler& s, GameObject&) {
         s.referenceResolution = {500, 500};
         s.matchWidthOrHeight = 1.0f;
       },
       4.0f, {250, 500}},
      {"constant size",
       [](GameObject&, CanvasScaler& s, GameObject&) {
         s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
         s.scaleFactor = 5.0f;
       },
       5.0f, {200, 400}},
      {"scale set by code, put back",
       [](GameObject& c, CanvasScaler&, GameObject&) { c.GetComponent<Canvas>()->setScaleFactor(3.0f); }, 2.0f,
       {500, 1000}},
      {"canvas replaced",
       [](GameObject& c, CanvasScaler&, GameObject&) {
         Engine::Current().DestroyComponentNow(c.GetComponent<Canvas>());
         c.AddComponent<Canvas>();
       },
       2.0f, {500, 1000}},
      {"nested while the screen changed, a root again",
       [](GameObject& c, CanvasScaler&, GameObject& plain) {
         c.SetParent(&plain);
         Device::SetScreen(2000, 4000);
       },
       4.0f, {500, 1000}, [](GameObject& c, CanvasScaler&, GameObject&) { c.SetParent(nullptr); }},
      {"a world canvas while the screen changed, an overlay again",
       [](GameObject& c, CanvasScaler&, GameObject&) {
         c.GetComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
         Device::SetScreen(2000, 4000);
       },
       4.0f, {500, 1000},
       [](GameObject& c, CanvasScaler&, GameObject&) {
         c.GetComponent<Canvas>()->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
       }},
      {"scaler off while the screen changed, on again",
       [](GameObject&, CanvasScaler& s, GameObject&) {
         s.setEnabled(false);
         Device::SetScreen(2000, 4000);
       },
       4.0f, {500, 1000}, [](GameObject&, CanvasScaler& s, GameObject&) { s.setEnabled(true); }},
      {"plain canvas off while the screen changed, on again",
       [](GameObject&, CanvasScaler&, GameObject& plain) {
         plain.GetComponent<Canvas>()->setEnabled(false);
         Device::SetScreen(2000, 4000);
       },
       4.0f, {500, 1000}, [](GameObject&, CanvasScaler&, GameObject& plain) {
         plain.GetComponent<Canvas>()->setEnabled(true);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectTheSameWithoutCaches([&] {
      TearDown();
      SetUp();
      auto& canvasObject = GameObject::Create("Scaled");
      canvasObject.AddComponent<Canvas>();
      auto& scaler = canvasObject.AddComponent<CanvasScaler>();
      scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
      scaler.referenceResolution = {500, 1000};
      auto& plain = RectTransform::Of(*canvas);
      std::vector<float> seen;
      for (int i = 0; i < 12; ++i) {
        if (i == 8) k.change(canvasObject, scaler, *canvas);
        if (i == 9 && k.then) k.then(canvasObject, scaler, *canvas);
        Step();
        auto* scaled = canvasObject.GetComponent<Canvas>();
        const Vector2 size = RectTransform::Of(canvasObject).rect().size(), plainSize = plain.rect().size();
        seen.insert(seen.end(), {scaled->scaleFactor(), size.x, size.y, plainSize.x, plainSize.y});
      }
      EXPECT_FLOAT_EQ(seen[5 * 7], 2.0f);
      const size_t at = 5 * (k.then ? 9 : 8);
      EXPECT_FLOAT_EQ(seen[at], k.factor);
      EXPECT_EQ(Vector2(seen[at + 1], seen[at + 2]), k.size);
      // A canvas without a scaler covers the screen at scale 1.
      EXPECT_EQ(Vector2(seen[at + 3], seen[at + 4]),
                Vector2(static_cast<float>(Device::screenWidth()), static_cast<float>(Device::screenHeight())));
      return seen;
    });
  }
}

// A column stretched over the canvas, at rest while another tree under the
// same canvas changed: a change of its own, or of the screen the canvas covers,
// lays it out in the next frame, the same as with nothing kept between frames.
TEST_F(LazyLayoutTest, AColumnAtRestAfterAnotherTreeChangedSeesItsOwnChangesInTheNextFrame) {
  struct Case {
    const char* name;
    std::function<void(LazyLayoutTest&)> change;
  };
  const std::vector<Case> cases = {
      {"screen resized", [](LazyLayoutTest&) { Device::SetScreen(1200, 2000); }},
      {"canvas scaled", [](LazyLayoutTest& t) { t.canvasOf().setScaleFactor(2.0f); }},
      {"child's width", [](LazyLayoutTest& t) { t.a->setSizeDelta({60, 50}); }},
      {"layout element", [](LazyLayoutTest& t) { t.a->gameObject().GetComponent<LayoutElement>()->preferredHeight = 80; }},
      {"text", [](LazyLayoutTest& t) { t.label->text = "one\ntwo\nthree"; }},
      {"child added", [](LazyLayoutTest& t) { t.Rect(t.list->gameObject(), "D", {80, 40}); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectTheSameWithoutCaches([&] {
      TearDown();
      SetUp();
      // 200 x 600 on the screen of 1000 x 2000, and a part of any other.
      list->setAnchors({0.4f, 0.35f}, {0.6f, 0.65f});
      list->setSizeDelta({0, 0});
      auto& other = Rect(*canvas, "Other", {200, 200});
      auto& row = other.gameObject().AddComponent<HorizontalLayoutGroup>();
      auto& x = Rect(other.gameObject(), "X", {50, 50});
      for (int i = 0; i < 3; ++i) Step();
      x.setSizeDelta({70, 50});
      const int rowPasses = row.layoutPasses();
      for (int i = 0; i < 3; ++i) Step();
      EXPECT_GT(row.layoutPasses(), rowPasses);
      const auto before = Placed();
      k.change(*this);
      Step();
      const auto laidOut = Placed();
      column->Rebuild();
      EXPECT_EQ(laidOut, Placed());
      EXPECT_NE(laidOut, before);
      return laidOut;
    });
  }
}

// Rectangles and a scroll view's content bounds are kept between reads: every
// change they depend on, made after a read, shows in the next one.
TEST_F(UiLayoutTest, AKeptRectangleFollowsEveryChangeAboveItAfterItWasRead) {
  struct Case {
    const char* name;
    std::function<void(RectTransform& outer, RectTransform& inner, RectTransform& other)> change;
    float width;  // of the stretched leaf afterwards
  };
  const std::vector<Case> cases = {
      {"the outer size", [](RectTransform& o, RectTransform&, RectTransform&) { o.setSizeDelta({500, 100}); }, 480},
      {"the inner anchors",
       [](RectTransform&, RectTransform& i, RectTransform&) { i.setAnchors({0, 0}, {0.5f, 1}); }, 130},
      {"the inner size", [](RectTransform&, RectTransform& i, RectTransform&) { i.setSizeDelta({40, 0}); }, 320},
      {"a new parent",
       [](RectTransform&, RectTransform& i, RectTransform& other) { i.gameObject().SetParent(&other.gameObject()); },
       70},
      {"the inner rectangle gone",
       [](RectTransform&, RectTransform& i, RectTransform&) { Engine::Current().DestroyComponentNow(&i); }, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& outer = Rect(*canvas, "Outer", {300, 100});
    auto& other = Rect(*canvas, "Other", {90, 100});
    auto& inner = Rect(outer.gameObject(), "Inner", {0, 0});
    inner.setAnchors({0, 0}, {1, 1});
    auto& leaf = Rect(inner.gameObject(), "Leaf", {-20, 0});
    leaf.setAnchors({0, 0}, {1, 1});
    ASSERT_FLOAT_EQ(leaf.rect().width, 280.0f);
    c.change(outer, inner, other);
    EXPECT_FLOAT_EQ(leaf.rect().width, c.width);
    GameObject::DestroyImmediate(&outer.gameObject());
    GameObject::DestroyImmediate(&other.gameObject());
  }
}

TEST_F(UiLayoutTest, AScrollViewReadsItsContentAfterAnyTransformOnTheWayChanged) {
  struct Case {
    const char* name;
    std::function<void(GameObject& view, GameObject& holder, RectTransform& content)> change;
  };
  const std::vector<Case> cases = {
      {"content moved", [](GameObject&, GameObject&, RectTransform& c) { c.setAnchoredPosition({0, 20}); }},
      {"content scaled", [](GameObject&, GameObject&, RectTransform& c) { c.transform().setLocalScale({1, 0.5f, 1}); }},
      {"holder scaled", [](GameObject&, GameObject& h, RectTransform&) { h.transform().setLocalScale({2, 2, 1}); }},
      {"holder moved", [](GameObject&, GameObject& h, RectTransform&) { h.transform().setLocalPosition({0, -30, 0}); }},
      {"holder turned", [](GameObject&, GameObject& h, RectTransform&) { h.transform().setLocalRotation(90); }},
      {"holder resized",
       [](GameObject&, GameObject& h, RectTransform&) { h.GetComponent<RectTransform>()->setSizeDelta({0, 100}); }},
      {"view resized", [](GameObject& v, GameObject&, RectTransform&) { v.GetComponent<RectTransform>()->setSizeDelta({300, 100}); }},
      {"content resized", [](GameObject&, GameObject&, RectTransform& c) { c.setSizeDelta({0, 600}); }},
      {"content under another holder",
       [](GameObject& v, GameObject&, RectTransform& c) {
         auto& shifted = GameObject::Create("Shifted", &v);
         shifted.transform().setLocalPosition({0, 50, 0});
         c.gameObject().SetParent(&shifted, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [view, holder, content, scroll] = ScrollTree();
    content.setAnchoredPosition({0, 70});  // half way down
    // A scroll view that reads the content only after the change is the measure.
    auto& fresh = GameObject::Create("Fresh", canvas).AddComponent<ScrollRect>();
    fresh.content = content.ref<RectTransform>();
    fresh.viewport = view.ref<RectTransform>();
    const Vector2 before = scroll.normalizedPosition();
    c.change(view.gameObject(), holder, content);
    const Vector2 after = fresh.normalizedPosition();
    EXPECT_NE(after, before);
    EXPECT_EQ(scroll.normalizedPosition(), after);
    GameObject::DestroyImmediate(&view.gameObject());
    GameObject::DestroyImmediate(&fresh.gameObject());
  }
}

// A scroll view come to rest: each way its content can be set going (a drag,
// a velocity, a new position, a content or view of another size, another
// content, its own rectangle replaced) shows in the next frame, and reports
// the move, the same as with nothing kept between frames.
TEST_F(UiLayoutTest, AScrollViewAtRestSeesEveryChangeThatMovesItInTheNextFrame) {
  struct Case {
    const char* name;
    std::function<void(Scroll&, EventSystem&)> change;
  };
  const std::vector<Case> cases = {
      {"dragged",
       [](Scroll&, EventSystem& es) {
         es.PointerDown(0, {500, 1000});
         es.PointerMove(0, {500, 980});
         es.PointerMove(0, {500, 940});
         es.PointerUp(0, {500, 940});
       }},
      {"given a velocity", [](Scroll& s, EventSystem&) { s.scroll.setVelocity({0, -400}); }},
      {"scrolled by code", [](Scroll& s, EventSystem&) { s.scroll.setVerticalNormalizedPosition(0.5f); }},
      {"content shrunk", [](Scroll& s, EventSystem&) { s.content.setSizeDelta({0, 250}); }},
      {"view grown", [](Scroll& s, EventSystem&) { s.view.setSizeDelta({300, 300}); }},
      {"another content",
       [](Scroll& s, EventSystem&) {
         auto& other = RectTransform::Of(GameObject::Create("Other", &s.holder));
         other.setAnchors({0, 1}, {1, 1});
         other.setPivot({0.5f, 1});
         other.setSizeDelta({0, 500});
         other.setAnchoredPosition({0, 400});
         s.scroll.content = other.ref<RectTransform>();
       }},
      {"own rectangle replaced",
       [](Scroll& s, EventSystem&) {
         GameObject& view = s.view.gameObject();
         Engine::Current().DestroyComponentNow(&s.view);
         RectTransform::Of(view).setSizeDelta({300, 300});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTheSameWithoutCaches([&] {
      auto& es = GameObject::Create("EventSystem").AddComponent<EventSystem>();
      Scroll tree = ScrollTree();
      tree.view.gameObject().AddComponent<Image>();
      tree.scroll.horizontal = false;
      tree.content.setAnchoredPosition({0, 140});  // scrolled to its end
      GameObject& viewObject = tree.view.gameObject();
      int reports = 0;
      Subscription reported = tree.scroll.onValueChanged.Subscribe([&](Vector2) { ++reports; });
      auto& mover = GameObject::Create("Mover");
      std::vector<float> seen;
      for (int i = 0; i < 40; ++i) {
        mover.transform().setLocalPosition({static_cast<float>(i), 0, 0});
        if (i == 20) c.change(tree, es);
        Step();
        auto* content = tree.scroll.content.get();
        seen.insert(seen.end(), {content->anchoredPosition().y, tree.scroll.verticalNormalizedPosition(),
                                 static_cast<float>(reports)});
      }
      // Before the change it lay still; the frame after it moved or reported.
      EXPECT_EQ(seen[3 * 19], seen[3 * 10]);
      EXPECT_EQ(seen[3 * 19 + 2], seen[3 * 10 + 2]);
      EXPECT_TRUE(seen[3 * 20] != seen[3 * 19] || seen[3 * 20 + 1] != seen[3 * 19 + 1] ||
                  seen[3 * 20 + 2] != seen[3 * 19 + 2]);
      EXPECT_NE(seen[3 * 39], seen[3 * 19]);
      GameObject::DestroyImmediate(&viewObject);
      GameObject::DestroyImmediate(&mover);
      GameObject::DestroyImmediate(&es.gameObject());
      return seen;
    });
  }
}

// A scroll view at rest while objects of another tree move every frame: a move
// on the way up from its content (or of its holder, or of its view) is seen in
// the next frame, the same as with nothing kept between frames.
TEST_F(UiLayoutTest, AScrollViewAtRestSeesAMoveInItsOwnTreeWhileOthersMove) {
  struct Case {
    const char* name;
    std::function<void(GameObject& view, GameObject& holder, RectTransform& content)> change;
  };
  const std::vector<Case> cases = {
      {"content pulled down", [](GameObject&, GameObject&, RectTransform& c) { c.setAnchoredPosition({0, -90}); }},
      {"holder moved", [](GameObject&, GameObject& h, RectTransform&) { h.transform().setLocalPosition({0, -60, 0}); }},
      {"holder scaled", [](GameObject&, GameObject& h, RectTransform&) { h.transform().setLocalScale({1, 0.4f, 1}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> runs;
    for (bool caches : {true, false}) {
      FrameCaches::on = caches;
      auto [view, holder, content, scroll] = ScrollTree();
      scroll.horizontal = false;
      auto& mover = GameObject::Create("Mover");
      std::vector<float> ys;
      for (int i = 0; i < 30; ++i) {
        mover.transform().setLocalPosition({static_cast<float>(i), 0, 0});
        if (i == 10) c.change(view.gameObject(), holder, content);
        Step();
        ys.push_back(content.anchoredPosition().y);
        ys.push_back(scroll.verticalNormalizedPosition());
      }
      runs.push_back(ys);
      GameObject::DestroyImmediate(&view.gameObject());
      GameObject::DestroyImmediate(&mover);
    }
    FrameCaches::on = true;
    // The content springs back after the change.
    EXPECT_NE(runs[0][2 * 11], runs[0][2 * 9]);
    EXPECT_EQ(runs[0], runs[1]);
  }
}

}  // namespace
