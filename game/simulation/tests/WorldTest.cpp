// The world: the new board, saving and loading it over a real store, fitting
// a saved board to the configured size, and what happens to stored worlds
// that cannot be used.
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/tests/GameLoopTestSupport.h"

namespace {

using namespace GameLoopTesting;

// Each case writes a world as text into the test's store, loads it or builds the board from it,
// and then compares the board's entities, the loaded records, the log and the stored text with
// what is expected. WorldTest supplies the helpers that store a world and read cells back. Order
// matters in many cases: the grid size is set before the world is loaded or the board is built,
// and the log is emptied after storing, so that the lines found come from the load. PlayedFarm is
// declared here because the fixture calls it above its definition.
nlohmann::json PlayedFarm();

class WorldTest : public GameLoopFixture {
 protected:
  // The played farm with one damage, stored as the game's world; the log starts empty.
  void StoreFarm(const std::function<void(nlohmann::json&)>& damage) {
    // A new farm is built on each call, so damage from one case of a table does not carry over
    // into the next.
    nlohmann::json farm = PlayedFarm();
    damage(farm);
    Store(farm.dump());
    // The log is emptied last, so a later Logged or Count sees what loading wrote and nothing from
    // the storing.
    capture->Clear();
  }
  using Cells = std::set<std::pair<int, int>>;

  // A plain function pointer is taken, so a lambda passed here must not capture anything. The
  // result is a set, which makes the comparison independent of the order in which the group lists
  // its entities.
  Cells TilesWhere(bool (*pick)(const TileData&)) {
    Cells out;
    for (Entity e : pool->GetGroup(GameMatcher::Tile())->entities())
      if (pick(*e.tile().data)) out.insert({e.tile().data->position.x, e.tile().data->position.y});
    return out;
  }
  // Reads the origin of the grid element, which is where the entity stands on the board, and not
  // the gridPosition in the crop's record. A crop that was moved during set-up is therefore
  // reported at its new cell.
  Cells CropCells() {
    Cells out;
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->entities())
      out.insert({e.gridElement().origin.x, e.gridElement().origin.y});
    return out;
  }
  // A stored world of the current format.
  void Store(const std::string& text) {
    // The flag is stored along with the text; without it Load takes the path for unmarked worlds
    // and logs an extra line. Tests about the flag itself write WORLD_KEY directly instead of
    // calling this.
    db->SetBool(WorldUtils::MIGRATION_KEY, true, true);
    db->SetString(WorldUtils::WORLD_KEY, text, true);
  }
  // A saved square board of size n: the middle 3 by 3 bought.
  std::string SquareWorld(int n) {
    WorldData world;
    // The middle cell, rounded down on even boards: 3 for n = 7 or 8, 4 for n = 9, and 1 for n =
    // 3, where the 3 by 3 block covers the whole board.
    const int d = (n - 1) / 2;
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        auto tile = std::make_shared<TileData>();
        tile->position = IntVector2(x, y);
        tile->isBought = std::abs(x - d) <= 1 && std::abs(y - d) <= 1;
        // No saved tile is unlocked without being bought, so an unlocked but unbought tile after
        // loading was unlocked by the load.
        tile->isUnlocked = tile->isBought;
        world.tiles.push_back(tile);
      }
    auto crop = std::make_shared<CropGridData>();
    crop->id = "tomato";
    crop->level = 2;
    crop->gridPosition = IntVector2(d, d);
    world.crops.push_back(crop);
    // Saving at the present moment keeps the time between save and load close to nothing.
    world.savedTime = Platform::DateTime::Now();
    return WorldUtils::ToJson(world);
  }
};

