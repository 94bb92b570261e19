#pragma once
// Canvases: the root of a UI tree drawn over the screen. World units under a
// root canvas are screen pixels (origin at the lower-left corner), so the
// world position of a UI element is its position on screen. The canvas's own
// rectangle covers the screen (Device) in canvas units (pixels / scale factor).
#include "platform/core/Event.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/FrameCaches.h"
#include "platform/core/Math.h"
#include "platform/core/Setting.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Platform::UI {

// Render modes: an overlay canvas is drawn over everything on the screen; a
// camera canvas covers the pixels of its world camera and is drawn by that
// camera (into its target, when it has one), in front of what it sees; a
// world canvas keeps its own rectangle and transform in world units and is
// drawn by the cameras with its sprites. Overlay and camera canvases keep
// world units of screen pixels, so hit tests read screen points directly; a
// world canvas is hit through its camera (the main camera without one).
//
// A root overlay or world canvas whose rectangle is as it applied it rests: it
// wakes when the screen size, its render mode or its scale factor is set.
class Canvas : public Component, public SettingOwner {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

  Setting<RenderMode> renderMode{this, RenderMode::ScreenSpaceOverlay};
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  // Canvases with a higher order are in front.
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";
  float referencePixelsPerUnit = 100.0f;

  float scaleFactor() const { return scaleFactor_; }
  void setScaleFactor(float f);

  // The camera that draws (and hit-tests) the canvas: null for an overlay one.
  Camera* renderCamera() const;

  // A nested canvas belongs to the root canvas above it.
  bool isRootCanvas() const {
    if (rootStructure_ == SceneChanges::structure && FrameCaches::on) return root_;
    return FindRoot();
  }
  Canvas* rootCanvas();

  // Fits the root canvas's rectangle to the screen again (done each frame when
  // the screen or the scale changed).
  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void SettingChanged() override { Wake(); }

 private:
  bool FindRoot() const;
  // Wakes the scalers on the canvas's object (its scale or its being changed).
  void WakeScalers();
  Subscription screen_;
  float scaleFactor_ = 1.0f;
  // Whether no canvas lies above, worked out again after the scene's structure changed.
  mutable uint64_t rootStructure_ = 0;
  mutable bool root_ = true;
  int appliedW_ = -1;
  int appliedH_ = -1;
  float appliedScale_ = -1.0f;
  RenderMode appliedMode_ = RenderMode::ScreenSpaceOverlay;
  // The device's screen stamp when the applied size was last the screen's (0:
  // not known to be): until it changes, an overlay canvas need not ask again.
  uint64_t screenSeen_ = 0;
};

// Scales the canvas on its object with the screen. While the root canvas has
// the factor it gives, it rests: a new screen size, a setting, the canvas's
// scale set by code or a canvas added to the object wake it.
class CanvasScaler : public Component, public SettingOwner {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  Setting<ScaleMode> uiScaleMode{this, ScaleMode::ConstantPixelSize};
  Setting<float> scaleFactor{this, 1.0f};                            // constant pixel size
  Setting<Vector2> referenceResolution{this, Vector2{800.0f, 600.0f}};  // scale with screen size
  Setting<float> matchWidthOrHeight{this, 0.0f};                     // 0: match width, 1: match height

  // The scale factor the settings give for the current screen.
  float ComputeScaleFactor() const;
  void Handle();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Handle(); }
  void SettingChanged() override { Wake(); }

 private:
  friend class Canvas;
  Subscription screen_;
  // The canvas on the object, kept while its components are the same.
  Canvas* canvas_ = nullptr;
  uint64_t canvasStamp_ = 0;
};

// Fades and gates a whole subtree.
class CanvasGroup : public Component, public IFadeable {
 public:
  float alpha() const override { return alpha_; }
  void setAlpha(float a) override { alpha_ = Mathf::Clamp01(a); }
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Walks the groups from an object upwards, as the engine combines them.
  static bool AllowsInteraction(const GameObject& object);
  static bool AllowsRaycasts(const GameObject& object);
  static float EffectiveAlpha(const GameObject& object);

 private:
  float alpha_ = 1.0f;
};

}  // namespace Platform::UI
