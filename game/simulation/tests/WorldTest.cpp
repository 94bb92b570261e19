// The world: the new board, saving and loading it over a real store, fitting
// a saved board to the configured size, and what happens to stored worlds
// that cannot be used.
#include <set>

#include "game/simulation/AnimalUtils.h"
#include "game/simulation/BuildingUtils.h"
#include "game/simulation/CropUtils.h"
#include "game/simulation/DecorationUtils.h"
#include "game/simulation/GridUtils.h"
#include "game/simulation/tests/GameLoopTestSupport.h"

namespace {

using namespace GameLoopTesting;

class WorldTest : public GameLoopFixture {
 protected:
  using Cells = std::set<std::pair<int, int>>;

  Cells TilesWhere(bool (*pick)(const TileData&)) {
    Cells out;
    for (Entity e : pool->GetGroup(GameMatcher::Tile())->entities())
      if (pick(*e.tile().data)) out.insert({e.tile().data->position.x, e.tile().data->position.y});
    return out;
  }
  Cells CropCells() {
    Cells out;
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->entities())
      out.insert({e.gridElement().origin.x, e.gridElement().origin.y});
    return out;
  }
  // A stored world of the current format.
  void Store(const std::string& text) {
    db->SetBool(WorldUtils::MIGRATION_KEY, true, true);
    db->SetString(WorldUtils::WORLD_KEY, text, true);
  }
  // A saved square board of size n: the middle 3 by 3 bought.
  std::string SquareWorld(int n) {
    WorldData world;
    const int d = (n - 1) / 2;
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        auto tile = std::make_shared<TileData>();
        tile->position = IntVector2(x, y);
        tile->isBought = std::abs(x - d) <= 1 && std::abs(y - d) <= 1;
        tile->isUnlocked = tile->isBought;
        world.tiles.push_back(tile);
      }
    auto crop = std::make_shared<CropGridData>();
    crop->id = "tomato";
    crop->level = 2;
    crop->gridPosition = IntVector2(d, d);
    world.crops.push_back(crop);
    world.savedTime = Platform::DateTime::Now();
    return WorldUtils::ToJson(world);
  }
};

TEST_F(WorldTest, NewBoardsFollowTheLayoutOfTheirSize) {
  struct Case {
    int size;
    Cells bought;
    Cells lockedCornersOfTheRing;
    Cells tomatoes;
    std::pair<int, int> cheapest, secondTier;
  };
  auto block = [](int lo, int hi) {
    Cells c;
    for (int x = lo; x <= hi; ++x)
      for (int y = lo; y <= hi; ++y) c.insert({x, y});
    return c;
  };
  const Case cases[] = {
      {7, block(2, 4), {{1, 1}, {1, 5}, {5, 1}, {5, 5}}, {{3, 3}, {2, 2}, {3, 2}, {2, 3}}, {1, 3}, {0, 3}},
      {8, block(2, 4), {{1, 1}, {1, 5}, {5, 1}, {5, 5}}, {{4, 4}, {3, 3}, {4, 3}, {3, 4}}, {2, 4}, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    config->grid->gridSize = IntVector2(c.size, c.size);
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    InitializeWorld();

    EXPECT_EQ(TilesWhere([](const TileData& t) { return t.isBought; }), c.bought);
    Cells unlocked = block(1, 5);
    for (const auto& corner : c.lockedCornersOfTheRing) unlocked.erase(corner);
    EXPECT_EQ(TilesWhere([](const TileData& t) { return t.isUnlocked; }), unlocked);
    EXPECT_EQ(CropCells(), c.tomatoes);
    EXPECT_EQ(Count(GameMatcher::Tile()), c.size * c.size);
    EXPECT_EQ(GridUtils::TileAt(Board(), IntVector2(c.cheapest.first, c.cheapest.second))->price, 50);
    EXPECT_EQ(GridUtils::TileAt(Board(), IntVector2(c.secondTier.first, c.secondTier.second))->price, 150);
  }
}

TEST_F(WorldTest, ASavedFarmComesBackWithEveryItemInItsPlace) {
  InitializeWorld();
  Entity crop = GridUtils::ItemAt(Board(), IntVector2(3, 3));
  crop.crop().data->fruitAmount = 2;
  GridUtils::PurchaseTile(Board().grid().tiles.at(3, 1));
  for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}, {5, 5}, {5, 6}, {6, 5}, {6, 6}, {0, 6}})
    Tile(Board(), x, y)->isBought = true;
  auto bakery = BuildingUtils::CreateBuildingData("bakery", 1);
  bakery->isUnderConstruction = false;
  BuildingUtils::CreateBuildingEntity(*pool, IntVector2(0, 0), bakery);
  auto chicken = AnimalUtils::CreateAnimalData("chicken");
  chicken->isUnderConstruction = false;
  AnimalUtils::CreateAnimalEntity(*pool, IntVector2(5, 5), chicken);
  DecorationUtils::CreateDecorationEntity(*pool, IntVector2(0, 6), DecorationUtils::CreateDecorationData("scarecrow"));
  ASSERT_TRUE(WorldUtils::Save());

  // The stored text keeps the keys of the saved world, in order.
  auto stored = nlohmann::ordered_json::parse(db->GetString(WorldUtils::WORLD_KEY, ""));
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tiles", "crops", "unidentifiedCrops", "buildings", "decorations",
                                            "animals", "savedTime"}));
  EXPECT_TRUE(Logged("Saving World Data: "));

  ReloadGame();
  InitializeWorld();
  EXPECT_EQ(Count(GameMatcher::Tile()), 49);
  EXPECT_EQ(Count(GameMatcher::Crop()), 4);
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(3, 3)).crop().data->fruitAmount, 2);
  EXPECT_TRUE(GridUtils::TileAt(Board(), IntVector2(3, 1))->isBought);
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(1, 1)).building().data->id, "bakery");
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(6, 6)).animal().data->id, "chicken");
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(0, 6)).decoration().data->id, "scarecrow");
  // The entities hold the loaded records themselves.
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(3, 3)).crop().data.get(), game->world->crops[0].get());
}

