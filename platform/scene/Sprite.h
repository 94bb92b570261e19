#pragma once
// A picture to draw: a rectangle of a texture, or (for the sprites that the
// assets' index lists) a named shape the renderer colours from its name.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Stamped.h"

namespace Platform {

class Texture2D;

struct Sprite {
  std::string name;
  Stamped<float> width = 1.0f;   // in pixels (stamped: an image's layout reads them)
  Stamped<float> height = 1.0f;
  float pixelsPerUnit = 100.0f;
  // The picture, when the sprite was made from one (sprites of the index have
  // none: the renderer draws them as shapes coloured from their names).
  std::shared_ptr<Texture2D> texture;
  Vector2 textureOffset{};  // lower-left corner of the sprite's rectangle in the texture
  Vector2 pivot{0.5f, 0.5f};

  // A sprite showing a rectangle of a texture (defined with the textures, in platform/graphics/Texture.cpp).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float x, float y, float width,
                                        float height, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
};

}  // namespace Platform
