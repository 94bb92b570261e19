#pragma once
// Orthographic cameras and the object layers they draw.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/Scene.h"

namespace Platform {

// Object layers (GameObject::layer) by name: the engine's built-in ones
// ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5).
struct LayerMask {
  static int NameToLayer(const std::string& name);  // -1 for an unknown name
  static std::string LayerToName(int layer);        // "" for an unknown layer
  static int GetMask(const std::vector<std::string>& names);
};

// An orthographic camera looking down the z axis at the board. Its view covers
// the whole screen (Device::screenWidth/Height), `orthographicSize` world units above and below
// its centre.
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
