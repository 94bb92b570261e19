#pragma once
// Layout: groups that line their children up (in a row, a column or a grid),
// elements that tell their minimum, preferred and flexible sizes, a fitter that
// sizes an object to what it holds, and one that keeps an aspect ratio.
//
// A layout pass runs when a group or fitter is enabled, when asked to
// (Rebuild), and after the updates of every frame; it starts at the topmost
// group or fitter of a tree and works downwards, so every group places its
// children within its own final size. Sizes are asked for bottom-up (a group's
// preferred size is what its children prefer, plus padding and spacing).
//
// A group that does not control its children's size leaves it as it is (a
// stretched child keeps the size it had when it is re-anchored to a corner).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/FrameCaches.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/core/Stamped.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextAnchor.h"

namespace Platform::UI {

// The fields a layout pass reads are stamped (platform/core/Stamped.h): a pass is
// checked against them only after one of them changed.
struct RectOffset {
  Stamped<float> left = 0.0f;
  Stamped<float> right = 0.0f;
  Stamped<float> top = 0.0f;
  Stamped<float> bottom = 0.0f;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// The minimum, preferred and flexible sizes of an element along one axis.
struct LayoutSizes {
  float min = 0.0f;
  float preferred = 0.0f;
  float flexible = 0.0f;
};

// What an element reports to the layout; a negative value is "not set".
class LayoutElement : public Component {
 public:
  Stamped<bool> ignoreLayout = false;
  Stamped<float> minWidth = -1.0f;
  Stamped<float> minHeight = -1.0f;
  Stamped<float> preferredWidth = -1.0f;
  Stamped<float> preferredHeight = -1.0f;
  Stamped<float> flexibleWidth = -1.0f;
  Stamped<float> flexibleHeight = -1.0f;
};

namespace Detail {
// What a tree's layout pass read and left, so that the pass after a frame's
// updates runs only when something it depends on changed since: a change was
// stamped in the tree or on an ancestor (children, components, activity,
// rectangles, positions), or a field of a group, fitter, layout element, text or
// image it read differs. After a change it runs until a pass leaves everything
// as the one before it did.
class LayoutRecord {
 public:
  // Whether the component heads a tree (nothing above lays it out); worked out
  // again after the scene's structure changed.
  bool IsRoot(const Component& self, bool fitter) {
    if (rootVersion_ == SceneChanges::structure && FrameCaches::on) return root_;
    return FindRoot(self, fitter);
  }
  // Runs the pass over the tree unless it would leave everything as it is.
  void Update(GameObject& root) {
    // Settled, and nothing stamped in the tree, above it or in any field since it last looked.
    if (FrameCaches::on && settled_ && root.layoutChangedBelow() <= seen_ && top_ &&
        topStructure_ == SceneChanges::structure && top_->layoutChangedBelow() <= seen_ &&
        fieldsSeen_ == FieldChanges::now()) {
      seen_ = SceneChanges::layout;
      return;
    }
    Check(root);
  }

  struct Input {
    const Component* component = nullptr;
    int kind = 0;
    std::array<float, 16> values{};
    const void* pointer = nullptr;
    std::string text;
  };
  // The record of the pass being run from a frame (null when none is).
  static LayoutRecord* recording;
  // The pass read this group, fitter, layout element, text or image.
  void Note(const Component& c, int kind);
  // The pass went over this object: what it leaves there is compared next time.
  void Visit(const GameObject& object);

 private:
  bool FindRoot(const Component& self, bool fitter);
  void Check(GameObject& root);
  static Input Read(const Component& c, int kind);
  // The numbers and the font or sprite of what was read, not the text.
  static void Fields(const Component& c, int kind, std::array<float, 16>& values, const void*& pointer);
  bool InputsChanged() const;

