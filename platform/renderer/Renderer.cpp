#include "platform/renderer/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Font.h"
#include "platform/ui/UI.h"

namespace Platform {

using namespace Platform::UI;

namespace {

// ---- cairo surfaces and textures ----

uint8_t Premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// A surface holding the texture's pixels (cairo's rows run top down).
cairo_surface_t* SurfaceOf(const Texture2D& t) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, t.width()), std::max(1, t.height()));
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < t.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(t.height() - 1 - y) * stride);
    for (int x = 0; x < t.width(); ++x) {
      const Color32 c = t.GetPixel32(x, y);
      row[x] = (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(Premultiply(c.r, c.a)) << 16) |
               (static_cast<uint32_t>(Premultiply(c.g, c.a)) << 8) | Premultiply(c.b, c.a);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

void CopyBack(cairo_surface_t* s, Texture2D& t) {
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < t.height(); ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(t.height() - 1 - y) * stride);
    for (int x = 0; x < t.width(); ++x) {
      const uint32_t p = row[x];
      const uint8_t a = p >> 24;
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
      t.SetPixel32(x, y, Color32(un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a));
    }
  }
}

void SetSource(cairo_t* cr, const Color& c, float alpha = 1.0f) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f));
}

// ---- quads ----

// A rectangle of local size w x h seen on the target: its lower-left, upper-left
// and lower-right corners in device pixels (x right, y down).
struct Quad {
  double x0, y0, x1, y1, x3, y3;
  double w, h;
};

// Sets the matrix so that drawing happens in the quad's local units, from its
// upper-left corner, x right and y down. False for a collapsed quad.
bool Enter(cairo_t* cr, const Quad& q) {
  if (q.w <= 0.0 || q.h <= 0.0) return false;
  cairo_matrix_t m;
  cairo_matrix_init(&m, (q.x3 - q.x0) / q.w, (q.y3 - q.y0) / q.w, (q.x0 - q.x1) / q.h, (q.y0 - q.y1) / q.h, q.x1, q.y1);
  const double det = m.xx * m.yy - m.xy * m.yx;
  if (std::fabs(det) < 1e-12) return false;
  cairo_save(cr);
  cairo_set_matrix(cr, &m);
  return true;
}

void Leave(cairo_t* cr) { cairo_restore(cr); }

void RoundedRect(cairo_t* cr, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void DrawTextureIn(cairo_t* cr, const Texture2D& texture, double ox, double oy, double sw, double sh, double w,
                   double h, double alpha) {
  cairo_surface_t* s = SurfaceOf(texture);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_matrix_t m;
  cairo_matrix_init(&m, sw / w, 0, 0, sh / h, ox, texture.height() - oy - sh);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);  // edges keep their colour when scaled up
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
  cairo_reset_clip(cr);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(s);
}

// The warnings of the screen being drawn (null while a camera draws into a texture).
std::vector<std::string>* g_warnings = nullptr;

void Warn(std::string warning) {
  if (g_warnings) g_warnings->push_back(std::move(warning));
}

std::string PathOf(const GameObject& o) {
  std::string path = o.name();
  int depth = 0;
  for (auto* p = o.parent(); p && depth < 3; p = p->parent(), ++depth) path = p->name() + "/" + path;
  return path;
}

// ---- placeholder labels ----

// The smallest label a reader makes out, in pixels of the screen.
constexpr double kSmallestLabel = 9.0;

// The label size below which a second line is worth its height, in pixels of the screen.
constexpr double kComfortableLabel = 14.0;

// A placeholder's label laid out in its shape: the whole label, on one line
// at the largest size (up to the nominal one) at which it takes at most 90 %
// of the shape's width, or broken at a space into two when one line would be
// small on the screen (`pixels` per local unit) and two read larger.
struct LabelLayout {
  std::vector<std::string> lines;
  double size = 0;   // in the shape's units
  double top = 0;    // the first line's middle, from the shape's top
};

