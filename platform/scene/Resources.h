#pragma once
// Named resources from the assets folder, as an engine ships them: text assets
// ("Data/player" is assets/Data/player.json or .txt), sprites and templates.
// Names are confined to the assets folder: an absolute name, a "..", a
// backslash or a link that leads outside is refused. A file is opened first and
// the real path of what was opened checked after, so a name swapped for a link
// meanwhile cannot read outside; only regular files are read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // A sprite showing a rectangle of a texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float x, float y, float width,
                                        float height, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
};

class Resources {
 public:
  // The assets folder; defaults to "assets" in the working directory.
  static void SetRoot(const std::string& folder);
  static std::string root();

  // The text of a text asset, or nothing when there is none (or the name is refused).
  static std::optional<std::string> LoadText(const std::string& name);
  static bool IsSafeName(const std::string& name);

  // Sprites are listed in the text asset "Sprites/index" ({"name": [width, height]})
  // or registered in code; null when unknown.
  static std::shared_ptr<Sprite> LoadSprite(const std::string& name);
  static void RegisterSprite(const std::string& name, float width = 100.0f, float height = 100.0f);
  static std::vector<std::string> SpriteNames();
  // Forgets registered sprites and the cached index (tests).
  static void ClearCache();
};

// Settings that must not be built into the code (secrets, addresses, time-outs),
// read from the text asset "settings".
class Settings {
 public:
  static std::optional<std::string> GetString(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback);
  static double GetNumber(const std::string& key, double fallback);
  static bool GetBool(const std::string& key, bool fallback);
  // Overrides a value for this run (tests, host options).
  static void Set(const std::string& key, const std::string& value);
  static void Reload();
};

}  // namespace Platform