TEST_F(WorldTest, NewBoardsFollowTheLayoutOfTheirSize) {
  struct Case {
    int size;
    Cells bought;
    // Cells of the 5 by 5 square around the bought block that stay locked, although they touch it
    // diagonally.
    Cells lockedCornersOfTheRing;
    Cells tomatoes;
    // One cell expected to cost 50 and one expected to cost 150.
    std::pair<int, int> cheapest, secondTier;
  };
  // Both ends are included: block(2, 4) gives the 9 cells from (2, 2) to (4, 4).
  auto block = [](int lo, int hi) {
    Cells c;
    for (int x = lo; x <= hi; ++x)
      for (int y = lo; y <= hi; ++y) c.insert({x, y});
    return c;
  };
  // From size 7 to 8 the bought block and the ring stay where they are, while the tomatoes and the
  // two priced cells move by (1, 1): (1, 3) becomes (2, 4). On the larger board the tile costing
  // 50 thus lies inside the bought block.
  const Case cases[] = {
      {7, block(2, 4), {{1, 1}, {1, 5}, {5, 1}, {5, 5}}, {{3, 3}, {2, 2}, {3, 2}, {2, 3}}, {1, 3}, {0, 3}},
      {8, block(2, 4), {{1, 1}, {1, 5}, {5, 1}, {5, 5}}, {{4, 4}, {3, 3}, {4, 3}, {3, 4}}, {2, 4}, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The size must be in place before InitializeWorld builds the board. The pool pointer is
    // fetched again after SetAllPools, because the checks below count and look up entities through
    // it.
    config->grid->gridSize = IntVector2(c.size, c.size);
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    InitializeWorld();

    EXPECT_EQ(TilesWhere([](const TileData& t) { return t.isBought; }), c.bought);
    // Bought tiles count as unlocked too, so the expected set is the full 5 by 5 square less its
    // four corners: 25 - 4 = 21 cells, 9 of them bought.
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
  // A fruit count set by hand, which can be recognised after the reload and shows that the crop's
  // state is restored as well as its position.
  crop.crop().data->fruitAmount = 2;
  GridUtils::PurchaseTile(Board().grid().tiles.at(3, 1));
  // Ground for the items placed below: four cells from (0, 0) for the bakery, four from (5, 5) for
  // the chicken, and (0, 6) for the scarecrow.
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
  // ordered_json keeps keys in the order of the text. The plain json type would sort them by name,
  // and the comparison of the order would then say nothing about what was stored.
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tiles", "crops", "unidentifiedCrops", "buildings", "decorations",
                                            "animals", "savedTime"}));
  EXPECT_TRUE(Logged("Saving World Data: "));

  // Two steps: ReloadGame reads the stored world into game->world, and InitializeWorld then makes
  // the board's entities from it.
  ReloadGame();
  InitializeWorld();
  EXPECT_EQ(Count(GameMatcher::Tile()), 49);
  // The four tomatoes a new 7 by 7 farm starts with; none was added by the test.
  EXPECT_EQ(Count(GameMatcher::Crop()), 4);
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(3, 3)).crop().data->fruitAmount, 2);
  EXPECT_TRUE(GridUtils::TileAt(Board(), IntVector2(3, 1))->isBought);
  // The bakery was placed at (0, 0) and is looked up at (1, 1), its far corner, so the whole
  // footprint must have been registered again. The chicken is checked the same way at (6, 6).
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(1, 1)).building().data->id, "bakery");
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(6, 6)).animal().data->id, "chicken");
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(0, 6)).decoration().data->id, "scarecrow");
  // The entities hold the loaded records themselves.
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(3, 3)).crop().data.get(), game->world->crops[0].get());
}

