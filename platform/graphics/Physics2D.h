#pragma once
// Point hit tests against 2D colliders, as the board's touch handling and the
// harvest sweep ask: which colliders of active objects contain a world point.
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace Platform {

// An axis-aligned box around its object's world position (plus offset), its
// size scaled by the object's world scale.
class BoxCollider2D : public Component {
 public:
  Vector2 size{1.0f, 1.0f};
  Vector2 offset{};

  bool OverlapPoint(const Vector2& worldPoint) const;
};

class Physics2D {
 public:
  // Every enabled collider of an active object that contains the point, in
  // scene order.
  static std::vector<BoxCollider2D*> OverlapPointAll(const Vector2& worldPoint);
  // The first of them, or null.
  static BoxCollider2D* OverlapPoint(const Vector2& worldPoint);
};

}  // namespace Platform
