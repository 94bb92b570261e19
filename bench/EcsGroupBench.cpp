// Walking a group of 10,000 entities, reading two components and writing a
// third in place, against the same work over plain arrays of the same structs.
// BM_GroupVersusArrays reports the ratio of the two, each walk timed in a loop
// of its own, in thread CPU time (aim: at most 1.5), on the entity-component
// layer's checked-once walk (Group::Each);
// BM_CheckedGroupVersusArrays the same through handles, every access checked;
// BM_GameGroupVersusArrays through the game's typed accessors (Position and
// Scale read, Angle written).
#include <benchmark/benchmark.h>

#include "bench/Aim.h"

#include <chrono>
#include <memory>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/core/Math.h"
#include "platform/ecs/Pool.h"

using namespace Platform::Ecs;
using Platform::Vector3;

namespace {

struct Position : IComponent {
  Vector3 value;
};
struct Velocity : IComponent {
  Vector3 value;
};
struct Next : IComponent {
  Vector3 value;
};
enum : int { kPosition, kVelocity, kNext, kTag, kTotal };
struct Tag : IComponent {};

constexpr int kEntities = 10000;
constexpr float kDt = 1.0f / 60.0f;

struct World {
  Pool pool{"Bench", kTotal, {"Position", "Velocity", "Next", "Tag"}};
  std::shared_ptr<Group> group;
  std::vector<Position> positions;
  std::vector<Velocity> velocities;
  std::vector<Next> nexts;

  World() {
    static Tag tag;
    for (int i = 0; i < kEntities; ++i) {
      Entity e = pool.CreateEntity();
      auto* p = pool.CreateComponent<Position>(kPosition);
      p->value = {static_cast<float>(i), 1.0f, 0.0f};
      auto* v = pool.CreateComponent<Velocity>(kVelocity);
      v->value = {1.0f, static_cast<float>(i % 7), 0.5f};
      e.AddComponent(kPosition, p).AddComponent(kVelocity, v).AddComponent(kNext, pool.CreateComponent<Next>(kNext));
      if (i % 3 == 0) e.AddComponent(kTag, &tag);  // other entities in between, as on a board
      positions.push_back(*p);
      velocities.push_back(*v);
      nexts.emplace_back();
    }
    group = pool.GetGroup(Matcher::AllOf({kPosition, kVelocity, kNext}));
  }

  // The ids are checked once for the group, not at every access.
  void StepGroup() {
    group->Each<Position, Velocity, Next>({kPosition, kVelocity, kNext},
                                          [](const Position& p, const Velocity& v, Next& n) {
                                            n.value = p.value + v.value * kDt;
                                          });
  }
  // Through the handles, each access checked.
  void StepGroupChecked() {
    for (const Entity& e : group->GetEntities()) {
      const auto& p = e.Get<Position>(kPosition);
      const auto& v = e.Get<Velocity>(kVelocity);
      e.Get<Next>(kNext).value = p.value + v.value * kDt;
    }
  }
  void StepArrays() {
    for (size_t i = 0; i < positions.size(); ++i) nexts[i].value = positions[i].value + velocities[i].value * kDt;
  }
};

World& TheWorld() {
  static World w;
  return w;
}

void BM_Group(benchmark::State& state) {
  auto& w = TheWorld();
  for (auto _ : state) {
    w.StepGroup();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_Group);

void BM_Arrays(benchmark::State& state) {
  auto& w = TheWorld();
  for (auto _ : state) {
    w.StepArrays();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_Arrays);

// The group walk and the array walk side by side in one run, each in a loop
// of its own (walks in turn would evict each other's data from the cache): per
// iteration kWalks group walks, then kWalks array walks, timed apart. The
// ratio of their thread CPU times (the wall ratio in "wall_ratio").
constexpr int kWalks = 20;
template <class GroupWalk, class ArrayWalk>
void SideBySide(benchmark::State& state, GroupWalk group, ArrayWalk arrays, Bench::Timing& groupTime,
                Bench::Timing& arrayTime) {
  for (auto _ : state) {
    const double w = groupTime.Add([&] {
      for (int i = 0; i < kWalks; ++i) {
        group();
        benchmark::ClobberMemory();
      }
    });
    arrayTime.Add([&] {
      for (int i = 0; i < kWalks; ++i) {
        arrays();
        benchmark::ClobberMemory();
      }
    });
    state.SetIterationTime(w / kWalks);
  }
}
double CpuRatio(const Bench::Timing& a, const Bench::Timing& b) { return b.cpu > 0 ? a.cpu / b.cpu : 0.0; }

void BM_GroupVersusArrays(benchmark::State& state) {
  auto& w = TheWorld();
  Bench::Timing group, arrays;
  SideBySide(state, [&] { w.StepGroup(); }, [&] { w.StepArrays(); }, group, arrays);
  Bench::ReportAim(state, "group walk / the same structs in arrays, separate loops", group, arrays, Bench::Aim::AtMost,
                   1.5);
}
BENCHMARK(BM_GroupVersusArrays)->UseManualTime();

void BM_CheckedGroupVersusArrays(benchmark::State& state) {
  auto& w = TheWorld();
  Bench::Timing group, arrays;
  SideBySide(state, [&] { w.StepGroupChecked(); }, [&] { w.StepArrays(); }, group, arrays);
  state.counters["ratio"] = CpuRatio(group, arrays);
}
BENCHMARK(BM_CheckedGroupVersusArrays)->UseManualTime();

namespace Game = TarvellGames::Sowmere;

struct GameWorld {
  Game::Pool pool;
  std::shared_ptr<Group> group;
  std::vector<Game::PositionComponent> positions;
  std::vector<Game::ScaleComponent> scales;
  std::vector<Game::AngleComponent> angles;

  GameWorld() {
    for (int i = 0; i < kEntities; ++i) {
      Game::Entity e = pool.CreateEntity();
      e.AddPosition({static_cast<float>(i), 1.0f, 0.0f}).AddScale({1.0f, 2.0f, 1.0f}).AddAngle({0.0f, 0.0f, 0.0f});
      if (i % 3 == 0) e.IsSelected(true);
      positions.push_back(e.position());
      scales.push_back(e.scale());
      angles.emplace_back();
    }
    group = pool.GetGroup(Matcher::AllOf({Game::GameMatcher::Position(), Game::GameMatcher::Scale(),
                                          Game::GameMatcher::Angle()}));
  }
  void StepGroup() {
    for (const Game::Entity e : group->GetEntities()) {
      const auto& p = e.position().value;
      const auto& s = e.scale().value;
      e.angle().value = p + s * kDt;
    }
  }
  void StepArrays() {
    for (size_t i = 0; i < positions.size(); ++i) angles[i].value = positions[i].value + scales[i].value * kDt;
  }
};

GameWorld& TheGameWorld() {
  static GameWorld w;
  return w;
}

void BM_GameGroupVersusArrays(benchmark::State& state) {
  auto& w = TheGameWorld();
  Bench::Timing group, arrays;
  SideBySide(state, [&] { w.StepGroup(); }, [&] { w.StepArrays(); }, group, arrays);
  state.counters["ratio"] = CpuRatio(group, arrays);
}
BENCHMARK(BM_GameGroupVersusArrays)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
