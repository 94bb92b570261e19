#pragma once
// Fonts for screen text: a font names a TrueType file of the system's fonts
// (DejaVu by default). The same faces measure text for layout and draw it in
// the renderer, so a label's best-fit size and its picture agree. Without the
// file, text is measured as cells of half the font size and not drawn.
#include <memory>
#include <string>
#include <vector>

namespace Platform {

struct Font {
  std::string name;  // as a layout names it ("LegacyRuntime", "DejaVuSans-Bold")
  std::string file;  // the TrueType file

  // The engine's built-in font, and its bold cut.
  static std::shared_ptr<Font> Default();
  static std::shared_ptr<Font> Bold();
  // A font of the system's font folder by file name without extension
  // ("DejaVuSans-Bold"); the default font for a name it does not know.
  static std::shared_ptr<Font> Named(const std::string& name);

  // Whether the file could be read.
  bool available() const;
  // The face for the renderer (a cairo font face), or null.
  void* face() const;
};

struct FontMetrics {
  float ascent = 0.0f;   // above the baseline
  float descent = 0.0f;  // below it (positive)
  float lineHeight = 0.0f;
};

namespace TextMeasure {

// The text as it is drawn: a tab shows as a space and other control
// characters (but line breaks) as nothing, since no face has a picture for them.
std::string Printable(const std::string& text);
// Advance width of a single line of UTF-8 text at a pixel size (as drawn).
float Width(const Font& font, float size, const std::string& text);
// The characters of the text that the font has no glyph for (drawn as the
// missing-glyph box), in order, each once; line breaks and tabs are not drawn.
std::vector<char32_t> MissingGlyphs(const Font& font, const std::string& text);
FontMetrics Metrics(const Font& font, float size);
// The text broken into lines at "\n" and, when maxWidth > 0, between words
// (a word longer than a line is broken between characters; `brokeWord`, when
// given, tells whether that happened).
std::vector<std::string> WrapLines(const Font& font, float size, const std::string& text, float maxWidth,
                                   bool* brokeWord = nullptr);

}  // namespace TextMeasure

}  // namespace Platform
