#pragma once
// The board grid: cells to world positions, whether an item fits, the cells an
// item covers, free cells drawn at random, and buying tiles. It works on the
// single grid entity of the game pool, whose Grid component holds the item and
// tile of every cell ([x, y]) and whose GridConfig component holds the sizes.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/Array2D.h"
#include "game/simulation/records/ConfigRecords.h"
#include "platform/core/Math.h"

namespace TarvellGames::Sowmere {

class GridUtils {
 public:
  // The grid configuration record of a named resource.
  static std::shared_ptr<GridConfigData> CreateGridConfigData(const std::string& path);

  // origin + (i, j) for 0 <= i < size.x (outer) and 0 <= j < size.y (inner).
  static std::vector<IntVector2> GetGridPositions(const IntVector2& origin, const IntVector2& size);
  static bool IsInBounds(const IntVector2& bounds, const IntVector2& cell);

  // The centre of a cell relative to the board's centre (z = 0).
  static Platform::Vector3 GetLocalGridPosition(const GridConfigComponent& config, const IntVector2& cell);
  static Platform::Vector3 GetWorldGridPosition(const GridConfigComponent& config, const IntVector2& cell);
  // The mean of the footprint's cell centres: where an item's view stands.
  static Platform::Vector3 GetLocalCenterOfNodes(const GridConfigComponent& config, const IntVector2& origin,
                                                 const IntVector2& size);
  static Platform::Vector3 GetWorldCenterOfNodes(const GridConfigComponent& config, const IntVector2& origin,
                                                 const IntVector2& size);
  static float GetBoardWidth(const GridConfigComponent& config);
  static float GetBoardHeight(const GridConfigComponent& config);

  // Whether the item's footprint fits with its origin at the cell: in bounds,
  // on bought tiles, no cell covered by any item (the item itself included).
  static bool CanPlace(const Entity& grid, const Entity& item, const IntVector2& cell);
  // Puts the item on the board when it fits; nothing otherwise. An item still
  // recorded elsewhere on this board leaves its old cells first.
  static void Place(const Entity& grid, const Entity& item, const IntVector2& cell);
  // Takes the item that covers the cell off the board (all of its cells); its
  // grid becomes none and its origin (-1, -1). Nothing for a free cell or when
  // there is no grid.
  static void Remove(const Entity& grid, const IntVector2& cell);

  // Whether a footprint of that size fits with its origin at the cell: in
  // bounds, on bought tiles, over free cells (false without a grid).
  static bool FitsAt(const Entity& grid, const IntVector2& origin, const IntVector2& size);
  // Some bought cell is free.
  static bool HasEmptyTile(const Entity& grid);
  // A free bought cell drawn at random; (-1, -1), logged, when there is none.
  static IntVector2 GetRandomEmptyTileFrom(const Entity& grid);
  // An origin where a footprint of that size fits, drawn at random, or (-1, -1).
  static IntVector2 GetRandomEmptyTileWithSize(const Entity& grid, const IntVector2& size);

  // Buys the tile when it is for sale and the player has the gold.
  static void PurchaseTile(const Entity& tile);
  // Offers the four neighbours of the tile for sale.
  static void UnlockNeighbours(const Entity& tile);
  // Every tile of the game pool redraws its view.
  static void UpdateAllTileVisuals();

  // The cells around `cell` (the four sides, plus the corners with `diagonal`)
  // that lie in the array and whose entry is set.
  template <class T>
  static std::vector<IntVector2> GetAdjacentCells(const Array2D<T>& array, const IntVector2& cell, bool diagonal) {
    std::vector<IntVector2> cells;
    for (int x = cell.x - 1; x <= cell.x + 1; ++x)
      for (int y = cell.y - 1; y <= cell.y + 1; ++y) {
        if (x == cell.x && y == cell.y) continue;
        if (!diagonal && x != cell.x && y != cell.y) continue;
        if (!array.InBounds(x, y)) continue;
        if (IsSet(array.at(x, y))) cells.push_back(IntVector2(x, y));
      }
    return cells;
  }

  // The item on a cell, or none (a free cell, a cell outside the board, or an
  // item that no longer lives).
  static Entity ItemAt(const Entity& grid, const IntVector2& cell);
  // The tile record of a cell, or null.
  static std::shared_ptr<TileData> TileAt(const Entity& grid, const IntVector2& cell);

 private:
  static bool IsSet(const Entity& e) { return e.valid(); }
  template <class T>
  static bool IsSet(const std::shared_ptr<T>& p) { return p != nullptr; }
  template <class T>
  static bool IsSet(const T* p) { return p != nullptr; }
};

}  // namespace TarvellGames::Sowmere
