#pragma once
// Pictures in memory: a texture of RGBA pixels (row 0 at the bottom, as the
// engine counts them), render targets that cameras draw into, and PNG files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);

class Texture2D {
 public:
  enum class Format { RGB24, RGBA32 };

  Texture2D(int width, int height, Format format = Format::RGBA32);

  int width() const { return width_; }
  int height() const { return height_; }
  Format format() const { return format_; }
  std::string name;

  // A new texture is transparent black. Outside the texture: a transparent
  // black read, and no write.
  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
  void SetPixel(int x, int y, const Color& c);
  void SetPixel32(int x, int y, Color32 c);
  const std::vector<Color32>& pixels() const { return pixels_; }
  std::vector<Color32>& pixels() { return pixels_; }
  void Fill(Color32 c);
  // Uploads to the graphics device: nothing to do here.
  void Apply() {}

  // Copies a rectangle of the active render target (lower-left corner x, y)
  // to (destX, destY) here; the parts outside either picture are left out.
  void ReadPixels(int x, int y, int w, int h, int destX, int destY);

  // PNG bytes (RGB for an RGB24 texture); an empty result when encoding fails.
  std::vector<uint8_t> EncodeToPNG() const;
  // Replaces size and pixels with a PNG's; false (nothing changed) for bytes
  // that are not a readable PNG.
  bool LoadImage(const std::vector<uint8_t>& png);

 private:
  int width_;
  int height_;
  Format format_;
  std::vector<Color32> pixels_;
};

// What a camera draws into instead of the screen.
class RenderTexture {
 public:
  RenderTexture(int width, int height, int depth = 24);
  int width() const { return texture_.width(); }
  int height() const { return texture_.height(); }
  int depth() const { return depth_; }
  std::string name;
  Texture2D& texture() { return texture_; }
  const Texture2D& texture() const { return texture_; }

  // The target ReadPixels reads (null: the screen's last rendered picture).
  static std::shared_ptr<RenderTexture>& active();
  // The screen's last rendered picture (what the renderer drew for a frame).
  static std::shared_ptr<RenderTexture>& screen();

 private:
  Texture2D texture_;
  int depth_;
};

namespace Png {
// Writes a texture to a PNG file; false when the file cannot be written.
[[nodiscard]] bool WriteFile(const Texture2D& texture, const std::string& path);
}  // namespace Png

}  // namespace Platform