LabelLayout FitLabel(const std::string& label, double w, double h, double pixels) {
  LabelLayout out;
  const double nominal = std::clamp(std::min(w / 5.0, h / 3.0), 0.0, 28.0);
  const auto font = Font::Bold();
  if (label.empty() || nominal <= 0 || !font) return out;
  auto sizeFor = [&](const std::vector<std::string>& lines) {
    double widest = 0;
    for (const auto& l : lines) widest = std::max<double>(widest, TextMeasure::Width(*font, static_cast<float>(nominal), l));
    return widest > w * 0.9 ? nominal * w * 0.9 / widest : nominal;
  };
  out.lines = {label};
  out.size = sizeFor(out.lines);
  // Two lines, split at the space nearest the middle, when that draws larger
  // and both lines fit the shape's upper half.
  size_t best = std::string::npos;
  for (size_t i = label.find(' '); i != std::string::npos; i = label.find(' ', i + 1))
    if (best == std::string::npos || std::abs(static_cast<double>(i) - label.size() / 2.0) <
                                         std::abs(static_cast<double>(best) - label.size() / 2.0))
      best = i;
  if (best != std::string::npos && out.size * pixels < kComfortableLabel) {
    const std::vector<std::string> two = {label.substr(0, best), label.substr(best + 1)};
    const double size = std::min(sizeFor(two), h * 0.45 / 2.2);
    if (size > out.size * 1.15) {
      out.lines = two;
      out.size = size;
    }
  }
  out.top = std::max(h * 0.22 - (out.lines.size() - 1) * out.size * 0.55, out.size * 0.7);
  return out;
}

void DrawLabel(cairo_t* cr, const LabelLayout& layout, double w, const Color& color) {
  auto* face = static_cast<cairo_font_face_t*>(Font::Bold()->face());
  if (!face || layout.lines.empty() || layout.size <= 0) return;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, layout.size);
  SetSource(cr, color);
  double cy = layout.top;
  for (const auto& line : layout.lines) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, line.c_str(), &e);
    cairo_move_to(cr, w / 2 - e.x_advance / 2, cy + layout.size * 0.35);
    cairo_show_text(cr, line.c_str());
    cy += layout.size * 1.1;
  }
}

// A local length on the screen, in pixels (the matrix entered), along y or x.
double DevicePixels(cairo_t* cr, double length, bool across = false) {
  double dx = across ? length : 0, dy = across ? 0 : length;
  cairo_user_to_device_distance(cr, &dx, &dy);
  return std::hypot(dx, dy);
}

// A shape this large on the screen (both sides, in pixels) is meant to carry
// its name readably; a smaller one (an icon) goes without a name it cannot hold.
constexpr double kNamedShape = 96.0;

// The "greyscale" material draws without colour (a thing not yet had or not yet possible).
bool Greyscale(const std::shared_ptr<Material>& m) { return m && m->name == "greyscale"; }

Color Grey(const Color& c) {
  const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return Color(l, l, l, c.a);
}

// A sprite inside a w x h local rectangle (entered). A placeholder's label is
// drawn unless `label` is false; `owner` names it in a warning of the screen
// when the label cannot be read at its size.
void DrawSpriteIn(cairo_t* cr, const Sprite* sprite, const Color& tint, double w, double h, double alpha,
                  bool greyscale = false, bool label = true, const GameObject* owner = nullptr) {
  if (!sprite) {
    SetSource(cr, greyscale ? Grey(tint) : tint, static_cast<float>(alpha));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    return;
  }
  if (sprite->texture) {
    DrawTextureIn(cr, *sprite->texture, sprite->textureOffset.x, sprite->textureOffset.y, sprite->width,
                  sprite->height, w, h, tint.a * alpha);
    return;
  }
  Color c = Renderer::PlaceholderColor(sprite->name);
  c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, tint.a);
  if (greyscale) c = Grey(c);
  RoundedRect(cr, w, h, std::min(w, h) * 0.18);
  SetSource(cr, c, static_cast<float>(alpha));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(0.5, std::min(w, h) * 0.04));
  SetSource(cr, Color(c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a), static_cast<float>(alpha));
  cairo_stroke(cr);
  if (!label || c.a * alpha < 0.05) return;
  // The label sits in the upper part, leaving the middle to what the game
  // writes over the item (a price, a timer), and is always whole.
  const LabelLayout layout = FitLabel(Renderer::PlaceholderLabel(sprite->name), w, h, DevicePixels(cr, 1.0));
  if (layout.lines.empty()) return;
  // A label too small to read is left out, never drawn cut or as a smudge.
  if (DevicePixels(cr, layout.size) < kSmallestLabel - 0.01) {
    if (DevicePixels(cr, w, true) >= kNamedShape && DevicePixels(cr, h) >= kNamedShape) {
      std::string text;
      for (const auto& l : layout.lines) text += (text.empty() ? "" : " ") + l;
      Warn("label does not fit its shape: " + (owner ? PathOf(*owner) : sprite->name) + " \"" + text + "\" at " +
           std::to_string(std::lround(DevicePixels(cr, layout.size))) + " px");
    }
    return;
  }
  DrawLabel(cr, layout, w, Color(0.1f, 0.1f, 0.1f, c.a * alpha));
}