// The stored world and its log line are, character for character, the dump of
// the saved world's value tree, over a full board with every kind of item;
// and again after a save of a shorter text (each save writes over the text
// of the one before).
TEST_F(WorldTest, TheStoredWorldIsTheDumpOfTheSavedWorldsTreeSaveAfterSave) {
  InitializeWorld();
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) Tile(Board(), x, y)->isBought = true;
  auto bakery = BuildingUtils::CreateBuildingData("bakery", 1);
  bakery->isUnderConstruction = true;
  bakery->timer = 12.25f;
  auto recipe = std::make_shared<RecipeData>();
  recipe->id = 3;
  recipe->inputId = {"wheat", "egg"};
  recipe->outputId = {"bread"};
  recipe->inputAmount = {2, 1};
  recipe->outputAmount = {1};
  recipe->requiredTime = 90;
  bakery->activeRecipe = recipe;
  // A copy, so the active and the ready recipe are two records with equal contents and not one
  // shared object.
  bakery->readyRecipe = std::make_shared<RecipeData>(*recipe);
  bakery->activeAmount = 1;
  bakery->readyAmount = 2;
  BuildingUtils::CreateBuildingEntity(*pool, IntVector2(0, 0), bakery);
  auto chicken = AnimalUtils::CreateAnimalData("chicken");
  // Neither 0.1 nor 1e-7 has an exact binary form, so these timers test how floats are turned into
  // text, for small values too. The bakery's 12.25 is exact.
  chicken->productTimer = 0.1f;
  chicken->generalTimer = 1e-7f;
  chicken->isActive = true;
  AnimalUtils::CreateAnimalEntity(*pool, IntVector2(5, 5), chicken);
  DecorationUtils::CreateDecorationEntity(*pool, IntVector2(0, 6), DecorationUtils::CreateDecorationData("scarecrow"));
  CropUtils::CreateUnidentifiedCropEntity(*pool, IntVector2(6, 0), CropUtils::CreateUnidentifiedCropData(2), true);
  std::vector<Entity> added;
  float timer = 0.5f;
  // Fills the cells that are still free. Levels run through 1 to 3 and the flag alternates with x
  // + y: at (2, 3) the sum is 5, which gives level 1 + 5 % 3 = 3 and false.
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y)
      if (!GridUtils::ItemAt(Board(), IntVector2(x, y)).valid()) {
        auto crop = CropUtils::CreateCropData("tomato", 1 + (x + y) % 3, (x + y) % 2 == 0);
        crop->timer = timer;
        crop->fruitAmount = x;
        // Spreads the timers over many magnitudes: 0.5, 0.55, 0.735, about 1.42 and so on. The
        // start lies just above 1.3 / 2.7, the value this step would leave unchanged, so the
        // numbers keep growing.
        timer = timer * 3.7f - 1.3f;
        added.push_back(CropUtils::CreateCropEntity(*pool, IntVector2(x, y), crop));
      }
  // Guards the test's own set-up. Of 49 cells, 8 go to the bakery and the chicken, 1 to the
  // scarecrow, 1 to the seed and 4 to the starting tomatoes, which leaves 35 new crops.
  ASSERT_GT(added.size(), 30u);
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    capture->Clear();
    ASSERT_TRUE(WorldUtils::Save());
    const std::string stored = db->GetString(WorldUtils::WORLD_KEY, "");
    // Save also refreshes game->world, so writing that record again must give the very text that
    // was just stored.
    EXPECT_EQ(stored, RecordJson::Write(*game->world).dump());
    EXPECT_TRUE(Logged("Saving World Data: " + stored));
    for (const auto& list : {"crops", "unidentifiedCrops", "buildings", "decorations", "animals"})
      EXPECT_FALSE(nlohmann::json::parse(stored)[list].empty()) << list;
    // Between the two saves every second added crop is destroyed, which makes the second text
    // shorter. Any remains of the longer first text would break the comparison. The other kinds of
    // item stay, so their lists are still filled.
    if (save == 0)
      for (size_t i = 0; i < added.size(); i += 2)
        if (added[i].valid()) pool->DestroyEntity(added[i]);
  }
}

