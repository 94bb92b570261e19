/*
 * Exercises an entity-component store from single slots up to whole systems. A pool creates
 * entities whose numbered slots hold component pointers; groups follow slot changes through a
 * matcher and announce them; collectors gather entities from those announcements; systems hand the
 * gathered entities to reactive code. Groups and collectors are usually set up before the changes
 * they should see, and released components and entity records are reused, so many tests check that
 * old handles and pointers never stand for new content.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ecs/Collector.h"
#include "platform/ecs/EntityLink.h"
#include "platform/ecs/Pool.h"
#include "platform/ecs/Systems.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform::Ecs;

namespace {

struct Position : IComponent {
  float x = 0, y = 0;
};
struct Speed : IComponent {
  float v = 0;
};
struct Tag : IComponent {};
struct Name : IComponent {
  std::string text;
};

// The values are slot numbers and also positions in the name and type lists of MakePool, so all
// three must keep the same order. kTotal is 4, the number of slots.
enum : int { kPosition, kSpeed, kTag, kName, kTotal };

Tag& SharedTag() {
  static Tag tag;  // flags are one shared instance, never cached
  return tag;
}

// The names appear in the text of entities and matchers. The type list is what lets the pool
// refuse a component type that does not belong to an id.
std::unique_ptr<Pool> MakePool() {
  return std::make_unique<Pool>("Test", kTotal, std::vector<std::string>{"Position", "Speed", "Tag", "Name"},
                                std::vector<std::type_index>{typeid(Position), typeid(Speed), typeid(Tag),
                                                             typeid(Name)});
}

// CreateComponent may return a released instance that still has its former values, so both fields
// are written each time.
Position* NewPosition(Pool& pool, float x, float y = 0) {
  auto* p = pool.CreateComponent<Position>(kPosition);
  p->x = x;
  p->y = y;
  return p;
}

// Turns group events into text lines. The callbacks capture this, so a log must not be copied or
// moved once it watches a group. The subscriptions are stored beside the lines.
struct EventLog {
  std::vector<std::string> lines;
  std::vector<Platform::Subscription> connections;
  // A line holds the event, the creation index, the component id and the component's value. The
  // value is turned into text inside the callback, because a replaced or removed instance can be
  // reused and overwritten later.
  void Watch(Group& g) {
    connections.push_back(g.OnEntityAdded().Subscribe([this](Group&, const Entity& e, int i, IComponent* c) {
      lines.push_back("added " + std::to_string(e.creationIndex()) + " " + std::to_string(i) + " " + Describe(c));
    }));
    connections.push_back(g.OnEntityRemoved().Subscribe([this](Group&, const Entity& e, int i, IComponent* c) {
      lines.push_back("removed " + std::to_string(e.creationIndex()) + " " + std::to_string(i) + " " + Describe(c));
    }));
    connections.push_back(
        g.OnEntityUpdated().Subscribe([this](Group&, const Entity& e, int i, IComponent* a, IComponent* b) {
          lines.push_back("updated " + std::to_string(e.creationIndex()) + " " + std::to_string(i) + " " +
                          Describe(a) + "->" + Describe(b));
        }));
  }
  // Tries one type after another. A null pointer fails each cast and gives "?", as does a Name.
  // Floats are cut to whole numbers to keep the expected lines short.
  static std::string Describe(IComponent* c) {
    if (auto* p = dynamic_cast<Position*>(c)) return "x=" + std::to_string(static_cast<int>(p->x));
    if (auto* s = dynamic_cast<Speed*>(c)) return "v=" + std::to_string(static_cast<int>(s->v));
    if (dynamic_cast<Tag*>(c)) return "tag";
    return "?";
  }
};

TEST(EcsEntity, SlotsAddGetReplaceRemoveAndTheirErrors) {
  auto pool = MakePool();
  Entity e = pool->CreateEntity();
  EXPECT_FALSE(e.HasComponent(kPosition));
  EXPECT_THROW(e.GetComponent(kPosition), EntityDoesNotHaveComponentError);
  EXPECT_THROW(e.RemoveComponent(kPosition), EntityDoesNotHaveComponentError);

  e.AddComponent(kPosition, NewPosition(*pool, 3));
  EXPECT_TRUE(e.HasComponent(kPosition));
  EXPECT_EQ(e.Get<Position>(kPosition).x, 3);
  // The slot already holds x = 3, so adding x = 4 must throw before anything is stored.
  EXPECT_THROW(e.AddComponent(kPosition, NewPosition(*pool, 4)), EntityAlreadyHasComponentError);
  EXPECT_EQ(e.Get<Position>(kPosition).x, 3) << "a failed add leaves the slot alone";

  // Replace adds when empty, swaps when filled.
  auto* s = pool->CreateComponent<Speed>(kSpeed);
  s->v = 2;
  e.ReplaceComponent(kSpeed, s);
  EXPECT_EQ(e.Get<Speed>(kSpeed).v, 2);
  e.ReplaceComponent(kPosition, NewPosition(*pool, 9));
  EXPECT_EQ(e.Get<Position>(kPosition).x, 9);
  EXPECT_EQ(e.ToString(), "Entity_0(Position, Speed)");
  EXPECT_EQ(e.GetComponentIndices(), (std::vector<int>{kPosition, kSpeed}));

  e.RemoveComponent(kPosition);
  EXPECT_FALSE(e.HasComponent(kPosition));
  // Valid ids are 0 to 3. Adding with one outside that range is a setup error, not a missing
  // component.
  EXPECT_THROW(e.AddComponent(99, &SharedTag()), PoolSetupError);
}

TEST(EcsEntity, HandlesOfDestroyedEntitiesStayInvalidWhenStorageIsReused) {
  auto pool = MakePool();
  Entity old = pool->CreateEntity();
  old.AddComponent(kTag, &SharedTag());
  Entity copy = old;
  pool->DestroyEntity(old);
  EXPECT_FALSE(copy.valid());
  EXPECT_FALSE(copy);
  // A dead handle is not a null one: it was given to an entity once, while a null handle never
  // named any.
  EXPECT_FALSE(copy.isNull());
  EXPECT_FALSE(copy.HasComponent(kTag)) << "has-queries on a dead handle answer false";
  EXPECT_THROW(copy.AddComponent(kTag, &SharedTag()), EntityIsNotEnabledError);
  EXPECT_THROW(copy.GetComponent(kTag), EntityIsNotEnabledError);
  // Once destruction has finished, a second destroy is an error; a listener that calls it during
  // destruction is treated differently, as a later test shows.
  EXPECT_THROW(pool->DestroyEntity(copy), PoolDoesNotContainEntityError);

  // The storage comes back for new entities; the old handle must not see them.
  std::vector<Entity> fresh;
  // Several creations are used so that the check does not depend on which of them takes the freed
  // record.
  for (int i = 0; i < 8; ++i) fresh.push_back(pool->CreateEntity());
  for (auto& f : fresh) {
    EXPECT_TRUE(f.valid());
    // Equality has to tell entities apart even when they use the same record, so comparing record
    // addresses alone would not be enough.
    EXPECT_NE(f, copy);
    f.AddComponent(kTag, &SharedTag());
  }
  EXPECT_FALSE(copy.valid());
  EXPECT_FALSE(copy.HasComponent(kTag));

  // A handle survives its pool.
  pool.reset();
  EXPECT_FALSE(fresh[0].valid());
  EXPECT_FALSE(fresh[0].HasComponent(kTag));
}

TEST(EcsPool, ReleasedInstancesAreReusedPerIdAndSharedOnesAreNot) {
  auto pool = MakePool();
  Entity a = pool->CreateEntity();
  Entity b = pool->CreateEntity();
  auto* first = NewPosition(*pool, 1);
  a.AddComponent(kPosition, first);
  a.RemoveComponent(kPosition);
  // Removing a component hands its instance to the cache of that id, from which the next
  // CreateComponent takes it.
  EXPECT_EQ(pool->cachedComponentCount(kPosition), 1u);
  auto* again = pool->CreateComponent<Position>(kPosition);
  EXPECT_EQ(again, first) << "the most recently released instance comes back";
  again->x = 5;
  b.AddComponent(kPosition, again);

  // Replace releases the previous instance.
  auto* next = NewPosition(*pool, 6);
  b.ReplaceComponent(kPosition, next);
  auto* back = pool->CreateComponent<Position>(kPosition);
  EXPECT_EQ(back, first);
  a.AddComponent(kPosition, back);  // an instance made is always added

  // Shared flag instances never go through the cache.
  a.AddComponent(kTag, &SharedTag());
  b.AddComponent(kTag, &SharedTag());
  EXPECT_EQ(&a.Get<Tag>(kTag), &b.Get<Tag>(kTag));
  a.RemoveComponent(kTag);
  EXPECT_EQ(pool->cachedComponentCount(kTag), 0u);
  // The id was registered with Position, so asking for a Speed under it is refused.
  EXPECT_THROW(pool->CreateComponent<Speed>(kPosition), PoolSetupError) << "wrong type for the id";
}

TEST(EcsPool, SetupNeedsOneNamePerId) {
  // Three ids with two names, and one id with two types, are both refused. The type list may be
  // left out, but when given it must match the number of ids. A pool with no ids at all is legal.
  EXPECT_THROW(Pool("P", 3, {"A", "B"}), PoolSetupError);
  EXPECT_THROW(Pool("P", 1, {"A"}, {typeid(int), typeid(int)}), PoolSetupError);
  Pool empty("NewPool", 0, {}, {});
  EXPECT_EQ(empty.totalComponents(), 0);
  EXPECT_EQ(empty.CreateEntity().totalComponents(), 0);
}

TEST(EcsGroup, EqualMatchersShareOneGroupFilledInJoinOrder) {
  auto pool = MakePool();
  Entity e0 = pool->CreateEntity();
  Entity e1 = pool->CreateEntity();
  Entity e2 = pool->CreateEntity();
  // This entity matches before the group exists. The group must pick it up when it is created, so
  // it comes first.
  e2.AddComponent(kPosition, NewPosition(*pool, 2)).AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
  auto g = pool->GetGroup(Matcher::AllOf({kSpeed, kPosition}));
  // Order and duplicates in a matcher do not count: Speed, Position and Position, Speed, Position
  // select the same group object.
  EXPECT_EQ(g, pool->GetGroup(Matcher::AllOf({kPosition, kSpeed, kPosition})));
  EXPECT_NE(g, pool->GetGroup(Matcher::AllOf({kPosition})));
  // An entity joins at the moment its last required component arrives, whichever one that is.
  e0.AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed)).AddComponent(kPosition, NewPosition(*pool, 0));
  e1.AddComponent(kPosition, NewPosition(*pool, 1)).AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
  auto list = g->GetEntities();
  ASSERT_EQ(list.size(), 3u);
  // The order is by joining (e2, e0, e1), not by creation (e0, e1, e2).
  EXPECT_EQ(list[0], e2);
  EXPECT_EQ(list[1], e0);
  EXPECT_EQ(list[2], e1);

  // Leaving and joining again moves an entity to the end.
  e2.RemoveComponent(kSpeed);
  e2.AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
  // e2 left and came back, so the order is now e0, e1, e2, while the list taken earlier keeps the
  // old order.
  auto again = g->GetEntities();
  EXPECT_EQ(again[0], e0);
  EXPECT_EQ(again[2], e2);
  EXPECT_EQ(list.size(), 3u) << "an earlier snapshot does not change";
  EXPECT_EQ(list[0], e2);
}

TEST(EcsGroup, AnyOfAndNoneOf) {
  auto pool = MakePool();
  // With Position alone the entity is in the none-of group only. Name then satisfies the any-of
  // part, and Tag finally breaks the none-of part. An any-of id can let an entity in, and adding a
  // none-of id can put it out.
  auto any = pool->GetGroup(Matcher::AllOf({kPosition}).WithAnyOf({kSpeed, kName}));
  auto none = pool->GetGroup(Matcher::AllOf({kPosition}).NoneOf({kTag}));
  Entity a = pool->CreateEntity();
  a.AddComponent(kPosition, NewPosition(*pool, 0));
  EXPECT_FALSE(any->ContainsEntity(a));
  EXPECT_TRUE(none->ContainsEntity(a));
  a.AddComponent(kName, pool->CreateComponent<Name>(kName));
  EXPECT_TRUE(any->ContainsEntity(a));
  a.AddComponent(kTag, &SharedTag());
  EXPECT_FALSE(none->ContainsEntity(a));
  EXPECT_EQ(any->matcher().ToString(), "AllOf(Position).AnyOf(Speed, Name)");
  EXPECT_EQ(none->matcher().ToString(), "AllOf(Position).NoneOf(Tag)");
}

TEST(EcsGroup, AnnouncesAddedRemovedWithOldComponentAndReplaceAsReentry) {
  auto pool = MakePool();
  auto g = pool->GetGroup(Matcher::AllOf({kPosition}));
  // Declared after the pool and the group, so it is destroyed before them.
  EventLog log;
  log.Watch(*g);
  Entity e = pool->CreateEntity();
  e.AddComponent(kPosition, NewPosition(*pool, 1));
  // Kept in a variable so that the second replace can pass the very instance already in the slot.
  // Even that is announced in full as removed, added and updated, which lets code touch a
  // component to trigger its listeners.
  auto* same = NewPosition(*pool, 2);
  e.ReplaceComponent(kPosition, same);
  e.ReplaceComponent(kPosition, same);
  e.AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));  // not the group's id: silent
  e.RemoveComponent(kPosition);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "added 0 0 x=1",
                           "removed 0 0 x=1", "added 0 0 x=2", "updated 0 0 x=1->x=2",
                           "removed 0 0 x=2", "added 0 0 x=2", "updated 0 0 x=2->x=2",
                           "removed 0 0 x=2",
                       }));
}

TEST(EcsGroup, SingleEntityIsNoneOneOrAnError) {
  auto pool = MakePool();
  auto g = pool->GetGroup(Matcher::AllOf({kName}));
  // No member gives a null handle and one gives that entity; from two on the question has no
  // single answer and throws.
  EXPECT_TRUE(g->GetSingleEntity().isNull());
  Entity a = pool->CreateEntity();
  a.AddComponent(kName, pool->CreateComponent<Name>(kName));
  EXPECT_EQ(g->GetSingleEntity(), a);
  pool->CreateEntity().AddComponent(kName, pool->CreateComponent<Name>(kName));
  EXPECT_THROW(g->GetSingleEntity(), GroupSingleEntityError);
}

TEST(EcsPool, DestroyRemovesComponentsOneByOneAnnouncingEach) {
  auto pool = MakePool();
  auto g = pool->GetGroup(Matcher::AllOf({kPosition}));
  Entity e = pool->CreateEntity();
  // Position has the lower id and is removed first, so the tag is still in its slot when the
  // listener runs.
  e.AddComponent(kPosition, NewPosition(*pool, 7)).AddComponent(kTag, &SharedTag());
  std::vector<std::string> seen;
  auto c = g->OnEntityRemoved().Subscribe([&](Group&, const Entity& who, int, IComponent* old) {
    // The listener gets the old component, sees the entity half-destroyed and
    // cannot change it or destroy it a second time.
    seen.push_back(EventLog::Describe(old));
    // The entity is already invalid although its remaining slots can be read. After the
    // destruction ends, the same has-query would answer false.
    EXPECT_FALSE(who.valid());
    EXPECT_TRUE(who.HasComponent(kTag));
    // The handle is const here, so a copy is needed to call a changing method. The error must come
    // from the entity's state, before the mismatched component is looked at.
    EXPECT_THROW(Entity(who).AddComponent(kSpeed, &SharedTag()), EntityIsNotEnabledError);
    // A nested destroy of an entity already being destroyed returns quietly. If it started over,
    // the listener would run again and the list below would hold more than one entry.
    pool->DestroyEntity(who);
  });
  pool->DestroyEntity(e);
  // One entry: the removal of the tag is not announced by a group that matches Position only.
  EXPECT_EQ(seen, std::vector<std::string>{"x=7"});
  EXPECT_EQ(pool->count(), 0);
  EXPECT_EQ(g->count(), 0);
  EXPECT_EQ(pool->cachedComponentCount(kPosition), 1u);
  EXPECT_EQ(pool->cachedComponentCount(kTag), 0u);
}

TEST(EcsPool, ManyEntitiesInCreationOrderAndReset) {
  auto pool = MakePool();
  std::vector<Entity> made;
  for (int i = 0; i < 100; ++i) made.push_back(pool->CreateEntity());
  for (int i = 0; i < 100; i += 2) pool->DestroyEntity(made[static_cast<size_t>(i)]);
  auto all = pool->GetEntities();
  ASSERT_EQ(all.size(), 50u);
  // The even ones are gone, so the survivors have the indices 1, 3, 5 and so on up to 99, still in
  // creation order.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].creationIndex(), static_cast<int>(2 * i + 1));
  pool->Reset();
  EXPECT_EQ(pool->count(), 0);
  // A reset empties the pool and restarts the count of creation indices, and the pool can be used
  // again.
  EXPECT_EQ(pool->CreateEntity().creationIndex(), 0);
}

// Storage is shared out in blocks of entities and reused by later entities and
// later pools: every entity must see only its own slots, and reused storage
// must start empty.
TEST(EcsPool, SlotsStayWithTheirEntityAcrossReuseAndNewPools) {
  auto pool = MakePool();
  std::vector<Entity> made;
  for (int i = 0; i < 300; ++i) {
    Entity e = pool->CreateEntity();
    e.AddComponent(kPosition, NewPosition(*pool, static_cast<float>(i)));
    if (i % 2) e.AddComponent(kTag, &SharedTag());
    made.push_back(e);
  }
  // This frees 100 records. The 150 entities made next can take all of them and still need 50
  // more, so reused and unused storage are both covered.
  for (int i = 0; i < 300; i += 3) pool->DestroyEntity(made[static_cast<size_t>(i)]);
  std::vector<Entity> again;
  for (int i = 0; i < 150; ++i) again.push_back(pool->CreateEntity());
  for (auto& e : again) {
    // A component left over from the destroyed owner of a record would show up here.
    EXPECT_TRUE(e.GetComponentIndices().empty()) << e.ToString();
    e.AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
  }
  // Filling reused records must not have touched the neighbours: each survivor has its own
  // position, a tag only if its number is odd, and no speed.
  for (int i = 0; i < 300; ++i) {
    const Entity& e = made[static_cast<size_t>(i)];
    if (i % 3 == 0) {
      EXPECT_FALSE(e.valid());
      continue;
    }
    ASSERT_TRUE(e.valid());
    EXPECT_EQ(e.Get<Position>(kPosition).x, static_cast<float>(i));
    EXPECT_EQ(e.HasComponent(kTag), i % 2 == 1);
    EXPECT_FALSE(e.HasComponent(kSpeed));
  }

  // Entities made by a listener while another is destroyed keep their own slots.
  auto g = pool->GetGroup(Matcher::AllOf({kPosition}));
  std::vector<Entity> byListener;
  auto c = g->OnEntityRemoved().Subscribe([&](Group&, const Entity&, int, IComponent*) {
    // Creating 100 entities can make the storage grow while one destruction is still under way, so
    // the record being emptied must stay reachable, and must not be given out too early.
    for (int i = 0; i < 100; ++i) byListener.push_back(pool->CreateEntity().AddComponent(kTag, &SharedTag()));
  });
  Entity dying = made[1];
  pool->DestroyEntity(dying);
  // Cancelled before the pool is released: unique_ptr::reset clears the pointer before it deletes
  // the pool, so a listener running at that point could not create entities through it.
  c.Cancel();
  EXPECT_FALSE(made[1].valid());
  ASSERT_EQ(byListener.size(), 100u);
  for (auto& e : byListener) EXPECT_EQ(e.GetComponentIndices(), std::vector<int>{kTag});

  // A pool that goes with its entities leaves its storage empty for the next one.
  Entity kept = made[2];
  pool.reset();
  EXPECT_FALSE(kept.valid());
  auto next = MakePool();
  // The former pool never held more than 450 entities at once, so 600 go through any storage it
  // left and beyond.
  for (int i = 0; i < 600; ++i) {
    Entity e = next->CreateEntity();
    EXPECT_TRUE(e.GetComponentIndices().empty());
    EXPECT_NE(e, kept);
  }
  EXPECT_FALSE(kept.valid());
  EXPECT_FALSE(kept.HasComponent(kPosition));

  // Pools with other numbers of ids live side by side.
  Pool small("Small", 1, {"Only"});
  Entity s = small.CreateEntity();
  s.AddComponent(0, &SharedTag());
  EXPECT_EQ(s.totalComponents(), 1);
  EXPECT_TRUE(s.HasComponent(0));
  // Queries with an unknown id answer false, whereas adding with one throws.
  EXPECT_FALSE(s.HasComponent(kName)) << "an id outside the pool is never there";
  EXPECT_EQ(next->CreateEntity().totalComponents(), kTotal);
}

TEST(EcsCollector, CollectsEachEntityOnceInOrderAndKeepsDestroyedOnes) {
  auto pool = MakePool();
  auto g = pool->GetGroup(Matcher::AllOf({kTag}));
  Collector added(g, GroupEventType::Added);
  Collector removed(g, GroupEventType::Removed);
  Collector both(g, GroupEventType::AddedOrRemoved);
  Entity a = pool->CreateEntity();
  Entity b = pool->CreateEntity();
  // b gets its tag before a, so it is collected first although it was created second.
  b.AddComponent(kTag, &SharedTag());
  a.AddComponent(kTag, &SharedTag());
  b.RemoveComponent(kTag);
  b.AddComponent(kTag, &SharedTag());
  pool->DestroyEntity(a);
  // b was added twice but is held once. The added collector has b and a, the removed one b and
  // then a, and the combined one also has two entries.
  ASSERT_EQ(added.count(), 2);
  EXPECT_EQ(added.collectedEntities()[0], b);
  ASSERT_EQ(removed.count(), 2);
  EXPECT_EQ(removed.collectedEntities()[0], b);
  EXPECT_FALSE(removed.collectedEntities()[1].valid()) << "a destroyed entity stays collected";
  EXPECT_EQ(both.count(), 2);
  added.ClearCollectedEntities();
  EXPECT_EQ(added.count(), 0);
  // Deactivating also drops what was collected, so the count is 0 and the removal that follows is
  // missed. After activation only new events are gathered.
  both.Deactivate();
  b.RemoveComponent(kTag);
  EXPECT_EQ(both.count(), 0);
  both.Activate();
  b.AddComponent(kTag, &SharedTag());
  EXPECT_EQ(both.count(), 1);
}

// A collector has to tell entities apart, not records. If it remembered only the record, the new
// entity would look like one it already holds and would be lost.
TEST(EcsCollector, ANewEntityOnTheRecordOfACollectedDestroyedOneIsCollectedToo) {
  struct Case {
    GroupEventType type;
    int collected;  // the destroyed entity and the new one
  };
  // For added events the first entity and then the second are collected. With both kinds of event,
  // the removal of the first finds it already held. With removals only, the second is not there
  // yet.
  for (const Case& c : {Case{GroupEventType::Added, 2}, Case{GroupEventType::AddedOrRemoved, 2},
                        Case{GroupEventType::Removed, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto pool = MakePool();
    auto g = pool->GetGroup(Matcher::AllOf({kTag}));
    Collector collector(g, c.type);
    Entity a = pool->CreateEntity();
    a.AddComponent(kTag, &SharedTag());
    pool->DestroyEntity(a);
    Entity b = pool->CreateEntity();
    b.AddComponent(kTag, &SharedTag());
    ASSERT_EQ(b.creationIndex(), 1);
    EXPECT_EQ(collector.count(), c.collected);
    // The removal collector has a single entry at this point, so reading index 1 would be out of
    // range.
    if (c.type != GroupEventType::Removed) {
      EXPECT_EQ(collector.collectedEntities()[1], b);
      EXPECT_TRUE(collector.collectedEntities()[1].valid());
      EXPECT_FALSE(collector.collectedEntities()[0].valid());
    }
    b.RemoveComponent(kTag);
    EXPECT_EQ(collector.count(), 2) << "each is held once";
  }
}

// Sets are indexed by block and place: members from several blocks, records
// reused by new entities while their destroyed ones are still held, and a set
// emptied and filled again must all read as what was added and not removed.
TEST(EcsCollector, MembersAcrossBlocksAndReusedRecordsAreHeldInOrderUntilCleared) {
  auto pool = MakePool();
  auto g = pool->GetGroup(Matcher::AllOf({kTag}));
  Collector collector(g, GroupEventType::AddedOrRemoved);
  std::vector<Entity> made;
  // Each of the 700 is collected on creation, so the first round starts with all of them held in
  // the order of the list.
  for (int i = 0; i < 700; ++i) {
    made.push_back(pool->CreateEntity());
    made.back().AddComponent(kTag, &SharedTag());
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Every third of 700 entities is 234. Their removal adds no entry since they are held already;
    // the 234 new ones do, which makes 934.
    for (size_t i = 0; i < made.size(); i += 3) pool->DestroyEntity(made[i]);  // collected, then gone
    std::vector<Entity> reborn;  // on the records just freed
    for (size_t i = 0; i < made.size(); i += 3) {
      reborn.push_back(pool->CreateEntity());
      reborn.back().AddComponent(kTag, &SharedTag());
    }
    const size_t expected = made.size() + reborn.size();
    ASSERT_EQ(collector.count(), static_cast<int>(expected));
    const auto held = collector.collectedEntities();
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(held[i], made[i]);
    for (size_t i = 0; i < reborn.size(); ++i) EXPECT_EQ(held[made.size() + i], reborn[i]);
    // 700 less 234 destroyed plus 234 new is 700 again, while the collector holds more because it
    // keeps the dead ones.
    EXPECT_EQ(g->count(), static_cast<int>(made.size())) << "the group holds the live ones only";
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(g->ContainsEntity(made[i]), i % 3 != 0);
    for (const Entity& e : reborn) EXPECT_TRUE(g->ContainsEntity(e));
    for (Entity e : reborn) e.RemoveComponent(kTag);  // already held: no second entry
    EXPECT_EQ(collector.count(), static_cast<int>(expected));
    collector.ClearCollectedEntities();
    EXPECT_EQ(collector.count(), 0);
    for (size_t i = 0; i < made.size(); i += 2)
      if (made[i].valid()) made[i].RemoveComponent(kTag);  // the gone ones are not held after the clear
    std::vector<Entity> live;
    // The even positions that are not multiples of three, 233 in all, are those whose tag was
    // removed after the clear, in the same order.
    for (size_t i = 0; i < made.size(); ++i)
      if (i % 3 != 0 && i % 2 == 0) live.push_back(made[i]);
    ASSERT_EQ(collector.count(), static_cast<int>(live.size()));
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(collector.collectedEntities()[i], live[i]);
    collector.ClearCollectedEntities();
    for (auto& e : reborn) pool->DestroyEntity(e);
    for (auto& e : made)
      if (e.valid()) pool->DestroyEntity(e);
    made.clear();
    for (int i = 0; i < 700; ++i) {
      made.push_back(pool->CreateEntity());
      made.back().AddComponent(kTag, &SharedTag());
    }
    // Drops what the teardown and the new creations collected. The replace below then puts all 700
    // back, because replacing a tag with the same instance still counts as leaving and joining.
    collector.ClearCollectedEntities();
    for (Entity e : made) e.ReplaceComponent(kTag, &SharedTag());
    ASSERT_EQ(collector.count(), 700);  // the next round starts from these
  }
}

// Writes one line for each pass, so the tests can compare the order of calls across systems. The
// log belongs to the test and must outlive the system.
struct Recorder : ISetPool, IInitializeSystem, IExecuteSystem, ICleanupSystem, ITearDownSystem {
  std::vector<std::string>* log;
  std::string tag;
  Pool* pool = nullptr;
  Recorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  // Called when the system is added together with a pool, so the pointer is set before the first
  // pass.
  void SetPool(Pool& p) override { pool = &p; }
  void Initialize() override { log->push_back(tag + ".I"); }
  void Execute() override { log->push_back(tag + ".E"); }
  void Cleanup() override { log->push_back(tag + ".C"); }
  void TearDown() override { log->push_back(tag + ".T"); }
};

// A reactive system does not run by itself: its trigger says which entities to collect, and
// Execute gets them as a list. Initialize and TearDown must still reach it although it is added
// through a wrapper.
struct Mover : IReactiveSystem, IInitializeSystem, ITearDownSystem {
  std::vector<std::string>* log;
  explicit Mover(std::vector<std::string>* l) : log(l) {}
  TriggerOnEvent trigger() const override { return {Matcher::AllOf({kPosition}), GroupEventType::Added}; }
  void Initialize() override { log->push_back("mover.I"); }
  void TearDown() override { log->push_back("mover.T"); }
  // Get throws for an entity without a position, so this relies on the caller passing only
  // entities that still match. It is not called for an empty list, which is why idle frames leave
  // no "mover" line.
  void Execute(const std::vector<Entity>& entities) override {
    std::string s = "mover";
    for (const auto& e : entities) s += " " + std::to_string(static_cast<int>(e.Get<Position>(kPosition).x));
    log->push_back(s);
  }
};

TEST(EcsSystems, PassesRunInOrderAndReactiveSystemsSeeWhatStillMatches) {
  auto pool = MakePool();
  std::vector<std::string> log;
  auto first = std::make_shared<Recorder>(&log, "a");
  Systems systems("Systems");
  systems.Add(*pool, first).Add(*pool, std::make_shared<Mover>(&log)).Add(*pool, std::make_shared<Recorder>(&log, "b"));
  EXPECT_EQ(first->pool, pool.get());
  // Without a pool there is no group to collect from, so a bare reactive system is refused.
  EXPECT_THROW(systems.Add(std::make_shared<Mover>(&log)), EcsError) << "reactive systems must be wrapped";
  systems.Initialize();
  EXPECT_EQ(log, (std::vector<std::string>{"a.I", "mover.I", "b.I"}));
  log.clear();

  Entity e1 = pool->CreateEntity();
  Entity e2 = pool->CreateEntity();
  Entity e3 = pool->CreateEntity();
  e1.AddComponent(kPosition, NewPosition(*pool, 1));
  e2.AddComponent(kPosition, NewPosition(*pool, 2));
  e3.AddComponent(kPosition, NewPosition(*pool, 3));
  e2.RemoveComponent(kPosition);  // no longer matches: not passed
  pool->DestroyEntity(e3);        // gone: not passed
  e1.ReplaceComponent(kPosition, NewPosition(*pool, 10));  // collected once, with its new value
  systems.Execute();
  systems.Cleanup();
  // The value is 10, not 1, because entities are collected and their components read only at
  // execution. The mover has no cleanup and leaves no line in that pass.
  EXPECT_EQ(log, (std::vector<std::string>{"a.E", "mover 10", "b.E", "a.C", "b.C"}));
  log.clear();
  systems.Execute();
  EXPECT_EQ(log, (std::vector<std::string>{"a.E", "b.E"})) << "collected entities are forgotten";
  log.clear();

  // Within one frame: collected, destroyed, and its record taken by a new entity.
  Entity gone = pool->CreateEntity();
  gone.AddComponent(kPosition, NewPosition(*pool, 4));
  pool->DestroyEntity(gone);
  Entity spawned = pool->CreateEntity();
  spawned.AddComponent(kPosition, NewPosition(*pool, 5));
  systems.Execute();
  // Only the new entity arrives: the dead one is filtered out, and sharing its record must not
  // drop the living one with it.
  EXPECT_EQ(log, (std::vector<std::string>{"a.E", "mover 5", "b.E"}));
  log.clear();

  e1.ReplaceComponent(kPosition, NewPosition(*pool, 11));
  // Forgets the entity collected by the replace above, so the following execute has nothing to
  // hand to the mover.
  systems.ClearReactiveSystems();
  systems.Execute();
  EXPECT_EQ(log, (std::vector<std::string>{"a.E", "b.E"}));
  log.clear();
  systems.TearDown();
  EXPECT_EQ(log, (std::vector<std::string>{"a.T", "mover.T", "b.T"}));
}

// A reactive system with an Added trigger passes what is still a member of
// its group. Frames that only replace values pass each collected entity; every
// way of leaving the group keeps that one out, also when it happens in the
// system's own run, after the entities were handed over.
TEST(EcsSystems, AnAddedTriggerPassesNoEntityThatLeftItsGroupHoweverItLeft) {
  struct Leave {
    const char* name;
    std::function<void(Pool&, Entity&)> act;
  };
  // The four ways end differently: the first two empty the slot, the third keeps the position but
  // breaks the matcher, and the last ends the entity. A check of the position alone would miss the
  // third.
  const std::vector<Leave> leaves = {
      {"removed", [](Pool&, Entity& e) { e.RemoveComponent(kPosition); }},
      {"replaced by none", [](Pool&, Entity& e) { e.ReplaceComponent(kPosition, nullptr); }},
      {"a none-of id added", [](Pool&, Entity& e) { e.AddComponent(kTag, &SharedTag()); }},
      {"destroyed", [](Pool& pool, Entity& e) { pool.DestroyEntity(e); }},
  };
  struct Watcher : IReactiveSystem {
    std::vector<int> seen;
    std::function<void()> during;  // runs in the system's own execute, once
    TriggerOnEvent trigger() const override {
      return {Matcher::AllOf({kPosition}).NoneOf({kTag}), GroupEventType::Added};
    }
    // The values are read before the extra step runs, so the recorded list is what was handed
    // over, not what that step left behind.
    void Execute(const std::vector<Entity>& entities) override {
      for (const auto& e : entities) seen.push_back(static_cast<int>(e.Get<Position>(kPosition).x));
      // The function is taken out of the member before it is called, so it runs in one frame only.
      if (auto f = std::exchange(during, {})) f();
    }
  };
  // Each way of leaving is tried twice, before the run and inside it, which gives eight
  // independent setups with their own pool.
  for (bool inOwnRun : {false, true})
    for (const Leave& leave : leaves) {
      SCOPED_TRACE(std::string(leave.name) + (inOwnRun ? " in the system's run" : ""));
      auto pool = MakePool();
      auto watcher = std::make_shared<Watcher>();
      Systems systems;
      systems.Add(*pool, watcher);
      std::vector<Entity> es;
      for (int i = 0; i < 3; ++i) {
        es.push_back(pool->CreateEntity());
        es.back().AddComponent(kPosition, NewPosition(*pool, static_cast<float>(i)));
      }
      systems.Execute();
      EXPECT_EQ(watcher->seen, (std::vector<int>{0, 1, 2}));
      watcher->seen.clear();
      for (int frame = 0; frame < 2; ++frame) {
        for (int i = 0; i < 3; ++i)
          es[i].ReplaceComponent(kPosition, NewPosition(*pool, static_cast<float>(10 * frame + i)));
        systems.Execute();
      }
      EXPECT_EQ(watcher->seen, (std::vector<int>{0, 1, 2, 10, 11, 12})) << "replaces only: every one passes";
      watcher->seen.clear();
      for (int i = 0; i < 3; ++i) es[i].ReplaceComponent(kPosition, NewPosition(*pool, static_cast<float>(20 + i)));
      if (inOwnRun) {
        // Collected again while the system runs, then gone before its next run.
        watcher->during = [&] {
          es[1].ReplaceComponent(kPosition, NewPosition(*pool, 31));
          leave.act(*pool, es[1]);
        };
        systems.Execute();
        // All three were handed over before the second entity left, so 21 is still seen. The
        // replace inside the run collected that entity again.
        EXPECT_EQ(watcher->seen, (std::vector<int>{20, 21, 22}));
      } else {
        leave.act(*pool, es[1]);
        systems.Execute();
        // The second entity had been collected with 21 but was out of the group when the run
        // began.
        EXPECT_EQ(watcher->seen, (std::vector<int>{20, 22}));
      }
      watcher->seen.clear();
      // Nothing may arrive now. After a departure inside the run the entity is in the collector
      // again, so membership must be tested when entities are handed over, not just when they are
      // collected.
      systems.Execute();
      EXPECT_TRUE(watcher->seen.empty());
      es[0].ReplaceComponent(kPosition, NewPosition(*pool, 40));
      systems.Execute();
      EXPECT_EQ(watcher->seen, (std::vector<int>{40})) << "and the next replace passes again";
    }
}

using EcsLinkTest = Platform::Testing::EngineFixture;

TEST_F(EcsLinkTest, LinkingALinkedObjectIsAnError) {
  auto pool = MakePool();
  auto& go = Platform::GameObject::Create("view");
  auto& link = go.AddComponent<EntityLink>();
  Entity a = pool->CreateEntity();
  link.Link(a, *pool);
  EXPECT_EQ(link.entity(), a);
  // A second link must throw and not silently take over the object; the existing one has to be
  // undone first.
  EXPECT_THROW(link.Link(pool->CreateEntity(), *pool), EcsError);
  link.Unlink();
  EXPECT_FALSE(link.linked());
  link.Link(a, *pool);
  EXPECT_TRUE(link.linked());
}

// The walk checks its ids once for the group: members in the order they
// joined, each with its own components, and an id the group does not require
// refused before any member is visited.
TEST(EcsGroup, EachWalksMembersInOrderWithTheirComponents) {
  auto pool = MakePool();
  auto group = pool->GetGroup(Matcher::AllOf({kPosition, kSpeed}));
  std::vector<Entity> made;
  for (int i = 0; i < 300; ++i) {  // more than one block
    Entity e = pool->CreateEntity();
    e.AddComponent(kPosition, NewPosition(*pool, static_cast<float>(i)));
    // Entities 1, 5, 9 and so on get no speed and stay outside the group. With number 2 destroyed
    // as well, 224 of the 300 remain.
    if (i % 4 != 1) {
      auto* s = pool->CreateComponent<Speed>(kSpeed);
      s->v = static_cast<float>(i) * 2;
      e.AddComponent(kSpeed, s);
    }
    made.push_back(e);
  }
  pool->DestroyEntity(made[2]);
  std::vector<float> seen;
  // The function gets references to the instances in the slots, so what it writes stays: member 8
  // has speed 16, and its y becomes 16.
  group->Each<Position, Speed>({kPosition, kSpeed}, [&](const Entity& e, Position& p, Speed& s) {
    EXPECT_TRUE(e.valid());
    EXPECT_EQ(&p, e.GetComponent(kPosition));
    seen.push_back(p.x);
    p.y = s.v;
  });
  std::vector<float> expected;
  for (int i = 0; i < 300; ++i)
    if (i % 4 != 1 && i != 2) expected.push_back(static_cast<float>(i));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(made[8].Get<Position>(kPosition).y, 16.0f);
  // Without the handles, the same members; and again after the group changed.
  std::vector<float> again;
  auto collect = [&](Position& p, Speed&) { again.push_back(p.x); };
  group->Each<Position, Speed>({kPosition, kSpeed}, collect);
  EXPECT_EQ(again, expected);
  pool->DestroyEntity(made[0]);
  // With its speed the entity joins only now, so it is expected at the end and not at its place by
  // creation, while the first entry is gone.
  made[1].AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
  again.clear();
  group->Each<Position, Speed>({kPosition, kSpeed}, collect);
  expected.erase(expected.begin());
  expected.push_back(1.0f);
  EXPECT_EQ(again, expected);
  bool visited = false;
  auto visit = [&](const Entity&, Position&, Name&) { visited = true; };
  // The matcher does not promise a Name, so some members might lack one. The inner parentheses
  // keep the commas of the template arguments from splitting the macro's arguments.
  EXPECT_THROW((group->Each<Position, Name>({kPosition, kName}, visit)), EcsError);
  EXPECT_FALSE(visited);
}

// The walk keeps the members' component pointers between walks: what it hands
// over is always the instance in the slot now, after a replace, a remove and
// an add between walks (the released instance made again for another entity),
// and after a replace made by the walk's own function, seen by the members
// after it; both with and without the handles.
TEST(EcsGroup, EachSeesComponentsReplacedOrRemovedBetweenAndDuringWalks) {
  auto pool = MakePool();
  auto group = pool->GetGroup(Matcher::AllOf({kPosition, kSpeed}));
  std::vector<Entity> made;
  for (int i = 0; i < 300; ++i) {
    Entity e = pool->CreateEntity();
    e.AddComponent(kPosition, NewPosition(*pool, static_cast<float>(i)));
    e.AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
    made.push_back(e);
  }
  // Each walk's (position, speed) pointers, checked against the slots as they are after the walk.
  std::vector<std::pair<IComponent*, IComponent*>> seen;
  // The number of entries so far is the index of the current member. The extra step runs before
  // the pointers are noted, but the references were handed over before it, so a replace of the
  // member's own component is not seen in its entry.
  auto withHandles = [&](const std::function<void(const Entity&, size_t)>& during) {
    seen.clear();
    group->Each<Position, Speed>({kPosition, kSpeed}, [&](const Entity& e, Position& p, Speed& s) {
      during(e, seen.size());
      seen.emplace_back(&p, &s);
    });
  };
  auto withoutHandles = [&](const std::function<void(const Entity&, size_t)>& during) {
    seen.clear();
    // This form passes no handles, so the member is looked up by its position in a copy of the
    // list made before the walk.
    const std::vector<Entity> members = group->entities();
    group->Each<Position, Speed>({kPosition, kSpeed}, [&](Position& p, Speed& s) {
      during(members[seen.size()], seen.size());
      seen.emplace_back(&p, &s);
    });
  };
  // The size check comes first because the loop reads both lists by the same index. A fatal
  // failure returns from this function only, not from the test.
  auto expectSlots = [&](const char* step) {
    const auto& members = group->entities();
    ASSERT_EQ(seen.size(), members.size()) << step;
    for (size_t i = 0; i < members.size(); ++i) {
      EXPECT_EQ(seen[i].first, members[i].GetComponent(kPosition)) << step << ", member " << i;
      EXPECT_EQ(seen[i].second, members[i].GetComponent(kSpeed)) << step << ", member " << i;
    }
  };
  const auto nothing = [](const Entity&, size_t) {};
  // Wrapping both in the same function type lets one loop run them. They capture by reference and
  // share the same list. The second pass goes on with the group the first one left, not with a
  // fresh one.
  for (const auto& walk : {std::function(withHandles), std::function(withoutHandles)}) {
    walk(nothing);
    expectSlots("first walk");
    made[10].ReplaceComponent(kPosition, NewPosition(*pool, -1));
    made[20].RemoveComponent(kSpeed);
    made[30].ReplaceComponent(kSpeed, made[30].GetComponent(kSpeed));  // the same instance: only announced
    walk(nothing);
    expectSlots("after a replace and a remove");
    EXPECT_FALSE(group->ContainsEntity(made[20]));
    Entity late = pool->CreateEntity();  // takes the released speed
    late.AddComponent(kPosition, NewPosition(*pool, 999)).AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
    // The instance this entity had before now belongs to the late one, so a pointer kept from an
    // earlier walk would hand out another member's speed.
    made[20].AddComponent(kSpeed, pool->CreateComponent<Speed>(kSpeed));
    walk(nothing);
    expectSlots("after two adds");
    // It joined after the late entity and is therefore the last member.
    EXPECT_EQ(seen.back().second, made[20].GetComponent(kSpeed));
    // During the walk: member 5 replaces the speed of member 200 and its own position.
    IComponent* later = nullptr;
    walk([&](const Entity& e, size_t i) {
      if (i != 5) return;
      Entity other = group->entities()[200];
      later = pool->CreateComponent<Speed>(kSpeed);
      other.ReplaceComponent(kSpeed, later);
      Entity(e).ReplaceComponent(kPosition, NewPosition(*pool, -5));
    });
    // Member 200 comes after member 5, so the walk must notice the change and pass the new
    // instance.
    EXPECT_EQ(seen[200].second, later);
    // Starts at 6 because member 5 replaced its own position after receiving it, so its entry
    // still has the old pointer. The next walk checks that member again.
    for (size_t i = 6; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, group->entities()[i].GetComponent(kPosition));
    walk(nothing);
    expectSlots("after a replace during the walk");
    // Takes out the late entity and the first member, so that the second pass also starts after
    // departures at the front and near the end.
    late.RemoveComponent(kPosition);
    pool->DestroyEntity(group->entities().front());
  }
}

}  // namespace
