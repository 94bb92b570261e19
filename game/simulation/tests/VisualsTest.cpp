/*
 * Checks the object pool and the catalogues that map ids to sprites and materials. A registered
 * template fills the pool with inactive instances; taking one hands it to a user and returning it
 * resets it for the next. The catalogues load on first use, stay loaded until unloaded, and mostly
 * answer an unknown id with their first entry. Pool, templates and catalogues are reached through
 * static calls and outlive a single test, so the fixture clears the first two around each test.
 * Further tests compare both sides with the game's configuration.
 */
#include <gtest/gtest.h>

#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Random.h"
#include "platform/core/Console.h"

#include <algorithm>

using namespace TarvellGames::Sowmere;
using Platform::GameObject;

namespace {

class VisualsTest : public SimulationTesting::SimulationFixture {
 protected:
  void SetUp() override {
    SimulationFixture::SetUp();
    Platform::Templates::Clear();
    root = &GameObject::Create("Main");
    // Gives the pool a fresh root, the object under which its idle instances are kept.
    ObjectPool::GetInstance().Init(root);
  }
  void TearDown() override {
    // The pool outlives the test, so it lets go of the root before the fixture takes the scene
    // down.
    ObjectPool::GetInstance().Init(nullptr);
    Platform::Templates::Clear();
    SimulationFixture::TearDown();
  }
  // Turns a missing sprite into text, so a failed comparison shows "(none)" instead of reading
  // through a null pointer.
  static std::string Name(const SpritePtr& s) { return s ? s->name : "(none)"; }
  GameObject* root = nullptr;
};

TEST_F(VisualsTest, TakingGrowsTheEmptyPoolByOneAndGivingBackResetsTheInstance) {
  int built = 0;
  // The callback runs for each instance built from the template, so the counter tells new
  // instances from reused ones.
  Platform::Templates::Register("Coin", [&built](GameObject&) { ++built; });
  auto& pool = ObjectPool::GetInstance();
  // Template, key and count, in that order. The instances are built right away, not at the first
  // take.
  pool.RegisterObject("Coin", "Coin", 2);
  EXPECT_EQ(built, 2);
  pool.RegisterObject("Other", "Coin", 9);
  EXPECT_EQ(built, 2) << "a key registered twice keeps the first registration";
  EXPECT_EQ(pool.Find("Coin")->idleCount(), 2u);

  std::vector<GameObject*> taken;
  // The first two takes use up the idle instances; the third and fourth each build one, which
  // brings the count to 4.
  for (int i = 0; i < 4; ++i) {
    GameObject* o = pool.GetObject("Coin");
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->activeSelf()) << "inactive until its user activates it";
    EXPECT_EQ(o->parent(), root);
    EXPECT_EQ(o->GetComponent<PooledObjectExtension>()->GetKey(), "Coin");
    taken.push_back(o);
  }
  EXPECT_EQ(built, 4) << "one new instance per take from an empty pool";

  GameObject& user = GameObject::Create("user");
  // Parent, active state, position, scale and rotation are all changed first, so a property the
  // return forgets to reset shows up.
  for (auto* o : taken) {
    o->SetParent(&user);
    o->SetActive(true);
    o->transform().setLocalPosition({3, 4, 0});
    o->transform().setLocalScale({2, 2, 2});
    o->transform().setLocalRotation(45);
    pool.ReturnObject(o);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->parent(), root);
    EXPECT_EQ(o->transform().position(), Platform::Vector3::zero());
    EXPECT_EQ(o->transform().localScale(), Platform::Vector3::one());
    EXPECT_EQ(o->transform().localRotation(), 0.0f);
  }
  EXPECT_EQ(pool.Find("Coin")->idleCount(), 4u) << "the pool stays larger";
}