TEST_F(WorldTest, ASavedBoardIsFittedToTheConfiguredSize) {
  struct Case {
    int saved, configured;
    int tiles;
    IntVector2 cropCell;  // the saved crop stood in the middle of the saved board
    bool resized;
  };
  // A larger board moves the saved one by half the difference, rounded down: from 7 to 9 the crop
  // goes from (3, 3) to (4, 4), from 7 to 8 it stays. A smaller board moves nothing: 9 into 7
  // keeps the crop at (4, 4) and drops the 32 tiles with a coordinate of 7 or 8.
  const Case cases[] = {
      {7, 7, 49, IntVector2(3, 3), false},
      {7, 9, 81, IntVector2(4, 4), true},
      {7, 8, 64, IntVector2(3, 3), true},
      {9, 7, 49, IntVector2(4, 4), false},  // larger than configured: cut to it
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
    // The fixed "7 by 7" in the text is enough because the one case that shrinks is configured to
    // 7.
    EXPECT_EQ(Logged("lies off the board of 7 by 7; it is left out"), c.saved > c.configured);
    // New tiles are locked, except those next to a bought tile.
    const IntVector2 n = WorldUtils::GetSizeOfSavedGrid(world->tiles);
    // Tiles are put into a grid by their position, since in a grown world the place in the list no
    // longer follows from the position.
    Array2D<std::shared_ptr<TileData>> cells(n.x, n.y);
    for (const auto& t : world->tiles) cells.at(t->position.x, t->position.y) = t;
    // New tiles are appended behind the saved ones: from 7 to 9 they are entries 49 to 80. Cases
    // without a resize skip the loop.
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

TEST_F(WorldTest, AWorldStoredWithoutItsFormatFlagIsReadAndMarked) {
  // The flag gone, or damaged into another value: the farm is read all the same.
  const std::function<void()> damages[] = {
      [&] { db->Remove(WorldUtils::MIGRATION_KEY); },
      [&] { db->SetInt(WorldUtils::MIGRATION_KEY, 0, true); },
      [&] { db->SetInt(WorldUtils::MIGRATION_KEY, 2, true); },
      [&] { db->SetString(WorldUtils::MIGRATION_KEY, "1", true); },
  };
  for (size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(i);
    // Clears the mark that the previous round's Load has set, so each damage starts from a missing
    // flag.
    db->Remove(WorldUtils::MIGRATION_KEY);
    damages[i]();
    // Written directly, because the Store helper would set the flag again and undo the damage.
    db->SetString(WorldUtils::WORLD_KEY, SquareWorld(7), true);
    capture->Clear();
    auto world = WorldUtils::Load();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->tiles.size(), 49u);
    EXPECT_EQ(world->crops.size(), 1u);
    EXPECT_FALSE(Logged("Creating empty world"));
    EXPECT_TRUE(Logged("The stored world has no migration mark"));
    // Load repairs the mark: whatever stood there before, it now reads as true.
    EXPECT_TRUE(db->GetBool(WorldUtils::MIGRATION_KEY, false));
  }
  // With no stored world a new farm starts, and the mark is set.
  db->Remove(WorldUtils::MIGRATION_KEY);
  db->Remove(WorldUtils::WORLD_KEY);
  // Null tells the caller that there is no world to restore. The last round above found no
  // "Creating empty world" line, so the one found next comes from this load.
  EXPECT_EQ(WorldUtils::Load(), nullptr);
  EXPECT_TRUE(Logged("Creating empty world"));
  EXPECT_TRUE(db->GetBool(WorldUtils::MIGRATION_KEY, false));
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
  // Five ways to be unreadable as a whole: broken syntax, a list in place of an object, no tiles,
  // tiles of the wrong type, and a tile list in which no entry is usable.
  const std::string texts[] = {"{not json", "[1, 2]", R"({"tiles": []})", R"({"tiles": 5})",
                               R"({"tiles": [{"position": {"x": -1, "y": 0}}, "tile"]})"};
  // Each unreadable text gets a backup of its own: an older one is never overwritten.
  const std::string keys[] = {WorldUtils::WORLD_BACKUP_KEY, WorldUtils::WORLD_BACKUP_KEY + "_2",
                              WorldUtils::WORLD_BACKUP_KEY + "_3", WorldUtils::WORLD_BACKUP_KEY + "_4",
                              WorldUtils::WORLD_BACKUP_KEY + "_5"};
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    Store(texts[i]);
    EXPECT_EQ(WorldUtils::Load(), nullptr);
    EXPECT_TRUE(Logged("The stored world cannot be read"));
    // Checks the earlier backups again as well as the newest: after the third text, the first
    // three keys must still hold the first three texts in order.
    for (size_t k = 0; k <= i; ++k) EXPECT_EQ(db->GetString(keys[k], ""), texts[k]);
    EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_BACKUP_KEY + "_" + std::to_string(i + 3)));
  }
  // The same text read again is not kept twice.
  Store(texts[1]);
  EXPECT_EQ(WorldUtils::Load(), nullptr);
  // The text "[1, 2]" already lies under the second key; a sixth backup would mean that it had
  // been kept again.
  EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_BACKUP_KEY + "_6"));
}

