#pragma once
// The 2D rendering side of the engine, headless: materials, sprite renderers,
// particle systems and orthographic cameras keep the state a renderer would
// draw from, so that tests and the host can read it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/graphics/Texture.h"

namespace Platform {

// A render material, known by name ("default", "greyscale", ...).
struct Material {
  std::string name;
  explicit Material(std::string n = "default") : name(std::move(n)) {}
};

// The named drawing layers, back to front. "Default" is id 0; the list is
// the project's (see SortingLayer.cpp).
class SortingLayer {
 public:
  // The layer's id, or 0 (the default layer) for an unknown name.
  static int NameToID(const std::string& name);
  // The layer's name, or "" for an unknown id.
  static std::string IDToName(int id);
  // Drawing position of a layer (higher is drawn in front); -1 when unknown.
  static int GetLayerValueFromID(int id);
  static std::vector<std::string> layers();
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

  int sortingLayerID() const { return SortingLayer::NameToID(sortingLayerName); }
  void setSortingLayerID(int id);
  // The sprite's rectangle in world units around the object (native size over
  // pixels per unit, times the world scale); zero without a sprite.
  Vector2 worldSize() const;
};

// Text drawn in the world (labels on the board), sorted with the sprites.
class WorldText : public Component {
 public:
  enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
  std::string text;
  float fontSize = 4.0f;
  Color color = Color::white();
  Alignment alignment = Alignment::MiddleCenter;
  int sortingLayerID = 0;
  int sortingOrder = 0;
};

// Plays or stops; what it would emit is not simulated, only the parameters a
// renderer would emit with.
class ParticleSystem : public Component {
 public:
  bool playOnAwake = false;
  float duration = 1.0f;  // of the main module, seconds
  bool loop = false;
  float emissionRateOverTime = 10.0f;  // particles per second
  float startSizeMultiplier = 1.0f;
  Color startColor = Color::white();

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return playCount_; }

  void Awake() override;

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

// How a particle system's particles are drawn.
class ParticleSystemRenderer : public Component {
 public:
  std::shared_ptr<Material> material;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

// An orthographic camera looking down the z axis at the board. Its view covers
// the whole screen (Device::screenWidth/Height), `orthographicSize` world units above and below
// its centre.
// Object layers (GameObject::layer) by name: the engine's built-in ones
// ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5).
struct LayerMask {
  static int NameToLayer(const std::string& name);  // -1 for an unknown name
  static std::string LayerToName(int layer);        // "" for an unknown layer
  static int GetMask(const std::vector<std::string>& names);
};

class Camera : public Component {
 public:
  enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

  float orthographicSize = 5.0f;
  int cullingMask = -1;   // the object layers it draws (bit per layer)
  float depth = 0.0f;     // cameras draw in rising depth order
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

  Camera();
  ~Camera() override;

  // Takes every setting of another camera, and its position and rotation.
  void CopyFrom(const Camera& other);
  // Draws what the camera sees into its target now (see Renderer).
  void Render();
  bool Culls(int layer) const { return layer < 0 || layer > 31 || (cullingMask & (1 << layer)) == 0; }

  // The enabled camera on an active object tagged "MainCamera" (else the first
  // enabled camera), or null. Its pixel size is its target's, else the screen's.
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
