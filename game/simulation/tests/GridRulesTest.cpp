// The board grid: positions, fitting and covering cells, free cells, buying
// tiles and unlocking their neighbours.
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/tests/RulesTestSupport.h"

#include <set>

using namespace RulesTesting;

namespace {

// Tests here build their boards with MakeGrid, so each one starts from a board of its own size
// with the cells, prices and locks it needs.
class GridRulesTest : public RulesFixture {
 protected:
  // The null grid and origin (-1, -1) mark an item as off the board, the same state that Remove
  // leaves behind. CanPlace and Place then have just the size to go by.
  Entity Item(IntVector2 size) {
    Entity e = pool->CreateEntity();
    e.AddGridElement(Entity(), IntVector2(-1, -1), size);
    return e;
  }
  // Makes a bare config without an entity or tiles, enough for the position maths. The defaults
  // give unit cells with no gaps around (0, 0), so expected values can be worked out by hand.
  static GridConfigComponent Config(IntVector2 n, Platform::Vector2 tile = {1, 1}, Platform::Vector2 spacing = {0, 0},
                                    Platform::Vector2 center = {0, 0}) {
    GridConfigComponent c;
    c.gridSize = n;
    c.tileSize = tile;
    c.spacing = spacing;
    c.gridCenter = center;
    return c;
  }
};

// The maths is in floats, so x and y are compared with a small tolerance instead of bit by bit.
// The board is flat: z must stay 0.
void ExpectVec(const Platform::Vector3& v, float x, float y) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
}

}  // namespace

// The first cell lies (n - 1) / 2 steps before the centre, a step being tile size plus spacing.
// For 7 cells that is 3 steps, for 8 cells 3.5, so an even board has no cell on its centre. With
// the shipped step of 1.05, x is -3 * 1.05 = -3.15 and y is -3.15 + 0.5 = -2.65.
TEST_F(GridRulesTest, CellsSitOnABoardCentredOnItsCentre) {
  struct Case {
    GridConfigComponent config;
    IntVector2 cell;
    float x, y;
  } cases[] = {
      {Config({7, 7}), {0, 0}, -3.0f, -3.0f},
      {Config({7, 7}), {3, 3}, 0.0f, 0.0f},
      {Config({8, 8}), {0, 0}, -3.5f, -3.5f},
      {Config({8, 8}), {7, 0}, 3.5f, -3.5f},
      // The shipped board: 1.05 per cell, centred at (0, 0.5).
      {Config({7, 7}, {1, 1}, {0.05f, 0.05f}, {0, 0.5f}), {0, 0}, -3.15f, -2.65f},
      {Config({7, 7}, {1, 1}, {0.05f, 0.05f}, {0, 0.5f}), {6, 6}, 3.15f, 3.65f},
  };
  for (const auto& c : cases) ExpectVec(GridUtils::GetWorldGridPosition(c.config, c.cell), c.x, c.y);

  auto shipped = Config({7, 7}, {1, 1}, {0.05f, 0.05f}, {0, 0.5f});
  // Spacing counts between cells, not after the last one: 7 * 1 + 6 * 0.05 = 7.3. In the next
  // check, 5 * 2 + 4 * 0.5 = 12.
  EXPECT_FLOAT_EQ(GridUtils::GetBoardWidth(shipped), 7.3f);
  EXPECT_FLOAT_EQ(GridUtils::GetBoardHeight(Config({7, 5}, {1, 2}, {0.5f, 0.5f})), 12.0f);
  // A local position leaves out the board's centre, so y is -3.15 here, where the world position
  // of the same cell has -2.65.
  ExpectVec(GridUtils::GetLocalGridPosition(shipped, {0, 0}), -3.15f, -3.15f);
  // A 2 by 2 item stands at the mean of its four cells.
  ExpectVec(GridUtils::GetWorldCenterOfNodes(Config({7, 7}), {0, 0}, {2, 2}), -2.5f, -2.5f);
  ExpectVec(GridUtils::GetLocalCenterOfNodes(Config({7, 7}), {3, 3}, {1, 1}), 0.0f, 0.0f);
  // The order is part of the check: x is the outer loop and y the inner one.
  EXPECT_EQ(GridUtils::GetGridPositions({4, 4}, {2, 2}),
            (std::vector<IntVector2>{{4, 4}, {4, 5}, {5, 4}, {5, 5}}));
}

