#pragma once
// The visual catalogues: data assets that map the game's ids to the sprites and
// materials that views, menus and effects show. Each is loaded on first use
// from the text asset that bears its class name and kept in `instance` (loaded
// again only after Unload). Sprites and materials are named in the asset.
//
// A lookup by id takes the first entry with that id and falls back to the
// first entry when none has it (see each lookup). An empty catalogue, or a
// level outside an entry's list, yields no sprite (null) rather than a crash.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/records/RecordJson.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Resources.h"

namespace TarvellGames::Sowmere {

using SpritePtr = std::shared_ptr<Platform::Sprite>;
using MaterialPtr = std::shared_ptr<Platform::Material>;

// A sprite by name: the registered one, or a plain named sprite.
SpritePtr SpriteNamed(const std::string& name);
// A material by name, the same one for every lookup.
MaterialPtr MaterialNamed(const std::string& name);

struct CropVisualData {
  std::string id;
  std::vector<std::string> trees;  // one per crop level
  std::string level2Seed;
  std::string fruit;
  SOWMERE_RECORD(FIELD(id) FIELD(trees) FIELD(level2Seed) FIELD(fruit))
};
struct IDSpriteData {
  std::string id;                   // product id
  std::vector<std::string> sprite;  // one per building level
  SOWMERE_RECORD(FIELD(id) FIELD(sprite))
};
struct BuildingVisualData {
  std::string id;
  std::vector<std::string> bodySprites, headTopSprites, headBottomSprites, glassSprites, previewSprite;
  std::vector<IDSpriteData> tankSprites;
  std::vector<IDSpriteData> bubbleSprites;
  SOWMERE_RECORD(FIELD(id) FIELD(bodySprites) FIELD(headTopSprites) FIELD(headBottomSprites) FIELD(glassSprites)
                     FIELD(previewSprite) FIELD(tankSprites) FIELD(bubbleSprites))
};
struct PenVisualData {
  std::string id;
  std::string penBase;
  std::string penFront;
  std::vector<std::string> previewSprites;  // one per level
  SOWMERE_RECORD(FIELD(id) FIELD(penBase) FIELD(penFront) FIELD(previewSprites))
};
struct DecorationVisualData {
  std::string id;
  std::string sprite;
  SOWMERE_RECORD(FIELD(id) FIELD(sprite))
};
struct ProductVisualData {
  std::string id;
  std::string fruit;
  std::string particleMaterial;
  SOWMERE_RECORD(FIELD(id) FIELD(fruit) FIELD(particleMaterial))
};
struct CustomerVisualData {
  std::string name;
  std::string image;
  std::string imageBW;
  SOWMERE_RECORD(FIELD(name) FIELD(image) FIELD(imageBW))
};
struct UtilVisualData {
  std::string id;
  std::string sprite;
  SOWMERE_RECORD(FIELD(id) FIELD(sprite))
};
struct MaterialData {
  std::string id;
  std::string material;
  SOWMERE_RECORD(FIELD(id) FIELD(material))
};

// The common part: load on first use, keep, unload.
template <class Self>
class VisualCatalogue {
 public:
  static Self& Instance();
  static void Unload() { instance.reset(); }
  static bool loaded() { return instance != nullptr; }
  static inline std::shared_ptr<Self> instance;
};

class CropVisualFactory : public VisualCatalogue<CropVisualFactory> {
 public:
  static constexpr const char* ResourceName = "CropVisualFactory";
  std::vector<CropVisualData> itemVisuals;
  SOWMERE_RECORD(FIELD(itemVisuals))
  SpritePtr GetCropImage(const std::string& id, int level, bool hasSeedBoost) const;
  SpritePtr GetFruitImage(const std::string& id) const;
};

class BuildingVisualFactory : public VisualCatalogue<BuildingVisualFactory> {
 public:
  static constexpr const char* ResourceName = "BuildingVisualFactory";
  std::vector<BuildingVisualData> buildingVisuals;
  SOWMERE_RECORD(FIELD(buildingVisuals))
  SpritePtr GetBodySprite(const std::string& id, int level) const;
  SpritePtr GetHeadTopSprite(const std::string& id, int level) const;
  SpritePtr GetHeadBottomSprite(const std::string& id, int level) const;
  SpritePtr GetGlassSprite(const std::string& id, int level) const;
  SpritePtr GetBuildingSprite(const std::string& id, int level) const;
  SpritePtr GetTankSprite(const std::string& buildingId, const std::string& productId, int level) const;
  SpritePtr GetBubbleSprite(const std::string& buildingId, const std::string& productId, int level) const;
};

class AnimalVisualFactory : public VisualCatalogue<AnimalVisualFactory> {
 public:
  static constexpr const char* ResourceName = "AnimalVisualFactory";
  std::vector<PenVisualData> penVisuals;
  SOWMERE_RECORD(FIELD(penVisuals))
  // The entry, or the first entry; null when the catalogue is empty.
  const PenVisualData* GetFence(const std::string& id) const;
  SpritePtr GetPreviewSprite(const std::string& id, int level) const;
};

class DecorationVisualFactory : public VisualCatalogue<DecorationVisualFactory> {
 public:
  static constexpr const char* ResourceName = "DecorationVisualFactory";
  std::vector<DecorationVisualData> decorationVisuals;
  SOWMERE_RECORD(FIELD(decorationVisuals))
  SpritePtr GetDecorationSprite(const std::string& id) const;
};

class ProductVisualFactory : public VisualCatalogue<ProductVisualFactory> {
 public:
  static constexpr const char* ResourceName = "ProductVisualFactory";
  std::vector<ProductVisualData> productVisuals;
  SOWMERE_RECORD(FIELD(productVisuals))
  SpritePtr GetProductImage(const std::string& id) const;
  MaterialPtr GetCropHarvesMaterial(const std::string& id) const;
};

class CustomerVisualFactory : public VisualCatalogue<CustomerVisualFactory> {
 public:
  static constexpr const char* ResourceName = "CustomerVisualFactory";
  std::vector<CustomerVisualData> customerVisuals;
  SOWMERE_RECORD(FIELD(customerVisuals))
  // A uniformly drawn index in [0, number of customers).
  int GetRandomCustomer() const;
  // std::out_of_range outside the list.
  const CustomerVisualData& GetCustomer(int index) const;
};

class TileVisualFactory : public VisualCatalogue<TileVisualFactory> {
 public:
  static constexpr const char* ResourceName = "TileVisualFactory";
  std::vector<std::string> tileVisuals;
  std::string lockedTileVisual;
  std::string tapToBuyVisual;
  SOWMERE_RECORD(FIELD(tileVisuals) FIELD(lockedTileVisual) FIELD(tapToBuyVisual))
  int GetNumberOfTileImage() const { return static_cast<int>(tileVisuals.size()); }
  SpritePtr GetTileImage(int i) const;
  SpritePtr GetLockedTileVisual() const { return SpriteNamed(lockedTileVisual); }
  SpritePtr GetTapToBuyVisual() const { return SpriteNamed(tapToBuyVisual); }
};

class UtilVisualFactory : public VisualCatalogue<UtilVisualFactory> {
 public:
  static constexpr const char* ResourceName = "UtilVisualFactory";
  std::vector<UtilVisualData> visuals;
  SOWMERE_RECORD(FIELD(visuals))
  SpritePtr GetSprite(const std::string& id) const;
};

class MaterialFactory : public VisualCatalogue<MaterialFactory> {
 public:
  static constexpr const char* ResourceName = "MaterialFactory";
  std::vector<MaterialData> materials;
  SOWMERE_RECORD(FIELD(materials))
  MaterialPtr GetMaterial(const std::string& id) const;
};

// Loads a catalogue asset; ConfigLoadError naming the asset and key when it is
// missing or of the wrong shape.
template <class T>
std::shared_ptr<T> LoadCatalogue(const std::string& name);

template <class Self>
Self& VisualCatalogue<Self>::Instance() {
  if (!instance) instance = LoadCatalogue<Self>(Self::ResourceName);
  return *instance;
}

}  // namespace TarvellGames::Sowmere

#include "game/simulation/records/ResourceLoader.h"

namespace TarvellGames::Sowmere {
template <class T>
std::shared_ptr<T> LoadCatalogue(const std::string& name) {
  return std::make_shared<T>(LoadResource<T>(name));
}
}  // namespace TarvellGames::Sowmere