void DrawTextIn(cairo_t* cr, const Text& text, double w, double h, double alpha) {
  const auto& font = text.font ? *text.font : *Font::Default();
  auto* face = static_cast<cairo_font_face_t*>(font.face());
  if (!face || text.text.empty()) return;
  const int size = text.resolvedFontSize();
  const auto lines = text.lines();
  const FontMetrics fm = TextMeasure::Metrics(font, static_cast<float>(size));
  const double step = fm.lineHeight * text.lineSpacing;
  const double total = lines.empty() ? 0.0 : step * (lines.size() - 1) + fm.lineHeight;
  const int a = static_cast<int>(text.alignment.get());
  const double hAlign = (a % 3) * 0.5, vAlign = (a / 3) * 0.5;
  double y = (h - total) * vAlign + fm.ascent;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  SetSource(cr, text.color, static_cast<float>(alpha));
  for (const auto& line : lines) {
    const double lw = TextMeasure::Width(font, static_cast<float>(size), line);
    cairo_move_to(cr, (w - lw) * hAlign, y);
    cairo_show_text(cr, TextMeasure::Printable(line).c_str());
    y += step;
  }
}

// Links show in their own colour, underlined, so a reader can find them.
const Color kLinkColor(0.06f, 0.36f, 0.85f, 1.0f);

void DrawRichTextIn(cairo_t* cr, const RichText& rich, double w, double alpha) {
  const Font& font = *Font::Default();
  auto* face = static_cast<cairo_font_face_t*>(font.face());
  if (!face) return;
  const float size = static_cast<float>(rich.fontSize);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  const std::string parsed = rich.GetParsedText();
  const auto links = rich.GetLinks();
  auto inLink = [&links](size_t i) {
    for (const auto& l : links)
      if (i >= l.first && i < l.first + l.length) return true;
    return false;
  };
  double y = size;
  size_t from = 0;  // where the next line starts in the parsed text
  for (const auto& line : TextMeasure::WrapLines(font, size, parsed, static_cast<float>(w))) {
    const size_t at = parsed.find(line, from);
    const size_t base = at == std::string::npos ? from : at;
    // Runs of the line inside and outside links.
    double x = 0;
    size_t i = 0;
    while (i < line.size()) {
      const bool link = inLink(base + i);
      size_t j = i;
      while (j < line.size() && inLink(base + j) == link) ++j;
      const std::string run = line.substr(i, j - i);
      const double rw = TextMeasure::Width(font, size, run);
      SetSource(cr, link ? kLinkColor : rich.color, static_cast<float>(alpha));
      cairo_move_to(cr, x, y);
      cairo_show_text(cr, TextMeasure::Printable(run).c_str());
      if (link) {
        cairo_set_line_width(cr, std::max(1.0, size / 14.0));
        cairo_move_to(cr, x, y + size * 0.12);
        cairo_line_to(cr, x + rw, y + size * 0.12);
        cairo_stroke(cr);
      }
      x += rw;
      i = j;
    }
    if (at != std::string::npos) from = at + line.size();
    y += size * 1.2;
  }
}

