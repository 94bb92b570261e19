#pragma once
// The farm (tiles and every item on them) saved as one JSON text under
// "worlddatakey", next to the player under "player".
//
// Save builds a new world record from the live entities (the items' own
// records, not copies), makes it the saved game's world and writes it through
// at once. It writes nothing while the board (grid entity) does not exist, so
// a save before the board is set up never replaces a farm with an empty one,
// and nothing once the save gate is closed (see values/SaveGate.h).
//
// Load reads the stored world and fits it to the configured board size. A
// stored world without its mark "didWorldDataMigrateToV2" is read all the
// same and marked, logged (as the player is), so a farm is never replaced
// while its text can be read. It is read piece by piece: a field that does
// not fit keeps its default (a whole number is clamped into range), an item
// that is not an object and a tile without a readable position are left out,
// and levels (and a crop's fruit) outside their tables are brought into them,
// each logged. A text that is not a JSON object, or holds no usable tile, is
// kept under WORLD_BACKUP_KEY (or, when that holds an older text, the first
// free "_2", "_3", ... key after it) and a new farm starts, logged.
//
// The board is always the configured size: a tile or an item whose cell lies
// off it, a second tile of one cell and an item on the cell of an earlier
// item of its own list are left out (logged, the first few by name and the
// rest counted), all in one pass over each list.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/records/Array2D.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class WorldUtils {
 public:
  static inline const std::string WORLD_KEY = "worlddatakey";
  static inline const std::string MIGRATION_KEY = "didWorldDataMigrateToV2";
  static inline const std::string WORLD_BACKUP_KEY = "worlddatakey_unreadable_backup";

  // True when the world was written. Without `flush` it is only handed to the
  // store, for a save that writes it together with the player.
  [[nodiscard]] static bool Save(bool flush = true);
  // The stored world fitted to the board size, or null for a new farm.
  static std::shared_ptr<WorldData> Load();

  // Fits a world to the configured board (see Load): a smaller saved board is
  // centred in it, with new tiles that are not bought around it.
  static std::shared_ptr<WorldData> ResizeGrid(std::shared_ptr<WorldData> world);
  // The largest x and y of the tiles' positions, each plus one; (0, 0) for no tile.
  static IntVector2 GetSizeOfSavedGrid(const std::vector<std::shared_ptr<TileData>>& tiles);
  // (new - old) / 2 per axis, truncated toward zero.
  static IntVector2 GetShiftAmount(const IntVector2& oldGridSize, const IntVector2& newGridSize);
  // Whether a neighbour (right, up, left, down) in bounds has a bought tile.
  static bool IsTileUnlocked(const IntVector2& size, const Array2D<std::shared_ptr<TileData>>& grid,
                             const IntVector2& position);

  // The world's text as it is stored.
  static std::string ToJson(const WorldData& world);

  // Saved items that found no room on the board when it was built: they are
  // kept out of play but written back with every save, so nothing is lost.
  static void KeepOffBoard(std::shared_ptr<CropGridData> crop);
  static void KeepOffBoard(std::shared_ptr<UnidentifiedCropData> seed);
  static void KeepOffBoard(std::shared_ptr<BuildingGridData> building);
  static void KeepOffBoard(std::shared_ptr<AnimalGridData> animal);
  static void KeepOffBoard(std::shared_ptr<DecorationGridData> decoration);
  static size_t offBoardCount();
  static void ClearOffBoard();
};

}  // namespace TarvellGames::Sowmere