  uint64_t rootVersion_ = 0;
  bool root_ = false;
  uint64_t seen_ = 0;     // the last stamp given when the last pass ended
  // The object at the top of the tree, found again after the structure changed:
  // a layout change anywhere stamps every object up to it.
  const GameObject* top_ = nullptr;
  uint64_t topStructure_ = 0;
  uint64_t fieldsSeen_ = 0;  // FieldChanges::count when the inputs were last compared
  bool settled_ = false;  // the last pass left everything as the one before it
  std::vector<Input> inputs_;
  std::vector<float> output_;
  std::vector<float> next_;
};
}  // namespace Detail

struct LayoutUtility {
  // From a layout element where it sets them, else from a layout group on the
  // object, else from an image's sprite or a text's extent; 0 otherwise.
  static LayoutSizes GetSizes(const RectTransform& rect, Axis axis);
  static float GetMinSize(const RectTransform& rect, Axis axis) { return GetSizes(rect, axis).min; }
  static float GetPreferredSize(const RectTransform& rect, Axis axis) { return GetSizes(rect, axis).preferred; }
  static float GetFlexibleSize(const RectTransform& rect, Axis axis) { return GetSizes(rect, axis).flexible; }
  // Whether the object takes part in its parent's layout.
  static bool InLayout(const GameObject& child);
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  Stamped<TextAnchor> childAlignment = TextAnchor::UpperLeft;

  // Places the children now (and lays out every group and fitter below).
  void Rebuild();
  // How many times the children were placed (a layout pass).
  int layoutPasses() const { return passes_; }

  // What the group needs along an axis for its children as they are.
  virtual LayoutSizes CalculateSizes(Axis axis) const = 0;

  void Awake() override { RectTransform::Of(gameObject()); }
  void OnEnable() override { Rebuild(); }
  void LateUpdate() override;

 protected:
  friend struct LayoutPass;
  friend class Detail::LayoutRecord;
  // The fields that decide how the children are placed.
  virtual void Key(std::array<float, 16>& out) const;
  // Places (and sizes) the children within the group's current rectangle.
  virtual void SetLayout() = 0;
  std::vector<RectTransform*> Children() const;
  // Where a block of `required` units (padding excluded) starts along an axis.
  float StartOffset(Axis axis, float required) const;
  float Alignment(Axis axis) const;
  // Puts a child at `pos` from the group's upper-left corner (growing right
  // and down), with `size` when given, else with the size it has.
  static void SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size = -1.0f);

 private:
  int passes_ = 0;
  Detail::LayoutRecord record_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  Stamped<float> spacing = 0.0f;
  // Off by default: children keep their own size, packed from the aligned edge.
  Stamped<bool> childControlWidth = false;
  Stamped<bool> childControlHeight = false;
  Stamped<bool> childForceExpandWidth = false;
  Stamped<bool> childForceExpandHeight = false;

  LayoutSizes CalculateSizes(Axis axis) const override;

 protected:
  virtual bool isVertical() const = 0;
  void SetLayout() override;
  void Key(std::array<float, 16>& out) const override;

 private:
  LayoutSizes ChildSizes(const RectTransform& child, Axis axis) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 protected:
  bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 protected:
  bool isVertical() const override { return true; }
};

// Children of one cell size, in rows or columns.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Stamped<Vector2> cellSize = Vector2{100.0f, 100.0f};
  Stamped<Vector2> spacing;
  Stamped<Corner> startCorner = Corner::UpperLeft;
  Stamped<Axis> startAxis = Axis::Horizontal;  // fill rows first, or columns first
  Stamped<Constraint> constraint = Constraint::Flexible;
  Stamped<int> constraintCount = 2;

  LayoutSizes CalculateSizes(Axis axis) const override;
  // Columns and rows for the children as they are and the current width/height.
  void CellCounts(int& columns, int& rows) const;

 protected:
  void SetLayout() override;
  void Key(std::array<float, 16>& out) const override;
};

// Sizes its object to what its content asks for (its layout group, text or image).
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  Stamped<FitMode> horizontalFit = FitMode::Unconstrained;
  Stamped<FitMode> verticalFit = FitMode::Unconstrained;

  void Apply();
  void Awake() override { RectTransform::Of(gameObject()); }
  void OnEnable() override;
  void LateUpdate() override;

 private:
  Detail::LayoutRecord record_;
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

// Runs a full layout pass over a tree now.
struct LayoutRebuilder {
  static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace Platform::UI