// Goes through misuse of the pool one kind at a time. Nearly all of it is logged or ignored;
// taking an unknown key is what throws.
TEST_F(VisualsTest, FaultsAreRefusedAndNothingIsCorrupted) {
  Platform::ConsoleCapture log;
  auto& pool = ObjectPool::GetInstance();
  // A template that cannot be instantiated.
  pool.RegisterObject("Missing", "missing", 3);
  EXPECT_TRUE(log.Contains("[ObjectPool] Could not instantiate the template \"Missing\"", Platform::LogType::Error));
  // The key stays registered with an empty pool, so taking gives null here, while a key that was
  // never registered throws.
  EXPECT_EQ(pool.GetObject("missing"), nullptr);
  EXPECT_EQ(pool.Find("missing")->idleCount(), 0u);
  // A key that was never registered.
  EXPECT_THROW(pool.GetObject("nobody"), std::out_of_range);
  GameObject& stray = GameObject::Create("stray");
  pool.ReturnObject(&stray, "nobody");
  EXPECT_TRUE(log.Contains("not registered", Platform::LogType::Error));
  EXPECT_TRUE(stray.activeSelf()) << "left alone";
  pool.ReturnObject(&stray);  // not from a pool: ignored
  EXPECT_TRUE(stray.activeSelf());
  // A double return keeps the object once, so it is never handed out twice.
  Platform::Templates::Register("Fruit", [](GameObject&) {});
  pool.RegisterObject("Fruit", "Fruit", 1);
  GameObject* a = pool.GetObject("Fruit");
  pool.ReturnObject(a);
  pool.ReturnObject(a);
  EXPECT_TRUE(log.Contains("twice", Platform::LogType::Error));
  EXPECT_EQ(pool.Find("Fruit")->idleCount(), 1u);
  // With one idle entry the first take gives the same object back and the second must build
  // another. A duplicate entry would hand the same object to two users.
  EXPECT_EQ(pool.GetObject("Fruit"), a);
  EXPECT_NE(pool.GetObject("Fruit"), a);
  // An idle instance destroyed by someone else is never handed out.
  GameObject* b = pool.GetObject("Fruit");
  pool.ReturnObject(b);
  // Destroyed while the pool still lists it as idle, so the next take has to notice that and
  // supply a live instance.
  GameObject::DestroyImmediate(b);
  GameObject* c = pool.GetObject("Fruit");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->isDestroyed());
  // Unregistering keeps the instances.
  pool.UnregisterObject("Fruit");
  EXPECT_FALSE(pool.IsRegistered("Fruit"));
  EXPECT_FALSE(c->isDestroyed());
  // An unknown key is accepted here without an exception.
  pool.UnregisterObject("never");
}

TEST_F(VisualsTest, StartupTableRegistersEveryKeyWithItsCount) {
  // The templates must exist first, because registering the startup objects builds their instances
  // at once.
  ObjectTemplates::RegisterDefaults();
  auto& pool = ObjectPool::GetInstance();
  pool.RegisterStartupObjects();
  const auto& table = ObjectPool::StartupRegistrations();
  ASSERT_EQ(table.size(), 28u);
  EXPECT_EQ(table.front().key, "Tile");
  EXPECT_EQ(table.back().key, "harvestIndicator");
  for (const auto& r : table) {
    ASSERT_TRUE(pool.IsRegistered(r.key)) << r.key;
    // Nothing has been taken yet, so the idle count equals the count in the table.
    EXPECT_EQ(pool.Find(r.key)->idleCount(), static_cast<size_t>(r.count)) << r.key;
  }
  EXPECT_EQ(pool.Find("Crop")->idleCount(), 25u);
  EXPECT_EQ(pool.Find("cow4")->templatePath(), "Cow4");
  EXPECT_NE(pool.GetObject("Merge")->GetComponent<Platform::ParticleSystem>(), nullptr);
  // Every animal level has its pen view.
  auto config = ConfigFactory::Create("");
  // A pen's key is the animal's id followed by its level, such as "cow4". Raising maxLevel in the
  // configuration therefore needs another startup entry.
  for (const auto& [id, a] : config->animals)
    for (int l = 1; l <= a.maxLevel; ++l) EXPECT_TRUE(pool.IsRegistered(id + std::to_string(l))) << id << l;
  for (const auto& [id, b] : config->buildings) EXPECT_TRUE(pool.IsRegistered(id)) << id;
}

