/*
 * Decides where graphics are hit and how much room their text takes. Hit tests go through the
 * rectangle, by way of the camera for a world-space canvas. Plain text is measured by wrapping it
 * at a font size, and best fit searches for that size by repeated wrapping. Rich text is parsed
 * into bare text plus link ranges, and links are found or located by replaying a fixed-cell layout
 * over the parsed characters. Nothing is cached here, so each query sees the current fields.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Canvas.h"

namespace Platform::UI {

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  // The walk does not stop at the first canvas: each enabled one further up replaces the last,
  // which leaves the outermost.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

bool Graphic::Raycast(const Vector2& screenPoint) const {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return false;
  // Only a world-space canvas needs a camera, and without one it cannot be hit. For the other
  // modes the screen point is used directly as the world point of the rectangle.
  if (auto* c = canvas(); c && c->renderMode == Canvas::RenderMode::WorldSpace) {
    auto* camera = c->renderCamera();
    if (!camera) return false;
    const Vector3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0.0f});
    return rt->ContainsWorldPoint({world.x, world.y});
  }
  return rt->ContainsWorldPoint(screenPoint);
}

void Image::SetNativeSize() {
  if (!sprite) return;
  float ppu = 100.0f;
  if (auto* c = canvas()) ppu = c->referencePixelsPerUnit;
  // A sprite 200 pixels wide at 50 pixels per unit, on a canvas with 100, gets k = 2 and a width
  // of 400. A sprite without a positive density keeps its pixel size.
  const float k = sprite->pixelsPerUnit > 0.0f ? ppu / sprite->pixelsPerUnit : 1.0f;
  auto& rt = rectTransform();
  // Bringing the anchors together comes first: between separate anchors the size delta would be
  // added to the stretch instead of being the size itself.
  rt.setAnchorMax(rt.anchorMin());
  rt.setSizeDelta({sprite->width * k, sprite->height * k});
}

// ---- text ----

std::vector<std::string> Text::LinesAt(int size) const {
  const float width = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform().rect().width : 0.0f;
  // A rectangle of no width wraps nothing (every character would be a line).
  return TextMeasure::WrapLines(UsedFont(), static_cast<float>(size), text, width > 0.0f ? width : 0.0f);
}

float Text::HeightOf(size_t lineCount, int size) const {
  if (lineCount == 0) return 0.0f;
  const float line = TextMeasure::Metrics(UsedFont(), static_cast<float>(size)).lineHeight;
  // Spacing scales the step between lines but not the last line: three lines of height 20 at
  // spacing 1.5 take 20 * 1.5 * 2 + 20 = 80.
  return line * lineSpacing * static_cast<float>(lineCount - 1) + line;
}

int Text::resolvedFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  // The limits are forced to 1 <= lo <= hi, which also leaves 0 free to mean that no size fits.
  const int lo = std::max(1, resizeTextMinSize.get()), hi = std::max(lo, resizeTextMaxSize.get());
  const Rect r = rectTransform().rect();
  const float width = horizontalOverflow == HorizontalWrapMode::Wrap && r.width > 0.0f ? r.width : 0.0f;
  // wholeWords: a size at which a word has to be cut between characters
  // ("Setting" / "s") does not count as fitting.
  auto fits = [&](int size, bool wholeWords) {
    bool broke = false;
    const auto ls = TextMeasure::WrapLines(UsedFont(), static_cast<float>(size), text, width, &broke);
    if (wholeWords && broke) return false;
    if (HeightOf(ls.size(), size) > r.height + 0.01f) return false;
    // Needed even after wrapping, since with horizontal overflow the lines are not broken and may
    // be wider than the rectangle.
    for (const auto& l : ls)
      if (TextMeasure::Width(UsedFont(), static_cast<float>(size), l) > r.width + 0.01f) return false;
    return true;
  };
  // The largest size that fits with whole words, else the largest that fits
  // at all; the smallest when none does.
  auto largest = [&](bool wholeWords) {
    // A binary search, which relies on smaller sizes fitting whenever a larger one does. Between
    // 10 and 40 it tries 25 first, then 33 if that fits or 17 if not.
    int best = 0, a = lo, b = hi;
    while (a <= b) {
      const int mid = a + (b - a) / 2;
      if (fits(mid, wholeWords)) {
        best = mid;
        a = mid + 1;
      } else {
        b = mid - 1;
      }
    }
    return best;
  };
  if (const int whole = largest(true)) return whole;
  if (const int any = largest(false)) return any;
  return lo;
}

bool Text::Fits() const {
  const int size = resolvedFontSize();
  const Rect r = rectTransform().rect();
  // A label that may overflow sideways counts as fitting whatever its height.
  if (horizontalOverflow != HorizontalWrapMode::Wrap) return true;
  bool broke = false;
  const auto ls = TextMeasure::WrapLines(UsedFont(), static_cast<float>(size), text, std::max(0.0f, r.width), &broke);
  if (broke) return false;  // a word cut between characters reads as two
  // Height matters only when overflow is cut off. The slack of 0.5 is wider than the 0.01 of the
  // best-fit search, so a size accepted there is not rejected here for rounding.
  if (verticalOverflow == VerticalWrapMode::Truncate && HeightOf(ls.size(), size) > r.height + 0.5f) return false;
  for (const auto& l : ls)
    if (TextMeasure::Width(UsedFont(), static_cast<float>(size), l) > r.width + 0.5f) return false;
  return true;
}

std::vector<std::string> Text::lines() const { return LinesAt(resolvedFontSize()); }

float Text::preferredWidth() const {
  float w = 0.0f;
  for (const auto& l : TextMeasure::WrapLines(UsedFont(), static_cast<float>(fontSize), text, 0.0f))
    w = std::max(w, TextMeasure::Width(UsedFont(), static_cast<float>(fontSize), l));
  return w;
}

// Depends on the current width through the wrapping, so a layout must settle the width before it
// asks for the height.
float Text::preferredHeight() const { return HeightOf(LinesAt(fontSize).size(), fontSize); }

// ---- rich text ----

namespace {
const char* const kTags[] = {"color", "b",     "i",     "u",     "s",    "size",      "indent", "margin", "mark",
                             "link",  "align", "alpha", "font",  "sup",  "sub",       "voffset", "nobr",  "line-height",
                             "cspace", "space", "width", "pos",  "style", "lowercase", "uppercase", "smallcaps"};

// The tag name of "<name...>" or "</name>", lower case; empty when not a tag.
std::string TagName(const std::string& body) {
  // "/link" gives "link" and "SIZE=20" gives "size". A body that starts with a space gives an
  // empty name, so "a < b > c" stays plain text.
  std::string b = body;
  if (!b.empty() && b[0] == '/') b.erase(0, 1);
  size_t end = 0;
  while (end < b.size() && b[end] != '=' && b[end] != ' ' && b[end] != '>') ++end;
  std::string name = b.substr(0, end);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

bool KnownTag(const std::string& name) {
  if (name == "br") return true;
  for (const char* t : kTags)
    if (name == t) return true;
  return false;
}

// The attribute of <link="id"> or <link=id>.
std::string LinkId(const std::string& body) {
  const auto eq = body.find('=');
  if (eq == std::string::npos) return {};
  std::string v = body.substr(eq + 1);
  // Quotes are removed only as a matching pair; the length test keeps a lone quote from counting
  // as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}
}  // namespace

RichText::Parsed RichText::Parse() const {
  Parsed out;
  // Used as a stack, so a closing tag ends the innermost open link. Indexes stay valid while
  // out.links grows, which pointers would not.
  std::vector<size_t> open;  // indexes into out.links of links not closed yet
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const auto close = text.find('>', i + 1);
      if (close != std::string::npos) {
        const std::string body = text.substr(i + 1, close - i - 1);
        const std::string name = TagName(body);
        if (name == "noparse" && body[0] != '/') {
          // Everything up to the closing tag is text, tags included.
          const auto end = text.find("</noparse>", close + 1);
          const auto stop = end == std::string::npos ? text.size() : end;
          out.text += text.substr(close + 1, stop - close - 1);
          // 10 is the length of the closing tag. Without one, the rest of the text is taken
          // literally.
          i = end == std::string::npos ? text.size() : end + 10;
          continue;
        }
        if (KnownTag(name)) {
          const bool closing = !body.empty() && body[0] == '/';
          if (name == "br") {
            out.text += '\n';
          } else if (name == "link" && !closing) {
            // The start is an offset into the text without tags: "go <link=a>here</link>" gives
            // first 3, and the closing tag later sets length 4.
            out.links.push_back({LinkId(body), {}, out.text.size(), 0});
            open.push_back(out.links.size() - 1);
          } else if (name == "link" && closing && !open.empty()) {
            Link& l = out.links[open.back()];
            l.length = out.text.size() - l.first;
            l.text = out.text.substr(l.first, l.length);
            open.pop_back();
          }
          // Known tags without a branch above add nothing to the text; their styling has no effect
          // here.
          i = close + 1;
          continue;
        }
      }
    }
    // A "<" that opens no known tag is copied alone and the scan resumes right behind it, so "1 <
    // 2 <b>x</b>" still loses its bold tags and becomes "1 < 2 x".
    out.text += text[i++];
  }
  for (size_t idx : open) {  // an unclosed link runs to the end
    Link& l = out.links[idx];
    l.length = out.text.size() - l.first;
    l.text = out.text.substr(l.first, l.length);
  }
  return out;
}

std::string RichText::GetParsedText() const { return Parse().text; }
std::vector<RichText::Link> RichText::GetLinks() const { return Parse().links; }

bool RichText::CellOf(const std::string& parsed, size_t index, Vector2& cell) const {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt || index >= parsed.size()) return false;
  const Rect r = rt->rect();
  const float cw = static_cast<float>(fontSize) * 0.5f;
  const float lh = static_cast<float>(fontSize) * 1.2f;
  if (cw <= 0.0f) return false;
  float x = 0.0f;
  int line = 0;
  for (size_t k = 0; k <= index; ++k) {
    if (parsed[k] == '\n') {
      x = 0.0f;
      ++line;
      continue;
    }
    // Requiring x > 0 leaves at least one character on a line, even in a rectangle narrower than a
    // cell.
    if (x > 0.0f && x + cw > r.width) {
      x = 0.0f;
      ++line;
    }
    if (k == index) {
      cell = {r.x + x, r.y + r.height - lh * static_cast<float>(line + 1)};
      return true;
    }
    x += cw;
  }
  return false;
}

int RichText::FindIntersectingLink(const Vector2& screenPoint) const {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return -1;
  const Parsed p = Parse();
  const Vector3 local3 = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0.0f});
  const Vector2 local{local3.x, local3.y};
  const float cw = static_cast<float>(fontSize) * 0.5f;
  const float lh = static_cast<float>(fontSize) * 1.2f;
  for (size_t li = 0; li < p.links.size(); ++li) {
    const Link& l = p.links[li];
    for (size_t k = l.first; k < l.first + l.length; ++k) {
      Vector2 cell;
      if (p.text[k] == '\n' || !CellOf(p.text, k, cell)) continue;
      // Bounds are half open, so a point on the edge between two characters belongs to one of
      // them. For nested links the outer one is returned, because it was opened and listed first.
      if (local.x >= cell.x && local.x < cell.x + cw && local.y >= cell.y && local.y < cell.y + lh)
        return static_cast<int>(li);
    }
  }
  return -1;
}

Vector2 RichText::LinkPosition(int index) const {
  const Parsed p = Parse();
  if (index < 0 || static_cast<size_t>(index) >= p.links.size()) return {};
  Vector2 cell;
  const Link& l = p.links[static_cast<size_t>(index)];
  if (l.length == 0 || !CellOf(p.text, l.first, cell)) return {};
  const float cw = static_cast<float>(fontSize) * 0.5f;
  const float lh = static_cast<float>(fontSize) * 1.2f;
  // The middle of the cell, not its corner, so the point falls well inside the area that
  // FindIntersectingLink tests.
  const Vector3 w = transform().TransformPoint({cell.x + cw * 0.5f, cell.y + lh * 0.5f, 0.0f});
  return {w.x, w.y};
}

}  // namespace Platform::UI
