#pragma once
// What is drawn in the world, sorted by layer and order: sprites and texts.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/SortingLayer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Sprite.h"

namespace Platform {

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

}  // namespace Platform
