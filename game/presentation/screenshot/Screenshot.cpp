/*
 * Captures the farm as a picture and hands it to the share popup. Take puts the tile views into
 * capture mode, measures the bought columns with GetPictureRect, renders them through a second
 * camera into a texture, opens the popup and then puts the views back. Nothing is written to disk
 * until the popup's callback runs ShareImage.
 */
#include "game/presentation/screenshot/Screenshot.h"

#include <cmath>
#include <filesystem>

#include "game/presentation/board/BoardViews.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/renderer/Renderer.h"

namespace TarvellGames::Sowmere {

namespace {

Platform::Ref<Screenshot>& Shared() {
  static Platform::Ref<Screenshot> instance;
  return instance;
}

}  // namespace

Screenshot* Screenshot::Instance() { return Shared().get(); }

bool Screenshot::IsTakingScreenshot() {
  auto* s = Instance();
  return s && s->isTakingScreenshot;
}

void Screenshot::Awake() { Shared() = ref<Screenshot>(); }

// Both flags are set before the tiles are repainted, since the repaint has to see the new mode. A
// call with true needs a later call with false, or the canvas and the capture mode stay on.
void Screenshot::UpdateGame(bool taking) {
  isTakingScreenshot = taking;
  TileViewController::takingScreenshot = taking;
  if (auto* c = canvas.get()) c->gameObject().SetActive(taking);
  GridUtils::UpdateAllTileVisuals();
}

// The tile at the grid's centre seeds both ends, bought or not, and bought tiles then push the
// ends outwards. Without a centre tile the first bought tile seeds both. With no pool, grid or end
// tile the result is all zeros, which Take reads as "no width".
PictureRect Screenshot::GetPictureRect() {
  auto pool = Pools::sharedInstance().game;
  if (!pool) return {};
  Entity grid;
  for (const auto& e : pool->GetGroup(GameMatcher::Grid())->GetEntities())
    if (Entity(e).hasGridConfig()) grid = Entity(e);
  if (!grid.valid()) return {};
  const GridConfigComponent& config = grid.gridConfig();
  const IntVector2 centre{config.gridSize.x / 2, config.gridSize.y / 2};
  Entity left, right;
  std::vector<Entity> tiles;
  for (const auto& e : pool->GetGroup(GameMatcher::Tile())->GetEntities()) tiles.emplace_back(e);
  for (const auto& t : tiles)
    if (t.tile().position == centre) left = right = t;
  for (const auto& t : tiles) {
    if (!t.tile().data || !t.tile().data->isBought) continue;
    if (!left.valid() || t.tile().position.x <= left.tile().position.x) left = t;
    if (!right.valid() || t.tile().position.x >= right.tile().position.x) right = t;
  }
  if (!left.valid() || !right.valid()) return {};
  // The width is worked out on a copy, so the live grid keeps its size. With end columns 4 and 9
  // the copy is 9 - 4 + 3 = 8 columns wide.
  GridConfigComponent copy = config.ShallowCopy();
  copy.gridSize.x = right.tile().position.x - left.tile().position.x + 3;
  const float x0 = left.hasPosition() ? left.position().value.x : 0.0f;
  const float x1 = right.hasPosition() ? right.position().value.x : 0.0f;
  return {(x0 + x1) / 2.0f, 0.0f, GridUtils::GetBoardWidth(copy), 0.0f};
}

void Screenshot::Take() {
  auto* main = Platform::Camera::main();
  if (!main) {
    Platform::Console::LogError("Screenshot: there is no main camera");
    return;
  }
  for (auto* child : gameObject().children())
    if (child->name() == "Canvas")
      if (auto* c = child->GetComponent<Platform::UI::Canvas>()) canvas = c->ref<Platform::UI::Canvas>();
  // This comes after the canvas lookup, because it also activates the canvas, and after the camera
  // check, so that the early return leaves no capture mode behind.
  UpdateGame(true);

  const PictureRect picture = GetPictureRect();
  Platform::Camera* camera = nullptr;
  for (auto* child : gameObject().children())
    if (child->name() == "Camera") camera = child->GetComponent<Platform::Camera>();
  if (!camera) {
    auto& go = Platform::GameObject::Create("Camera", &gameObject());
    camera = &go.AddComponent<Platform::Camera>();
    camera->CopyFrom(*main);
    camera->targetTexture = nullptr;
    camera->cullingMask &= ~Platform::LayerMask::GetMask({"UI"});
  }
  cam = camera->ref<Platform::Camera>();
  Platform::Vector3 p = camera->transform().position();
  p.x = picture.x;
  camera->transform().setPosition(p);
  const float pixelW = static_cast<float>(main->pixelWidth()), pixelH = static_cast<float>(main->pixelHeight());
  // A board without bought tiles has no width: the main camera's view.
  const float pictureWidth = picture.width > 0.0f ? picture.width : 2.0f * main->orthographicSize * main->aspect();
  // Example: a main view of 1000x2000 pixels with size 10 and a picture width of 20 give size 20
  // here and a height of 2 * 10 / 20 * 1000 = 1000 pixels. The scaling by 1000 / 2000 below brings
  // the size back to 10, so the picture is as tall in world units as the main view.
  camera->orthographicSize = pictureWidth / pixelW * pixelH * 0.5f;
  const int width = main->pixelWidth();
  int height = static_cast<int>(std::nearbyint(2.0f * main->orthographicSize / pictureWidth * static_cast<float>(width)));
  // A picture narrower than the main view would need more rows than the screen has, so it falls
  // back to the main camera's full view.
  if (height > main->pixelHeight()) {
    height = main->pixelHeight();
    camera->orthographicSize = main->orthographicSize;
  }
  height = std::max(1, height);
  renderTexture = std::make_shared<Platform::RenderTexture>(width, height, 24);
  camera->orthographicSize *= static_cast<float>(height) / pixelH;
  camera->targetTexture = renderTexture;

  if (auto* c = canvas.get()) {
    c->renderMode = Platform::UI::Canvas::RenderMode::ScreenSpaceOverlay;
    c->worldCamera = cam;
    c->renderMode = Platform::UI::Canvas::RenderMode::ScreenSpaceCamera;
    c->Refresh();
  }
  camera->Render();
  // ReadPixels reads the active render target, so ours is made active for the read and the
  // previous one is restored afterwards.
  auto previous = Platform::RenderTexture::active();
  Platform::RenderTexture::active() = renderTexture;
  auto texture = std::make_shared<Platform::Texture2D>(width, height, Platform::Texture2D::Format::RGB24);
  texture->name = "screenshot";
  texture->ReadPixels(0, 0, width, height, 0, 0);
  texture->Apply();
  Platform::RenderTexture::active() = previous;
  picture_ = texture;
  auto sprite = Platform::Sprite::Create(texture, 0, 0, static_cast<float>(width), static_cast<float>(height), {0, 0},
                                         100.0f);
  // The callback holds its own reference to the texture, so sharing still works if a later capture
  // replaces picture_.
  UiUtils::ShowScreenshotSharePopup(sprite, [texture] {
    GameAudio::PlayEffect("uitap");
    NativeShare::ShareImage(*texture);
    AnalyticsUtils::SendUIEvent("share_screenshot", "screenshotshare_menu");
  });
  UpdateGame(false);
  // The camera goes at once, even one found as a child, so the next capture builds a fresh one
  // from the main camera.
  Platform::GameObject::DestroyImmediate(&camera->gameObject());
  cam.reset();
}

bool NativeShare::ShareImage(const Platform::Texture2D& texture) {
  const std::string path = GetImagePath();
  if (!Platform::Png::WriteFile(texture, path)) {
    Platform::Console::LogError("NativeShare: the picture could not be written");
    return false;
  }
  return true;
}

std::string NativeShare::GetImagePath() {
  const std::string path = Platform::Device::dataPath() + "/" + imageFileName;
  // With an error code a failed removal does not throw; a missing file is no error.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return path;
}

}  // namespace TarvellGames::Sowmere