TEST_F(GridRulesTest, AFootprintFitsOnlyOnFreeBoughtCellsInsideTheBoard) {
  Entity grid = MakeGrid({5, 5});
  Entity big = Item({2, 2});
  EXPECT_FALSE(GridUtils::CanPlace(grid, big, {4, 4}));  // (5, 5) is outside
  EXPECT_TRUE(GridUtils::CanPlace(grid, big, {3, 3}));
  // (4, 3) is one of the four cells that a 2 by 2 item at (3, 3) covers, so one unbought cell is
  // enough to refuse the whole footprint.
  Tile(grid, 4, 3)->isBought = false;
  EXPECT_FALSE(GridUtils::CanPlace(grid, big, {3, 3}));
  Tile(grid, 4, 3)->isBought = true;
  Entity small = Item({1, 1});
  // The small item takes the corner farthest from the origin (3, 3), so a test of the origin cell
  // alone would miss the clash.
  GridUtils::Place(grid, small, {4, 4});
  EXPECT_FALSE(GridUtils::CanPlace(grid, big, {3, 3}));
  GridUtils::Place(grid, big, {3, 3});  // refused: nothing changes
  EXPECT_TRUE(big.gridElement().gridEntity.isNull());
  EXPECT_EQ(GridUtils::ItemAt(grid, {3, 3}), Entity());

  // A successful Place writes both sides of the link: the item learns its grid and origin, and
  // each covered cell names the item.
  GridUtils::Place(grid, big, {0, 0});
  EXPECT_EQ(big.gridElement().gridEntity, grid);
  EXPECT_EQ(big.gridElement().origin, IntVector2(0, 0));
  for (auto c : GridUtils::GetGridPositions({0, 0}, {2, 2})) EXPECT_EQ(GridUtils::ItemAt(grid, c), big);
  // The item itself covers its cells: it must leave the board to move onto them.
  EXPECT_FALSE(GridUtils::CanPlace(grid, big, {1, 1}));
}

TEST_F(GridRulesTest, PlacingAnItemThatIsOnTheBoardMovesItWithoutGhostCells) {
  Entity grid = MakeGrid({5, 5});
  Entity big = Item({2, 2});
  GridUtils::Place(grid, big, {0, 0});
  // There is no Remove in between: Place itself has to free the old cells. Otherwise ItemAt would
  // still find the item at (0, 0) to (1, 1), and those cells would stay blocked.
  GridUtils::Place(grid, big, {3, 3});
  EXPECT_EQ(big.gridElement().origin, IntVector2(3, 3));
  for (auto c : GridUtils::GetGridPositions({0, 0}, {2, 2})) EXPECT_TRUE(GridUtils::ItemAt(grid, c).isNull());
  for (auto c : GridUtils::GetGridPositions({3, 3}, {2, 2})) EXPECT_EQ(GridUtils::ItemAt(grid, c), big);
}

TEST_F(GridRulesTest, RemoveNamedByAnyCellClearsTheWholeFootprint) {
  Entity grid = MakeGrid({5, 5});
  Entity big = Item({2, 2});
  GridUtils::Place(grid, big, {1, 1});
  // (2, 2) is the far corner of the footprint that starts at (1, 1). Remove has to go from the
  // cell to the item and its origin to free the other three cells as well.
  GridUtils::Remove(grid, {2, 2});
  for (auto c : GridUtils::GetGridPositions({1, 1}, {2, 2})) EXPECT_TRUE(GridUtils::ItemAt(grid, c).isNull());
  EXPECT_EQ(big.gridElement().origin, IntVector2(-1, -1));
  EXPECT_TRUE(big.gridElement().gridEntity.isNull());
  GridUtils::Remove(grid, {2, 2});      // a free cell: nothing
  GridUtils::Remove(Entity(), {2, 2});  // an item off the board has no grid: nothing
  GridUtils::Remove(grid, {9, 9});      // outside: nothing

  // A destroyed item leaves a stale handle that counts as free.
  Entity other = Item({1, 1});
  GridUtils::Place(grid, other, {0, 0});
  // The entity is destroyed without Remove, so nothing has cleared its handle from cell (0, 0).
  pool->DestroyEntity(other);
  EXPECT_TRUE(GridUtils::HasEmptyTile(grid));
  EXPECT_TRUE(GridUtils::CanPlace(grid, Item({1, 1}), {0, 0}));
}

