// One frame of the board presentation systems and the engine on a 30 x 30
// board with an item on every cell, each item moved in that frame (a
// whole-board redraw: every view is placed and sorted again), with views bound
// against the same frame with no views. BM_ViewShareOfFrame reports the ratio
// of the two in thread CPU time over 1,000 frames each (aim: at most 3): what
// the view work adds to the frame; beside it the systems' and the engine's
// part of each frame.
#include <benchmark/benchmark.h>

#include "bench/Aim.h"

#include <time.h>

#include <memory>

#include "framework/core/context/Context.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/presentation/board/BoardTemplates.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"

using namespace TarvellGames::Sowmere;

namespace {

constexpr int kSide = 30;

struct Board {
  Pool* pool = nullptr;
  std::unique_ptr<Platform::Ecs::Systems> systems;
  std::vector<Entity> items;

  explicit Board(bool views) {
    Platform::Engine::Reset();
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    TarvellGames::Framework::Context::Context::Destroy();
    TarvellGames::Framework::Context::ContextBuilder::Create()
        .BeginContext(ConfigUtils::CONTEXT_NAME)
        .PutData(ConfigUtils::DATA_KEY, ConfigFactory::Create(""), true);
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    auto& root = Platform::GameObject::Create("ObjectPoolRoot");
    ObjectPool::GetInstance().Init(&root);
    BoardTemplates::Register();
    ObjectPool::GetInstance().RegisterObject("Crop", "Crop", kSide * kSide);
    auto& game = Platform::GameObject::Create("GameController");
    systems = std::make_unique<Platform::Ecs::Systems>();
    for (auto& s : GameSchedule::MakeBoardSystems(game)) systems->Add(*pool, s);
    systems->Initialize();
    Entity grid = pool->SetGrid(Array2D<Entity>(kSide, kSide), Array2D<Entity>(kSide, kSide));
    grid.AddGridConfig(IntVector2(kSide, kSide), {1, 1}, {0.05f, 0.05f}, {0, 0});
    for (int x = 0; x < kSide; ++x)
      for (int y = 0; y < kSide; ++y) {
        auto data = std::make_shared<CropGridData>();
        data->id = "tomato";
        data->level = 2 + (x + y) % 3;
        Entity e = pool->CreateEntity();
        e.AddCrop(data);
        e.AddGridElement(grid, IntVector2(x, y), IntVector2(1, 1));
        grid.grid().items.at(x, y) = e;
        e.AddPosition(GridUtils::GetWorldGridPosition(grid.gridConfig(), {x, y}));
        if (views) e.AddTemplate("Crop");
        items.push_back(e);
      }
    Frame(0.0f);
  }
  ~Board() {
    systems->TearDown();
    ObjectPool::GetInstance().Init(nullptr);
    Pools::sharedInstance().game.reset();
    Pools::sharedInstance().newPool.reset();
    TarvellGames::Framework::Context::Context::Destroy();
    Platform::Engine::Reset();
    Platform::Console::SetSink({});
  }
  // Returns the seconds the systems took (the rest of the frame is the engine's).
  double Frame(float shift) {
    const double start = Bench::ThreadCpuSeconds();
    for (Entity e : items) {
      Platform::Vector3 p = e.position().value;
      p.z = shift;
      e.ReplacePosition(p);
    }
    systems->Execute();
    systems->Cleanup();
    const double systemsSeconds = Bench::ThreadCpuSeconds() - start;
    Platform::Engine::Current().Step(1.0f / 60.0f);
    return systemsSeconds;
  }
};

struct Timing {
  double frame = 0;    // seconds per frame
  double systems = 0;  // of which the systems
};

Timing SecondsPerFrame(Board& board, int frames) {
  Timing t;
  const double start = Bench::ThreadCpuSeconds();
  for (int i = 0; i < frames; ++i) t.systems += board.Frame(static_cast<float>(i % 2));
  t.frame = (Bench::ThreadCpuSeconds() - start) / frames;
  t.systems /= frames;
  return t;
}

void BM_FrameWithViews(benchmark::State& state) {
  Board board(true);
  int i = 0;
  for (auto _ : state) board.Frame(static_cast<float>(++i % 2));
}
BENCHMARK(BM_FrameWithViews)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutViews(benchmark::State& state) {
  Board board(false);
  int i = 0;
  for (auto _ : state) board.Frame(static_cast<float>(++i % 2));
}
BENCHMARK(BM_FrameWithoutViews)->Unit(benchmark::kMillisecond);

void BM_ViewShareOfFrame(benchmark::State& state) {
  Timing with, without;
  for (auto _ : state) {
    {
      Board board(true);
      with = SecondsPerFrame(board, 1000);
    }
    {
      Board board(false);
      without = SecondsPerFrame(board, 1000);
    }
  }
  state.counters["with_views_ms"] = with.frame * 1000.0;
  state.counters["without_views_ms"] = without.frame * 1000.0;
  Bench::ReportAim(state, "frame with views / without", without.frame > 0 ? with.frame / without.frame : 0.0,
                   Bench::Aim::AtMost, 3.0);
  state.counters["view_share"] = with.frame > 0 ? (with.frame - without.frame) / with.frame : 0.0;
  // How much of it the systems' view work is, and how much the engine's frame over the view objects.
  state.counters["systems_with_views_ms"] = with.systems * 1000.0;
  state.counters["systems_without_views_ms"] = without.systems * 1000.0;
  state.counters["engine_with_views_ms"] = (with.frame - with.systems) * 1000.0;
  state.counters["engine_without_views_ms"] = (without.frame - without.systems) * 1000.0;
}
BENCHMARK(BM_ViewShareOfFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
