/*
 * Fills the board once and then starts what depends on it. Whether a saved world exists decides
 * between LoadGame and CreateNewGame; both create the board entity first, because tiles are
 * registered in its grid, then the tiles, then the items. A loaded crop, building or animal has
 * its record advanced by the time away, is turned into an entity and then passes through
 * PlaceOrKeep, which accepts its cell, moves it or keeps its record off the board, so an item that
 * does not fit is not dropped from the save.
 */
#include "game/simulation/systems/InitializeGameSystem.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/systems/OfflineGrowth.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Console.h"
#include "platform/core/NumberText.h"

namespace TarvellGames::Sowmere {

namespace {

// Both ways of building the board need these values, so a configuration without them stops the
// start with an exception.
const GridConfigData& GridConfig() {
  const auto& grid = ConfigUtils::config()->grid;
  if (!grid) throw ConfigurationError("The configuration has no board (grid).");
  return *grid;
}

// The price depends on the square ring around (cx, cy), where the larger of the two distances
// counts. With the centre at (5, 5) and tiers {10, 20, 30}, cell (5, 5) gives ring -2, clamped to
// 0, so 10; (8, 6) gives 3 - 2 = 1, so 20; (10, 0) gives 3, clamped to 2, so 30. `otherwise` is
// used only when no tiers are configured.
int TierPrice(const std::vector<int>& tiers, int x, int y, int cx, int cy, int otherwise) {
  if (tiers.empty()) return otherwise;
  const int ring = std::max(std::abs(x - cx), std::abs(y - cy)) - 2;
  return tiers[static_cast<size_t>(std::clamp(ring, 0, static_cast<int>(tiers.size()) - 1))];
}

std::string CellText(const IntVector2& c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// A created item that did not fit at its saved cell moves to a free spot of
// its size; with none (or when it could not be created at all) its record is
// kept off the board and saved back as it was.
template <class Record>
void PlaceOrKeep(Pool& pool, Entity e, const std::shared_ptr<Record>& record, const std::string& what) {
  if (!e.valid()) {
    Platform::Console::LogError("[InitializeGameSystem] The saved " + what + " \"" + record->id +
                                "\" cannot be created; it is kept off the board.");
    WorldUtils::KeepOffBoard(record);
    return;
  }
  // A valid gridEntity means the item already got its cells on creation, so there is nothing to
  // repair.
  if (!e.hasGridElement() || e.gridElement().gridEntity.valid()) return;
  Entity grid = RuleSupport::GridEntityOf(pool);
  const IntVector2 size = e.gridElement().size;
  const IntVector2 cell = GridUtils::GetRandomEmptyTileWithSize(grid, size);
  // (-1, -1) is the answer when no free spot of this size exists.
  if (cell != IntVector2(-1, -1)) {
    // Place claims the cells in the grid, while the position only moves the item in the world;
    // both are needed to keep the two in step.
    GridUtils::Place(grid, e, cell);
    e.ReplacePosition(GridUtils::GetWorldCenterOfNodes(grid.gridConfig(), cell, size));
    Platform::Console::LogWarning("[InitializeGameSystem] The saved " + what + " \"" + record->id + "\" at " +
                                  CellText(record->gridPosition) + " does not fit there; it moves to " +
                                  CellText(cell) + ".");
    // Changed after the warning, which still prints the old cell; from here on the record carries
    // the new one into the next save.
    record->gridPosition = cell;
    return;
  }
  Platform::Console::LogWarning("[InitializeGameSystem] The saved " + what + " \"" + record->id + "\" at " +
                                CellText(record->gridPosition) +
                                " does not fit on the board; it is kept off the board.");
  // The entity goes because it holds no cells, but the record lives on through the caller's shared
  // pointer.
  pool.DestroyEntity(e);
  WorldUtils::KeepOffBoard(record);
}

template <class Advance>
void AdvanceLogged(const std::string& what, const std::string& id, Advance advance) {
  // One bad record must not stop the whole load: the error is logged and the item is still
  // created, with whatever its record holds at that point.
  try {
    advance();
  } catch (const std::exception& e) {
    Platform::Console::LogError("[InitializeGameSystem] The saved " + what + " \"" + id +
                                "\" is not advanced: " + e.what());
  }
}

}  // namespace

void InitializeGameSystem::SetPool(Platform::Ecs::Pool& pool) { pool_ = &static_cast<Pool&>(pool); }

void InitializeGameSystem::Initialize() {
  Pool& pool = *pool_;
  pool.ReplaceInputStatus("gridSelecting");
  // Has to come before loading, since PlaceOrKeep adds to the same store and records from an
  // earlier start would mix with this one's.
  WorldUtils::ClearOffBoard();
  if (PlayerUtils::game()->world) LoadGame();
  else CreateNewGame();

  // The orders service is optional, and it is initialised only once the board and its items exist.
  if (auto orders = Framework::Services::ServiceLocator::Instance().TryGetService<OrderProvider>()) orders->Init();
  // Counts game starts: a missing key reads as 0, so the first start stores 1. Without a database
  // the count is skipped.
  if (auto db = RuleSupport::GetDB())
    Framework::Services::Database::WriteDurably(
        "The game index", [&] { db->SetInt(GAME_INDEX_KEY, db->GetInt(GAME_INDEX_KEY, 0) + 1, true); });
  AnalyticsUtils::SendStartEvent("newg");
  AnalyticsManagerPort::LogEvent("tutorial_begin");
  AnalyticsManagerPort::LogEvent("level_start");
  TutorialController::context().AddTrigger("first_game_started");
  SessionUtils::InitSessionData();
}

Entity InitializeGameSystem::CreateBoard(const IntVector2& size) {
  const GridConfigData& config = GridConfig();
  // Both layers get the board's size and start with no valid entities, which LoadGame relies on to
  // tell a free cell from a taken one.
  Entity board = pool_->SetGrid(Array2D<Entity>(size.x, size.y), Array2D<Entity>(size.x, size.y));
  board.AddGridConfig(size, config.tileSize, config.spacing, config.gridCenter);
  board.AddTemplate("Grid");
  board.AddPosition(Platform::Vector3(config.gridCenter.x, config.gridCenter.y, 0));
  return board;
}

// The record's position must lie on the board, as it is not checked here; LoadGame tests it before
// calling.
void InitializeGameSystem::CreateTile(const Entity& board, std::shared_ptr<TileData> data) {
  const IntVector2 cell = data->position;
  const auto& config = board.gridConfig();
  Entity tile = pool_->CreateEntity();
  tile.AddTile(data, board, cell);
  tile.AddPosition(GridUtils::GetWorldGridPosition(config, cell));
  tile.AddScale(Platform::Vector3(config.tileSize.x, config.tileSize.y, 0));
  tile.AddTemplate("Tile");
  board.grid().tiles.at(cell.x, cell.y) = tile;
}

void InitializeGameSystem::CreateNewGame() {
  const GridConfigData& config = GridConfig();
  const int gx = config.gridSize.x, gy = config.gridSize.y;
  Entity board = CreateBoard(config.gridSize);
  // For an even size the two centres differ: with 10 cells d is 4 and cx is 5, with 9 both are 4.
  // The starting land is laid around (d, e), the prices around (cx, cy).
  const int d = (gx - 1) / 2, e = (gy - 1) / 2, cx = gx / 2, cy = gy / 2;
  for (int x = 0; x < gx; ++x)
    for (int y = 0; y < gy; ++y) {
      auto data = std::make_shared<TileData>();
      data->position = IntVector2(x, y);
      const int dx = std::abs(x - d), dy = std::abs(y - e);
      // The 3 by 3 block in the middle is owned from the start. The unlocked area is the 5 by 5
      // block without its four corners, 21 tiles on a board large enough to hold it.
      data->isBought = dx <= 1 && dy <= 1;
      data->isUnlocked = dx <= 2 && dy <= 2 && !(dx == 2 && dy == 2);
      data->price = TierPrice(config.tierPrices, x, y, cx, cy, 0);
      data->isSelected = false;
      CreateTile(board, data);
    }
  const IntVector2 size = board.gridConfig().gridSize;
  const int mx = size.x / 2, my = size.y / 2;
  // A 2 by 2 block of crops that lies on owned land for even and odd sizes: with 10 cells it
  // covers 4 to 5 and the owned land 3 to 5, with 9 it covers 3 to 4.
  for (const IntVector2 cell : {IntVector2(mx, my), IntVector2(mx - 1, my - 1), IntVector2(mx, my - 1),
                                IntVector2(mx - 1, my)}) {
    CropGridData crop;
    crop.id = PlayerUtils::TOMATO;
    crop.level = 2;
    crop.timer = 0;
    crop.fruitAmount = 0;
    // Each crop gets a record of its own, so that growth or a move of one does not change the
    // others.
    CropUtils::CreateCropEntity(*pool_, cell, std::make_shared<CropGridData>(std::move(crop)));
  }
}

void InitializeGameSystem::LoadGame() {
  const GridConfigData& config = GridConfig();
  auto world = PlayerUtils::game()->world;
  // The world was fitted to the configured size (WorldUtils::ResizeGrid).
  const IntVector2 size = config.gridSize;
  Entity board = CreateBoard(size);
  for (const auto& tile : world->tiles) {
    if (!tile) continue;
    const IntVector2 cell = tile->position;
    // The bounds test comes first because the second test reads the cell. The first tile saved for
    // a cell wins.
    if (!board.grid().tiles.InBounds(cell.x, cell.y) || board.grid().tiles.at(cell.x, cell.y).valid()) {
      Platform::Console::LogWarning("[InitializeGameSystem] A saved tile at " + CellText(cell) +
                                    (board.grid().tiles.InBounds(cell.x, cell.y) ? " is the cell's second"
                                                                                  : " lies off the board") +
                                    "; it is left out.");
      continue;
    }
    // Prices follow the current configuration and not the save; the saved price stays only when no
    // tiers are configured.
    tile->price = TierPrice(config.tierPrices, cell.x, cell.y, size.x / 2, size.y / 2, tile->price);
    tile->isSelected = false;
    CreateTile(board, tile);
  }

  // Taken once, so that all items and boosts are advanced by the same time.
  const float t = static_cast<float>(OfflineGrowth::SecondsSince(world->savedTime));
  Platform::Console::Log("Game starts with: " + Platform::NumberText::General(t) + " extra seconds");

  // The order of the kinds matters: a displaced item takes a spot that is free at that moment, so
  // items created later have to give way to it.
  for (const auto& crop : world->crops)
    if (crop) AddCrop(crop, t);
  for (const auto& seed : world->unidentifiedCrops) {
    if (!seed) continue;
    // Seeds and decorations are created as saved, with no time added.
    Entity e = CropUtils::CreateUnidentifiedCropEntity(*pool_, seed->gridPosition, seed, true);
    PlaceOrKeep(*pool_, e, seed, "seed");
  }
  for (const auto& building : world->buildings)
    if (building) AddBuilding(building, t);
  for (const auto& animal : world->animals)
    if (animal) AddAnimal(animal, t);
  for (const auto& decoration : world->decorations)
    if (decoration) AddDecoration(decoration);

  const auto& player = *PlayerUtils::game()->player;
  // A running boost loses the time away: 500 seconds saved and 200 away leave 300. A negative
  // saved timer is passed on as -1 with no time taken off, and zero sets nothing.
  if (player.harvestAccelerateTimer > 0) pool_->ReplaceHarvestAccelerate(player.harvestAccelerateTimer - t);
  else if (player.harvestAccelerateTimer < 0) pool_->ReplaceHarvestAccelerate(-1);
  if (player.seedBoostTimer > 0) pool_->ReplaceSeedBoost(player.seedBoostTimer - t);
  else if (player.seedBoostTimer < 0) pool_->ReplaceSeedBoost(-1);

  UiUtils::UpdateContext();
}

void InitializeGameSystem::AddCrop(std::shared_ptr<CropGridData> crop, float timeDiff) {
  // The record is advanced before its entity is created, so the entity is built from the grown
  // state.
  AdvanceLogged("crop", crop->id, [&] { OfflineGrowth::AddTimeToCrop(*crop, timeDiff); });
  PlaceOrKeep(*pool_, CropUtils::CreateCropEntity(*pool_, crop->gridPosition, crop), crop, "crop");
}

void InitializeGameSystem::AddBuilding(std::shared_ptr<BuildingGridData> building, float timeDiff) {
  AdvanceLogged("building", building->id, [&] { OfflineGrowth::AddTimeToBuilding(*building, timeDiff); });
  PlaceOrKeep(*pool_, BuildingUtils::CreateBuildingEntity(*pool_, building->gridPosition, building), building,
              "building");
}

void InitializeGameSystem::AddAnimal(std::shared_ptr<AnimalGridData> animal, float timeDiff) {
  // A failure here is only logged, so the animal is still placed.
  AdvanceLogged("animal", animal->id, [&] { OfflineGrowth::AddTimeToAnimal(*animal, timeDiff); });
  PlaceOrKeep(*pool_, AnimalUtils::CreateAnimalEntity(*pool_, animal->gridPosition, animal), animal, "animal");
}

void InitializeGameSystem::AddDecoration(std::shared_ptr<DecorationGridData> decoration) {
  PlaceOrKeep(*pool_, DecorationUtils::CreateDecorationEntity(*pool_, decoration->gridPosition, decoration),
              decoration, "decoration");
}

}  // namespace TarvellGames::Sowmere
