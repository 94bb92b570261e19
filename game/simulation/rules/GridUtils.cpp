/*
 * Keeps the board's two tables, `items` for what stands on a cell and `tiles` for the ground under
 * it, and answers where a footprint can go. CanPlace, FitsAt and the random draws rest on one
 * test: the tile is bought and no valid item is recorded there. Place and Remove change the table
 * and the item's gridElement together, so that origin and cells agree. PurchaseTile extends the
 * usable area and unlocks the adjoining tiles for later purchase. The position functions are plain
 * arithmetic on the grid configuration and don't read the tables.
 */
#include "game/simulation/rules/GridUtils.h"

#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"

namespace TarvellGames::Sowmere {

namespace {

bool IsGrid(const Entity& grid) { return grid.valid() && grid.hasGrid(); }

IntVector2 BoardSize(const Entity& grid) {
  const auto& items = grid.grid().items;
  return IntVector2(items.GetLength(0), items.GetLength(1));
}

// Both tables are bounds-checked, so any coordinate may be asked for, including (-1, -1). A cell
// whose recorded entity is no longer valid counts as free.
bool IsFreeAndBought(const Entity& grid, int x, int y) {
  const auto& g = grid.grid();
  if (!g.items.InBounds(x, y) || !g.tiles.InBounds(x, y)) return false;
  if (g.items.at(x, y).valid()) return false;
  const Entity& tile = g.tiles.at(x, y);
  return tile.valid() && tile.hasTile() && tile.tile().data && tile.tile().data->isBought;
}

bool FootprintFits(const Entity& grid, const IntVector2& origin, const IntVector2& size) {
  for (const auto& cell : GridUtils::GetGridPositions(origin, size))
    if (!IsFreeAndBought(grid, cell.x, cell.y)) return false;
  return true;
}

// Clears every cell that records the item.
void ClearCellsOf(const Entity& grid, const Entity& item) {
  // Scans the whole board instead of trusting the item's origin and size, and so also finds cells
  // that its gridElement no longer covers.
  auto& items = grid.grid().items;
  for (int x = 0; x < items.GetLength(0); ++x)
    for (int y = 0; y < items.GetLength(1); ++y)
      if (items.at(x, y) == item) items.at(x, y) = Entity();
}

}  // namespace

// The origin is the corner with the lowest coordinates: origin (2, 3) with size (2, 1) gives (2,
// 3) and (3, 3). A side of 0 or less gives an empty list.
std::vector<IntVector2> GridUtils::GetGridPositions(const IntVector2& origin, const IntVector2& size) {
  std::vector<IntVector2> cells;
  for (int i = 0; i < size.x; ++i)
    for (int j = 0; j < size.y; ++j) cells.push_back(IntVector2(origin.x + i, origin.y + j));
  return cells;
}

bool GridUtils::IsInBounds(const IntVector2& bounds, const IntVector2& cell) {
  return cell.x >= 0 && cell.y >= 0 && cell.x < bounds.x && cell.y < bounds.y;
}

Platform::Vector3 GridUtils::GetLocalGridPosition(const GridConfigComponent& config, const IntVector2& cell) {
  // Per axis: tileSize / 2 + s * cell - (s * n - spacing) / 2, with s = tileSize + spacing.
  float sx = config.tileSize.x + config.spacing.x;
  float sy = config.tileSize.y + config.spacing.y;
  // Centres the board on the local origin. With a tile size of 2, spacing 1 and 3 cells, s is 3
  // and the cells lie at -3, 0 and 3.
  float x = config.tileSize.x / 2.0f + sx * static_cast<float>(cell.x) -
            (sx * static_cast<float>(config.gridSize.x) - config.spacing.x) / 2.0f;
  float y = config.tileSize.y / 2.0f + sy * static_cast<float>(cell.y) -
            (sy * static_cast<float>(config.gridSize.y) - config.spacing.y) / 2.0f;
  return Platform::Vector3(x, y, 0.0f);
}

Platform::Vector3 GridUtils::GetWorldGridPosition(const GridConfigComponent& config, const IntVector2& cell) {
  Platform::Vector3 local = GetLocalGridPosition(config, cell);
  return Platform::Vector3(config.gridCenter.x + local.x, config.gridCenter.y + local.y, 0.0f);
}

namespace {
template <class F>
Platform::Vector3 MeanOf(const IntVector2& origin, const IntVector2& size, F position) {
  auto cells = GridUtils::GetGridPositions(origin, size);
  if (cells.empty()) return position(origin);  // a footprint without cells stands at its origin
  // Averages the cell centres, which puts an item of even width between two cells: cells at -3 and
  // 0 give -1.5.
  Platform::Vector3 sum;
  for (const auto& c : cells) sum = sum + position(c);
  float n = static_cast<float>(cells.size());
  return Platform::Vector3(sum.x / n, sum.y / n, sum.z / n);
}
}  // namespace

Platform::Vector3 GridUtils::GetLocalCenterOfNodes(const GridConfigComponent& config, const IntVector2& origin,
                                                   const IntVector2& size) {
  return MeanOf(origin, size, [&](const IntVector2& c) { return GetLocalGridPosition(config, c); });
}

Platform::Vector3 GridUtils::GetWorldCenterOfNodes(const GridConfigComponent& config, const IntVector2& origin,
                                                   const IntVector2& size) {
  return MeanOf(origin, size, [&](const IntVector2& c) { return GetWorldGridPosition(config, c); });
}

float GridUtils::GetBoardWidth(const GridConfigComponent& config) {
  // One spacing is subtracted because there is none after the last tile: 3 tiles of 2 with spacing
  // 1 measure 8, not 9.
  return (config.tileSize.x + config.spacing.x) * static_cast<float>(config.gridSize.x) - config.spacing.x;
}

float GridUtils::GetBoardHeight(const GridConfigComponent& config) {
  return (config.tileSize.y + config.spacing.y) * static_cast<float>(config.gridSize.y) - config.spacing.y;
}

Entity GridUtils::ItemAt(const Entity& grid, const IntVector2& cell) {
  if (!IsGrid(grid)) return Entity();
  const auto& items = grid.grid().items;
  if (!items.InBounds(cell.x, cell.y)) return Entity();
  const Entity& e = items.at(cell.x, cell.y);
  return e.valid() ? e : Entity();
}

std::shared_ptr<TileData> GridUtils::TileAt(const Entity& grid, const IntVector2& cell) {
  if (!IsGrid(grid)) return nullptr;
  const auto& tiles = grid.grid().tiles;
  if (!tiles.InBounds(cell.x, cell.y)) return nullptr;
  const Entity& t = tiles.at(cell.x, cell.y);
  if (!t.valid() || !t.hasTile()) return nullptr;
  return t.tile().data;
}

bool GridUtils::CanPlace(const Entity& grid, const Entity& item, const IntVector2& cell) {
  if (!IsGrid(grid) || !item.valid() || !item.hasGridElement()) return false;
  // The item's own cells count as occupied, so a move that overlaps its present footprint is
  // refused until the item has been removed.
  return FootprintFits(grid, cell, item.gridElement().size);
}

void GridUtils::Place(const Entity& grid, const Entity& item, const IntVector2& cell) {
  // A position that doesn't fit is ignored without a report, leaving the item as it was; callers
  // that need to know must ask CanPlace first.
  if (!CanPlace(grid, item, cell)) return;
  auto& element = item.gridElement();
  // An item recorded on this board at another origin would leave ghost cells.
  if (element.gridEntity == grid) ClearCellsOf(grid, item);
  auto& items = grid.grid().items;
  for (const auto& c : GetGridPositions(cell, element.size)) items.at(c.x, c.y) = item;
  element.gridEntity = grid;
  element.origin = cell;
}

void GridUtils::Remove(const Entity& grid, const IntVector2& cell) {
  // Any cell of the footprint will do, since each one names the same item. An empty cell or an
  // invalid entity ends the call here.
  Entity item = ItemAt(grid, cell);
  if (item.isNull()) return;
  auto& items = grid.grid().items;
  if (item.hasGridElement()) {
    auto& element = item.gridElement();
    for (const auto& c : GetGridPositions(element.origin, element.size))
      if (items.InBounds(c.x, c.y) && items.at(c.x, c.y) == item) items.at(c.x, c.y) = Entity();
    // Any cell that still names it (a footprint that changed) is cleared too.
    ClearCellsOf(grid, item);
    // Reset last: callers such as CropUtils::SellCrop pass this element's own gridEntity and
    // origin by reference, so an earlier reset would blank `grid` while the cells are still being
    // cleared.
    element.gridEntity = Entity();
    element.origin = IntVector2(-1, -1);
  } else {
    ClearCellsOf(grid, item);
  }
}

bool GridUtils::HasEmptyTile(const Entity& grid) {
  if (!IsGrid(grid)) return false;
  IntVector2 n = BoardSize(grid);
  for (int x = 0; x < n.x; ++x)
    for (int y = 0; y < n.y; ++y)
      if (IsFreeAndBought(grid, x, y)) return true;
  return false;
}

IntVector2 GridUtils::GetRandomEmptyTileFrom(const Entity& grid) {
  std::vector<IntVector2> cells;
  if (IsGrid(grid)) {
    IntVector2 n = BoardSize(grid);
    for (int x = 0; x < n.x; ++x)
      for (int y = 0; y < n.y; ++y)
        if (IsFreeAndBought(grid, x, y)) cells.push_back(IntVector2(x, y));
  }
  if (cells.empty()) {
    Platform::Console::LogError("[GridUtils] There is no free bought cell to draw from.");
    return IntVector2(-1, -1);
  }
  // The count itself is passed as the upper bound, which relies on the integer Range excluding it.
  return cells[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(cells.size())))];
}

