#include "game/simulation/world/WorldUtils.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/simulation/ConfigUtils.h"
#include "game/simulation/PlayerUtils.h"
#include "game/simulation/RuleSupport.h"
#include "game/simulation/records/RecordJson.h"
#include "game/simulation/world/SaveGate.h"
#include "platform/Console.h"

namespace TarvellGames::Sowmere {

namespace {

// A stored board wider than this on an axis is not a board the game made.
constexpr int kLargestBoard = 1000;

struct OffBoard {
  std::vector<std::shared_ptr<CropGridData>> crops;
  std::vector<std::shared_ptr<UnidentifiedCropData>> seeds;
  std::vector<std::shared_ptr<BuildingGridData>> buildings;
  std::vector<std::shared_ptr<DecorationGridData>> decorations;
  std::vector<std::shared_ptr<AnimalGridData>> animals;
};

OffBoard& Kept() {
  static OffBoard kept;
  return kept;
}

// Copies the item's board origin into its record; an item off the board keeps
// the cell it was saved at.
template <class Record>
void SyncOrigin(const Entity& e, Record& record) {
  if (e.hasGridElement() && e.gridElement().gridEntity.valid()) record.gridPosition = e.gridElement().origin;
}

template <class Record, class Get>
void Collect(Pool& pool, const Platform::Ecs::Matcher& matcher, std::vector<std::shared_ptr<Record>>& out, Get get) {
  for (Entity e : pool.GetGroup(matcher)->entities()) {
    if (e.isDestroy()) continue;
    const std::shared_ptr<Record>& data = get(e);
    if (!data) continue;
    SyncOrigin(e, *data);
    out.push_back(data);
  }
}

template <class T>
void DropNulls(std::vector<std::shared_ptr<T>>& list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

template <class T>
void Shift(std::vector<std::shared_ptr<T>>& list, const IntVector2& shift) {
  for (auto& item : list) item->gridPosition = item->gridPosition + shift;
}

std::shared_ptr<WorldData> Unreadable(Framework::Services::Database::IPersistencyService& db, const std::string& text,
                                      const std::string& why) {
  Platform::Console::LogError("[WorldUtils] The stored world cannot be read (" + why + "); it is kept under \"" +
                              WorldUtils::WORLD_BACKUP_KEY + "\" and a new farm starts.");
  Framework::Services::Database::WriteDurably("[WorldUtils] The unreadable world",
                                              [&] { db.SetString(WorldUtils::WORLD_BACKUP_KEY, text, true); });
  return nullptr;
}

}  // namespace

std::string WorldUtils::ToJson(const WorldData& world) { return Sowmere::ToJson(world); }

bool WorldUtils::Save(bool flush) {
  if (SaveGate::closed()) return false;
  if (!RuleSupport::HasGamePool()) return false;
  Pool& pool = RuleSupport::GamePool();
  if (!RuleSupport::GridEntityOf(pool).valid()) {
    Platform::Console::Log("[WorldUtils] There is no board yet: the world is not saved.");
    return false;
  }
  auto world = std::make_shared<WorldData>();
  Collect(pool, GameMatcher::Crop(), world->crops, [](const Entity& e) -> auto& { return e.crop().data; });
  Collect(pool, GameMatcher::UnidentifiedCrop(), world->unidentifiedCrops,
          [](const Entity& e) -> auto& { return e.unidentifiedCrop().data; });
  Collect(pool, GameMatcher::Building(), world->buildings, [](const Entity& e) -> auto& { return e.building().data; });
  Collect(pool, GameMatcher::Decoration(), world->decorations,
          [](const Entity& e) -> auto& { return e.decoration().data; });
  for (Entity e : pool.GetGroup(GameMatcher::Tile())->entities())
    if (!e.isDestroy() && e.tile().data) world->tiles.push_back(e.tile().data);
  Collect(pool, GameMatcher::Animal(), world->animals, [](const Entity& e) -> auto& { return e.animal().data; });

  const OffBoard& kept = Kept();
  world->crops.insert(world->crops.end(), kept.crops.begin(), kept.crops.end());
  world->unidentifiedCrops.insert(world->unidentifiedCrops.end(), kept.seeds.begin(), kept.seeds.end());
  world->buildings.insert(world->buildings.end(), kept.buildings.begin(), kept.buildings.end());
  world->decorations.insert(world->decorations.end(), kept.decorations.begin(), kept.decorations.end());
  world->animals.insert(world->animals.end(), kept.animals.begin(), kept.animals.end());

  world->savedTime = Platform::DateTime::Now();
  PlayerUtils::game()->world = world;

  // The log line is the text with its label before it: written once, logged,
  // then the label is cut off, so the text is neither built nor copied twice.
  static const std::string kLabel = "Saving World Data: ";
  std::string text = kLabel;
  RecordJson::WriteText(*world, text);
  Platform::Console::LogError(text);
  text.erase(0, kLabel.size());
  auto db = RuleSupport::GetDB();
  if (!db) {
    Platform::Console::LogError("[WorldUtils] No persistency service: the world is not saved.");
    return false;
  }
  return Framework::Services::Database::WriteDurably("[WorldUtils] The world",
                                                     [&] { db->SetString(WORLD_KEY, text, flush); });
}

std::shared_ptr<WorldData> WorldUtils::Load() {
  auto db = RuleSupport::GetDB();
  if (!db) {
    Platform::Console::LogError("[WorldUtils] No persistency service: a new farm starts.");
    return nullptr;
  }
  // A bool is stored as the integer 1: a flag whose key list was lost comes back as that integer.
  const bool migrated = db->GetBool(MIGRATION_KEY, false) || db->GetInt(MIGRATION_KEY, 0) == 1;
  if (!migrated || !db->HasKey(WORLD_KEY)) {
    Platform::Console::Log("Creating empty world");
    Framework::Services::Database::WriteDurably("[WorldUtils] The migration mark",
                                                [&] { db->SetBool(MIGRATION_KEY, true, true); });
    return nullptr;
  }
  const std::string text = db->GetString(WORLD_KEY, "");
  Platform::Console::Log("Loaded world: " + text);

  // Parsed once: the record is read from the same tree.
  Json raw;
  try {
    raw = RecordJson::Parse(text);
  } catch (const RecordError&) {
    return Unreadable(*db, text, "not JSON");
  }
  if (!raw.is_object()) return Unreadable(*db, text, "not a JSON object");
  std::shared_ptr<WorldData> world;
  try {
    world = std::make_shared<WorldData>();
    RecordJson::Read(raw, *world, "");
  } catch (const std::exception& e) {
    return Unreadable(*db, text, e.what());
  }
  if (!raw.contains("decorations")) Platform::Console::Log("Added decorations for saved user data");
  if (!raw.contains("animals")) Platform::Console::Log("Added animals for saved user data");

  DropNulls(world->tiles);
  DropNulls(world->crops);
  DropNulls(world->unidentifiedCrops);
  DropNulls(world->buildings);
  DropNulls(world->decorations);
  DropNulls(world->animals);
  if (world->tiles.empty()) return Unreadable(*db, text, "it has no tile");
  for (const auto& tile : world->tiles)
    if (tile->position.x < 0 || tile->position.y < 0 || tile->position.x >= kLargestBoard ||
        tile->position.y >= kLargestBoard)
      return Unreadable(*db, text,
                        "a tile lies at (" + std::to_string(tile->position.x) + ", " +
                            std::to_string(tile->position.y) + ")");
  return ResizeGrid(world);
}

IntVector2 WorldUtils::GetSizeOfSavedGrid(const std::vector<std::shared_ptr<TileData>>& tiles) {
  int x = -1, y = -1;
  for (const auto& tile : tiles) {
    if (!tile) continue;
    x = std::max(x, tile->position.x);
    y = std::max(y, tile->position.y);
  }
  return IntVector2(x + 1, y + 1);
}

IntVector2 WorldUtils::GetShiftAmount(const IntVector2& oldGridSize, const IntVector2& newGridSize) {
  return IntVector2((newGridSize.x - oldGridSize.x) / 2, (newGridSize.y - oldGridSize.y) / 2);
}

bool WorldUtils::IsTileUnlocked(const IntVector2& size, const Array2D<std::shared_ptr<TileData>>& grid,
                                const IntVector2& position) {
  const IntVector2 neighbours[] = {IntVector2(position.x + 1, position.y), IntVector2(position.x, position.y + 1),
                                   IntVector2(position.x - 1, position.y), IntVector2(position.x, position.y - 1)};
  for (const auto& n : neighbours) {
    if (n.x < 0 || n.y < 0 || n.x >= size.x || n.y >= size.y || !grid.InBounds(n.x, n.y)) continue;
    const auto& tile = grid.at(n.x, n.y);
    if (tile && tile->isBought) return true;
  }
  return false;
}

std::shared_ptr<WorldData> WorldUtils::ResizeGrid(std::shared_ptr<WorldData> world) {
  if (!world) return world;
  const IntVector2 s = GetSizeOfSavedGrid(world->tiles);
  const IntVector2 configured = ConfigUtils::config()->grid ? ConfigUtils::config()->grid->gridSize : s;
  // A board never shrinks under its saved tiles: an axis the configuration
  // made smaller keeps the saved size.
  const IntVector2 n(std::max(s.x, configured.x), std::max(s.y, configured.y));
  if (n != configured)
    Platform::Console::LogWarning("[WorldUtils] The saved board (" + std::to_string(s.x) + " by " +
                                  std::to_string(s.y) + ") is larger than the configured one (" +
                                  std::to_string(configured.x) + " by " + std::to_string(configured.y) +
                                  "); it keeps its size.");
  if (s == n) return world;

  Platform::Console::Log("[WorldUtils] Resizing grid!");
  const IntVector2 shift = GetShiftAmount(s, n);
  Array2D<std::shared_ptr<TileData>> cells(n.x, n.y);
  for (auto& tile : world->tiles) {
    tile->position = tile->position + shift;
    cells.at(tile->position.x, tile->position.y) = tile;
  }
  Shift(world->crops, shift);
  Shift(world->buildings, shift);
  Shift(world->decorations, shift);
  Shift(world->unidentifiedCrops, shift);
  Shift(world->animals, shift);
  for (int x = 0; x < n.x; ++x)
    for (int y = 0; y < n.y; ++y) {
      if (cells.at(x, y)) continue;
      auto tile = std::make_shared<TileData>();
      tile->position = IntVector2(x, y);
      tile->isBought = false;
      tile->price = 0;
      tile->isUnlocked = IsTileUnlocked(n, cells, tile->position);
      cells.at(x, y) = tile;
      world->tiles.push_back(tile);
    }
  return world;
}

void WorldUtils::KeepOffBoard(std::shared_ptr<CropGridData> crop) {
  if (crop) Kept().crops.push_back(std::move(crop));
}
void WorldUtils::KeepOffBoard(std::shared_ptr<UnidentifiedCropData> seed) {
  if (seed) Kept().seeds.push_back(std::move(seed));
}
void WorldUtils::KeepOffBoard(std::shared_ptr<BuildingGridData> building) {
  if (building) Kept().buildings.push_back(std::move(building));
}
void WorldUtils::KeepOffBoard(std::shared_ptr<AnimalGridData> animal) {
  if (animal) Kept().animals.push_back(std::move(animal));
}
void WorldUtils::KeepOffBoard(std::shared_ptr<DecorationGridData> decoration) {
  if (decoration) Kept().decorations.push_back(std::move(decoration));
}
size_t WorldUtils::offBoardCount() {
  const OffBoard& k = Kept();
  return k.crops.size() + k.seeds.size() + k.buildings.size() + k.decorations.size() + k.animals.size();
}
void WorldUtils::ClearOffBoard() { Kept() = OffBoard(); }

}  // namespace TarvellGames::Sowmere