// A played farm on the shipped 7 by 7 board: 25 tiles bought, two crops, a
// seed, a bakery and a chicken pen.
nlohmann::json PlayedFarm() {
  nlohmann::json tiles = nlohmann::json::array();
  // The order of these loops fixes the index of a tile as x * 7 + y, and the damage tables rely on
  // it: entry 0 is (0, 0), which is not bought, and entry 8 is (1, 1), which is.
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) {
      const bool bought = x >= 1 && x <= 5 && y >= 1 && y <= 5;
      tiles.push_back({{"position", {{"x", x}, {"y", y}}}, {"price", 0}, {"isUnlocked", true}, {"isBought", bought}});
    }
  // The extra braces around a single seed, building or animal make a list with one record. Some
  // fields are left out on purpose of no test value, such as the second crop's timer, and the farm
  // must still load without an error line.
  return {{"tiles", tiles},
          {"crops",
           {{{"id", "tomato"}, {"level", 3}, {"timer", 1.5}, {"fruitAmount", 2}, {"gridPosition", {{"x", 1}, {"y", 1}}}},
            {{"id", "tomato"}, {"level", 2}, {"fruitAmount", 1}, {"gridPosition", {{"x", 2}, {"y", 1}}}}}},
          {"unidentifiedCrops", {{{"id", "seed"}, {"level", 1}, {"gridPosition", {{"x", 3}, {"y", 1}}}}}},
          {"buildings", {{{"id", "bakery"}, {"level", 2}, {"gridPosition", {{"x", 1}, {"y", 3}}}}}},
          {"animals", {{{"id", "chicken"}, {"level", 1}, {"gridPosition", {{"x", 4}, {"y", 3}}}}}},
          {"decorations", nlohmann::json::array()},
          {"savedTime", "2026-12-20T10:00:00.0000000Z"}};
}