// Needs no entity, only a size, so a purchase can test a cell before it creates anything.
bool GridUtils::FitsAt(const Entity& grid, const IntVector2& origin, const IntVector2& size) {
  return IsGrid(grid) && FootprintFits(grid, origin, size);
}

IntVector2 GridUtils::GetRandomEmptyTileWithSize(const Entity& grid, const IntVector2& size) {
  std::vector<IntVector2> origins;
  if (IsGrid(grid)) {
    IntVector2 n = BoardSize(grid);
    for (int x = 0; x < n.x; ++x)
      for (int y = 0; y < n.y; ++y)
        if (FootprintFits(grid, IntVector2(x, y), size)) origins.push_back(IntVector2(x, y));
  }
  // Unlike GetRandomEmptyTileFrom this reports a full board silently, by (-1, -1), which callers
  // must check. Every origin where the whole footprint fits is equally likely.
  if (origins.empty()) return IntVector2(-1, -1);
  return origins[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(origins.size())))];
}

void GridUtils::PurchaseTile(const Entity& tile) {
  if (!tile.valid() || !tile.hasTile() || !tile.tile().data) return;
  auto data = tile.tile().data;
  // Only an unlocked tile that isn't bought yet goes further, so a repeated call can't charge
  // twice.
  if (data->isBought || !data->isUnlocked) return;
  auto player = PlayerUtils::game()->player;
  if (player->softCurrency < data->price) {
    RuleSupport::ShowInfoPopup("not enough gold!");
    Platform::Console::Log("Don't have enough currency.");
    return;
  }
  PlayerUtils::SpendSoftCurrency(data->price);
  data->isBought = true;
  UnlockNeighbours(tile);
  SessionUtils::IncreaseBoardSize();
  SessionUtils::IncreaseTilesBought();
  AnalyticsUtils::SendEconSpendEvent("expand_grid", data->price);
  GameAudio::PlayEffect("productpurchased");
  RuleSupport::UpdateVisual(tile);
}

