#include "game/simulation/world/WorldUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/records/RecordJson.h"
#include "game/simulation/values/SaveGate.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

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
  const auto& members = pool.GetGroup(matcher)->entities();
  out.reserve(out.size() + members.size());
  for (Entity e : members) {
    if (e.isDestroy()) continue;
    const std::shared_ptr<Record>& data = get(e);
    if (!data) continue;
    SyncOrigin(e, *data);
    out.push_back(data);
  }
}

std::string CellText(const IntVector2& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Saved records of one kind left out for one reason. The first few are named
// and the rest counted, so a save holding thousands of them costs a few lines.
class LeftOut {
 public:
  LeftOut(std::string what, std::string why) : what_(std::move(what)), why_(std::move(why)) {}
  LeftOut(const LeftOut&) = delete;
  LeftOut& operator=(const LeftOut&) = delete;
  ~LeftOut() {
    if (count_ > kNamed)
      Platform::Console::LogError("[WorldUtils] " + std::to_string(count_) + " saved " + what_ +
                                  " records in all are left out: each " + why_ + ".");
  }
  // Always true, for the erase that leaves the record out.
  bool Add(const IntVector2& cell) {
    if (++count_ <= kNamed)
      Platform::Console::LogError("[WorldUtils] A saved " + what_ + " at " + CellText(cell) + " " + why_ +
                                  "; it is left out.");
    return true;
  }

 private:
  static constexpr size_t kNamed = 5;
  std::string what_, why_;
  size_t count_ = 0;
};

std::string OffTheBoard(const IntVector2& n) {
  return "lies off the board of " + std::to_string(n.x) + " by " + std::to_string(n.y);
}

bool OnBoard(long long x, long long y, const IntVector2& n) { return x >= 0 && y >= 0 && x < n.x && y < n.y; }

void LeaveOutTilesOffTheBoard(std::vector<std::shared_ptr<TileData>>& tiles, const IntVector2& n) {
  LeftOut off("tile", OffTheBoard(n));
  std::erase_if(tiles, [&](const std::shared_ptr<TileData>& tile) {
    return !tile || (!OnBoard(tile->position.x, tile->position.y, n) && off.Add(tile->position));
  });
}

// Moves the items with their board by `shift` and leaves out, in one pass,
// those that land off the n.x by n.y board and those whose cell an earlier
// item of the list already holds (a copy of it, as a damaged save can hold
// thousands of).
template <class Record>
void FitItems(std::vector<std::shared_ptr<Record>>& items, const char* what, const IntVector2& n,
              const IntVector2& shift) {
  LeftOut off(what, OffTheBoard(n));
  LeftOut second(what, std::string("shares its cell with an earlier ") + what);
  std::vector<char> taken(static_cast<size_t>(std::max(n.x, 0)) * static_cast<size_t>(std::max(n.y, 0)), 0);
  std::erase_if(items, [&](const std::shared_ptr<Record>& item) {
    if (!item) return true;
    // In 64 bits: a saved cell near the end of the int range plus the shift must not overflow.
    const long long x = static_cast<long long>(item->gridPosition.x) + shift.x;
    const long long y = static_cast<long long>(item->gridPosition.y) + shift.y;
    if (!OnBoard(x, y, n)) return off.Add(item->gridPosition);
    item->gridPosition = IntVector2(static_cast<int>(x), static_cast<int>(y));
    char& cell = taken[static_cast<size_t>(x) * static_cast<size_t>(n.y) + static_cast<size_t>(y)];
    if (cell) return second.Add(item->gridPosition);
    cell = 1;
    return false;
  });
}

// The first backup key that is free or already holds this text: a backup of
// an older unreadable world is never overwritten by a newer one.
std::string BackupKeyFor(Framework::Services::Database::IPersistencyService& db, const std::string& text) {
  for (int n = 1;; ++n) {
    const std::string key = n == 1 ? WorldUtils::WORLD_BACKUP_KEY : WorldUtils::WORLD_BACKUP_KEY + "_" + std::to_string(n);
    if (!db.HasKey(key) || db.GetString(key, "") == text) return key;
  }
}

std::shared_ptr<WorldData> Unreadable(Framework::Services::Database::IPersistencyService& db, const std::string& text,
                                      const std::string& why) {
  const std::string key = BackupKeyFor(db, text);
  Platform::Console::LogError("[WorldUtils] The stored world cannot be read (" + why + "); it is kept under \"" + key +
                              "\" and a new farm starts.");
  Framework::Services::Database::WriteDurably("[WorldUtils] The unreadable world",
                                              [&] { db.SetString(key, text, true); });
  return nullptr;
}

// A stored world is read piece by piece, so one damaged field or item costs
// only itself. A field that does not fit its type keeps its default, except a
// number in a whole-number field, which is cut toward zero and clamped into
// range; an item that is not an object is left out. Each is logged.
struct FieldReader {
  const Json& j;
  const std::string& path;
  std::vector<std::string>* failed;  // keys left at their default

  template <class T>
  void operator()(const char* key, T& field, bool) {
    auto it = j.find(key);
    if (it == j.end()) return;
    const std::string at = RecordJson::Join(path, key);
    try {
      T value = field;
      RecordJson::Read(*it, value, at);
      field = std::move(value);
      return;
    } catch (const RecordError& e) {
      if constexpr (std::is_same_v<T, int>) {
        if (it->is_number()) {
          const double d = it->template get<double>();
          field = d >= 2147483647.0 ? INT_MAX : d <= -2147483648.0 ? INT_MIN : static_cast<int>(std::trunc(d));
          Platform::Console::LogError("[WorldUtils] A saved field cannot be read as it is (" + std::string(e.what()) +
                                      "); it is read as " + std::to_string(field) + ".");
          return;
        }
      }
      if (failed) failed->push_back(key);
      Platform::Console::LogError("[WorldUtils] A saved field cannot be read (" + std::string(e.what()) +
                                  "); it keeps its default.");
    }
  }
};

// A tile is its cell: one whose position cannot be read is left out.
template <class Record>
bool Usable(const Record&, const std::vector<std::string>&) {
  return true;
}
bool Usable(const TileData&, const std::vector<std::string>& failed) {
  return std::find(failed.begin(), failed.end(), "position") == failed.end();
}

template <class Record>
void ReadItems(const Json& raw, const char* key, std::vector<std::shared_ptr<Record>>& out) {
  out.clear();
  auto it = raw.find(key);
  if (it == raw.end() || it->is_null()) return;
  if (!it->is_array()) {
    Platform::Console::LogError(std::string("[WorldUtils] The saved ") + key + " are not a list (" +
                                RecordJson::Describe(*it) + "); none is read.");
    return;
  }
  out.reserve(it->size());
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& item = (*it)[i];
    if (item.is_null()) continue;
    const std::string path = RecordJson::Index(key, i);
    if (!item.is_object()) {
      Platform::Console::LogError("[WorldUtils] The saved " + path + " is " + RecordJson::Describe(item) +
                                  ", not an item; it is left out.");
      continue;
    }
    auto record = std::make_shared<Record>();
    std::vector<std::string> failed;
    FieldReader fields{item, path, &failed};
    Record::Fields(fields, *record);
    if (!Usable(*record, failed)) {
      Platform::Console::LogError("[WorldUtils] The saved " + path + " has no readable position; it is left out.");
      continue;
    }
    out.push_back(std::move(record));
  }
}