TEST_F(GridRulesTest, FreeCellsAreFoundAndDrawnUniformly) {
  Entity grid = MakeGrid({3, 3});
  // Fills seven of the nine cells, leaving (2, 1) and (0, 2) free.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      if (!(x == 2 && y == 1) && !(x == 0 && y == 2)) GridUtils::Place(grid, Item({1, 1}), {x, y});
  EXPECT_TRUE(GridUtils::HasEmptyTile(grid));
  std::set<std::pair<int, int>> drawn;
  // With two equally likely cells, the chance that 40 draws miss one of them is 2 * 0.5^40, about
  // 2 in a million million. The set shows that both cells come up and no taken one does.
  for (int i = 0; i < 40; ++i) {
    IntVector2 c = GridUtils::GetRandomEmptyTileFrom(grid);
    drawn.insert({c.x, c.y});
  }
  EXPECT_EQ(drawn, (std::set<std::pair<int, int>>{{2, 1}, {0, 2}}));
  // Two cells are free but not side by side along x: from (2, 1) the item would leave the board,
  // and from (0, 2) it would reach the taken (1, 2). The answer for no room is (-1, -1).
  EXPECT_EQ(GridUtils::GetRandomEmptyTileWithSize(grid, {2, 1}), IntVector2(-1, -1));

  GridUtils::Place(grid, Item({1, 1}), {2, 1});
  GridUtils::Place(grid, Item({1, 1}), {0, 2});
  EXPECT_FALSE(GridUtils::HasEmptyTile(grid));
  EXPECT_EQ(GridUtils::GetRandomEmptyTileWithSize(grid, {1, 1}), IntVector2(-1, -1));
  // Asked on a full board anyway: no cell, logged, never a read out of range.
  EXPECT_EQ(GridUtils::GetRandomEmptyTileFrom(grid), IntVector2(-1, -1));
  EXPECT_TRUE(Logged("no free bought cell"));
}

TEST_F(GridRulesTest, ABigFootprintIsDrawnOnlyWhereItFits) {
  Entity grid = MakeGrid({4, 3});
  Tile(grid, 0, 0)->isBought = false;
  GridUtils::Place(grid, Item({1, 1}), {2, 2});
  // 2 by 2 origins: x 0..2, y 0..1; (0,0) is unbought, (1,1) and (2,1) reach the taken (2,2).
  std::set<std::pair<int, int>> drawn;
  // Three origins are possible, so 60 uniform draws miss one with a chance of about 3 * (2/3)^60,
  // less than one in a billion.
  for (int i = 0; i < 60; ++i) {
    IntVector2 c = GridUtils::GetRandomEmptyTileWithSize(grid, {2, 2});
    drawn.insert({c.x, c.y});
  }
  EXPECT_EQ(drawn, (std::set<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 1}}));
}

TEST_F(GridRulesTest, BuyingATileSpendsItsPriceAndUnlocksTheNeighboursInsideTheBoard) {
  // The tiles start unbought and locked, at a price of 50, so each unlock seen below comes from a
  // purchase.
  Entity grid = MakeGrid({4, 4}, false, 50);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {3, 3}}) Tile(grid, x, y)->isUnlocked = true;
  // (0, 2) gets no view on purpose of the count below: it unlocks too, but the redraw log holds
  // just these three tiles.
  AttachView(grid.grid().tiles.at(0, 1), "tile01");
  AttachView(grid.grid().tiles.at(0, 0), "tile00");
  AttachView(grid.grid().tiles.at(1, 1), "tile11");
  player->softCurrency = 50;  // exactly the price

  GridUtils::PurchaseTile(grid.grid().tiles.at(0, 1));
  EXPECT_EQ(player->softCurrency, 0);
  EXPECT_TRUE(Tile(grid, 0, 1)->isBought);
  // Row 1, column 0: below, above and to the right unlock; nothing to the left.
  EXPECT_TRUE(Tile(grid, 0, 0)->isUnlocked);
  EXPECT_TRUE(Tile(grid, 0, 2)->isUnlocked);
  EXPECT_TRUE(Tile(grid, 1, 1)->isUnlocked);
  // (1, 0) touches the bought (0, 1) only at a corner, and diagonal neighbours stay locked.
  EXPECT_FALSE(Tile(grid, 1, 0)->isUnlocked);
  EXPECT_FALSE(Tile(grid, 0, 0)->isBought);
  // The whole log is compared, so an extra, missing or reordered call fails the test.
  EXPECT_EQ(session->calls.lines, (std::vector<std::string>{"IncreaseGoldSpent 50", "IncreaseBoardSize",
                                                            "IncreaseTilesBought"}));
  EXPECT_EQ(analytics->calls.lines, std::vector<std::string>{"econ_spend expand_grid 50"});
  EXPECT_EQ(sounds.lines, std::vector<std::string>{"productpurchased"});
  EXPECT_TRUE(manager->calls.Has("spend_virtual_currency"));
  EXPECT_TRUE(ui->calls.Has("Player.UpdateGold"));
  // The neighbours redraw as they unlock (above, below, right, left), then the bought tile.
  EXPECT_EQ(viewCalls.lines, (std::vector<std::string>{"tile00.UpdateVisual", "tile11.UpdateVisual",
                                                       "tile01.UpdateVisual"}));

  // The top row and the last column: nothing beyond the board.
  player->softCurrency = 100;
  // (3, 3) is the corner of a 4 by 4 board, so its upper and right neighbours would lie at index
  // 4, outside the array.
  GridUtils::PurchaseTile(grid.grid().tiles.at(3, 3));
  EXPECT_TRUE(Tile(grid, 3, 2)->isUnlocked);
  EXPECT_TRUE(Tile(grid, 2, 3)->isUnlocked);
  EXPECT_EQ(player->softCurrency, 50);
}