TEST_F(VisualsTest, CatalogueLookupsAndTheirFallbacks) {
  auto& crops = CropVisualFactory::Instance();
  EXPECT_EQ(&crops, &CropVisualFactory::Instance());
  // The boosted look exists for level 1 only: at level 4 the flag makes no difference.
  EXPECT_EQ(Name(crops.GetCropImage("wheat", 1, true)), "wheat_seed_boosted");
  EXPECT_EQ(Name(crops.GetCropImage("wheat", 1, false)), "wheat_1");
  EXPECT_EQ(Name(crops.GetCropImage("wheat", 4, true)), "wheat_4");
  EXPECT_EQ(Name(crops.GetCropImage("nothing", 3, false)), "tomato_3") << "first entry, asked level";
  EXPECT_EQ(Name(crops.GetFruitImage("nothing")), "tomato_fruit");
  // The fallback covers unknown ids, not levels: a known crop at a level it does not have gives
  // null.
  EXPECT_EQ(crops.GetCropImage("wheat", 99, false), nullptr);

  auto& b = BuildingVisualFactory::Instance();
  EXPECT_EQ(Name(b.GetBodySprite("juicery", 2)), "juicery_body_2");
  EXPECT_EQ(Name(b.GetBuildingSprite("nothing", 3)), "bakery_preview_1") << "first entry, level 1 whatever the level";
  EXPECT_EQ(Name(b.GetTankSprite("juicery", "strawberry_juice", 3)), "juicery_tank_strawberry_juice_3");
  EXPECT_EQ(Name(b.GetTankSprite("juicery", "bread", 3)), "bakery_tank_bread_1")
      << "a product the building does not list: the first building's first tank sprite";
  EXPECT_EQ(Name(b.GetBubbleSprite("bakery", "cornbread", 2)), "bakery_bubble_cornbread_2");

  auto& a = AnimalVisualFactory::Instance();
  EXPECT_EQ(a.GetFence("cow")->penBase, "cow_pen_base");
  EXPECT_EQ(a.GetFence("goat")->id, "chicken");
  EXPECT_EQ(Name(a.GetPreviewSprite("cow", 5)), "cow_preview_5");
  // The unknown animal falls back to the first entry and also to level 1, although level 5 was
  // asked for.
  EXPECT_EQ(Name(a.GetPreviewSprite("goat", 5)), "chicken_preview_1");

  EXPECT_EQ(Name(DecorationVisualFactory::Instance().GetDecorationSprite("well")), "decoration_well");
  EXPECT_EQ(Name(ProductVisualFactory::Instance().GetProductImage("egg")), "product_egg");
  EXPECT_EQ(ProductVisualFactory::Instance().GetCropHarvesMaterial("corn")->name, "harvest_corn");
  EXPECT_EQ(ProductVisualFactory::Instance().GetCropHarvesMaterial("nothing")->name, "harvest_tomato");
  EXPECT_EQ(Name(UtilVisualFactory::Instance().GetSprite("collectX2")), "icon_collectX2");
  EXPECT_EQ(MaterialFactory::Instance().GetMaterial("greyscale")->name, "greyscale");

  auto& customers = CustomerVisualFactory::Instance();
  Platform::Random::InitState(3);
  // Thirty draws from a fixed seed must all be valid indices into the list.
  for (int i = 0; i < 30; ++i) {
    int k = customers.GetRandomCustomer();
    EXPECT_GE(k, 0);
    EXPECT_LT(k, static_cast<int>(customers.customerVisuals.size()));
  }
  EXPECT_EQ(customers.GetCustomer(1).name, "Bruno");
  // Customers have no fallback; an index past the end throws.
  EXPECT_THROW(customers.GetCustomer(99), std::out_of_range);

  auto& tiles = TileVisualFactory::Instance();
  EXPECT_EQ(tiles.GetNumberOfTileImage(), 4);
  // The index starts at 0 and the sprite names at 1, so index 2 is the third tile.
  EXPECT_EQ(Name(tiles.GetTileImage(2)), "tile_grass_3");
  EXPECT_EQ(Name(tiles.GetLockedTileVisual()), "tile_locked");
  EXPECT_EQ(Name(tiles.GetTapToBuyVisual()), "tile_tap_to_buy");

  // Loaded once, again only after an unload.
  CropVisualFactory::Unload();
  EXPECT_FALSE(CropVisualFactory::loaded());
  EXPECT_EQ(Name(CropVisualFactory::Instance().GetFruitImage("corn")), "corn_fruit");
}