struct WorldReader {
  const Json& raw;
  template <class T>
  void operator()(const char* key, T& field, bool) {
    if constexpr (RecordJson::IsVector<T>::value) {
      ReadItems(raw, key, field);
    } else {
      static const std::string top;
      FieldReader{raw, top, nullptr}(key, field, false);
    }
  }
};

// Levels that load but lie outside their item's table are brought into it
// (and a crop's fruit into its capacity), logged; an id the configuration
// does not know is left to the board set-up, which leaves that item out.
template <class Record>
void ClampLevel(Record& item, int lowest, int top, const char* what) {
  const int level = std::clamp(item.level, lowest, std::max(top, lowest));
  if (level == item.level) return;
  Platform::Console::LogError(std::string("[WorldUtils] The saved ") + what + " \"" + item.id + "\" at level " +
                              std::to_string(item.level) + " is read at level " + std::to_string(level) + ".");
  item.level = level;
}

void ClampToTables(WorldData& world) {
  std::shared_ptr<ConfigData> config;
  try {
    config = ConfigUtils::config();
  } catch (const std::logic_error&) {
    return;
  }
  if (!config) return;
  for (auto& crop : world.crops) {
    auto it = config->crops.find(crop->id);
    if (it == config->crops.end()) continue;
    ClampLevel(*crop, 1, it->second.maxLevel, "crop");
    const int* capacity = LevelTableEntry(it->second.capacity, crop->level);
    if (!capacity) continue;
    const int most = std::max(*capacity, 0);
    const int fruit = std::clamp(crop->fruitAmount, 0, most);
    if (fruit == crop->fruitAmount) continue;
    Platform::Console::LogError("[WorldUtils] The saved crop \"" + crop->id + "\" holds " +
                                std::to_string(crop->fruitAmount) + " fruit; it holds " + std::to_string(fruit) + ".");
    crop->fruitAmount = fruit;
  }
  if (config->unidentifiedCrop)
    for (auto& seed : world.unidentifiedCrops) ClampLevel(*seed, 1, config->unidentifiedCrop->maxLevel, "seed");
  for (auto& building : world.buildings) {
    auto it = config->buildings.find(building->id);
    // Level 0 is the older layout, migrated when the board is built.
    if (it != config->buildings.end() && building->level != 0) ClampLevel(*building, 1, it->second.maxLevel, "building");
  }
  for (auto& animal : world.animals) {
    auto it = config->animals.find(animal->id);
    if (it != config->animals.end()) ClampLevel(*animal, 1, it->second.maxLevel, "animal");
  }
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
  const auto& tiles = pool.GetGroup(GameMatcher::Tile())->entities();
  world->tiles.reserve(tiles.size());
  for (Entity e : tiles)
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
  // The text is written into the buffer of the previous save: a board's text
  // is hundreds of kilobytes, and a new buffer of that size is new pages from
  // the system, each faulted in as it is first written. A save made while one
  // is under way (by a listener of the write) uses a buffer of its own.
  static const std::string kLabel = "Saving World Data: ";
  static std::string reused;
  static bool inUse = false;
  std::string own;
  struct Hold {
    bool held = !inUse;
    ~Hold() {
      if (held) inUse = false;
    }
  } hold;
  std::string& text = hold.held ? reused : own;
  inUse = true;
  text.assign(kLabel);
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
  const std::string text = db->HasKey(WORLD_KEY) ? db->GetString(WORLD_KEY, "") : std::string();
  // A mark damaged into another kind of value is replaced, so it reads back.
  if (!migrated)
    Framework::Services::Database::WriteDurably("[WorldUtils] The migration mark", [&] {
      db->Remove(MIGRATION_KEY);
      db->SetBool(MIGRATION_KEY, true, true);
    });
  if (text.empty()) {
    Platform::Console::Log("Creating empty world");
    return nullptr;
  }
  // A stored farm is never replaced unseen: without its mark (lost, or
  // damaged into another value) it is still read, as the player is.
  if (!migrated)
    Platform::Console::LogWarning("[WorldUtils] The stored world has no migration mark \"" + MIGRATION_KEY +
                                  "\"; it is read and marked.");
  Platform::Console::Log("Loaded world: " + text);

  Json raw;
  try {
    raw = RecordJson::Parse(text);
  } catch (const RecordError&) {
    return Unreadable(*db, text, "not JSON");
  }
  if (!raw.is_object()) return Unreadable(*db, text, "not a JSON object");
  auto world = std::make_shared<WorldData>();
  WorldReader reader{raw};
  WorldData::Fields(reader, *world);
  if (!raw.contains("decorations")) Platform::Console::Log("Added decorations for saved user data");
  if (!raw.contains("animals")) Platform::Console::Log("Added animals for saved user data");

  if (const auto& grid = ConfigUtils::config()->grid) LeaveOutTilesOffTheBoard(world->tiles, grid->gridSize);
  if (world->tiles.empty()) return Unreadable(*db, text, "it has no tile");
  ClampToTables(*world);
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
  const auto& grid = ConfigUtils::config()->grid;
  const IntVector2 n = grid ? grid->gridSize : GetSizeOfSavedGrid(world->tiles);
  // The board is the configured one: a saved tile beyond it is not the
  // player's land, and a board grown to fit it would cost its whole area in
  // memory, in every save and at every start.
  LeaveOutTilesOffTheBoard(world->tiles, n);
  const IntVector2 s = GetSizeOfSavedGrid(world->tiles);
  if (s != n) Platform::Console::Log("[WorldUtils] Resizing grid!");
  const IntVector2 shift = GetShiftAmount(s, n);
  Array2D<std::shared_ptr<TileData>> cells(n.x, n.y);
  LeftOut second("tile", "is a second tile of its cell");
  std::erase_if(world->tiles, [&](const std::shared_ptr<TileData>& tile) {
    tile->position = tile->position + shift;
    auto& cell = cells.at(tile->position.x, tile->position.y);
    if (cell) return second.Add(tile->position);
    cell = tile;
    return false;
  });
  FitItems(world->crops, "crop", n, shift);
  FitItems(world->buildings, "building", n, shift);
  FitItems(world->decorations, "decoration", n, shift);
  FitItems(world->unidentifiedCrops, "seed", n, shift);
  FitItems(world->animals, "animal", n, shift);
  // Every cell without a saved tile (a grown board's new cells, or a tile
  // left out) gets one that is not bought.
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
