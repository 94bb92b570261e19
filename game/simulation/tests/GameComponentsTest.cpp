/*
 * Checks the typed layer over the entity pools: component ids and their tables, cached matchers
 * and groups, the accessors that add, replace and remove components on an entity, and the pool's
 * own accessors for components that exist once. SetUp builds new pools before a test and keeps a
 * plain pointer to the game pool. That pointer belongs to the pools of the latest SetAllPools
 * call, so code that calls it again has to fetch the pool anew. Several checks compare addresses
 * instead of values, because the reuse of matchers, groups and component instances is part of what
 * is promised.
 */
#include <gtest/gtest.h>

#include "game/simulation/components/GameComponents.h"

using namespace TarvellGames::Sowmere;
using Platform::Ecs::EcsError;

namespace {

class GameComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
  }
  // Not owned: the shared Pools object holds the pool.
  Pool* pool = nullptr;
};

TEST_F(GameComponentsTest, IdsNamesAndTypes) {
  // An id is an index into both tables, so the total, the two table sizes and the pool's own count
  // have to move together when a component is added.
  EXPECT_EQ(GameComponentIds::TotalComponents, 33);
  ASSERT_EQ(GameComponentIds::componentNames.size(), 33u);
  ASSERT_EQ(GameComponentIds::componentTypes.size(), 33u);
  EXPECT_EQ(GameComponentIds::componentNames[GameComponentIds::Angle], "Angle");
  EXPECT_EQ(GameComponentIds::componentNames[GameComponentIds::Template], "Template");
  EXPECT_EQ(GameComponentIds::componentNames[GameComponentIds::UnidentifiedSeed], "UnidentifiedSeed");
  EXPECT_EQ(GameComponentIds::componentNames[GameComponentIds::View], "View");
  EXPECT_EQ(GameComponentIds::componentTypes[GameComponentIds::Tick], std::type_index(typeid(TickComponent)));
  EXPECT_EQ(pool->name(), "Game");
  EXPECT_EQ(pool->totalComponents(), 33);
  EXPECT_EQ(Pools::sharedInstance().newPool->name(), "NewPool");
  EXPECT_EQ(Pools::sharedInstance().newPool->totalComponents(), 0);
  auto all = Pools::sharedInstance().allPools();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], Pools::sharedInstance().game.get());
  EXPECT_EQ(all[1], Pools::sharedInstance().newPool.get());
  // The number behind the enumerator is pinned, so inserting a status before it makes this fail.
  EXPECT_EQ(static_cast<int>(GameStatus::FAILED), 2);
  EXPECT_EQ(InputStatus::GRID_SELECTING, "gridSelecting");
}

TEST_F(GameComponentsTest, MatchersAreCachedAndShareGroups) {
  // The addresses are compared: a second call has to return the same matcher object, not an equal
  // one.
  EXPECT_EQ(&GameMatcher::Crop(), &GameMatcher::Crop());
  EXPECT_EQ(GameMatcher::Crop().ToString(), "AllOf(Crop)");
  EXPECT_EQ(pool->GetGroup(GameMatcher::Crop()), pool->GetGroup(GameMatcher::Crop()));
  auto items = pool->GetGroup(Platform::Ecs::Matcher::AllOf({GameMatcher::View()})
                                  .WithAnyOf({GameMatcher::Crop(), GameMatcher::UnidentifiedCrop(),
                                              GameMatcher::Building(), GameMatcher::Animal(), GameMatcher::Decoration()}));
  // The matcher puts its members in an order of its own: Crop was given first, yet Animal is
  // printed first. Two matchers written in different orders can so describe the same set.
  EXPECT_EQ(items->matcher().ToString(), "AllOf(View).AnyOf(Animal, Building, Crop, Decoration, UnidentifiedCrop)");
  Entity e = pool->CreateEntity();
  // The view is null and the entity still matches, since a group asks whether a component is
  // present and not what it holds.
  e.AddView(nullptr).AddDecoration(std::make_shared<DecorationGridData>());
  EXPECT_TRUE(items->ContainsEntity(e));
}

TEST_F(GameComponentsTest, DataAccessorsFillChainAndReuseReleasedInstances) {
  Entity grid = pool->CreateEntity();
  Entity e = pool->CreateEntity();
  // The adders return the entity, which is what lets them be chained.
  e.AddGridElement(grid, {2, 3}, {1, 1}).AddPosition({1, 2, 0}).AddTemplate("Crop");
  EXPECT_EQ(e.gridElement().gridEntity, grid);
  EXPECT_EQ(e.gridElement().origin, IntVector2(2, 3));
  EXPECT_EQ(e.template_().name, "Crop");
  EXPECT_TRUE(e.hasTemplate());
  // Adding is strict and refuses a component that is already there; ReplacePosition below is the
  // call that overwrites one.
  EXPECT_THROW(e.AddPosition({0, 0, 0}), Platform::Ecs::EntityAlreadyHasComponentError);
  EXPECT_THROW(e.RemoveCrop(), Platform::Ecs::EntityDoesNotHaveComponentError);
  EXPECT_THROW(e.crop(), Platform::Ecs::EntityDoesNotHaveComponentError);
  e.ReplacePosition({5, 5, 0});
  EXPECT_EQ(e.position().value, Platform::Vector3(5, 5, 0));

  auto data = std::make_shared<CropGridData>();
  e.AddCrop(data);
  // The address is kept to recognise the instance later. After the removal it is compared but not
  // read.
  CropComponent* released = &e.crop();
  e.RemoveCrop();
  Entity other = pool->CreateEntity();
  auto next = std::make_shared<CropGridData>();
  other.AddCrop(next);
  EXPECT_EQ(&other.crop(), released) << "the released instance comes back";
  EXPECT_EQ(other.crop().data, next) << "with every field overwritten";

  // A component may hold an entity that dies.
  Entity target = pool->CreateEntity();
  e.AddMerge(target);
  pool->DestroyEntity(target);
  // The handle kept in the component turns invalid when its entity dies, and a has-query on it
  // answers false instead of throwing.
  EXPECT_FALSE(e.merge().otherEntity.valid());
  EXPECT_FALSE(e.merge().otherEntity.hasCrop());

  GridConfigComponent& cfg = grid.AddGridConfig({7, 7}, {1, 1}, {0, 0}, {0, 0}).gridConfig();
  // The copy is a separate object, so shrinking its grid to 1 by 1 leaves the entity's 7 by 7
  // untouched.
  GridConfigComponent copy = cfg.ShallowCopy();
  copy.gridSize = {1, 1};
  EXPECT_EQ(grid.gridConfig().gridSize, IntVector2(7, 7));
}

