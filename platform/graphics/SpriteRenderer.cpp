/*
 * Maps layer ids to the stored layer name and derives a sprite's world size from its pixels and
 * the object's scale.
 */
#include "platform/graphics/SpriteRenderer.h"

#include <cmath>

namespace Platform {

void SpriteRenderer::setSortingLayerID(int id) {
  const std::string name = SortingLayer::IDToName(id);
  sortingLayerName = name.empty() ? "Default" : name;
}

Vector2 SpriteRenderer::worldSize() const {
  if (!sprite || sprite->pixelsPerUnit <= 0.0f) return {};
  // Mirroring by a negative scale must not give a negative size: 200 pixels at 100 per unit and
  // scale -1 is 2 units.
  const Vector3 s = transform().lossyScale();
  return {std::fabs(sprite->width / sprite->pixelsPerUnit * s.x), std::fabs(sprite->height / sprite->pixelsPerUnit * s.y)};
}

}  // namespace Platform