void DrawImageIn(cairo_t* cr, const Image& image, double w, double h, double alpha) {
  double x = 0, y = 0, fw = w, fh = h;
  const float fill = image.fillAmount();
  if (image.type == Image::Type::Filled && fill < 1.0f) {
    if (fill <= 0.0f) return;
    switch (image.fillMethod) {
      case Image::FillMethod::Horizontal: fw = w * fill; break;
      case Image::FillMethod::Vertical:
        fh = h * fill;
        y = h - fh;
        break;
      default: {
        // A pie from the top, clockwise.
        cairo_move_to(cr, w / 2, h / 2);
        cairo_arc(cr, w / 2, h / 2, std::hypot(w, h), -M_PI / 2, -M_PI / 2 + 2 * M_PI * fill);
        cairo_close_path(cr);
        cairo_clip(cr);
        break;
      }
    }
    cairo_rectangle(cr, x, y, fw, fh);
    cairo_clip(cr);
  }
  DrawSpriteIn(cr, image.sprite.get(), image.color, w, h, alpha, Greyscale(image.material), true, &image.gameObject());
  cairo_reset_clip(cr);
}

// ---- what a target shows ----

using ToDevice = std::function<bool(const Vector3& world, double& x, double& y)>;

// The quad of a rectangle transform on the target.
bool QuadOf(const RectTransform& rt, const ToDevice& to, Quad& q) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  const UI::Rect r = rt.rect();
  double x2, y2;
  if (!to(c[0], q.x0, q.y0) || !to(c[1], q.x1, q.y1) || !to(c[3], q.x3, q.y3) || !to(c[2], x2, y2)) return false;
  q.w = r.width;
  q.h = r.height;
  return true;
}

// ---- what a person would call broken ----

// One graphic or control drawn on the screen, in drawing order, with its
// bounding box in device pixels.
struct Drawn {
  const GameObject* object;
  double x0, y0, x1, y1;
  bool opaque;   // an image that hides what lies under it
  bool control;  // a button or toggle that can be pressed
  bool label;    // a text with something to read
};

struct Checks {
  std::vector<Drawn> drawn;
  std::vector<std::string> warnings;
  double width = 0, height = 0;
};
Checks* g_checks = nullptr;  // set while the screen is drawn

void BoxOf(const Quad& q, Drawn& d) {
  const double x2 = q.x1 + q.x3 - q.x0, y2 = q.y1 + q.y3 - q.y0;
  d.x0 = std::min({q.x0, q.x1, q.x3, x2});
  d.x1 = std::max({q.x0, q.x1, q.x3, x2});
  d.y0 = std::min({q.y0, q.y1, q.y3, y2});
  d.y1 = std::max({q.y0, q.y1, q.y3, y2});
}

bool Contains(const Drawn& outer, const Drawn& inner, double slack = 0.5) {
  return outer.x0 <= inner.x0 + slack && outer.y0 <= inner.y0 + slack && outer.x1 >= inner.x1 - slack &&
         outer.y1 >= inner.y1 - slack;
}

bool IsAbove(const GameObject& a, const GameObject& b) {
  for (auto* p = b.parent(); p; p = p->parent())
    if (p == &a) return true;
  return false;
}

// The rectangle a control is seen through: the viewports of the scroll views
// it lies in (their content outside is scrolled away, not off the screen).
bool VisiblePart(const GameObject& object, const ToDevice& to, Drawn& d) {
  for (auto* p = object.parent(); p; p = p->parent()) {
    auto* scroll = p->GetComponent<ScrollRect>();
    if (!scroll) continue;
    RectTransform* view = scroll->viewport ? scroll->viewport.get() : p->GetComponent<RectTransform>();
    Quad vq{};
    if (!view || !QuadOf(*view, to, vq)) continue;
    Drawn v{};
    BoxOf(vq, v);
    d.x0 = std::max(d.x0, v.x0);
    d.y0 = std::max(d.y0, v.y0);
    d.x1 = std::min(d.x1, v.x1);
    d.y1 = std::min(d.y1, v.y1);
    if (d.x0 >= d.x1 || d.y0 >= d.y1) return false;
  }
  return true;
}