TEST_F(GridRulesTest, ATileNotForSaleOrTooDearChangesNothing) {
  Entity grid = MakeGrid({3, 3}, false, 80);
  Tile(grid, 1, 1)->isUnlocked = true;
  Tile(grid, 2, 2)->isUnlocked = true;
  Tile(grid, 2, 2)->isBought = true;
  player->softCurrency = 500;
  // With 500 gold against a price of 80, money is no reason to refuse. Both tiles are turned down
  // silently, before any popup or sound.
  GridUtils::PurchaseTile(grid.grid().tiles.at(0, 0));  // locked
  GridUtils::PurchaseTile(grid.grid().tiles.at(2, 2));  // bought already
  EXPECT_EQ(player->softCurrency, 500);
  EXPECT_TRUE(ui->calls.lines.empty());
  EXPECT_TRUE(sounds.lines.empty());

  player->softCurrency = 79;
  // This tile is unlocked and unbought, so the purchase gets as far as the price and fails by one
  // coin, 79 against 80. This refusal does tell the player.
  GridUtils::PurchaseTile(grid.grid().tiles.at(1, 1));
  EXPECT_EQ(player->softCurrency, 79);
  EXPECT_FALSE(Tile(grid, 1, 1)->isBought);
  EXPECT_FALSE(Tile(grid, 0, 1)->isUnlocked);
  EXPECT_EQ(ui->calls.lines, std::vector<std::string>{"ShowCustomPopup Info|not enough gold!|-|okay|500|close"});
  EXPECT_TRUE(Logged("Don't have enough currency."));
  EXPECT_TRUE(session->calls.lines.empty());
  EXPECT_TRUE(analytics->calls.lines.empty());
  // The assert ends the test if the popup brought no callback, before the next line calls it.
  ASSERT_TRUE(ui->lastOption2);
  ui->lastOption2();  // "okay" closes the popup
  EXPECT_EQ(menus->calls.lines, std::vector<std::string>{"Pop"});
}

TEST_F(GridRulesTest, AdjacentCellsAreTheSetNeighboursInsideTheArray) {
  // The search works on an array of any pointers, so plain ints stand in for tiles and a null
  // pointer for a missing cell.
  Array2D<int*> full(3, 3);
  int marker = 1;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) full.at(x, y) = &marker;
  // A corner has two neighbours along the axes and a third on the diagonal; the middle cell has
  // all eight.
  EXPECT_EQ(GridUtils::GetAdjacentCells(full, {0, 0}, false).size(), 2u);
  EXPECT_EQ(GridUtils::GetAdjacentCells(full, {0, 0}, true).size(), 3u);
  EXPECT_EQ(GridUtils::GetAdjacentCells(full, {1, 1}, true).size(), 8u);
  // Without (1, 0), the corner keeps one of its two straight neighbours, (0, 1).
  full.at(1, 0) = nullptr;
  EXPECT_EQ(GridUtils::GetAdjacentCells(full, {0, 0}, false), std::vector<IntVector2>{IntVector2(0, 1)});

  Entity grid = MakeGrid({2, 2});
  EXPECT_EQ(GridUtils::GetAdjacentCells(grid.grid().tiles, {1, 1}, true).size(), 3u);
}

TEST_F(GridRulesTest, EveryTileRedrawsOnRequest) {
  Entity grid = MakeGrid({2, 1});
  AttachView(grid.grid().tiles.at(0, 0), "a");
  AttachView(grid.grid().tiles.at(1, 0), "b");
  // The call takes no grid, so it has to find the board in the pool by itself.
  GridUtils::UpdateAllTileVisuals();
  EXPECT_EQ(viewCalls.lines, (std::vector<std::string>{"a.UpdateVisual", "b.UpdateVisual"}));
}
