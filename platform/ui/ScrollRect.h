#pragma once
// A scroll view: dragging moves its content inside its viewport; on release
// the content glides on with decaying velocity (inertia) and, with elastic
// movement, springs back inside the viewport's bounds.
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace Platform::UI {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: the scroll view's own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // the share of velocity left after one second

  // Raised after the frame's updates when the content moved, with the new
  // normalized position.
  Event<Vector2> onValueChanged;

  // 0 with the content's left (bottom) edge at the view's, 1 with its right
  // (top) edge at the view's; content no larger than the view reads 0.
  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void setNormalizedPosition(const Vector2& v);
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void setHorizontalNormalizedPosition(float v) { SetNormalizedPosition(0, v); }
  void setVerticalNormalizedPosition(float v) { SetNormalizedPosition(1, v); }

  Vector2 velocity() const { return velocity_; }
  void setVelocity(const Vector2& v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  // How far the content must move (in its parent's units) to lie within the view.
  Vector2 CalculateOffset(const Vector2& delta) const;
  void SetContentAnchoredPosition(Vector2 position);

 private:
  RectTransform* viewRect() const {
    if (auto* v = viewport.get()) return v;
    return OwnRect();
  }
  // The scroll view's own rectangle, kept while its object's components are the same.
  RectTransform* OwnRect() const;
  mutable RectTransform* ownRect_ = nullptr;
  mutable uint64_t ownRectStamp_ = 0;
  // The content's rectangle in the view's local coordinates.
  bool ContentBounds(Vector2& min, Vector2& max) const;
  float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(int axis, float value);
  void ReportMove();
  // Canvas units per screen pixel under this scroll view.
  float PixelScale() const;
  static float RubberDelta(float overStretching, float viewSize);

  Vector2 velocity_{};
  bool dragging_ = false;
  Vector2 pointerStart_{};
  Vector2 contentStart_{};
  Vector2 prevPosition_{};
  bool reported_ = false;
  Vector2 reportedPosition_{};
  // What something kept was worked out from: the two rectangles and the scene's counts then.
  struct Seen {
    bool valid = false;
    const RectTransform* content = nullptr;
    const RectTransform* view = nullptr;
    uint64_t structure = 0;
    uint64_t rects = 0;
    uint64_t transforms = 0;
  };
  // The last content bounds.
  struct Bounds {
    Seen seen;
    Vector2 min{}, max{};
  };
  mutable Bounds bounds_;
  // At rest (not dragged, no velocity, within bounds) with these settings: a
  // frame in which nothing it was found from changed leaves the view as it is.
  struct Rest {
    Seen seen;
    MovementType movementType = MovementType::Elastic;
    bool horizontal = true, vertical = true;
  };
  Rest rest_;
  bool AtRest(const RectTransform& content) const;
};

// A damped spring towards a target, frame-rate independent (critically damped).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace Platform::UI