// A character drawn as the missing-glyph box.
void WarnMissingGlyphs(const GameObject& object, const Font& font, const std::string& text) {
  for (const char32_t c : TextMeasure::MissingGlyphs(font, text)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    Warn("missing glyph: " + PathOf(object) + " " + code + " in \"" + text + "\"");
  }
}

void Record(const GameObject& object, const Quad& q, const ToDevice& to, float groupAlpha) {
  if (!g_checks) return;
  Drawn d{&object, 0, 0, 0, 0, false, false, false};
  BoxOf(q, d);
  bool graphic = false;
  for (auto* g : object.GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    graphic = true;
    if (auto* image = dynamic_cast<Image*>(g))
      d.opaque = d.opaque || (image->color.a * groupAlpha >= 0.99f &&
                              (image->type != Image::Type::Filled || image->fillAmount() >= 1.0f));
    if (auto* text = dynamic_cast<Text*>(g); text && !text->text.empty()) d.label = true;
  }
  for (auto* sel : object.GetComponents<Selectable>())
    if (sel->enabled() && sel->IsInteractable()) d.control = true;
  // What is scrolled out of its view is not seen at all.
  Drawn seen = d;
  if (!VisiblePart(object, to, seen)) return;
  if (d.label)
    for (auto* text : object.GetComponents<Text>())
      if (text->enabled() && !text->text.empty()) {
        if (!text->Fits())
          g_checks->warnings.push_back("text does not fit its box: " + PathOf(object) + " \"" + text->text + "\"");
        WarnMissingGlyphs(object, text->font ? *text->font : *Font::Default(), text->text);
      }
  for (auto* rich : object.GetComponents<RichText>())
    if (rich->enabled()) WarnMissingGlyphs(object, *Font::Default(), rich->GetParsedText());
  if (d.control &&
      (seen.x0 < -0.5 || seen.y0 < -0.5 || seen.x1 > g_checks->width + 0.5 || seen.y1 > g_checks->height + 0.5))
    g_checks->warnings.push_back("button outside the screen: " + PathOf(object) + " at " +
                                 std::to_string(std::lround((d.x0 + d.x1) / 2)) + " " +
                                 std::to_string(std::lround(g_checks->height - (d.y0 + d.y1) / 2)));
  if (graphic || d.control) {
    seen.opaque = d.opaque;
    g_checks->drawn.push_back(d.opaque ? d : seen);
  }
}

// A control or a label hidden whole under a graphic drawn later (not its own
// part). A graphic over the whole screen (a dimmer, an overlay) starts a new
// layer: what lies under it is meant to be out of reach.
void FindCovered(Checks& c) {
  const Drawn screen{nullptr, 0, 0, c.width, c.height, false, false, false};
  const auto& d = c.drawn;
  for (size_t i = 0; i < d.size(); ++i) {
    if (!d[i].control && !d[i].label) continue;
    for (size_t k = i + 1; k < d.size(); ++k) {
      if (Contains(d[k], screen)) break;
      if (!d[k].opaque || IsAbove(*d[i].object, *d[k].object) || IsAbove(*d[k].object, *d[i].object)) continue;
      if (Contains(d[k], d[i])) {
        c.warnings.push_back("covered: " + PathOf(*d[i].object) + " under " + PathOf(*d[k].object));
        break;
      }
    }
  }
}

// The graphics of one canvas tree, in hierarchy order.
void DrawCanvasTree(cairo_t* cr, GameObject& object, const ToDevice& to, const Camera* camera) {
  if (!object.activeSelf()) return;
  if (!camera || !camera->Culls(object.layer())) {
    const float groupAlpha = CanvasGroup::EffectiveAlpha(object);
    auto* rt = object.GetComponent<RectTransform>();
    Quad q{};
    if (rt && groupAlpha > 0.0f && QuadOf(*rt, to, q)) {
      Record(object, q, to, groupAlpha);
      for (auto* g : object.GetComponents<Graphic>()) {
        if (!g->enabled() || !Enter(cr, q)) continue;
        if (auto* image = dynamic_cast<Image*>(g)) {
          DrawImageIn(cr, *image, q.w, q.h, groupAlpha);
        } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
          if (raw->texture)
            DrawTextureIn(cr, *raw->texture, 0, 0, raw->texture->width(), raw->texture->height(), q.w, q.h,
                          raw->color.a * groupAlpha);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
          DrawTextIn(cr, *text, q.w, q.h, groupAlpha);
        } else if (auto* rich = dynamic_cast<RichText*>(g)) {
          DrawRichTextIn(cr, *rich, q.w, groupAlpha);
        }
        Leave(cr);
      }
    }
  }
  for (auto* child : object.children()) DrawCanvasTree(cr, *child, to, camera);
}

