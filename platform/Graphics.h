#pragma once
// The 2D rendering side of the engine, headless: materials, sprite renderers,
// particle systems and orthographic cameras keep the state a renderer would
// draw from, so that tests and the host can read it.
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace Platform {

// A render material, known by name ("default", "greyscale", ...).
struct Material {
  std::string name;
  explicit Material(std::string n = "default") : name(std::move(n)) {}
};

class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  std::shared_ptr<Material> material;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
};

// Plays or stops; what it would emit is not simulated.
class ParticleSystem : public Component {
 public:
  bool playOnAwake = false;
  float duration = 1.0f;
  bool loop = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return playCount_; }

  void Awake() override;

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

// An orthographic camera looking down the z axis at the board. Its view covers
// the whole screen (Device::screenWidth/Height), `orthographicSize` world units above and below
// its centre.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;

  // The enabled camera on an active object tagged "MainCamera" (else the first
  // enabled camera), or null.
  static Camera* main();

  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // Viewport: 0 to 1 across the view, z = distance from the camera.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  // Screen: pixels from the bottom-left corner.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
};

}  // namespace Platform
