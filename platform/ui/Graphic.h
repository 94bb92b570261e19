#pragma once
// What a canvas draws: images, texts and rich texts. Headless, each keeps the
// state a renderer would draw from. A graphic under a canvas is hit by the UI
// raycast where its rectangle covers the point (see EventSystem).
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Math.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextAnchor.h"

namespace Platform::UI {

class Canvas;

// Fades through its colour's alpha.
class Graphic : public Component, public IFadeable {
 public:
  Color color = Color::white();
  std::shared_ptr<Material> material;  // null: the default material
  bool raycastTarget = true;

  float alpha() const override { return color.a; }
  void setAlpha(float a) override { color.a = a; }

  RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }
  // The root canvas this graphic is drawn on, or null.
  Canvas* canvas() const;
  // Whether the graphic is hit at this screen point (ignoring what lies in front).
  virtual bool Raycast(const Vector2& screenPoint) const;

  void Awake() override { RectTransform::Of(gameObject()); }
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  Stamped<std::shared_ptr<Sprite>> sprite;  // stamped: a layout pass reads it
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }

  // Sizes the rectangle to the sprite's pixel size at the canvas's reference
  // pixels per unit; nothing without a sprite.
  void SetNativeSize();

 private:
  float fillAmount_ = 1.0f;
};

// A texture shown as it is (the tutorial's dimmed overlay).
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture2D> texture;
};

// A label: lines broken to its width (or not), placed by its alignment in
// its rectangle; with best fit, the largest size between the two limits at
// which the whole text fits the rectangle.
class Text : public Graphic {
 public:
  enum class HorizontalWrapMode { Wrap, Overflow };
  enum class VerticalWrapMode { Truncate, Overflow };

  // Stamped: a layout pass reads them (platform/core/Stamped.h).
  Stamped<std::string> text;
  Stamped<int> fontSize = 14;
  Stamped<std::shared_ptr<Font>> font = Font::Default();
  Stamped<TextAnchor> alignment = TextAnchor::UpperLeft;
  Stamped<float> lineSpacing = 1.0f;
  Stamped<HorizontalWrapMode> horizontalOverflow = HorizontalWrapMode::Wrap;
  Stamped<VerticalWrapMode> verticalOverflow = VerticalWrapMode::Truncate;
  Stamped<bool> resizeTextForBestFit = false;
  Stamped<int> resizeTextMinSize = 10;
  Stamped<int> resizeTextMaxSize = 40;

  // The size the text is drawn at (best fit applied).
  int resolvedFontSize() const;
  // The lines as drawn, at the resolved size.
  std::vector<std::string> lines() const;
  // Whether the drawn lines stay inside the rectangle (best fit applied).
  bool Fits() const;
  // The size the text asks for: its widest unbroken line, and the height of
  // its lines broken to the current width.
  float preferredWidth() const;
  float preferredHeight() const;

 private:
  const Font& UsedFont() const { return font ? *font : *Font::Default(); }
  std::vector<std::string> LinesAt(int size) const;
  float HeightOf(size_t lineCount, int size) const;
};

// A label that interprets rich-text tags: colour, bold, italic, size, indent,
// margin, highlight, strike-through, underline, line breaks and links; text
// between <noparse> and </noparse> is shown as it is, tags included.
// Headless layout, for finding the link under a point: characters of width
// fontSize / 2 and lines of height fontSize * 1.2, from the rectangle's upper
// left corner, wrapped at its width and at line breaks.
class RichText : public Graphic {
 public:
  struct Link {
    std::string id;
    std::string text;
    size_t first = 0;  // index of its first character in the parsed text
    size_t length = 0;
  };

  std::string text;
  int fontSize = 14;

  // The text without its tags.
  std::string GetParsedText() const;
  std::vector<Link> GetLinks() const;
  // Index of the link under a screen point, or -1.
  int FindIntersectingLink(const Vector2& screenPoint) const;
  // The screen point at the middle of a link's first character (for the host).
  Vector2 LinkPosition(int index) const;

 private:
  struct Parsed {
    std::string text;
    std::vector<Link> links;
  };
  Parsed Parse() const;
  // Local position of a character's cell (lower-left corner).
  bool CellOf(const std::string& parsed, size_t index, Vector2& cell) const;
};

}  // namespace Platform::UI