ToDevice ScreenPixels(double height) {
  return [height](const Vector3& w, double& x, double& y) {
    x = w.x;
    y = height - w.y;
    return true;
  };
}

ToDevice ThroughCamera(const Camera& camera) {
  const double height = camera.pixelHeight();
  return [&camera, height](const Vector3& w, double& x, double& y) {
    const Vector3 s = camera.WorldToScreenPoint(w);
    x = s.x;
    y = height - s.y;
    return std::isfinite(x) && std::isfinite(y);
  };
}

struct WorldItem {
  int layerValue;
  int order;
  size_t sceneIndex;
  std::function<void()> draw;
  // A sprite's rectangle on the target and, for a placeholder, its label's:
  // a label that something drawn later overlaps is left out, not shown cut.
  const SpriteRenderer* sprite = nullptr;
  Quad quad{};
  Drawn box{}, labelBox{};
  bool covers = false;  // an opaque sprite
  bool labelShown = true;
};

// The device box of a local rectangle of a quad (x right, y down from its upper left).
Drawn BoxIn(const Quad& q, double x0, double y0, double x1, double y1) {
  auto at = [&q](double x, double y, double& dx, double& dy) {
    dx = q.x1 + (q.x3 - q.x0) * x / q.w + (q.x0 - q.x1) * y / q.h;
    dy = q.y1 + (q.y3 - q.y0) * x / q.w + (q.y0 - q.y1) * y / q.h;
  };
  double xs[4], ys[4];
  at(x0, y0, xs[0], ys[0]);
  at(x1, y0, xs[1], ys[1]);
  at(x0, y1, xs[2], ys[2]);
  at(x1, y1, xs[3], ys[3]);
  return Drawn{nullptr, *std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
               *std::max_element(ys, ys + 4), false, false, false};
}

bool Overlap(const Drawn& a, const Drawn& b) {
  return a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
}

// The quad of a sprite renderer on the target, in pixels of the sprite.
bool SpriteQuad(const SpriteRenderer& sr, const ToDevice& to, Quad& q) {
  const Sprite& s = *sr.sprite;
  const float ppu = s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 100.0f;
  const float w = s.width / ppu, h = s.height / ppu;
  float left = -s.pivot.x * w, right = (1.0f - s.pivot.x) * w;
  float bottom = -s.pivot.y * h, top = (1.0f - s.pivot.y) * h;
  if (sr.flipX) std::swap(left, right);
  if (sr.flipY) std::swap(bottom, top);
  const Transform& t = sr.transform();
  double x2, y2;
  if (!to(t.TransformPoint({left, bottom, 0}), q.x0, q.y0) || !to(t.TransformPoint({left, top, 0}), q.x1, q.y1) ||
      !to(t.TransformPoint({right, bottom, 0}), q.x3, q.y3) || !to(t.TransformPoint({right, top, 0}), x2, y2))
    return false;
  q.w = s.width;
  q.h = s.height;
  return q.w > 0 && q.h > 0;
}

