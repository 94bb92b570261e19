// The farm picture: framing, size, what it shows and the shared file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/presentation/screenshot/Screenshot.h"
#include "game/presentation/tests/UiFacadeFixture.h"
#include "platform/device/Device.h"
#include "platform/renderer/Renderer.h"

namespace {

using namespace UiFacadeTesting;
using namespace TarvellGames::Sowmere;

// A 5 x 3 board of tiles 1 unit wide with 0.1 spacing, column c at x = c - 2
// (scaled by 1.1); a main camera 10 units high at the origin.
class ScreenshotTest : public UiFacadeFixture {
 protected:
  void SetUp() override {
    UiFacadeFixture::SetUp();
    Platform::Device::SetScreen(400, 800);
    auto& camGo = Platform::GameObject::Create("Main Camera");
    camGo.setTag("MainCamera");
    mainCamera = &camGo.AddComponent<Platform::Camera>();
    mainCamera->orthographicSize = 5.0f;
    auto& shooter = Platform::GameObject::Create("Screenshot");
    screenshot = &shooter.AddComponent<Screenshot>();
    auto& overlay = Platform::GameObject::Create("Canvas", &shooter);
    overlay.AddComponent<Platform::UI::Canvas>();
    auto& stamp = Platform::GameObject::Create("Stamp", &overlay);
    auto& stampImage = stamp.AddComponent<Platform::UI::Image>();
    stampImage.color = Platform::Color(1, 0, 0, 1);
    stampImage.rectTransform().setAnchors({0, 0}, {0, 0});
    stampImage.rectTransform().setSizeDelta({40, 40});
    stampImage.rectTransform().setAnchoredPosition({20, 20});  // the lower-left corner
    overlay.SetActive(false);
  }
  void Board(const std::vector<std::pair<int, int>>& bought) {
    Entity grid = MakeBoard(5, 3, bought);
    grid.AddGridConfig(IntVector2{5, 3}, Platform::Vector2(1, 1), Platform::Vector2(0.1f, 0.1f), Platform::Vector2(0, 0));
    for (const auto& e : pool().GetGroup(GameMatcher::Tile())->GetEntities()) {
      Entity tile(e);
      tile.AddPosition(Platform::Vector3((tile.tile().position.x - 2) * 1.1f, 0, 0));
    }
  }
  Platform::Camera* mainCamera = nullptr;
  Screenshot* screenshot = nullptr;
};

TEST_F(ScreenshotTest, ThePictureFramesTheBoughtColumnsAndTheCentreOne) {
  struct Case {
    std::vector<std::pair<int, int>> bought;
    float x, width;
  };
  const Case cases[] = {
      {{{2, 1}}, 0.0f, 3 * 1.1f - 0.1f},                   // only the centre: three columns
      {{{3, 0}, {4, 2}}, 1.1f, 5 * 1.1f - 0.1f},           // all on one side: still from the centre column
      {{{0, 0}, {4, 1}}, 0.0f, 7 * 1.1f - 0.1f},           // both sides
  };
  for (const auto& c : cases) {
    Pools::sharedInstance().SetAllPools();  // a new board for each case
    Board(c.bought);
    const PictureRect r = Screenshot::GetPictureRect();
    EXPECT_FLOAT_EQ(r.x, c.x);
    EXPECT_NEAR(r.width, c.width, 1e-4f);
  }
}

TEST_F(ScreenshotTest, APictureShowsTheBoardAndTheOverlayButNotTheHudAndSharingRewritesTheFile) {
  Board({{2, 1}});
  auto& tile = Platform::GameObject::Create("tile_grass");
  auto& sr = tile.AddComponent<Platform::SpriteRenderer>();
  sr.sprite = std::make_shared<Platform::Sprite>();
  sr.sprite->name = "tile_grass";
  sr.sprite->width = sr.sprite->height = 100;
  // The HUD: a screen-wide green panel on the UI layer.
  auto& hud = Platform::GameObject::Create("Hud");
  hud.setLayer(Platform::LayerMask::NameToLayer("UI"));
  hud.AddComponent<Platform::UI::Canvas>().sortingOrder = 5;
  auto& panel = Platform::GameObject::Create("Panel", &hud);
  panel.setLayer(Platform::LayerMask::NameToLayer("UI"));
  auto& green = panel.AddComponent<Platform::UI::Image>();
  green.color = Platform::Color(0, 1, 0, 1);
  green.rectTransform().setAnchors({0, 0}, {1, 1});
  green.rectTransform().setSizeDelta({0, 0});

  screenshot->Take();
  EXPECT_FALSE(screenshot->isTakingScreenshot);
  EXPECT_EQ(manager->activeMenu()->type(), MenuType::ScreenshotShare);
  const auto& picture = screenshot->picture();
  ASSERT_TRUE(picture);
  // 3.2 units of board across 400 px: 800 px would be 6.4 units, less than the
  // screen's 10, so the picture is 400 x 1250 clipped to the screen's 800.
  EXPECT_EQ(picture->width(), 400);
  EXPECT_EQ(picture->height(), 800);
  const auto tileColour = Platform::ToColor32(Platform::Renderer::PlaceholderColor("tile_grass"));
  const auto middle = picture->GetPixel32(170, 372);  // inside the tile (160..240 x 360..440), off its label
  EXPECT_NEAR(middle.r, tileColour.r, 2);
  EXPECT_NEAR(middle.g, tileColour.g, 2);
  EXPECT_EQ(picture->GetPixel32(20, 20), Platform::Color32(255, 0, 0, 255)) << "the overlay is in the picture";
  EXPECT_NE(picture->GetPixel32(300, 700), Platform::Color32(0, 255, 0, 255)) << "the HUD is not";
  EXPECT_FALSE(screenshot->canvas->gameObject().activeSelf()) << "the overlay shows only in the picture";

  const std::string file = dataDir().str() + "/" + NativeShare::imageFileName;
  for (int i = 0; i < 2; ++i) {
    (*At("screenshotshare.sharebutton").AsObject<const std::function<void()>>())();
    Platform::Texture2D read(1, 1);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(read.LoadImage(bytes));
    EXPECT_EQ(read.width(), 400);
  }
}

}  // namespace