TEST_F(WorldTest, ASavedBoardIsFittedToTheConfiguredSize) {
  struct Case {
    int saved, configured;
    int tiles;
    IntVector2 cropCell;  // the saved crop stood in the middle of the saved board
    bool resized;
  };
  const Case cases[] = {
      {7, 7, 49, IntVector2(3, 3), false},
      {7, 9, 81, IntVector2(4, 4), true},
      {7, 8, 64, IntVector2(3, 3), true},
      {9, 7, 81, IntVector2(4, 4), false},  // larger than configured: keeps its size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + " into " + std::to_string(c.configured));
    capture->Clear();
    config->grid->gridSize = IntVector2(c.configured, c.configured);
    Store(SquareWorld(c.saved));
    auto world = WorldUtils::Load();
    ASSERT_TRUE(world);
    EXPECT_EQ(static_cast<int>(world->tiles.size()), c.tiles);
    EXPECT_EQ(world->crops[0]->gridPosition, c.cropCell);
    EXPECT_EQ(Logged("[WorldUtils] Resizing grid!"), c.resized);
    EXPECT_EQ(Logged("is larger than the configured one"), c.saved > c.configured);
    // New tiles are locked, except those next to a bought tile.
    const IntVector2 n = WorldUtils::GetSizeOfSavedGrid(world->tiles);
    Array2D<std::shared_ptr<TileData>> cells(n.x, n.y);
    for (const auto& t : world->tiles) cells.at(t->position.x, t->position.y) = t;
    for (size_t i = static_cast<size_t>(c.saved * c.saved); c.resized && i < world->tiles.size(); ++i) {
      EXPECT_FALSE(world->tiles[i]->isBought);
      EXPECT_EQ(world->tiles[i]->isUnlocked, WorldUtils::IsTileUnlocked(n, cells, world->tiles[i]->position));
    }
  }
}

TEST_F(WorldTest, AGrownBoardIsCentredWithTheNeighboursOfBoughtTilesUnlocked) {
  // A saved 3 by 3 board, all bought, in a 5 by 5 one: it moves by (1, 1); the
  // 12 new tiles beside it are unlocked, the 4 corners are not.
  config->grid->gridSize = IntVector2(5, 5);
  Store(SquareWorld(3));
  auto world = WorldUtils::Load();
  ASSERT_EQ(world->tiles.size(), 25u);
  std::set<std::pair<int, int>> unlocked, bought;
  for (const auto& t : world->tiles) {
    if (t->isBought) bought.insert({t->position.x, t->position.y});
    else if (t->isUnlocked) unlocked.insert({t->position.x, t->position.y});
  }
  EXPECT_EQ(bought.size(), 9u);
  EXPECT_TRUE(bought.count({1, 1}) && bought.count({3, 3}));
  EXPECT_EQ(unlocked.size(), 12u);
  EXPECT_FALSE(unlocked.count({0, 0}) || unlocked.count({4, 4}) || unlocked.count({0, 4}) || unlocked.count({4, 0}));
  EXPECT_EQ(WorldUtils::GetShiftAmount(IntVector2(7, 7), IntVector2(9, 9)), IntVector2(1, 1));
  EXPECT_EQ(WorldUtils::GetShiftAmount(IntVector2(7, 7), IntVector2(8, 6)), IntVector2(0, 0));
}

