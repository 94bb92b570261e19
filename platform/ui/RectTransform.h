#pragma once
// The rectangle of a UI element: anchors in its parent's rectangle, a pivot,
// a size delta and an anchored position, as engine layouts describe them.
//
// The object's Transform stays the one source of its position: the anchored
// position is read from and written to the local position, offset by where the
// anchors put the pivot inside the parent's rectangle. Changing a rectangle's
// anchors, pivot or size keeps the anchored position of it and of every
// rectangle below it, as a layout engine does.
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace Platform::UI {

// A rectangle in local coordinates: (x, y) is its lower-left corner.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
 public:
  // The rectangle of an object, added when it has none yet.
  static RectTransform& Of(GameObject& object);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(const Vector2& v);
  void setAnchorMax(const Vector2& v);
  void setAnchors(const Vector2& min, const Vector2& max);
  void setPivot(const Vector2& v);
  void setSizeDelta(const Vector2& v);

  Vector2 anchoredPosition() const;
  void setAnchoredPosition(const Vector2& v);

  // The rectangle around the pivot, in the object's local coordinates.
  Rect rect() const;
  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The parent's rectangle transform, or null.
  RectTransform* parentRect() const;
  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  // Whether a world point (z ignored) lies inside the rectangle.
  bool ContainsWorldPoint(const Vector2& world) const;

  void Awake() override;

 private:
  // Where the anchors put the pivot, relative to the parent's pivot.
  Vector2 AnchorOffset() const;
  template <class F>
  void KeepLayout(F change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  mutable RectTransform* parent_ = nullptr;
  mutable uint64_t parentVersion_ = 0;
  mutable Rect rect_;
  mutable uint64_t rectVersion_ = 0;
  mutable uint64_t rectStructure_ = 0;
};

}  // namespace Platform::UI
