/*
 * Keeps the play state of particle systems and converts points between world, viewport and screen
 * for an orthographic camera. The screen conversions go through the viewport ones, which work out
 * the view size anew on each call.
 */
#include "platform/Graphics.h"

#include "platform/Engine.h"
#include "platform/Device.h"

namespace Platform {

void ParticleSystem::Play() {
  playing_ = true;
  // Counts calls, so Play on a system that is already playing adds one too.
  ++playCount_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

Camera* Camera::main() {
  auto cams = Engine::Current().scene().FindObjectsOfType<Camera>();
  for (auto* c : cams)
    if (c->gameObject().tag() == "MainCamera") return c;
  // Without a tagged camera the first one found is used; null when there is none.
  return cams.empty() ? nullptr : cams.front();
}

int Camera::pixelWidth() const { return Device::screenWidth(); }
int Camera::pixelHeight() const { return Device::screenHeight(); }

float Camera::aspect() const {
  const int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 c = transform().position();
  const float viewH = orthographicSize * 2.0f;
  const float viewW = viewH * aspect();
  // With orthographicSize 5 and aspect 2 the view is 20 wide, so 5 units right of the centre gives
  // 5 / 20 + 0.5 = 0.75. A zero-sized view gives the middle.
  const float vx = viewW != 0.0f ? (world.x - c.x) / viewW + 0.5f : 0.5f;
  const float vy = viewH != 0.0f ? (world.y - c.y) / viewH + 0.5f : 0.5f;
  return {vx, vy, world.z - c.z};
}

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

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const float w = static_cast<float>(pixelWidth());
  const float h = static_cast<float>(pixelHeight());
  // A screen without a size maps to the view's centre instead of dividing by zero.
  return ViewportToWorldPoint({w > 0.0f ? screen.x / w : 0.5f, h > 0.0f ? screen.y / h : 0.5f, screen.z});
}

}  // namespace Platform
