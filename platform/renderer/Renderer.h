#pragma once
// The renderer: draws what the scene holds into pictures, with cairo.
//
// A camera draws, after clearing to its background, the sprites, world texts
// and world canvases of the layers in its culling mask, back to front by
// sorting layer, then order, then scene order; then the canvases bound to it
// (camera mode). The screen is every camera without a target by rising depth,
// then the overlay canvases by sorting order. Inside a canvas, graphics are
// drawn in hierarchy order; a canvas group's alpha fades what lies below it.
//
// Sprites that have a texture show it; sprites without art are drawn as
// rounded shapes in a colour made from their name, with their whole name as a
// label (on two lines when that reads larger), so a tomato and a cow can be
// told apart. A world sprite's label that a sprite drawn later overlaps is left
// out rather than shown cut. Tabs are drawn as spaces.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Texture.h"

namespace Platform {

class Renderer {
 public:
  // Draws one camera into a texture of its pixel size.
  static void RenderCamera(Camera& camera, Texture2D& target);
  // Draws the whole screen (Device size) into RenderTexture::screen(), which
  // it makes or resizes, and returns it.
  static std::shared_ptr<RenderTexture> RenderScreen();
  // What the last RenderScreen found broken, one line each: on its overlay
  // canvases a text that does not fit its box after best fit, a button outside
  // the screen, a control or label hidden whole under another graphic; anywhere
  // on the screen a character the font has no glyph for, and a placeholder label
  // that only fits its shape below a readable size.
  static const std::vector<std::string>& Warnings();
  // The colour a sprite without art is drawn in.
  static Color PlaceholderColor(const std::string& spriteName);
  // The label drawn on it ("crop_tomato_3" -> "tomato 3").
  static std::string PlaceholderLabel(const std::string& spriteName);
};

}  // namespace Platform