void DrawWorld(cairo_t* cr, Camera& camera) {
  const ToDevice to = ThroughCamera(camera);
  std::vector<WorldItem> items;
  auto& scene = Engine::Current().scene();
  size_t index = 0;
  for (auto* sr : scene.FindObjectsOfType<SpriteRenderer>()) {
    ++index;
    if (!sr->sprite || camera.Culls(sr->gameObject().layer())) continue;
    WorldItem item{SortingLayer::GetLayerValueFromID(sr->sortingLayerID()), sr->sortingOrder, index, nullptr};
    item.sprite = sr;
    if (!SpriteQuad(*sr, to, item.quad)) continue;
    BoxOf(item.quad, item.box);
    item.covers = sr->color.a >= 0.5f;
    if (!sr->sprite->texture) {
      const Quad& q = item.quad;
      const LabelLayout l = FitLabel(Renderer::PlaceholderLabel(sr->sprite->name), q.w, q.h,
                                     std::hypot(q.x1 - q.x0, q.y1 - q.y0) / q.h);
      if (!l.lines.empty())
        item.labelBox = BoxIn(item.quad, item.quad.w * 0.05, l.top - l.size * 0.75, item.quad.w * 0.95,
                              l.top + (l.lines.size() - 1) * l.size * 1.1 + l.size * 0.6);  // descenders too
    }
    items.push_back(std::move(item));
  }
  for (auto* wt : scene.FindObjectsOfType<WorldText>()) {
    ++index;
    if (wt->text.empty() || camera.Culls(wt->gameObject().layer())) continue;
    items.push_back({SortingLayer::GetLayerValueFromID(wt->sortingLayerID), wt->sortingOrder, index, [cr, wt, to] {
                       double x, y, ux, uy;
                       const Vector3 p = wt->transform().position();
                       if (!to(p, x, y) || !to({p.x, p.y + wt->fontSize * 0.1f, p.z}, ux, uy)) return;
                       const double size = std::fabs(y - uy) * std::fabs(wt->transform().lossyScale().y);
                       auto* face = static_cast<cairo_font_face_t*>(Font::Bold()->face());
                       if (!face || size < 1) return;
                       cairo_save(cr);
                       cairo_set_font_face(cr, face);
                       cairo_set_font_size(cr, size);
                       const std::string text = TextMeasure::Printable(wt->text);
                       cairo_text_extents_t e;
                       cairo_text_extents(cr, text.c_str(), &e);
                       const int a = static_cast<int>(wt->alignment);
                       SetSource(cr, wt->color);
                       cairo_move_to(cr, x - e.x_advance * (a % 3) * 0.5, y + size * (0.35 - (a / 3 - 1) * 0.5));
                       cairo_show_text(cr, text.c_str());
                       WarnMissingGlyphs(wt->gameObject(), *Font::Bold(), wt->text);
                       cairo_restore(cr);
                     }});
  }
  for (auto* canvas : scene.FindObjectsOfType<Canvas>()) {
    ++index;
    if (canvas->renderMode != Canvas::RenderMode::WorldSpace || !canvas->isRootCanvas()) continue;
    if (canvas->renderCamera() && canvas->worldCamera && canvas->worldCamera.get() != &camera) continue;
    items.push_back({SortingLayer::GetLayerValueFromID(SortingLayer::NameToID(canvas->sortingLayerName)),
                     canvas->sortingOrder, index,
                     [cr, canvas, to, &camera] { DrawCanvasTree(cr, canvas->gameObject(), to, &camera); }});
  }
  std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
    if (a.order != b.order) return a.order < b.order;
    return a.sceneIndex < b.sceneIndex;
  });
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].sprite || items[i].labelBox.x1 <= items[i].labelBox.x0) continue;
    for (size_t k = i + 1; k < items.size() && items[i].labelShown; ++k)
      if (items[k].sprite && items[k].covers && Overlap(items[k].box, items[i].labelBox)) items[i].labelShown = false;
  }
  for (auto& item : items) {
    if (item.draw) {
      item.draw();
      continue;
    }
    Quad q = item.quad;
    if (!Enter(cr, q)) continue;
    const SpriteRenderer& sr = *item.sprite;
    DrawSpriteIn(cr, sr.sprite.get(), sr.color, q.w, q.h, 1.0, Greyscale(sr.material), item.labelShown, &sr.gameObject());
    Leave(cr);
  }
}