TEST_F(GameComponentsTest, FlagWritesActOnlyOnAChangeWithOneSharedInstance) {
  auto selected = pool->GetGroup(GameMatcher::Selected());
  // One counter takes both additions and removals. Clearing an absent flag leaves it at 0, setting
  // the flag twice brings it to 1, and clearing it twice brings it to 2.
  int events = 0;
  auto a = selected->OnEntityAdded().Subscribe([&](auto&&...) { ++events; });
  auto r = selected->OnEntityRemoved().Subscribe([&](auto&&...) { ++events; });
  Entity e = pool->CreateEntity();
  e.isSelected(false);
  EXPECT_EQ(events, 0);
  e.IsSelected(true).IsSelected(true);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(e.isSelected());
  e.isSelected(false);
  e.isSelected(false);
  EXPECT_EQ(events, 2);

  Entity f = pool->CreateEntity();
  e.IsDestroy(true);
  f.IsDestroy(true);
  // A flag carries no data, so both entities point at one static instance.
  EXPECT_EQ(&e.Get<DestroyComponent>(GameComponentIds::Destroy), &Entity::destroyComponent);
  EXPECT_EQ(&f.Get<DestroyComponent>(GameComponentIds::Destroy), &Entity::destroyComponent);
  f.isDestroy(false);
  // The shared instance must not enter the reuse list on removal, as it still serves the other
  // entity.
  EXPECT_EQ(pool->cachedComponentCount(GameComponentIds::Destroy), 0u);
}

TEST_F(GameComponentsTest, UniqueComponentsOnThePool) {
  EXPECT_FALSE(pool->hasTick());
  // With no tick yet, the entity lookup gives a null entity and does not throw.
  EXPECT_TRUE(pool->tickEntity().isNull());
  pool->ReplaceTick(5);
  EXPECT_EQ(pool->tick().value, 5u);
  Entity first = pool->tickEntity();
  pool->ReplaceTick(6);
  // A second replace writes to the entity that already holds the tick, so handles to it stay good.
  EXPECT_EQ(pool->tickEntity(), first);
  EXPECT_EQ(pool->tick().value, 6u);
  EXPECT_EQ(pool->GetGroup(GameMatcher::Tick())->count(), 1);

  pool->SetInputStatus(InputStatus::NONE);
  // A try block is used because the message and the hint are both read from the error; FAIL
  // catches the case where nothing is thrown.
  try {
    pool->SetInputStatus(InputStatus::NONE);
    FAIL();
  } catch (const EcsError& e) {
    EXPECT_EQ(e.message(),
              "Could not set inputStatus!\nGame already has an entity with TarvellGames.Sowmere.InputStatusComponent!");
    EXPECT_EQ(e.hint(),
              "You should check if the pool already has a inputStatusEntity before setting it or use "
              "pool.ReplaceInputStatus().");
  }
  EXPECT_EQ(pool->GetGroup(GameMatcher::InputStatus())->count(), 1);
  EXPECT_EQ(pool->inputStatus().status, "none");

  // Two rewards through the pool's replace keep one boost entity.
  pool->ReplaceSeedBoost(300);
  Entity boost = pool->seedBoostEntity();
  // The extra component shows how far the removal goes: if only the boost were taken off, the
  // entity would live on with its position.
  boost.AddPosition({0, 0, 0});
  pool->ReplaceSeedBoost(300);
  EXPECT_EQ(pool->GetGroup(GameMatcher::SeedBoost())->count(), 1);
  pool->RemoveSeedBoost();
  EXPECT_FALSE(pool->hasSeedBoost());
  EXPECT_FALSE(boost.valid()) << "the whole entity is destroyed";
  pool->RemoveSeedBoost();  // none: nothing happens

  // A second unique entity made behind the pool's back is the framework's error.
  pool->CreateEntity().AddHarvestAccelerate(1);
  pool->CreateEntity().AddHarvestAccelerate(2);
  // Even the has-query throws here, since two holders of a unique component leave it without a
  // single entity to answer for.
  EXPECT_THROW(pool->hasHarvestAccelerate(), Platform::Ecs::GroupSingleEntityError);
  EXPECT_THROW(pool->grid(), Platform::Ecs::EntityIsNotEnabledError) << "no grid entity";
}

TEST_F(GameComponentsTest, SetAllPoolsAgainStartsEmpty) {
  // The tick is put in the old pool, so finding none afterwards proves that the unique lookup
  // starts afresh too.
  pool->CreateEntity().AddTick(1);
  Pools::sharedInstance().SetAllPools();
  EXPECT_EQ(Pools::sharedInstance().game->count(), 0);
  EXPECT_FALSE(Pools::sharedInstance().game->hasTick());
}

}  // namespace