TEST_F(WorldTest, OneDamagedFieldOrItemCostsOnlyItselfAndTheRestOfTheFarmIsRead) {
  using J = nlohmann::json;
  struct Case {
    const char* what;
    std::function<void(J&)> damage;
    std::function<void(const WorldData&)> check;
    // Being last and having a default, this can be left out of a row; the rows that lose the
    // bought tile at (1, 1) give 24.
    int boughtTiles = 25;
  };
  // The upper limits are taken from the configuration, so the expected values follow it when the
  // balancing changes.
  const int tomatoTop = config->crops.at("tomato").maxLevel;
  const int bakeryTop = config->buildings.at("bakery").maxLevel;
  const auto& capacity = config->crops.at("tomato").capacity;
  // What a damaged value turns into: a number stored as text falls back to the default (level 1,
  // timer 0), 2.5 reads as 2, a number that is too large ends at the configured top, even beyond
  // the range of int, and -3 is raised to 1.
  const Case cases[] = {
      {"crop level as text", [](J& w) { w["crops"][0]["level"] = "2"; },
       [](const WorldData& w) { EXPECT_EQ(w.crops[0]->level, 1); }},
      {"crop level 2.5", [](J& w) { w["crops"][0]["level"] = 2.5; },
       [](const WorldData& w) { EXPECT_EQ(w.crops[0]->level, 2); }},
      {"crop level 2^31", [](J& w) { w["crops"][0]["level"] = 2147483648LL; },
       [&](const WorldData& w) { EXPECT_EQ(w.crops[0]->level, tomatoTop); }},
      {"crop level 1e300", [](J& w) { w["crops"][0]["level"] = 1e300; },
       [&](const WorldData& w) { EXPECT_EQ(w.crops[0]->level, tomatoTop); }},
      {"fruit 1e300", [](J& w) { w["crops"][0]["fruitAmount"] = 1e300; },
       [&](const WorldData& w) {
         EXPECT_EQ(w.crops[0]->level, 3);
         // Capacity is listed by level starting at index 0, so the level 3 crop is held to entry
         // 2.
         EXPECT_EQ(w.crops[0]->fruitAmount, capacity[2]);
       }},
      {"crop timer as text", [](J& w) { w["crops"][0]["timer"] = "soon"; },
       [](const WorldData& w) {
         EXPECT_EQ(w.crops[0]->timer, 0.0f);
         EXPECT_EQ(w.crops[0]->fruitAmount, 2);
       }},
      {"tile as text", [](J& w) { w["tiles"][8] = "tile"; }, [](const WorldData&) {}, 24},  // (1, 1)
      {"tile at (-1, 0)", [](J& w) { w["tiles"][8]["position"]["x"] = -1; }, [](const WorldData&) {}, 24},
      {"tile at (2^31 - 1, 0)", [](J& w) { w["tiles"][8]["position"]["x"] = 2147483647; }, [](const WorldData&) {},
       24},
      {"tile position as text", [](J& w) { w["tiles"][8]["position"] = "here"; }, [](const WorldData&) {}, 24},
      {"saved time as text", [](J& w) { w["savedTime"] = "yesterday"; },
       [](const WorldData& w) { EXPECT_EQ(w.savedTime.ticks(), 0) << "no time away is given"; }},
      {"building level 99", [](J& w) { w["buildings"][0]["level"] = 99; },
       [&](const WorldData& w) { EXPECT_EQ(w.buildings[0]->level, bakeryTop); }},
      {"animal level -3", [](J& w) { w["animals"][0]["level"] = -3; },
       [](const WorldData& w) { EXPECT_EQ(w.animals[0]->level, 1); }},
      {"seed level 40", [](J& w) { w["unidentifiedCrops"][0]["level"] = 40; },
       [&](const WorldData& w) { EXPECT_EQ(w.unidentifiedCrops[0]->level, config->unidentifiedCrop->maxLevel); }},
      {"animal list as text", [](J& w) { w["animals"] = "none"; },
       [](const WorldData& w) { EXPECT_TRUE(w.animals.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFarm(c.damage);
    auto world = WorldUtils::Load();
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(Logged("The stored world cannot be read")) << "no part of the farm is replaced";
    EXPECT_TRUE(capture->Count(Platform::LogType::Error) >= 1) << "the damage is logged";
    int bought = 0;
    for (const auto& tile : world->tiles) bought += tile->isBought ? 1 : 0;
    // A tile that was left out is replaced by a new one that is not bought. The board therefore
    // keeps 49 tiles while the bought count falls by one.
    EXPECT_EQ(world->tiles.size(), 49u);
    EXPECT_EQ(bought, c.boughtTiles);
    EXPECT_EQ(world->crops.size(), 2u);
    EXPECT_EQ(world->unidentifiedCrops.size(), 1u);
    EXPECT_EQ(world->buildings.size(), 1u);
    // This case loses its whole animal list, and its own check covers that.
    if (std::string(c.what) != "animal list as text") {
      EXPECT_EQ(world->animals.size(), 1u);
    }
    c.check(*world);
    // A backup belongs to a world that is given up entirely; a repaired farm must not create one.
    EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_BACKUP_KEY));
  }
  // The farm as it was saved reads without a line of complaint.
  Store(PlayedFarm().dump());
  capture->Clear();
  ASSERT_NE(WorldUtils::Load(), nullptr);
  EXPECT_EQ(capture->Count(Platform::LogType::Error), 0u);
}

TEST_F(WorldTest, MissingItemListsReadAsEmpty) {
  Store(R"({"tiles": [{"position": {"x": 0, "y": 0}, "isBought": true}], "crops": []})");
  // Matches the single saved tile, so the board is neither grown nor cut.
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
  // The entity is flagged but still in the pool, so Save itself has to pass over it: 4 starting
  // tomatoes become 3 saved crops.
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

  // With a board in place, the refusal below is due to the closed gate and no longer to the
  // missing board.
  InitializeWorld();
  // A marker text that a real save of the player would replace.
  db->SetString(PlayerUtils::PLAYER_KEY, "kept", true);
  SaveGate::Close("The player's data was deleted");
  EXPECT_FALSE(WorldUtils::Save());
  PlayerUtils::Save();
  EXPECT_EQ(db->GetString(WorldUtils::WORLD_KEY, ""), farm);
  EXPECT_EQ(db->GetString(PlayerUtils::PLAYER_KEY, ""), "kept");
}

TEST_F(WorldTest, ASavedItemThatDoesNotFitMovesToAFreeSpotOrIsKeptForTheNextSave) {
  // A crop, a seed and a scarecrow saved on one cell of a 7 by 7 board whose
  // bought tiles are all taken but one.
  WorldData world;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) {
      auto tile = std::make_shared<TileData>();
      tile->position = IntVector2(x, y);
      // Two cells for three items, so one of them has to remain without a place.
      tile->isBought = x < 2 && y < 1;  // (0,0) and (1,0)
      world.tiles.push_back(tile);
    }
  auto crop = std::make_shared<CropGridData>();
  crop->id = "tomato";
  crop->level = 2;
  world.crops.push_back(crop);
  auto seed = std::make_shared<UnidentifiedCropData>();
  seed->id = "seed";
  seed->level = 1;
  world.unidentifiedCrops.push_back(seed);
  world.decorations.push_back(DecorationUtils::CreateDecorationData("scarecrow"));
  world.savedTime = Platform::DateTime::Now();
  Store(WorldUtils::ToJson(world));
  ReloadGame();
  InitializeWorld();

  // The crop keeps the shared cell, the seed moves to the other bought one, and nothing is left
  // for the scarecrow.
  EXPECT_EQ(CropCells(), (Cells{{0, 0}}));
  ASSERT_EQ(Count(GameMatcher::UnidentifiedCrop()), 1);
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(1, 0)).unidentifiedCrop().data->id, "seed");
  EXPECT_EQ(Count(GameMatcher::Decoration()), 0);
  EXPECT_EQ(WorldUtils::offBoardCount(), 1u);
  EXPECT_TRUE(Logged("does not fit there; it moves to (1, 0)"));
  EXPECT_TRUE(Logged("does not fit on the board; it is kept off the board"));
  ASSERT_TRUE(WorldUtils::Save());
  ASSERT_EQ(game->world->decorations.size(), 1u);
  // The item kept off the board goes back into the saved world with its original position, so it
  // is not lost and can be tried again at a later load.
  EXPECT_EQ(game->world->decorations[0]->gridPosition, IntVector2(0, 0));
}