// An id missing from a catalogue would quietly show the first entry in the game, so each
// configured id is looked for in the entries themselves and not through the lookups.
TEST_F(VisualsTest, CataloguesCoverEveryConfiguredId) {
  auto config = ConfigFactory::Create("");
  auto has = [](const auto& entries, const std::string& id) {
    for (const auto& e : entries)
      if (e.id == id) return true;
    return false;
  };
  for (const auto& [id, c] : config->crops) {
    ASSERT_TRUE(has(CropVisualFactory::Instance().itemVisuals, id)) << id;
    for (const auto& e : CropVisualFactory::Instance().itemVisuals)
      if (e.id == id) {
        EXPECT_GT(e.trees.size(), static_cast<size_t>(c.maxLevel)) << "seed look at maxLevel + 1: " << id;
      }
  }
  for (const auto& [id, b] : config->buildings) EXPECT_TRUE(has(BuildingVisualFactory::Instance().buildingVisuals, id)) << id;
  for (const auto& [id, a] : config->animals) EXPECT_TRUE(has(AnimalVisualFactory::Instance().penVisuals, id)) << id;
  for (const auto& [id, d] : config->decoration) EXPECT_TRUE(has(DecorationVisualFactory::Instance().decorationVisuals, id)) << id;
  for (const auto& [id, p] : config->products) EXPECT_TRUE(has(ProductVisualFactory::Instance().productVisuals, id)) << id;
}

// Collects sprites from several catalogues, then checks each against the sprite index. For
// buildings only the body at level 1 is taken.
TEST_F(VisualsTest, EverySpriteOfTheCataloguesIsIndexedAndKeepsItsIdentity) {
  std::vector<SpritePtr> seen;
  for (const auto& e : CropVisualFactory::Instance().itemVisuals)
    for (int level = 1; level <= static_cast<int>(e.trees.size()); ++level)
      seen.push_back(CropVisualFactory::Instance().GetCropImage(e.id, level, false));
  for (const auto& e : BuildingVisualFactory::Instance().buildingVisuals)
    seen.push_back(BuildingVisualFactory::Instance().GetBodySprite(e.id, 1));
  for (const auto& e : AnimalVisualFactory::Instance().penVisuals) {
    seen.push_back(SpriteNamed(e.penBase));
    seen.push_back(SpriteNamed(e.penFront));
  }
  for (const auto& e : UtilVisualFactory::Instance().visuals) seen.push_back(UtilVisualFactory::Instance().GetSprite(e.id));
  for (int i = 0; i < TileVisualFactory::Instance().GetNumberOfTileImage(); ++i)
    seen.push_back(TileVisualFactory::Instance().GetTileImage(i));
  seen.push_back(TileVisualFactory::Instance().GetLockedTileVisual());
  const auto names = Platform::Resources::SpriteNames();
  for (const auto& s : seen) {
    ASSERT_TRUE(s);
    EXPECT_NE(std::find(names.begin(), names.end(), s->name), names.end()) << s->name << " is not in the sprite index";
    EXPECT_GT(s->width, 1.0f) << s->name;
    // Compares pointers, not names: looking a sprite up again must not create a second one.
    EXPECT_EQ(SpriteNamed(s->name), s) << "a second lookup gives the same sprite: " << s->name;
  }
  Platform::ConsoleCapture console;
  const auto unknown = SpriteNamed("no_such_sprite");
  // Even an unknown name gives the same result twice, and the console names it.
  EXPECT_EQ(SpriteNamed("no_such_sprite"), unknown);
  EXPECT_TRUE(console.Contains("no_such_sprite"));
}

// A catalogue with a wrong value must fail with an error precise enough to find the entry.
TEST_F(VisualsTest, ABrokenCatalogueNamesItsAssetAndKey) {
  SimulationTesting::AssetCopy assets;
  assets.Write("TileVisualFactory", R"({"tileVisuals": [1]})");
  // A catalogue loaded earlier would be returned as it is and the changed asset never read.
  TileVisualFactory::Unload();
  // The exception is caught by hand because its resource and key are checked, not just its type.
  try {
    TileVisualFactory::Instance();
    FAIL();
  } catch (const ConfigLoadError& e) {
    EXPECT_EQ(e.resource(), "TileVisualFactory");
    EXPECT_EQ(e.key(), "tileVisuals[0]");
  }
  // After the failed load nothing half read is kept, so the catalogue does not count as loaded.
  EXPECT_FALSE(TileVisualFactory::loaded());
}

}  // namespace
