/*
 * Turns the ids, levels and names held in the loaded catalogues into sprites and materials. A
 * lookup by id first picks an entry, falling back to the first one for an unknown id, then picks a
 * name from it, by level where the entry has a list per level, and finally resolves that name
 * through SpriteNamed or MaterialNamed. Customers and tiles are picked by index instead. The
 * lookups leave the catalogues unchanged, but resolving a name can add a sprite to the resource
 * index or a material to the shared map.
 */
#include "game/simulation/visuals/VisualCatalogues.h"

#include "platform/core/Console.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/core/Random.h"

namespace TarvellGames::Sowmere {

SpritePtr SpriteNamed(const std::string& name) {
  // An empty name means there is no picture, so it must not reach the registration below.
  if (name.empty()) return nullptr;
  if (auto s = Platform::Resources::LoadSprite(name)) return s;
  // A name the sprite index lacks is registered once, so every later lookup
  // gives the same sprite (an unchanged sprite must not look new to bindings).
  Platform::Console::LogWarning("Sprite '" + name + "' is not in the sprite index");
  Platform::Resources::RegisterSprite(name, 1.0f, 1.0f);
  return Platform::Resources::LoadSprite(name);
}

MaterialPtr MaterialNamed(const std::string& name) {
  // One material per name, so that a repeated lookup is the same material.
  static std::mutex lock;
  static std::map<std::string, MaterialPtr> materials;
  std::lock_guard<std::mutex> guard(lock);
  // For a new name this inserts a null entry, which the next line fills through the reference; the
  // lock has to cover both steps.
  auto& m = materials[name];
  if (!m) m = std::make_shared<Platform::Material>(name);
  return m;
}

namespace {
// The first entry with the id, else the first entry, else null.
template <class Entry>
const Entry* FindOrFirst(const std::vector<Entry>& entries, const std::string& id, bool* found = nullptr) {
  for (const auto& e : entries)
    if (e.id == id) {
      if (found) *found = true;
      // The pointer leads into the catalogue's own vector, so it must not be kept across a change
      // to that vector or an Unload.
      return &e;
    }
  if (found) *found = false;
  return entries.empty() ? nullptr : &entries.front();
}
SpritePtr AtLevel(const std::vector<std::string>& sprites, int level) {
  // Levels count from 1: with three sprites, level 1 reads index 0, level 3 reads index 2, and
  // levels 0 and 4 give null. Level 0 would pass the size test, so the first test is what keeps
  // the index from wrapping around.
  if (level < 1 || static_cast<size_t>(level) > sprites.size()) return nullptr;
  return SpriteNamed(sprites[static_cast<size_t>(level - 1)]);
}
}  // namespace

SpritePtr CropVisualFactory::GetCropImage(const std::string& id, int level, bool hasSeedBoost) const {
  bool found = false;
  const auto* e = FindOrFirst(itemVisuals, id, &found);
  if (!e) return nullptr;
  // The seed picture needs a real match: an unknown id with a boost at level 1 gets the first
  // entry's ordinary tree. Unlike buildings and pens, the fallback here keeps the requested level.
  if (found && level == 1 && hasSeedBoost) return SpriteNamed(e->level2Seed);
  return AtLevel(e->trees, level);
}

SpritePtr CropVisualFactory::GetFruitImage(const std::string& id) const {
  const auto* e = FindOrFirst(itemVisuals, id);
  return e ? SpriteNamed(e->fruit) : nullptr;
}

namespace {
using List = std::vector<std::string> BuildingVisualData::*;
// The member pointer names which sprite list to read, so the building getters for single parts
// share one fallback rule.
SpritePtr BuildingList(const std::vector<BuildingVisualData>& entries, const std::string& id, int level, List list) {
  bool found = false;
  const auto* e = FindOrFirst(entries, id, &found);
  if (!e) return nullptr;
  return AtLevel(e->*list, found ? level : 1);  // an unknown id gets the first entry's level-1 sprite
}
SpritePtr ProductSprite(const std::vector<BuildingVisualData>& entries, const std::string& buildingId,
                        const std::string& productId, int level, std::vector<IDSpriteData> BuildingVisualData::*list) {
  for (const auto& b : entries) {
    // The scan goes on past a building that lacks the product, so a later entry with the same
    // building id can still supply it.
    if (b.id != buildingId) continue;
    for (const auto& p : b.*list)
      if (p.id == productId) return AtLevel(p.sprite, level);
  }
  // Not found: the first sprite of the first entry of the first building.
  if (entries.empty() || (entries.front().*list).empty()) return nullptr;
  return AtLevel((entries.front().*list).front().sprite, 1);
}
}  // namespace

SpritePtr BuildingVisualFactory::GetBodySprite(const std::string& id, int level) const {
  return BuildingList(buildingVisuals, id, level, &BuildingVisualData::bodySprites);
}
SpritePtr BuildingVisualFactory::GetHeadTopSprite(const std::string& id, int level) const {
  return BuildingList(buildingVisuals, id, level, &BuildingVisualData::headTopSprites);
}
SpritePtr BuildingVisualFactory::GetHeadBottomSprite(const std::string& id, int level) const {
  return BuildingList(buildingVisuals, id, level, &BuildingVisualData::headBottomSprites);
}
SpritePtr BuildingVisualFactory::GetGlassSprite(const std::string& id, int level) const {
  return BuildingList(buildingVisuals, id, level, &BuildingVisualData::glassSprites);
}
SpritePtr BuildingVisualFactory::GetBuildingSprite(const std::string& id, int level) const {
  return BuildingList(buildingVisuals, id, level, &BuildingVisualData::previewSprite);
}
SpritePtr BuildingVisualFactory::GetTankSprite(const std::string& buildingId, const std::string& productId,
                                               int level) const {
  return ProductSprite(buildingVisuals, buildingId, productId, level, &BuildingVisualData::tankSprites);
}
SpritePtr BuildingVisualFactory::GetBubbleSprite(const std::string& buildingId, const std::string& productId,
                                                 int level) const {
  return ProductSprite(buildingVisuals, buildingId, productId, level, &BuildingVisualData::bubbleSprites);
}

const PenVisualData* AnimalVisualFactory::GetFence(const std::string& id) const { return FindOrFirst(penVisuals, id); }

SpritePtr AnimalVisualFactory::GetPreviewSprite(const std::string& id, int level) const {
  bool found = false;
  const auto* e = FindOrFirst(penVisuals, id, &found);
  // An unknown pen asked for at level 3 shows the first pen's level 1 preview.
  return e ? AtLevel(e->previewSprites, found ? level : 1) : nullptr;
}

SpritePtr DecorationVisualFactory::GetDecorationSprite(const std::string& id) const {
  const auto* e = FindOrFirst(decorationVisuals, id);
  return e ? SpriteNamed(e->sprite) : nullptr;
}

SpritePtr ProductVisualFactory::GetProductImage(const std::string& id) const {
  const auto* e = FindOrFirst(productVisuals, id);
  return e ? SpriteNamed(e->fruit) : nullptr;
}

MaterialPtr ProductVisualFactory::GetCropHarvesMaterial(const std::string& id) const {
  const auto* e = FindOrFirst(productVisuals, id);
  return e ? MaterialNamed(e->particleMaterial) : nullptr;
}

int CustomerVisualFactory::GetRandomCustomer() const {
  return Platform::Random::Range(0, static_cast<int>(customerVisuals.size()));
}

const CustomerVisualData& CustomerVisualFactory::GetCustomer(int index) const {
  // The result is a reference and cannot be null, so a bad index throws. With no customers even
  // index 0 is refused.
  if (index < 0 || static_cast<size_t>(index) >= customerVisuals.size())
    throw std::out_of_range("Customer index " + std::to_string(index) + " is outside the " +
                            std::to_string(customerVisuals.size()) + " customers.");
  return customerVisuals[static_cast<size_t>(index)];
}

SpritePtr TileVisualFactory::GetTileImage(int i) const {
  // Tile indexes count from 0, unlike the levels above.
  if (i < 0 || static_cast<size_t>(i) >= tileVisuals.size()) return nullptr;
  return SpriteNamed(tileVisuals[static_cast<size_t>(i)]);
}

SpritePtr UtilVisualFactory::GetSprite(const std::string& id) const {
  const auto* e = FindOrFirst(visuals, id);
  return e ? SpriteNamed(e->sprite) : nullptr;
}

MaterialPtr MaterialFactory::GetMaterial(const std::string& id) const {
  const auto* e = FindOrFirst(materials, id);
  return e ? MaterialNamed(e->material) : nullptr;
}

}  // namespace TarvellGames::Sowmere
