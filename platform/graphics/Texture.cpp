/*
 * Stores pictures as rows of 8-bit pixels counted from the bottom, copies rectangles out of render
 * targets, and converts to and from PNG through libpng. Because PNG counts rows from the top, both
 * directions flip the rows. Encoding and decoding work on buffers in memory, and libpng errors
 * come back as a plain false from one helper. Pixel copies read the shared active target, or the
 * shared screen picture when none is set, so one of these must be assigned first.
 */
#include "platform/graphics/Texture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/scene/Resources.h"

namespace Platform {

namespace {
// Clamping comes first so that values outside 0 to 1 cannot wrap around in the byte. Rounding is
// to nearest: 0.5 gives 127.5, stored as 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Color32 ToColor32(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

Color ToColor(const Color32& c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// Negative sizes become 0 and leave an empty picture. The pixel count uses the members, which
// works because they are declared, and so initialised, before pixels_. An RGB24 texture starts
// opaque, as it has no alpha of its own.
Texture2D::Texture2D(int width, int height, Format format)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_),
              Color32(0, 0, 0, format == Format::RGB24 ? 255 : 0)) {}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color32(0, 0, 0, 0);
  // Row-major from the bottom: in a texture 4 wide, (1, 2) is index 2 * 4 + 1 = 9.
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Keeps the rule that pixels written to an RGB24 texture are opaque, whatever alpha the caller
  // passes.
  if (format_ == Format::RGB24) c.a = 255;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Texture2D::SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, ToColor32(c)); }

void Texture2D::Fill(Color32 c) {
  if (format_ == Format::RGB24) c.a = 255;
  std::fill(pixels_.begin(), pixels_.end(), c);
}

void Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
  // With neither target set there is nothing to read and this texture keeps its pixels.
  auto source = RenderTexture::active() ? RenderTexture::active() : RenderTexture::screen();
  if (!source) return;
  const Texture2D& from = source->texture();
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int sx = x + i, sy = y + j;
      // Clips against the source here; SetPixel32 clips against this texture. Without this check,
      // pixels outside the source would overwrite the destination with transparent black.
      if (sx < 0 || sy < 0 || sx >= from.width() || sy >= from.height()) continue;
      SetPixel32(destX + i, destY + j, from.GetPixel32(sx, sy));
    }
}

namespace {
// libpng hands over the encoded stream in pieces, which are appended to the vector registered with
// png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

struct ReadState {
  const std::vector<uint8_t>* bytes;
  size_t offset;
};
void ReadFromVector(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when enough bytes remain.
  if (s->offset + length > s->bytes->size()) png_error(png, "truncated");
  std::memcpy(data, s->bytes->data() + s->offset, length);
  s->offset += length;
}

// libpng reports an error by a longjmp back to the setjmp here. This frame
// keeps no locals a jump could clobber, and the work keeps whatever has a
// destructor in its caller's frame, so the jump skips no destructor either.
template <class Work>
bool UnderPngErrors(png_structp png, const Work& work) {
  if (setjmp(png_jmpbuf(png))) return false;
  work();
  return true;
}
}  // namespace

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (width_ <= 0 || height_ <= 0) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  const bool rgb = format_ == Format::RGB24;
  const int channels = rgb ? 3 : 4;
  // Lives out here, not in the lambda, because a libpng error jumps out of the lambda without
  // running destructors.
  std::vector<uint8_t> row(static_cast<size_t>(width_) * channels);
  // info may be null if its creation failed; the check skips the work and still reaches the
  // cleanup below.
  const bool written = info && UnderPngErrors(png, [&] {
    png_set_write_fn(png, &out, WriteToVector, NoFlush);
    png_set_IHDR(png, info, width_, height_, 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG rows run top to bottom.
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const Color32 c = pixels_[static_cast<size_t>(y) * width_ + x];
        uint8_t* p = &row[static_cast<size_t>(x) * channels];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        if (!rgb) p[3] = c.a;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  });
  png_destroy_write_struct(&png, &info);
  // After an error the buffer may hold the first part of a stream, so an empty result is returned
  // instead.
  if (!written) return {};
  return out;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  // The size check keeps the signature test from reading past a short buffer.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  ReadState state{&bytes, 0};
  // Decoding fills these locals, not the members, so a failure halfway leaves the texture as it
  // was.
  std::vector<Color32> pixels;
  std::vector<uint8_t> row;
  png_uint_32 w = 0, h = 0;
  const bool read = info && UnderPngErrors(png, [&] {
    png_set_read_fn(png, &state, ReadFromVector);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    // Checked before the buffers are sized, so a header cannot ask for more than 16384 pixels a
    // side. png_error leads to the same false result as a broken stream.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "size");
    // These conversions bring palette, grey and 16-bit pictures to 8-bit RGBA, with alpha 255
    // where the file has none. The row buffer relies on that: four bytes per pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Applies the conversions to info and must come after they are set and before the first row is
    // read.
    png_read_update_info(png, info);
    row.resize(static_cast<size_t>(w) * 4);
    pixels.resize(static_cast<size_t>(w) * h);
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(png, row.data(), nullptr);
      for (png_uint_32 x = 0; x < w; ++x)
        pixels[static_cast<size_t>(h - 1 - y) * w + x] =
            Color32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
    }
  });
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) return false;
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  pixels_ = std::move(pixels);
  return true;
}

RenderTexture::RenderTexture(int width, int height, int depth) : texture_(width, height), depth_(depth) {}

// Returned by reference so that callers set the target by assigning to it; the shared pointer
// keeps that target alive until it is replaced.
std::shared_ptr<RenderTexture>& RenderTexture::active() {
  static std::shared_ptr<RenderTexture> target;
  return target;
}

std::shared_ptr<RenderTexture>& RenderTexture::screen() {
  static std::shared_ptr<RenderTexture> target;
  return target;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float x, float y, float width,
                                       float height, Vector2 pivot, float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  // The name has to be read before the texture is moved into the sprite below.
  sprite->name = texture ? texture->name : std::string();
  sprite->width = width;
  sprite->height = height;
  // Zero or negative values become 100, which keeps later divisions by it valid.
  sprite->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
  sprite->textureOffset = {x, y};
  sprite->pivot = pivot;
  sprite->texture = std::move(texture);
  return sprite;
}

namespace Png {
bool WriteFile(const Texture2D& texture, const std::string& path) {
  const auto bytes = texture.EncodeToPNG();
  // Encoding comes before opening, so an empty or unencodable texture does not truncate an
  // existing file.
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings buffered write errors into the result, where the destructor would drop
  // them.
  return static_cast<bool>(out.flush());
}
}  // namespace Png

}  // namespace Platform