// The played farm with one damage: the board stays the configured 7 by 7 and
// the rest of the farm is read, whatever lies off it.
TEST_F(WorldTest, ATileOrItemOffTheConfiguredBoardIsLeftOutAndTheRestOfTheFarmIsRead) {
  using J = nlohmann::json;
  struct Case {
    const char* what;
    std::function<void(J&)> damage;
    // The defaults describe the undamaged farm. A row names the counts up to the one its damage
    // changes and leaves out the rest.
    size_t crops = 2, seeds = 1, buildings = 1, animals = 1, decorations = 0;
    int bought = 25;
  };
  auto at = [](int x, int y) { return J{{"x", x}, {"y", y}}; };
  // Moving entry 0 away loses an unbought tile, so 25 stay bought; moving entry 8 loses a bought
  // one. Positions near 2^31 - 1 are included because adding to them would overflow an int.
  const Case cases[] = {
      {"a tile at (999, 999)", [&](J& w) { w["tiles"][0]["position"] = at(999, 999); }},
      {"a bought tile at (999, 999)", [&](J& w) { w["tiles"][8]["position"] = at(999, 999); }, 2, 1, 1, 1, 0, 24},
      {"a tile just past the edge", [&](J& w) { w["tiles"][0]["position"] = at(7, 3); }},
      {"a tile at (3, 2^31 - 1)", [&](J& w) { w["tiles"][0]["position"] = at(3, 2147483647); }},
      // The first tile of a cell holds it: here the one that was not bought.
      {"a second tile of (3, 3)", [&](J& w) { w["tiles"][0]["position"] = at(3, 3); }, 2, 1, 1, 1, 0, 24},
      {"a crop at (999, 999)", [&](J& w) { w["crops"][1]["gridPosition"] = at(999, 999); }, 1},
      {"a crop at (2^31 - 1, 0)", [&](J& w) { w["crops"][1]["gridPosition"] = at(2147483647, 0); }, 1},
      {"a seed at (3, 7)", [&](J& w) { w["unidentifiedCrops"][0]["gridPosition"] = at(3, 7); }, 2, 0},
      {"a building at (7, 0)", [&](J& w) { w["buildings"][0]["gridPosition"] = at(7, 0); }, 2, 1, 0},
      {"an animal at (-1, 4)", [&](J& w) { w["animals"][0]["gridPosition"] = at(-1, 4); }, 2, 1, 1, 0},
      {"a decoration at (100, 100)",
       [&](J& w) { w["decorations"] = J::array({{{"id", "scarecrow"}, {"gridPosition", at(100, 100)}}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFarm(c.damage);
    ReloadGame();
    ASSERT_NE(game->world, nullptr);
    // The emptied cell is filled while loading, before any board exists.
    EXPECT_EQ(game->world->tiles.size(), 49u);
    EXPECT_TRUE(Logged("; it is left out."));
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    InitializeWorld();
    EXPECT_EQ(Board().gridConfig().gridSize, IntVector2(7, 7));
    EXPECT_EQ(Count(GameMatcher::Tile()), 49);
    int bought = 0;
    for (Entity e : pool->GetGroup(GameMatcher::Tile())->entities()) bought += e.tile().data->isBought ? 1 : 0;
    EXPECT_EQ(bought, c.bought);
    EXPECT_EQ(Count(GameMatcher::Crop()), static_cast<int>(c.crops));
    EXPECT_EQ(Count(GameMatcher::UnidentifiedCrop()), static_cast<int>(c.seeds));
    EXPECT_EQ(Count(GameMatcher::Building()), static_cast<int>(c.buildings));
    EXPECT_EQ(Count(GameMatcher::Animal()), static_cast<int>(c.animals));
    EXPECT_EQ(Count(GameMatcher::Decoration()), static_cast<int>(c.decorations));
    // An item whose saved position lies off the board is dropped at loading. This differs from an
    // item on the board that finds no room, which is counted here and saved again.
    EXPECT_EQ(WorldUtils::offBoardCount(), 0u) << "nothing is kept to be saved back";
    ASSERT_TRUE(WorldUtils::Save());
    EXPECT_EQ(nlohmann::json::parse(db->GetString(WorldUtils::WORLD_KEY, ""))["tiles"].size(), 49u);
  }
}

// Thousands of copies of one crop: one stands on its cell, the others are left
// out as they are read, with a few log lines, and the bakery and the chicken
// keep their cells (placing each copy on a free cell filled the board first).
TEST_F(WorldTest, CopiesOfAnItemOnOneCellAreLeftOutAsTheyAreRead) {
  constexpr int kCopies = 20000;  // linear: 100,000 take five times as long
  nlohmann::json farm = PlayedFarm();
  for (int i = 0; i < kCopies; ++i) farm["crops"].push_back(farm["crops"][0]);
  farm["animals"].push_back(farm["animals"][0]);
  Store(farm.dump());
  capture->Clear();
  ReloadGame();
  ASSERT_NE(game->world, nullptr);
  // The first crop at (1, 1) and the one at (2, 1); the copies are gone before the board is built.
  EXPECT_EQ(game->world->crops.size(), 2u);
  EXPECT_EQ(game->world->animals.size(), 1u);
  EXPECT_TRUE(Logged("A saved crop at (1, 1) shares its cell with an earlier crop; it is left out."));
  // The summary counts the copies and not the crop that stays, so the number is exactly kCopies.
  EXPECT_TRUE(Logged(std::to_string(kCopies) + " saved crop records in all are left out: each shares its cell"));
  // The number of error lines must not grow with the number of copies: single records are reported
  // a few times, and the summary stands for the rest.
  EXPECT_LT(capture->Count(Platform::LogType::Error), 20u);
  InitializeWorld();
  EXPECT_EQ(Count(GameMatcher::Crop()), 2);
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(1, 3)).building().data->id, "bakery");
  EXPECT_EQ(GridUtils::ItemAt(Board(), IntVector2(4, 3)).animal().data->id, "chicken");
  EXPECT_EQ(WorldUtils::offBoardCount(), 0u);
}

}  // namespace
