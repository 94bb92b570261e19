/*
 * Tests a world point against the boxes of active, enabled colliders in the current engine's
 * scene. The single-point query collects the full list and takes its front, so both queries agree
 * on order.
 */
#include "platform/graphics/Physics2D.h"

#include <cmath>

#include "platform/scene/Engine.h"

namespace Platform {

bool BoxCollider2D::OverlapPoint(const Vector2& worldPoint) const {
  Vector3 center = transform().position();
  Vector3 scale = transform().lossyScale();
  // A mirrored object has a negative scale; without fabs the box would be inside out and contain
  // nothing. Size 2 at scale -1.5 gives a half width of 1.5. Edges count as inside, and rotation
  // is ignored.
  float halfX = std::fabs(size.x * scale.x) / 2.0f;
  float halfY = std::fabs(size.y * scale.y) / 2.0f;
  float cx = center.x + offset.x * scale.x;
  float cy = center.y + offset.y * scale.y;
  return worldPoint.x >= cx - halfX && worldPoint.x <= cx + halfX && worldPoint.y >= cy - halfY &&
         worldPoint.y <= cy + halfY;
}

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(const Vector2& worldPoint) {
  std::vector<BoxCollider2D*> hits;
  for (auto* c : Engine::Current().scene().FindObjectsOfType<BoxCollider2D>())
    if (c->isActiveAndEnabled() && c->OverlapPoint(worldPoint)) hits.push_back(c);
  return hits;
}

BoxCollider2D* Physics2D::OverlapPoint(const Vector2& worldPoint) {
  auto hits = OverlapPointAll(worldPoint);
  return hits.empty() ? nullptr : hits.front();
}

}  // namespace Platform
