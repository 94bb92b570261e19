/*
 * Picks the main camera, converts points between world, viewport and screen, and maps layer names
 * to mask bits. Cameras list themselves while they exist, which lets main() often answer without a
 * scene walk, and its answer is kept until SceneChanges::structure moves. Conversions meet in
 * viewport space, where 0 to 1 spans the view and 0.5 is the camera's position; the screen methods
 * only scale that by the pixel size.
 */
#include "platform/graphics/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/FrameCaches.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"

namespace Platform {

namespace {
// Every camera that exists, in no order: with at most one of them on an active
// object and enabled, that one is the answer without walking the scene.
std::vector<Camera*>& AllCameras() {
  static std::vector<Camera*> all;
  return all;
}
}  // namespace

Camera::Camera() { AllCameras().push_back(this); }

Camera::~Camera() {
  auto& all = AllCameras();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Camera::main() {
  // Which camera is main changes only with the scene's structure (cameras added,
  // destroyed, enabled, activated, moved or retagged).
  static uint64_t version = 0;
  static Camera* cached = nullptr;
  if (version == SceneChanges::structure && FrameCaches::on) return cached;
  Camera* only = nullptr;
  int live = 0;
  // One live camera is the answer and none gives null; two or more need the scene walk below to
  // choose.
  for (auto* c : AllCameras())
    if (c->isActiveAndEnabled() && ++live == 1) only = c;
  if (live <= 1) {
    cached = only;
    version = SceneChanges::structure;
    return cached;
  }
  auto cams = Engine::Current().scene().FindObjectsOfType<Camera>();
  // The first camera found is the fallback; the first one tagged "MainCamera" replaces it.
  cached = cams.empty() ? nullptr : cams.front();
  for (auto* c : cams)
    if (c->gameObject().tag() == "MainCamera") {
      cached = c;
      break;
    }
  version = SceneChanges::structure;
  return cached;
}

// A target texture stands in for the screen, so the aspect and the screen conversions follow its
// size.
int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Device::screenWidth(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Device::screenHeight(); }

void Camera::CopyFrom(const Camera& other) {
  orthographicSize = other.orthographicSize;
  cullingMask = other.cullingMask;
  depth = other.depth;
  clearFlags = other.clearFlags;
  backgroundColor = other.backgroundColor;
  targetTexture = other.targetTexture;
  transform().setPosition(other.transform().position());
  // The other camera's world rotation is made relative to this one's parent: 90 under a parent at
  // 30 becomes a local 60.
  transform().setLocalRotation(other.transform().rotation() -
                                (transform().parent() ? transform().parent()->rotation() : 0.0f));
}

namespace {
// The position is the layer number; entries not listed are null and count as unnamed.
const char* const kLayers[32] = {"Default", "TransparentFX", "Ignore Raycast", nullptr, "Water", "UI"};
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  for (int i = 0; i < 32; ++i)
    if (kLayers[i] && name == kLayers[i]) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < 32 && kLayers[layer] ? kLayers[layer] : "";
}

// Unknown names are skipped. "Default" and "UI" are layers 0 and 5, so together they give 1 | 32 =
// 33.
int LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (const auto& n : names)
    if (const int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

float Camera::aspect() const {
  const int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

// With orthographicSize 5 and aspect 2 the view is 20 wide and 10 high, so a point 5 to the right
// of the camera gets x = 5 / 20 + 0.5 = 0.75. A view without extent gives the centre, 0.5.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 c = transform().position();
  const float viewH = orthographicSize * 2.0f;
  const float viewW = viewH * aspect();
  const float vx = viewW != 0.0f ? (world.x - c.x) / viewW + 0.5f : 0.5f;
  const float vy = viewH != 0.0f ? (world.y - c.y) / viewH + 0.5f : 0.5f;
  return {vx, vy, world.z - c.z};
}

// Undoes WorldToViewportPoint: in that same view, x = 0.75 leads back to 5 right of the camera,
// and z is again a distance from it.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const Vector3 c = transform().position();
  const float viewH = orthographicSize * 2.0f;
  const float viewW = viewH * aspect();
  return {c.x + (viewport.x - 0.5f) * viewW, c.y + (viewport.y - 0.5f) * viewH, c.z + viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

// A width or height of 0 maps to the centre of the view instead of dividing by zero.
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const float w = static_cast<float>(pixelWidth());
  const float h = static_cast<float>(pixelHeight());
  return ViewportToWorldPoint({w > 0.0f ? screen.x / w : 0.5f, h > 0.0f ? screen.y / h : 0.5f, screen.z});
}

}  // namespace Platform