std::vector<Canvas*> ScreenCanvases(const Camera* camera) {
  std::vector<Canvas*> out;
  for (auto* canvas : Engine::Current().scene().FindObjectsOfType<Canvas>()) {
    if (!canvas->isRootCanvas() || canvas->renderMode == Canvas::RenderMode::WorldSpace) continue;
    // A camera canvas without its camera is drawn as an overlay.
    Camera* own = canvas->renderMode == Canvas::RenderMode::ScreenSpaceCamera ? canvas->worldCamera.get() : nullptr;
    if (own && !own->isActiveAndEnabled()) own = nullptr;
    if (own == camera) out.push_back(canvas);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void DrawCamera(cairo_t* cr, Camera& camera, int width, int height) {
  if (camera.clearFlags == Camera::ClearFlags::SolidColor || camera.clearFlags == Camera::ClearFlags::Skybox) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSource(cr, camera.backgroundColor);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  DrawWorld(cr, camera);
  for (auto* canvas : ScreenCanvases(&camera))
    DrawCanvasTree(cr, canvas->gameObject(), ScreenPixels(height), &camera);
}

}  // namespace

void Renderer::RenderCamera(Camera& camera, Texture2D& target) {
  cairo_surface_t* s = SurfaceOf(target);
  cairo_t* cr = cairo_create(s);
  DrawCamera(cr, camera, target.width(), target.height());
  cairo_destroy(cr);
  CopyBack(s, target);
  cairo_surface_destroy(s);
}

namespace {
std::vector<std::string>& LastWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}
}  // namespace

const std::vector<std::string>& Renderer::Warnings() { return LastWarnings(); }

std::shared_ptr<RenderTexture> Renderer::RenderScreen() {
  const int w = std::max(1, Device::screenWidth()), h = std::max(1, Device::screenHeight());
  Checks checks;
  checks.width = w;
  checks.height = h;
  auto& screen = RenderTexture::screen();
  if (!screen || screen->width() != w || screen->height() != h) screen = std::make_shared<RenderTexture>(w, h);
  Texture2D& target = screen->texture();
  target.Fill(Color32(0, 0, 0, 255));
  cairo_surface_t* s = SurfaceOf(target);
  cairo_t* cr = cairo_create(s);
  g_warnings = &checks.warnings;
  std::vector<Camera*> cameras;
  for (auto* c : Engine::Current().scene().FindObjectsOfType<Camera>())
    if (!c->targetTexture) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (auto* c : cameras) DrawCamera(cr, *c, w, h);
  // Only the screen's own canvases are checked (a camera's picture is not the screen).
  g_checks = &checks;
  for (auto* canvas : ScreenCanvases(nullptr)) DrawCanvasTree(cr, canvas->gameObject(), ScreenPixels(h), nullptr);
  g_checks = nullptr;
  g_warnings = nullptr;
  FindCovered(checks);
  LastWarnings() = std::move(checks.warnings);
  cairo_destroy(cr);
  CopyBack(s, target);
  cairo_surface_destroy(s);
  // The screen has no transparency.
  for (auto& p : target.pixels()) p.a = 255;
  return screen;
}

Color Renderer::PlaceholderColor(const std::string& name) {
  // FNV-1a of the name picks a hue; saturation and value stay mild.
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  const float hue = static_cast<float>(hash % 360) / 60.0f;
  const float s = 0.55f, v = 0.88f;
  const float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return Color(r + m, g + m, b + m, 1.0f);
}

std::string Renderer::PlaceholderLabel(const std::string& name) {
  // A resource folder ("GDPRAssets/logo") is not part of the name.
  std::string label = name.substr(name.find('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  // A kind prefix ("crop_", "product_", "ui_" ...) is dropped; the rest shows with spaces.
  static const char* const kKinds[] = {"crop", "product", "ui", "tile", "customer", "icon", "tutorial"};
  if (const auto u = label.find('_'); u != std::string::npos && u + 1 < label.size())
    for (const char* kind : kKinds)
      if (label.compare(0, u, kind) == 0) label = label.substr(u + 1);
  std::replace(label.begin(), label.end(), '_', ' ');
  return label;
}

void Camera::Render() {
  if (targetTexture)
    Renderer::RenderCamera(*this, targetTexture->texture());
  else
    Renderer::RenderScreen();
}

}  // namespace Platform