TEST_F(WorldTest, AWorldStoredBeforeTheFormatFlagIsNotReadAndANewFarmStarts) {
  db->Remove(WorldUtils::MIGRATION_KEY);
  db->SetString(WorldUtils::WORLD_KEY, SquareWorld(7), true);
  EXPECT_EQ(WorldUtils::Load(), nullptr);
  EXPECT_TRUE(Logged("Creating empty world"));
  EXPECT_TRUE(db->GetBool(WorldUtils::MIGRATION_KEY, false));
  // From then on the stored world is read.
  EXPECT_NE(WorldUtils::Load(), nullptr);
}

TEST_F(WorldTest, AFormatFlagThatLostItsKeyListStillLetsTheWorldBeRead) {
  db->Remove(WorldUtils::MIGRATION_KEY);
  db->SetInt(WorldUtils::MIGRATION_KEY, 1, true);  // how the stored flag reads once no list names it a bool
  db->SetString(WorldUtils::WORLD_KEY, SquareWorld(7), true);
  capture->Clear();
  EXPECT_NE(WorldUtils::Load(), nullptr);
  EXPECT_FALSE(Logged("Creating empty world"));
}

TEST_F(WorldTest, AStoredWorldThatCannotBeReadIsKeptAsideAndANewFarmStarts) {
  const std::string texts[] = {"{not json", "[1, 2]", R"({"tiles": []})", R"({"tiles": 5})",
                               R"({"tiles": [{"position": {"x": -1, "y": 0}}]})"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Store(text);
    EXPECT_EQ(WorldUtils::Load(), nullptr);
    EXPECT_EQ(db->GetString(WorldUtils::WORLD_BACKUP_KEY, ""), text);
    EXPECT_TRUE(Logged("The stored world cannot be read"));
  }
}

TEST_F(WorldTest, MissingItemListsReadAsEmpty) {
  Store(R"({"tiles": [{"position": {"x": 0, "y": 0}, "isBought": true}], "crops": []})");
  config->grid->gridSize = IntVector2(1, 1);
  auto world = WorldUtils::Load();
  ASSERT_TRUE(world);
  EXPECT_TRUE(world->decorations.empty());
  EXPECT_TRUE(world->animals.empty());
  EXPECT_TRUE(Logged("Added decorations for saved user data"));
  EXPECT_TRUE(Logged("Added animals for saved user data"));
}

TEST_F(WorldTest, ACropFlaggedForDestructionIsNotSaved) {
  InitializeWorld();
  GridUtils::ItemAt(Board(), IntVector2(3, 3)).isDestroy(true);
  ASSERT_TRUE(WorldUtils::Save());
  EXPECT_EQ(game->world->crops.size(), 3u);
}

TEST_F(WorldTest, NoSaveWritesAnEmptyWorldOverAFarmOrAnythingAfterTheGateCloses) {
  Store(SquareWorld(7));
  const std::string farm = db->GetString(WorldUtils::WORLD_KEY, "");
  // No board yet (the pause before the set-up).
  EXPECT_FALSE(WorldUtils::Save());
  EXPECT_EQ(db->GetString(WorldUtils::WORLD_KEY, ""), farm);

  InitializeWorld();
  db->SetString(PlayerUtils::PLAYER_KEY, "kept", true);
  SaveGate::Close("The player's data was deleted");
  EXPECT_FALSE(WorldUtils::Save());
  PlayerUtils::Save();
  EXPECT_EQ(db->GetString(WorldUtils::WORLD_KEY, ""), farm);
  EXPECT_EQ(db->GetString(PlayerUtils::PLAYER_KEY, ""), "kept");
}

TEST_F(WorldTest, ASavedItemThatDoesNotFitMovesToAFreeSpotOrIsKeptForTheNextSave) {
  // Two saved crops on one cell of a 7 by 7 board whose bought tiles are all taken but one.
  WorldData world;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) {
      auto tile = std::make_shared<TileData>();
      tile->position = IntVector2(x, y);
      tile->isBought = x < 2 && y < 1;  // (0,0) and (1,0)
      world.tiles.push_back(tile);
    }
  for (int i = 0; i < 3; ++i) {
    auto crop = std::make_shared<CropGridData>();
    crop->id = "tomato";
    crop->level = 2;
    crop->gridPosition = IntVector2(0, 0);
    world.crops.push_back(crop);
  }
  world.savedTime = Platform::DateTime::Now();
  Store(WorldUtils::ToJson(world));
  ReloadGame();
  InitializeWorld();

  EXPECT_EQ(CropCells(), (Cells{{0, 0}, {1, 0}}));
  EXPECT_EQ(Count(GameMatcher::Crop()), 2);
  EXPECT_EQ(WorldUtils::offBoardCount(), 1u);
  EXPECT_TRUE(Logged("does not fit on the board; it is kept off the board"));
  ASSERT_TRUE(WorldUtils::Save());
  EXPECT_EQ(game->world->crops.size(), 3u);
  EXPECT_EQ(game->world->crops[2]->gridPosition, IntVector2(0, 0));
}

}  // namespace