void GridUtils::UnlockNeighbours(const Entity& tile) {
  if (!tile.valid() || !tile.hasTile()) return;
  const auto& component = tile.tile();
  Entity grid = component.gridEntity;
  if (!IsGrid(grid)) return;
  const auto& tiles = grid.grid().tiles;
  // The board size is the configured one, which the tile table matches; the
  // table decides, so that a mismatch cannot read outside it.
  IntVector2 bounds(tiles.GetLength(0), tiles.GetLength(1));
  IntVector2 c = component.position;
  // Only the four side neighbours, no diagonals. From the corner (0, 0) that leaves (0, 1) and (1,
  // 0); the other two fail the bounds check.
  const IntVector2 neighbours[] = {IntVector2(c.x, c.y + 1), IntVector2(c.x, c.y - 1), IntVector2(c.x + 1, c.y),
                                   IntVector2(c.x - 1, c.y)};
  for (const auto& n : neighbours) {
    if (!IsInBounds(bounds, n)) continue;
    const Entity& neighbour = tiles.at(n.x, n.y);
    if (!neighbour.valid() || !neighbour.hasTile() || !neighbour.tile().data) continue;
    // Unlocking only makes the tile purchasable: isBought stays as it is, so no item can stand
    // there until PurchaseTile is called for it.
    neighbour.tile().data->isUnlocked = true;
    RuleSupport::UpdateVisual(neighbour);
  }
}

void GridUtils::UpdateAllTileVisuals() {
  if (!RuleSupport::HasGamePool()) return;
  for (Entity e : RuleSupport::GamePool().GetGroup(GameMatcher::Tile())->GetEntities()) RuleSupport::UpdateVisual(e);
}

}  // namespace TarvellGames::Sowmere
