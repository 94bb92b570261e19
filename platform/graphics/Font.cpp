/*
 * Opens TrueType files through FreeType, wraps them as cairo faces, and measures and wraps text
 * with them. A Font holds only a name and a path; its face is looked up in one process-wide cache
 * on each use, so the file is first opened when something asks for the face. The measuring
 * functions build a short-lived scaled font from that face and destroy it before returning. When
 * no face can be had they fall back to fixed proportions of the font size, so layout still gets
 * usable numbers.
 */
#include "platform/graphics/Font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"

namespace Platform {

namespace {

// Faces are loaded once per file and kept for the process: the renderer and
// every label share them, and they hold no game state.
struct FaceCache {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool libraryFailed = false;
  std::map<std::string, cairo_font_face_t*> faces;  // null: the file could not be read

  // The lock is held through the file loading too, because the one FreeType library handle is
  // shared and opening faces on it must not overlap.
  cairo_font_face_t* Get(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faces.find(file);
    if (it != faces.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    // Set up on first use. A failure is remembered, so initialisation is tried once and later
    // lookups just get null.
    if (!library && !libraryFailed) libraryFailed = FT_Init_FreeType(&library) != 0;
    FT_Face ft = nullptr;
    if (library && FT_New_Face(library, file.c_str(), 0, &ft) == 0) {
      // cairo does not take ownership of the FreeType face, so on success it stays open as long as
      // the cached cairo face. On failure the cairo face goes first, since it refers to the other.
      face = cairo_ft_font_face_create_for_ft_face(ft, 0);
      if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ft);
        face = nullptr;
      }
    }
    // A null is stored as well, so an unreadable file is not opened again at each measurement.
    faces[file] = face;
    return face;
  }
};

FaceCache& Cache() {
  static FaceCache* cache = new FaceCache();  // outlives every static user
  return *cache;
}

std::string FontFolder() { return Settings::GetString("Fonts.Folder", "/usr/share/fonts/truetype/dejavu"); }

// Only builds the path; whether the file exists shows later, through available().
std::shared_ptr<Font> Make(const std::string& name, const std::string& fileName) {
  auto f = std::make_shared<Font>();
  f->name = name;
  f->file = FontFolder() + "/" + fileName + ".ttf";
  return f;
}

// A scaled font at a pixel size, or null. The caller destroys it.
cairo_scaled_font_t* Scaled(const Font& font, float size) {
  auto* face = static_cast<cairo_font_face_t*>(font.face());
  if (!face || size <= 0.0f) return nullptr;
  cairo_matrix_t fm, ctm;
  cairo_matrix_init_scale(&fm, size, size);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  // With metric hinting on, advances would be rounded to whole pixels and widths would not grow
  // evenly with the size.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fm, &ctm, options);
  cairo_font_options_destroy(options);
  // cairo reports failure through an error object rather than null, so the status has to be
  // checked and the object still released.
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaled);
    return nullptr;
  }
  return scaled;
}

// Byte length of the UTF-8 sequence starting with c.
size_t CharLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  // A stray continuation byte counts as one character, so loops that step by this length always
  // move forward.
  return 1;
}

// The code point starting at text[i] (a broken sequence reads as its first byte).
char32_t CodePoint(const std::string& text, size_t i, size_t n) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (n == 1 || i + n > text.size()) return byte(0);
  // The mask keeps the payload bits of the lead byte: for n = 2 it is 0xFF >> 3 = 0x1F. The bytes
  // C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  char32_t c = byte(0) & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) c = (c << 6) | (byte(k) & 0x3F);
  return c;
}

}  // namespace

std::shared_ptr<Font> Font::Default() {
  // Built once, so the font folder setting is read at the first call and later changes to it do
  // not move this font.
  static const std::shared_ptr<Font> font = Make("LegacyRuntime", "DejaVuSans");
  return font;
}

std::shared_ptr<Font> Font::Bold() {
  static const std::shared_ptr<Font> font = Make("DejaVuSans-Bold", "DejaVuSans-Bold");
  return font;
}

std::shared_ptr<Font> Font::Named(const std::string& name) {
  if (name.empty() || name == "LegacyRuntime" || name == "Arial") return Default();
  // A name with a slash gets the default font, so what is joined to the folder is a single file
  // name.
  if (!Resources::IsSafeName(name) || name.find('/') != std::string::npos) return Default();
  auto f = Make(name, name);
  return f->available() ? f : Default();
}

bool Font::available() const { return face() != nullptr; }

void* Font::face() const { return file.empty() ? nullptr : Cache().Get(file); }

