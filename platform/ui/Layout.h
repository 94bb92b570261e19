#pragma once
// Layout: groups that line their children up, and a fitter that keeps an
// aspect ratio. A group lays its children out when it is enabled, when asked
// to (Rebuild), and after the updates of every frame.
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/ui/RectTransform.h"

namespace Platform::UI {

struct RectOffset {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// Leaves an object out of its parent's layout group.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Places the children now.
  void Rebuild();
  // How many times the children were placed (a layout pass).
  int layoutPasses() const { return passes_; }

  void Awake() override { RectTransform::Of(gameObject()); }
  void OnEnable() override { Rebuild(); }
  void LateUpdate() override { Rebuild(); }

 protected:
  virtual bool isVertical() const = 0;

 private:
  int passes_ = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
 protected:
  bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
 protected:
  bool isVertical() const override { return true; }
};

class AspectRatioFitter : public Component {
 public:
  enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

  AspectMode aspectMode() const { return mode_; }
  void setAspectMode(AspectMode m);
  float aspectRatio() const { return ratio_; }
  void setAspectRatio(float r);

  void Apply();
  void Awake() override { RectTransform::Of(gameObject()); }
  void OnEnable() override { Apply(); }

 private:
  AspectMode mode_ = AspectMode::None;
  float ratio_ = 1.0f;
};

}  // namespace Platform::UI
