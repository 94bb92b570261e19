/*
 * Drives the board's systems frame by frame over a real entity pool, with probe views that record
 * the calls made on them. A test creates items, sets a request or flag on an entity (a placement,
 * a selection, a harvest, a destruction), runs Frame, and then compares entities, view objects,
 * idle pool counts, sounds and events with what the request should have caused. The fixture
 * registers the view templates and pools before the systems are initialized, then lays out a six
 * by six board. Requests act only when a frame runs, and tweens and timed effects need several.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/systems/ViewSystems.h"
#include "game/simulation/tests/ProbeView.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/scene/Engine.h"
#include "platform/ecs/EntityLink.h"

using namespace RulesTesting;
using Platform::GameObject;

namespace {

// Ten frames, the wait several tests give a tween, are about 0.17 seconds; 30 frames are half a
// second.
constexpr float kFrame = 1.0f / 60.0f;

class BoardSystemsTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    // The log is static and so shared by the tests of the process; an entry left by an earlier
    // test would upset the exact comparisons and counts.
    ProbeView::Log().clear();
    for (const char* key : {"Crop", "UnidentifiedCrop", "Building", "Animal", "Decoration", "Tile"}) {
      RegisterProbeTemplate(key);
      ObjectPool::GetInstance().RegisterObject(key, key, 2);
    }
    // The effect is loaded by its path but pooled as "Merge", the name its entities carry in their
    // template. The merge particle test counts its frames against the 0.5 seconds given here.
    RegisterProbeTemplate("Particles/MergeFX", 0.5f);
    ObjectPool::GetInstance().RegisterObject("Particles/MergeFX", "Merge", 1);
    root = &GameObject::Create("GameController");
    // The order matters. ViewSystem comes first, so a new entity has its view when the systems
    // behind it place and sort it in the same frame. DestroyEntitySystem comes last, so an entity
    // that an earlier system marks, such as a merged crop, is gone by the end of that frame.
    systems.Add(*pool, std::make_shared<ViewSystem>(root))
        .Add(*pool, std::make_shared<AddObjectNameSystem>())
        .Add(*pool, std::make_shared<SelectionSystem>())
        .Add(*pool, std::make_shared<MergeHighlightSystem>())
        .Add(*pool, std::make_shared<PositionSystem>())
        .Add(*pool, std::make_shared<ScaleSystem>())
        .Add(*pool, std::make_shared<AngleSystem>())
        .Add(*pool, std::make_shared<PlacementSystem>())
        .Add(*pool, std::make_shared<MergeSystem>())
        .Add(*pool, std::make_shared<HarvestSystem>())
        .Add(*pool, std::make_shared<ComposterSystem>())
        .Add(*pool, std::make_shared<HarvestParticleSystem>())
        .Add(*pool, std::make_shared<ParticleDestroySystem>())
        .Add(*pool, std::make_shared<DestroyEntitySystem>());
    systems.Initialize();
    grid = MakeGrid({6, 6});
  }
  void TearDown() override {
    ProbeView::Log().clear();
    RulesFixture::TearDown();
  }

  // One frame of the schedule, then the engine's frame (tweens, tasks).
  void Frame() {
    // The engine steps last, so a tween or task started by the systems can begin to advance in the
    // same frame.
    systems.Execute();
    systems.Cleanup();
    Platform::Engine::Current().Step(kFrame);
  }

  Entity Crop(const std::string& id, int level, IntVector2 cell) {
    return CropUtils::CreateCropEntity(*pool, cell, CropUtils::CreateCropData(id, level, false));
  }
  // Gives null for an entity that is destroyed or has no view. Validity is tested first, so no
  // component is read from a destroyed entity.
  static GameObject* ViewObject(const Entity& e) {
    return e.valid() && e.hasView() ? &e.view().controller->gameObject() : nullptr;
  }
  // The key must be one registered in SetUp, as the result of Find is used unchecked. Tests
  // compare two readings rather than rely on a fixed pool size.
  size_t Idle(const std::string& key) { return ObjectPool::GetInstance().Find(key)->idleCount(); }
  GameObject* Container() { return root->FindChild("Game Views"); }

  // The board as "x,y id level" lines of the living items, by cell.
  std::vector<std::string> Board() {
    std::vector<std::string> out;
    // Rows are the outer loop, so the lines come as "0,0", "2,0", "3,3"; expected boards must be
    // written in that order.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        Entity e = GridUtils::ItemAt(grid, {x, y});
        // The origin test lists an item once even if it covers several cells, and items already
        // marked for destruction no longer count as living.
        if (!e.valid() || e.isDestroy() || !(e.gridElement().origin == IntVector2(x, y))) continue;
        std::string what = e.hasCrop() ? e.crop().data->id + " " + std::to_string(e.crop().data->level)
                           : e.hasBuilding() ? e.building().data->id + " " + std::to_string(e.building().data->level)
                                             : "other";
        out.push_back(std::to_string(x) + "," + std::to_string(y) + " " + what);
      }
    return out;
  }

  Platform::Ecs::Systems systems;
  GameObject* root = nullptr;
  // Tests that empty the pool between cases must make a new one, because the board is an entity
  // too and goes with the rest.
  Entity grid;
};

TEST_F(BoardSystemsTest, AViewIsTakenFromThePoolPlacedSortedAndGivenBackExactlyOnce) {
  Entity crop = Crop("tomato", 2, {1, 4});
  // Read before the first frame: creating the crop takes nothing from the pool, the view is
  // fetched only when the systems run.
  const size_t idle = Idle("Crop");
  Frame();
  GameObject* view = ViewObject(crop);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Idle("Crop"), idle - 1);
  EXPECT_EQ(view->parent(), Container()) << "under the views' container named after the pool";
  EXPECT_TRUE(view->activeInHierarchy());
  auto* link = view->GetComponent<Platform::Ecs::EntityLink>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->entity(), crop);
  EXPECT_EQ(view->transform().localPosition().x, crop.position().value.x);
  EXPECT_EQ(ProbeView::Log(), (std::vector<std::string>{"Crop.Show", "Crop.SetSortingOrder"}))
      << "shown and sorted in the frame its view came";

  // Moving the entity moves the view and sorts it again.
  crop.ReplacePosition({3, 2, 0});
  Frame();
  EXPECT_EQ(view->transform().localPosition().x, 3.0f);
  // One call came with the view and one with the move.
  EXPECT_EQ(ProbeView::CountOf("Crop.SetSortingOrder"), 2);

  // A single frame must undo everything: the entity dies, its link is cut, and the view is reset
  // once, switched off and moved back under the pool's root.
  crop.isDestroy(true);
  Frame();
  EXPECT_FALSE(crop.valid());
  EXPECT_EQ(Idle("Crop"), idle);
  EXPECT_FALSE(view->activeSelf());
  EXPECT_EQ(view->parent(), poolRoot.get());
  EXPECT_FALSE(link->linked());
  EXPECT_EQ(ProbeView::CountOf("Crop.Reset"), 1);

  // The next crop reuses the same object.
  Entity next = Crop("tomato", 2, {0, 0});
  Frame();
  EXPECT_EQ(ViewObject(next), view);
  // The link pointer fetched at the start is still good, since the object was reused and not
  // rebuilt.
  EXPECT_EQ(link->entity(), next);
}

TEST_F(BoardSystemsTest, AViewWhoseObjectWasDestroyedIsNeverCalledAgain) {
  Entity crop = Crop("tomato", 2, {1, 1});
  Frame();
  // Destroys the object behind the entity's back, so the entity still carries a view component
  // that leads nowhere. ViewOf must answer null for it, and neither the move nor the destruction
  // below may touch it.
  GameObject::DestroyImmediate(ViewObject(crop));
  EXPECT_EQ(RuleSupport::ViewOf(crop), nullptr);
  crop.ReplacePosition({2, 2, 0});
  crop.isDestroy(true);
  Frame();  // no call reaches the destroyed view
  EXPECT_FALSE(crop.valid());
  EXPECT_EQ(ProbeView::CountOf("Crop.Reset"), 0);
}

TEST_F(BoardSystemsTest, SelectionEnlargesOneItemAndBringsItToTheFront) {
  Entity a = Crop("tomato", 2, {0, 0});
  Entity b = Crop("tomato", 3, {1, 0});
  Frame();
  a.isSelected(true);
  b.isSelected(true);  // two in one frame: only the first is animated
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(ViewObject(a)->transform().localScale().x, SelectionSystem::kSelectedScale);
  EXPECT_EQ(a.view().controller->gameObject().GetComponent<ProbeView>()->layer, "Foreground");
  EXPECT_FLOAT_EQ(ViewObject(b)->transform().localScale().x, 1.0f);
  EXPECT_EQ(ViewObject(b)->GetComponent<ProbeView>()->layer, "Default");

  // Item b keeps its selected flag here; only a is released and shrinks back to its normal scale
  // and layer.
  a.isSelected(false);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(ViewObject(a)->transform().localScale().x, 1.0f);
  EXPECT_EQ(ViewObject(a)->GetComponent<ProbeView>()->layer, "Default");

  // An item destroyed while selected has no view to animate.
  b.isDestroy(true);
  Frame();
  Frame();
  EXPECT_FALSE(b.valid());
}

TEST_F(BoardSystemsTest, AMergeParticleIsDestroyedOneDurationAfterItAppeared) {
  Crop("tomato", 2, {0, 0});
  Entity dropped = Crop("tomato", 2, {1, 0});
  Frame();
  const size_t idle = Idle("Merge");
  // Two tomatoes of level 2 merge, and the merge creates the effect as an entity of its own.
  dropped.AddPlacement(grid, {0, 0});
  Frame();
  auto particles = pool->GetGroup(GameMatcher::Template())->GetEntities();
  // Starts out invalid, so the assertion below fails if no entity with that template is found.
  Entity effect;
  for (Entity e : particles)
    if (e.template_().name == "Merge") effect = e;
  ASSERT_TRUE(effect.valid());
  // MergeSystem runs behind ViewSystem, so the effect made in the last frame is given its view
  // only in this one.
  Frame();  // the view comes, the destruction is scheduled
  EXPECT_EQ(Idle("Merge"), idle - 1);
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_TRUE(effect.valid()) << "0.42 s of a 0.5 s effect";
  // That makes 35 frames since the view came, about 0.58 seconds and past the effect's 0.5.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(effect.valid());
  EXPECT_EQ(Idle("Merge"), idle);
}

TEST_F(BoardSystemsTest, TearDownDestroysEveryViewedEntityAndKeepsTheOthers) {
  Crop("tomato", 2, {0, 0});
  Crop("wheat", 2, {1, 0});
  // The tick and the input status have no view, so they must outlive the teardown that removes the
  // two crops.
  pool->ReplaceTick(5);
  pool->ReplaceInputStatus("gridSelecting");
  Frame();
  const size_t idle = Idle("Crop");
  systems.TearDown();
  EXPECT_EQ(pool->GetGroup(GameMatcher::View())->count(), 0);
  EXPECT_EQ(Idle("Crop"), idle + 2);
  EXPECT_TRUE(pool->hasTick());
  EXPECT_TRUE(pool->hasInputStatus());
  EXPECT_TRUE(grid.valid()) << "the board has no view here";
}

// Drops: where an item lands, and what the board holds afterwards.
TEST_F(BoardSystemsTest, DropsMoveMergeSwapOrPutBack) {
  // Taken from the configuration, so the case at the highest level follows the balance instead of
  // a number written here.
  const int top = config->crops.at("tomato").maxLevel;
  struct Case {
    std::string what;
    int level;        // of the dropped tomato at (0, 0)
    std::string other;  // what stands at (2, 0): "", "tomato N", "corn N"
    IntVector2 cell;  // where it is dropped
    // Makes the target tile neither bought nor unlocked before the drop; the item must then return
    // to its old cell.
    bool lockCell;
    // The whole board afterwards, in the row order of Board(), so a lost or doubled item fails the
    // case as well.
    std::vector<std::string> board;
    // Empty means that no sound at all may play.
    std::string sound;
  };
  const std::string t = std::to_string(top);
  const std::vector<Case> cases = {
      {"empty bought cell", 2, "", {3, 3}, false, {"3,3 tomato 2"}, "cropplanted"},
      {"own cell", 2, "", {0, 0}, false, {"0,0 tomato 2"}, "cropplanted"},
      {"like item, same level", 2, "tomato 2", {2, 0}, false, {"2,0 tomato 3"}, "cropmerged"},
      {"like item at max level", top, "tomato " + t, {2, 0}, false, {"0,0 tomato " + t, "2,0 tomato " + t}, ""},
      {"unlike item", 2, "wheat 3", {2, 0}, false, {"0,0 wheat 3", "2,0 tomato 2"}, ""},
      {"seeds never merge", 1, "tomato 1", {2, 0}, false, {"0,0 tomato 1", "2,0 tomato 1"}, ""},
      {"locked cell", 2, "", {4, 4}, true, {"0,0 tomato 2"}, "cropplanted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pool->DestroyAllEntities();
    // Lets the systems run once on the emptied pool before the next case builds its board.
    Frame();
    grid = MakeGrid({6, 6});
    if (c.lockCell) {
      Tile(grid, c.cell.x, c.cell.y)->isBought = false;
      Tile(grid, c.cell.x, c.cell.y)->isUnlocked = false;
    }
    Entity dropped = Crop("tomato", c.level, {0, 0});
    if (!c.other.empty()) {
      // Splits "wheat 3" at index 5 into the id "wheat" and the level 3.
      const auto space = c.other.find(' ');
      Crop(c.other.substr(0, space), std::stoi(c.other.substr(space + 1)), {2, 0});
    }
    // Both items get their views before the drop. The sounds are cleared after this frame, so only
    // those of the drop are counted.
    Frame();
    sounds.Clear();
    dropped.AddPlacement(grid, c.cell);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Board(), c.board);
    // With no sound expected both sides are 0 and this line proves nothing; the check below covers
    // that case.
    EXPECT_EQ(c.sound.empty() ? 0 : sounds.Count(c.sound), c.sound.empty() ? 0 : 1);
    if (c.sound.empty()) {
      EXPECT_TRUE(sounds.lines.empty()) << sounds.lines.front();
    }
    EXPECT_EQ(pool->GetGroup(GameMatcher::Placement())->count(), 0) << "every request is consumed";
    // Every item's view stands where its entity says.
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities())
      EXPECT_EQ(ViewObject(e)->transform().localPosition().x,
                GridUtils::GetWorldCenterOfNodes(grid.gridConfig(), e.gridElement().origin, e.gridElement().size).x);
  }
}

TEST_F(BoardSystemsTest, ACropMergeCountsOnceAndRaisesTheMergeEventOnce) {
  int merges = 0;
  auto sub = MergeSystem::OnMerge().Subscribe([&] { ++merges; });
  Entity target = Crop("tomato", 2, {2, 0});
  Entity dropped = Crop("tomato", 2, {0, 0});
  Frame();
  dropped.AddPlacement(grid, {2, 0});
  Frame();
  EXPECT_EQ(merges, 1);
  EXPECT_EQ(session->calls.Count("IncreaseMergeCount"), 1);
  // The item that was dropped on survives and rises from 2 to 3, while the dropped one is
  // destroyed. That is why just one view is reset.
  EXPECT_EQ(target.crop().data->level, 3);
  EXPECT_FALSE(dropped.valid());
  EXPECT_EQ(ProbeView::CountOf("Crop.Reset"), 1);
}

TEST_F(BoardSystemsTest, CraftingBuildingsShowThePopupAndTradePlaces) {
  Entity a = BuildingUtils::CreateBuildingEntity(*pool, {0, 0}, BuildingUtils::CreateBuildingData("bakery", 1));
  Entity b = BuildingUtils::CreateBuildingEntity(*pool, {2, 2}, BuildingUtils::CreateBuildingData("bakery", 1));
  // Clears the construction state on both, so that the recipe given to b is what marks the pair as
  // busy.
  a.building().data->isUnderConstruction = b.building().data->isUnderConstruction = false;
  // An empty recipe is enough to count as crafting.
  b.building().data->activeRecipe = std::make_shared<RecipeData>();
  Frame();
  // Kept before the drop, because the swap changes b's origin to (0, 0).
  const IntVector2 bOrigin = b.gridElement().origin;
  a.AddPlacement(grid, bOrigin);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(ui->calls.Has("ShowCustomPopup Can't merge active buildings!|Cannot merge buildings while they are "
                            "crafting! Please try again later.|-|okay|500|close"));
  EXPECT_TRUE(a.gridElement().origin == bOrigin);
  EXPECT_TRUE(b.gridElement().origin == IntVector2(0, 0));
  EXPECT_FLOAT_EQ(ViewObject(b)->transform().localPosition().x, b.position().value.x) << "the swap tween ended there";
  // Runs the callback the popup was given for its second option, which must close the menu.
  ui->lastOption2();
  EXPECT_TRUE(menus->calls.Has("Pop"));
}

TEST_F(BoardSystemsTest, HighlightDimsWhatCannotMergeWithTheHeldItem) {
  const int top = config->crops.at("tomato").maxLevel;
  struct Case {
    std::string held;  // "tomato N" or "decoration"
    // One entry for each item in others, in the same order. Only an equal crop of equal level
    // stays bright, and not even that one if the held item is a seed or at its highest level.
    std::vector<bool> bright;  // tomato 2, tomato 3, wheat 2, seed tomato 1
  };
  const std::vector<Case> cases = {
      {"tomato 2", {true, false, false, false}},
      {"tomato 1", {false, false, false, false}},
      {"tomato " + std::to_string(top), {false, false, false, false}},
      {"decoration", {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    pool->DestroyAllEntities();
    Frame();
    grid = MakeGrid({6, 6});
    std::vector<Entity> others = {Crop("tomato", 2, {0, 0}), Crop("tomato", 3, {1, 0}), Crop("wheat", 2, {2, 0}),
                                  Crop("tomato", 1, {3, 0})};
    // "tomato " has seven characters, so substr(7) leaves the level. The held item stands in the
    // far corner, away from the four it is compared with.
    Entity held = c.held == "decoration"
                      ? DecorationUtils::CreateDecorationEntity(*pool, {5, 5}, DecorationUtils::CreateDecorationData(
                                                                                   config->decoration.begin()->first))
                      : Crop("tomato", std::stoi(c.held.substr(7)), {5, 5});
    Frame();
    held.isSelected(true);
    Frame();
    for (size_t i = 0; i < others.size(); ++i)
      EXPECT_EQ(ViewObject(others[i])->GetComponent<ProbeView>()->active, c.bright[i]) << i;
    held.isSelected(false);
    Frame();
    // Releasing the item must light up all four again, also those that were dimmed.
    for (auto& o : others) EXPECT_TRUE(ViewObject(o)->GetComponent<ProbeView>()->active);
  }
}

TEST_F(BoardSystemsTest, HarvestAndCompostRequestsAreConsumed) {
  int harvests = 0;
  auto sub = HarvestSystem::OnHarvest().Subscribe([&] { ++harvests; });
  Entity animal = AnimalUtils::CreateAnimalEntity(*pool, {0, 0}, AnimalUtils::CreateAnimalData("chicken"));
  Entity building = BuildingUtils::CreateBuildingEntity(*pool, {2, 2}, BuildingUtils::CreateBuildingData("bakery", 1));
  Frame();
  // The flag is a request: the system must take it off again, or the next frame would harvest once
  // more.
  animal.isHarvest(true);
  Frame();
  EXPECT_FALSE(animal.isHarvest());
  EXPECT_EQ(harvests, 1) << "raised with nothing to collect too";
  // Read after the harvest, so that the comparison covers the composting alone.
  const int gold = player->softCurrency;
  building.isCompost(true);
  Frame();
  EXPECT_FALSE(building.valid());
  EXPECT_FALSE(GridUtils::ItemAt(grid, {2, 2}).valid());
  EXPECT_EQ(player->softCurrency, gold) << "no reward";
}

TEST_F(BoardSystemsTest, NamesAnglesAndHarvestMaterialsReachTheViews) {
  Entity crop = Crop("tomato", 2, {1, 1});
  // Built by hand with a position, a template and a product, which is what the material system
  // needs to find a particle view to dress.
  Entity effect = pool->CreateEntity();
  effect.AddPosition({0, 0, 0});
  effect.AddTemplate("Merge");
  effect.AddHarvestParticle("tomato");
  Frame();
  // Added once the view exists, so this shows that a later change reaches a view already on the
  // board.
  crop.AddObjectName("Tomato on 1,1");
  crop.AddAngle({0, 0, 30});
  Frame();
  EXPECT_EQ(ViewObject(crop)->name(), "Tomato on 1,1");
  EXPECT_FLOAT_EQ(ViewObject(crop)->transform().rotation(), 30.0f);
  auto* renderer = ViewObject(effect)->GetComponent<Platform::ParticleSystemRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->material, ProductVisualFactory::Instance().GetCropHarvesMaterial("tomato"));
}

}  // namespace
