// The renderer, checked by pixels at known places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/device/Device.h"
#include "platform/renderer/Renderer.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

using namespace Platform;
using namespace Platform::UI;

namespace {

// A screen of 200 x 100 pixels and a camera showing 100 pixels per unit
// around the origin, on a grey background.
class RendererTest : public Testing::EngineFixture {
 protected:
  void SetUp() override {
    Testing::EngineFixture::SetUp();
    Device::SetScreen(200, 100);
    auto& go = GameObject::Create("Main Camera");
    go.setTag("MainCamera");
    camera = &go.AddComponent<Camera>();
    // The orthographic size is half the height of the view, so 0.5 shows 1 unit over 100 pixels
    // and 2 units over 200. The screen's centre (100, 50) is the world's origin: a sprite at x 0.6
    // is centred at 100 + 60 = 160.
    camera->orthographicSize = 0.5f;
    camera->backgroundColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
  }
  // With a texture the sprite shows the whole of it at its own pixel size. Without one the sprite
  // is 40 x 40 and has only a name, from which the renderer derives its colour and label. Each
  // such call makes a fresh Sprite, so a test may resize one shape without touching the others.
  SpriteRenderer& AddSprite(const std::string& name, Vector3 at, std::shared_ptr<Texture2D> texture = nullptr) {
    auto& go = GameObject::Create(name);
    go.transform().setPosition(at);
    auto& sr = go.AddComponent<SpriteRenderer>();
    if (texture) {
      sr.sprite = Sprite::Create(texture, 0, 0, static_cast<float>(texture->width()),
                                 static_cast<float>(texture->height()));
    } else {
      sr.sprite = std::make_shared<Sprite>();
      sr.sprite->name = name;
      sr.sprite->width = sr.sprite->height = 40;
    }
    return sr;
  }
  // Compares channel by channel and leaves alpha out. The default tolerance of 2 absorbs the
  // rounding of colours held as floats; an exact match is asked for with == instead.
  static bool Near(Color32 a, Color32 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }
  // Set by SetUp for the tests to adjust. The component belongs to its game object, so nothing
  // here deletes it.
  Camera* camera = nullptr;
};

// The camera's 0.5 is 127.5 on the byte scale, so a rendered 127 or 128 both pass through Near.
const Color32 kGrey(128, 128, 128, 255);

TEST_F(RendererTest, SpritesAreDrawnByTheirArtOrNameColourInTheirRectangleAndCulledByLayer) {
  auto red = std::make_shared<Texture2D>(20, 20);
  red->Fill(Color32(255, 0, 0, 255));
  auto& tomato = AddSprite("crop_tomato", {0, 0, 0});  // 40 x 40 px at the centre (100, 50)
  AddSprite("art", {0.6f, 0, 0}, red);                  // 20 x 20 px at (160, 50)
  // The expected colour is asked of the renderer, so the test holds for whatever colour the name
  // gives. The check against another name below guards against one colour shared by all names,
  // which would make the pixel check prove little.
  const Color32 tomatoColour = ToColor32(Renderer::PlaceholderColor("crop_tomato"));
  EXPECT_FALSE(Near(tomatoColour, ToColor32(Renderer::PlaceholderColor("animal_cow"))));
  // The "crop_" in front is dropped and the remaining underscores become spaces, while a name that
  // begins with the item's own word keeps it.
  EXPECT_EQ(Renderer::PlaceholderLabel("crop_tomato_3"), "tomato 3");
  EXPECT_EQ(Renderer::PlaceholderLabel("tomato_2"), "tomato 2");

  struct Case {
    const char* name;
    int x, y;
    Color32 expected;
    bool tomatoOnUiLayer;
  };
  // The tomato covers x 80..120 and y 30..70, so (90, 38) lies in its lower left part, below the
  // middle and clear of the label above it. The last case reads the same pixel with the layer
  // culled, so only the culling can turn it grey.
  const Case cases[] = {
      {"inside the tomato, away from its label", 90, 38, tomatoColour, false},
      {"outside every sprite", 20, 90, kGrey, false},
      {"inside the art", 160, 50, Color32(255, 0, 0, 255), false},
      {"the tomato's layer is culled", 90, 38, kGrey, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in every turn, both ways, so no case depends on the layer left by the one before.
    tomato.gameObject().setLayer(c.tomatoOnUiLayer ? LayerMask::NameToLayer("UI") : 0);
    // The complement keeps every layer's bit but that of "UI".
    camera->cullingMask = ~LayerMask::GetMask({"UI"});
    auto screen = Renderer::RenderScreen();
    ASSERT_EQ(screen->width(), 200);
    const Color32 got = screen->texture().GetPixel32(c.x, c.y);
    EXPECT_TRUE(Near(got, c.expected)) << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
}

TEST_F(RendererTest, AnOverlayDimsTheScreenExceptThroughItsHoleAndLabelsAreDrawn) {
  AddSprite("crop_wheat", {0, 0, 0});
  auto& canvasGo = GameObject::Create("Overlay");
  canvasGo.AddComponent<Canvas>().sortingOrder = 10;
  auto& dim = GameObject::Create("Dim", &canvasGo).AddComponent<RawImage>();
  // Anchors in opposite corners with a size delta of zero stretch the rectangle over the whole
  // canvas. The 200 x 100 texture then falls one texel to a screen pixel, so the hole's texel
  // coordinates below are screen coordinates too.
  dim.rectTransform().setAnchors({0, 0}, {1, 1});
  dim.rectTransform().setSizeDelta({0, 0});
  dim.texture = std::make_shared<Texture2D>(200, 100);
  // Black at alpha 128 lets through 127/255 of what is behind it: the grey 128 becomes about 64,
  // the value expected at (20, 20).
  dim.texture->Fill(Color32(0, 0, 0, 128));
  for (int y = 40; y < 60; ++y)
    for (int x = 90; x < 110; ++x) dim.texture->SetPixel32(x, y, Color32(0, 0, 0, 0));  // the hole
  // Created after the dim under the same canvas, so it is drawn over it and its yellow is not
  // darkened.
  auto& label = GameObject::Create("Label", &canvasGo).AddComponent<Text>();
  label.rectTransform().setSizeDelta({60, 30});
  label.rectTransform().setAnchoredPosition({-60, 20});  // centred at (40, 70)
  label.text = "OK";
  label.fontSize = 24;
  label.alignment = TextAnchor::MiddleCenter;
  label.color = Color(1, 1, 0, 1);

  auto screen = Renderer::RenderScreen();
  const Texture2D& image = screen->texture();
  const Color32 wheat = ToColor32(Renderer::PlaceholderColor("crop_wheat"));
  // The point is just inside the hole's lower left corner and also inside the wheat, which covers
  // x 80..120 and y 30..70. It lies below the wheat's middle, away from the label's letters.
  EXPECT_TRUE(Near(image.GetPixel32(92, 42), wheat)) << "seen through the hole as it is";
  EXPECT_TRUE(Near(image.GetPixel32(20, 20), Color32(64, 64, 64, 255))) << "the background, half dimmed";
  bool yellow = false;
  // The loops scan the label's box: 60 x 30 around (40, 70) is x 10..70 and y 55..85.
  for (int y = 55; y < 85; ++y)
    for (int x = 10; x < 70; ++x) {
      // The dimmed grey is near 64 in each channel, so red and green above 200 can come only from
      // the letters. One fully covered pixel is enough; blended edges may miss the limits.
      const Color32 p = image.GetPixel32(x, y);
      yellow = yellow || (p.r > 200 && p.g > 200 && p.b < 80);
    }
  EXPECT_TRUE(yellow) << "the label's letters";
}

TEST_F(RendererTest, ACameraWithATargetDrawsIntoItAndItsCameraCanvasesOnly) {
  auto& captureGo = GameObject::Create("Capture");
  auto& capture = captureGo.AddComponent<Camera>();
  // The copy comes first, so it cannot overwrite the target and the background set after it.
  capture.CopyFrom(*camera);
  capture.targetTexture = std::make_shared<RenderTexture>(200, 100);
  // Blue for the capture, green for the panel and grey for the main camera: a single pixel tells
  // which of them was drawn there.
  capture.backgroundColor = Color(0, 0, 1, 1);
  auto& hud = GameObject::Create("Hud");
  auto& hudCanvas = hud.AddComponent<Canvas>();
  auto& panel = GameObject::Create("Panel", &hud).AddComponent<Image>();
  panel.rectTransform().setAnchors({0, 0}, {1, 1});
  panel.rectTransform().setSizeDelta({0, 0});
  panel.color = Color(0, 1, 0, 1);

  capture.Render();  // the overlay canvas is not the capture's
  EXPECT_EQ(capture.targetTexture->texture().GetPixel32(5, 5), Color32(0, 0, 255, 255));
  hudCanvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
  // Both the render mode and the camera are needed to bind the canvas. From here on it is drawn by
  // the capture camera and leaves the screen, as the last check shows.
  hudCanvas.worldCamera = capture.ref<Camera>();
  capture.Render();
  EXPECT_EQ(capture.targetTexture->texture().GetPixel32(5, 5), Color32(0, 255, 0, 255));
  // The screen no longer shows the canvas bound to the capture camera.
  EXPECT_TRUE(Near(Renderer::RenderScreen()->texture().GetPixel32(5, 5), kGrey));
}

TEST_F(RendererTest, APlaceholdersLabelSitsAboveItsMiddleAndWithinItsWidth) {
  // A price or a timer is written over an item's middle; the label keeps clear of it.
  auto& tile = AddSprite("tile_locked", {0, 0, 0});
  tile.sprite->width = tile.sprite->height = 80;  // 80 x 80 px at the centre (100, 50)
  auto& wide = AddSprite("crop_eggplant_fruit_very_long", {0.8f, 0, 0});  // a long label on a 40 px shape
  (void)wide;
  auto screen = Renderer::RenderScreen();
  const Texture2D& image = screen->texture();
  const Color32 fill = ToColor32(Renderer::PlaceholderColor("tile_locked"));
  // Ink is a pixel dark in all three channels. The grey background at 128 does not count, and
  // neither may the fill of the shapes under test.
  auto dark = [](Color32 p) { return p.r < 60 && p.g < 60 && p.b < 60; };
  int inkAbove = 0, inkMiddle = 0;
  for (int x = 70; x < 130; ++x) {
    // The tile spans y 10..90, so these rows lie above its middle at 50. Each dark pixel adds 1,
    // since a bool counts as an integer.
    for (int y = 60; y < 85; ++y) inkAbove += dark(image.GetPixel32(x, y));  // the upper part (rows run up)
    // This band reaches 8 pixels to either side of the middle, where other text may be written
    // over the item.
    for (int y = 42; y < 58; ++y) {
      inkMiddle += dark(image.GetPixel32(x, y));
      if (!dark(image.GetPixel32(x, y))) {
        // Pixels without ink must still be the tile's own fill; the wide tolerance of 40 allows
        // for shading but would reject the background if its colour is far enough from the fill.
        EXPECT_TRUE(Near(image.GetPixel32(x, y), fill, 40)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inkAbove, 10) << "the label is drawn";
  EXPECT_EQ(inkMiddle, 0) << "the middle is left free";
  // The long label stays inside its 40 px shape (x 160..200): no ink left of it.
  int spilled = 0;
  // The gap between the tile's right edge at 140 and the long-named shape's left edge at 160 holds
  // only background, so ink found there would have run out of a shape.
  for (int x = 140; x < 158; ++x)
    for (int y = 30; y < 70; ++y) spilled += dark(image.GetPixel32(x, y));
  EXPECT_EQ(spilled, 0);
}

TEST_F(RendererTest, APlaceholdersLabelIsWholeAndLeftOutWhereASpriteDrawnLaterOverlapsIt) {
  EXPECT_EQ(Renderer::PlaceholderLabel("juicery_preview_1"), "juicery preview 1");
  // A leading "tile_" is dropped like "crop_", whereas "juicery_" stays. In a name with a path
  // only the part after the slash is kept.
  EXPECT_EQ(Renderer::PlaceholderLabel("tile_strawberry_fruit"), "strawberry fruit");
  EXPECT_EQ(Renderer::PlaceholderLabel("GDPRAssets/logo"), "logo");
  // A tile (x 60..140, rows 10..90 from the top) and a pen drawn over its lower
  // part (rows 20..60), which leaves the tile's label band partly uncovered.
  auto& tile = AddSprite("tile_grass_1", {0, 0, 0});
  tile.sprite->width = tile.sprite->height = 80;
  auto& pen = AddSprite("pen", {0, 0.1f, 0});
  // The higher order draws the pen after the tile, which makes it the later sprite that overlaps
  // the label.
  pen.sortingOrder = 1;
  const Texture2D& image = Renderer::RenderScreen()->texture();
  auto dark = [](Color32 p) { return p.r < 60 && p.g < 60 && p.b < 60; };
  int cutInk = 0;
  // Rows count from the top while pixels count from the bottom, hence 99 - row: row 11 is y 88.
  // Rows 11..19 are the strip of the tile left visible above the pen, taken a little inside its
  // edges.
  for (int x = 62; x < 138; ++x)
    for (int row = 11; row < 20; ++row) cutInk += dark(image.GetPixel32(x, 99 - row));
  EXPECT_EQ(cutInk, 0) << "no half of the tile's label shows above the pen";
  // Alone, the tile shows its label there.
  pen.gameObject().SetActive(false);
  const Texture2D& alone = Renderer::RenderScreen()->texture();
  int ink = 0;
  // With the pen gone the scan can go on to row 39, through rows that the pen covered before.
  for (int x = 62; x < 138; ++x)
    for (int row = 11; row < 40; ++row) ink += dark(alone.GetPixel32(x, 99 - row));
  EXPECT_GT(ink, 10);
}

// A canvas over the 200 x 100 screen with what a person would call broken
// and what they would not.
class RendererWarningsTest : public RendererTest {
 protected:
  // Places a child by its centre, as an offset from the parent's centre, and returns the object so
  // that the caller adds the component under test. Later calls with the same parent make later
  // siblings, which are drawn on top.
  GameObject& Widget(GameObject& parent, const std::string& name, Vector2 at, Vector2 size) {
    auto& go = GameObject::Create(name, &parent);
    auto& rt = RectTransform::Of(go);
    rt.setSizeDelta(size);
    rt.setAnchoredPosition(at);
    return go;
  }
  Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vector2 at, Vector2 size) {
    auto& t = Widget(parent, name, at, size).AddComponent<Text>();
    t.text = text;
    t.fontSize = 20;
    // The text may shrink from 20 to 10, so a box is reported as too small only when even the
    // smallest size does not fit.
    t.resizeTextForBestFit = true;
    t.resizeTextMinSize = 10;
    t.resizeTextMaxSize = 20;
    return t;
  }
  std::vector<std::string> Warnings() {
    // The warnings come out of drawing, so a render must precede the reading for the list to match
    // the current scene.
    Renderer::RenderScreen();
    return Renderer::Warnings();
  }
  static bool Has(const std::vector<std::string>& warnings, const std::string& part) {
    for (const auto& w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(RendererWarningsTest, ATextCutAButtonOffTheScreenAndAHiddenButtonAreReported) {
  auto& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  Label(canvas, "Fits", "OK", {-60, 20}, {60, 30});
  Label(canvas, "Cut", "Notifications everywhere", {60, 20}, {30, 12});
  // The centre is at 100 + 95 = 195 and 50 - 30 = 20, the position named in the expected warning.
  Widget(canvas, "Off", {95, -30}, {40, 30}).AddComponent<Button>();  // x 175..215 on a 200 px screen
  Widget(canvas, "Hidden", {0, -30}, {30, 20}).AddComponent<Button>();
  // Opaque, larger than the button, at the same centre and created later, so it hides the button
  // entirely.
  Widget(canvas, "Cover", {0, -30}, {50, 30}).AddComponent<Image>().color = Color(1, 0, 0, 1);
  auto warnings = Warnings();
  // The exact count also rules out a second report for the same widget or one for the cover
  // itself.
  EXPECT_EQ(warnings.size(), 3u);
  EXPECT_TRUE(Has(warnings, "does not fit its box: Canvas/Cut"));
  EXPECT_TRUE(Has(warnings, "outside the screen: Canvas/Off at 195 20"));
  EXPECT_TRUE(Has(warnings, "covered: Canvas/Hidden under Canvas/Cover"));
  EXPECT_FALSE(Has(warnings, "Fits"));
}

TEST_F(RendererWarningsTest, AMissingGlyphAndANameAShapeCannotHoldReadablyAreReportedATabIsASpace) {
  Device::SetScreen(400, 200);
  auto& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  auto& tab = Label(canvas, "Tab", "\t", {-140, 60}, {60, 30});  // x 40..100, rows 25..55 from the top
  // Black text would show up as ink on the grey background, so a box drawn in place of the tab
  // could not go unnoticed by the scan at the end.
  tab.color = Color(0, 0, 0, 1);
  // The literal is split before the b because b is a hexadecimal digit and would otherwise be read
  // as part of the \xBD escape.
  Label(canvas, "Glyph", "a\xF4\x8F\xBF\xBD" "b", {40, 60}, {60, 30});  // U+10FFFD, which no face draws
  // Makes an image whose sprite has a name but no texture, so the renderer falls back to a
  // coloured shape with a label.
  auto shape = [&](const std::string& name, const std::string& sprite, Vector2 at, Vector2 size) {
    auto& image = Widget(canvas, name, at, size).AddComponent<Image>();
    image.sprite = std::make_shared<Sprite>();
    image.sprite->name = sprite;
    return &image;
  };
  shape("Big", "a_name_far_too_long_for_any_shape_of_this_size_to_hold", {-120, -40}, {100, 100});
  shape("Icon", "juicery_preview_1", {0, -40}, {12, 12});  // an icon: no room for its name, none drawn
  shape("Tomato", "tomato_1", {100, -40}, {60, 40});
  auto warnings = Warnings();
  EXPECT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
  EXPECT_TRUE(Has(warnings, "missing glyph: Canvas/Glyph U+10FFFD")) << ::testing::PrintToString(warnings);
  EXPECT_TRUE(Has(warnings, "label does not fit its shape: Canvas/Big"));
  // The tab leaves its box empty: no missing-glyph box drawn.
  const Texture2D& image = RenderTexture::screen()->texture();
  int ink = 0;
  for (int x = 40; x < 100; ++x)
    for (int row = 25; row < 55; ++row) ink += image.GetPixel32(x, 199 - row).r < 60;
  EXPECT_EQ(ink, 0);
}

TEST_F(RendererWarningsTest, ScrolledAwayItemsTranslucentCoversPartsAndWhatLiesUnderADimAreNotBroken) {
  auto& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  // A button on a panel, with its own picture over it.
  auto& button = Widget(canvas, "Button", {-60, 0}, {40, 30});
  button.AddComponent<Image>();
  button.AddComponent<Button>();
  // The picture covers the button completely, but it is the button's own child and so counts as
  // part of it.
  Widget(button, "Picture", {0, 0}, {40, 30}).AddComponent<Image>();
  // A strip whose second item is scrolled out of its view, beyond the screen's edge.
  auto& strip = Widget(canvas, "Strip", {40, 30}, {100, 30});
  auto& scroll = strip.AddComponent<ScrollRect>();
  auto& content = Widget(strip, "Content", {0, 0}, {100, 30});
  scroll.content = RectTransform::Of(content).ref<RectTransform>();
  Widget(content, "Shown", {-30, 0}, {30, 30}).AddComponent<Button>();
  // The strip's centre is at x 140, so this item is at 260, past the screen's edge at 200. Being
  // content of the scroll view excuses it.
  Widget(content, "Away", {120, 0}, {30, 30}).AddComponent<Button>();
  // A translucent badge over a label.
  Label(canvas, "Count", "12", {40, -30}, {30, 20});
  Widget(canvas, "Glow", {40, -30}, {40, 30}).AddComponent<Image>().color = Color(1, 1, 0, 0.5f);
  // Checked before the popup is added, so these arrangements are judged without the dim that
  // excuses what lies beneath it.
  EXPECT_TRUE(Warnings().empty());
  // A popup over all of it: a dim over the screen, then its opaque panel.
  auto& popup = GameObject::Create("Popup", &canvas);
  auto& dim = Widget(popup, "Dim", {0, 0}, {200, 100});
  dim.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
  // The opaque panel hides the button below it just as a cover would. The dim that spans the
  // screen between them marks the scene beneath as set aside on purpose.
  Widget(popup, "Panel", {0, 0}, {190, 90}).AddComponent<Image>();
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