namespace TextMeasure {

std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // The comparison needs the unsigned value: bytes of multi-byte characters are 0x80 and up, and
    // as negative chars they would be dropped as control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t') out += ' ';
    else if (c == '\n' || c >= 0x20 || c == 0) out += ch;
  }
  return out;
}

std::vector<char32_t> MissingGlyphs(const Font& font, const std::string& text) {
  std::vector<char32_t> missing;
  // The size does not matter for which glyphs exist; cairo just needs one to give access to the
  // face.
  cairo_scaled_font_t* scaled = Scaled(font, 16.0f);
  if (!scaled) return missing;
  if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled)) {
    const std::string printable = Printable(text);
    for (size_t i = 0; i < printable.size();) {
      const size_t n = CharLength(static_cast<unsigned char>(printable[i]));
      const char32_t c = CodePoint(printable, i, n);
      i += n;
      if (c == U'\n' || c == U' ') continue;
      // FreeType returns glyph index 0 for a character the face does not map.
      if (FT_Get_Char_Index(face, c) == 0 && std::find(missing.begin(), missing.end(), c) == missing.end())
        missing.push_back(c);
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  cairo_scaled_font_destroy(scaled);
  return missing;
}

float Width(const Font& font, float size, const std::string& raw) {
  if (raw.empty()) return 0.0f;
  const std::string text = Printable(raw);
  cairo_scaled_font_t* scaled = Scaled(font, size);
  // Without a face, characters rather than bytes are counted at half the size each: four
  // characters at size 10 measure 20.
  if (!scaled) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); i += CharLength(static_cast<unsigned char>(text[i]))) ++chars;
    return static_cast<float>(chars) * size * 0.5f;
  }
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(scaled, text.c_str(), &e);
  cairo_scaled_font_destroy(scaled);
  return static_cast<float>(e.x_advance);
}

FontMetrics Metrics(const Font& font, float size) {
  cairo_scaled_font_t* scaled = Scaled(font, size);
  // Fixed proportions stand in for the face: size 10 gives ascent 8, descent 2 and line height 12.
  if (!scaled) return {size * 0.8f, size * 0.2f, size * 1.2f};
  cairo_font_extents_t e;
  cairo_scaled_font_extents(scaled, &e);
  cairo_scaled_font_destroy(scaled);
  return {static_cast<float>(e.ascent), static_cast<float>(e.descent), static_cast<float>(e.height)};
}

std::vector<std::string> WrapLines(const Font& font, float size, const std::string& text, float maxWidth,
                                   bool* brokeWord) {
  std::vector<std::string> lines;
  if (brokeWord) *brokeWord = false;
  // Each pass handles one paragraph up to the next "\n". Empty text still yields one empty line,
  // and a trailing "\n" adds an empty last line.
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (maxWidth <= 0.0f || Width(font, size, para) <= maxWidth) {
      lines.push_back(para);
    } else {
      std::string line;
      size_t i = 0;
      while (i < para.size()) {
        // The next word with the spaces before it.
        size_t j = i;
        while (j < para.size() && para[j] == ' ') ++j;
        while (j < para.size() && para[j] != ' ') ++j;
        const std::string word = para.substr(i, j - i);
        // Measuring the joined string includes the spaces before the word. With 5-pixel cells and
        // a width of 12, "ab" fits at 10 but "ab cd" needs 25, so "cd" starts a new line.
        if (Width(font, size, line + word) <= maxWidth) {
          line += word;
        } else if (!line.empty()) {
          lines.push_back(line);
          // The spaces at the break are dropped, so a continued line does not start indented.
          // Spaces at the start of a paragraph are kept by the branch below.
          size_t k = 0;
          while (k < word.size() && word[k] == ' ') ++k;
          line = word.substr(k);
        } else {
          line = word;
        }
        // A word wider than the line is broken between characters.
        while (Width(font, size, line) > maxWidth && line.size() > 1) {
          // Finds the longest prefix that fits, cutting only at character boundaries. The first
          // character is taken even if too wide, which guarantees progress. With 5-pixel cells and
          // a width of 12, "abcde" becomes "ab", "cd" and "e"; the last piece stays in the line,
          // so the next word may join it.
          size_t cut = 0, next = 0;
          while (next < line.size()) {
            const size_t n = next + CharLength(static_cast<unsigned char>(line[next]));
            if (cut > 0 && Width(font, size, line.substr(0, n)) > maxWidth) break;
            cut = n;
            next = n;
          }
          // A single multi-byte character that is too wide cannot be cut further and is left to
          // overflow.
          if (cut >= line.size()) break;
          if (brokeWord) *brokeWord = true;
          lines.push_back(line.substr(0, cut));
          line = line.substr(cut);
        }
        i = j;
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace TextMeasure

}  // namespace Platform
