#pragma once
// Named resources from the assets folder, as an engine ships them: text assets
// ("Data/player" is assets/Data/player.json or .txt), sprites and templates.
// Names are confined to the assets folder: an absolute name, a "..", a
// backslash or a link that leads outside is refused. A file is opened first and
// the real path of what was opened checked after, so a name swapped for a link
// meanwhile cannot read outside; only regular files are read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Sprite.h"

namespace Platform {

class Resources {
 public:
  // The assets folder; defaults to "assets" in the working directory.
  static void SetRoot(const std::string& folder);
  static std::string root();
  // Counts the changes of the folder: what was read from it is read again after one.
  static uint64_t rootChanges();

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

}  // namespace Platform
