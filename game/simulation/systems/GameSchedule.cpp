/*
 * Keeps one process-wide table of makers, one slot per place, and turns it into systems on
 * request. The table is filled with the game's own makers on first use; Provide replaces single
 * slots and affects only systems created afterwards. CreateSystems and MakeBoardSystems call the
 * makers afresh each time and skip both empty slots and makers that return null.
 */
#include "game/simulation/systems/GameSchedule.h"

#include <array>
#include <stdexcept>

#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/systems/FlyingSeedSystem.h"
#include "game/simulation/systems/InitializeGameSystem.h"
#include "game/simulation/systems/TimerSystems.h"
#include "game/simulation/systems/ViewSystems.h"

namespace TarvellGames::Sowmere {

namespace {

using Makers = std::array<GameSchedule::Maker, GameSchedule::PlaceCount>;

// Places count from 1 and slots from 0: IncrementTick (1) is slot 0, DestroyEntity (23) is slot
// 22. A value cast from outside that range throws here, before it can index past the array.
size_t Index(GameSchedule::Place place) {
  const int i = static_cast<int>(place) - 1;
  if (i < 0 || i >= GameSchedule::PlaceCount) throw std::out_of_range("No such place in the game's schedule.");
  return static_cast<size_t>(i);
}

// For systems that need no parent object; T must be default-constructible, and each call makes a
// new instance.
template <class T>
GameSchedule::Maker Plain() {
  return [](Platform::GameObject&) { return std::make_shared<T>(); };
}

// A slot left unassigned here would be skipped silently, so a new place needs an entry here, a
// name in PlaceName and a higher PlaceCount.
Makers OwnMakers() {
  using P = GameSchedule::Place;
  Makers m;
  m[Index(P::IncrementTick)] = Plain<IncrementTickSystem>();
  m[Index(P::InitializeGame)] = Plain<InitializeGameSystem>();
  m[Index(P::View)] = [](Platform::GameObject& parent) { return std::make_shared<ViewSystem>(&parent); };
  m[Index(P::AddObjectName)] = Plain<AddObjectNameSystem>();
  m[Index(P::Selection)] = Plain<SelectionSystem>();
  m[Index(P::MergeHighlight)] = Plain<MergeHighlightSystem>();
  m[Index(P::Position)] = Plain<PositionSystem>();
  m[Index(P::Scale)] = Plain<ScaleSystem>();
  m[Index(P::Angle)] = Plain<AngleSystem>();
  m[Index(P::Placement)] = Plain<PlacementSystem>();
  m[Index(P::Merge)] = Plain<MergeSystem>();
  m[Index(P::Crop)] = Plain<CropSystem>();
  m[Index(P::Building)] = Plain<BuildingSystem>();
  m[Index(P::Animal)] = Plain<AnimalSystem>();
  m[Index(P::HarvestAccelerate)] = Plain<HarvestAccelerateSystem>();
  m[Index(P::SeedBoost)] = Plain<SeedBostSystem>();
  m[Index(P::Harvest)] = Plain<HarvestSystem>();
  m[Index(P::Composter)] = Plain<ComposterSystem>();
  m[Index(P::HarvestParticle)] = Plain<HarvestParticleSystem>();
  m[Index(P::ParticleDestroy)] = Plain<ParticleDestroySystem>();
  m[Index(P::FlyingSeed)] = [](Platform::GameObject& parent) { return std::make_shared<FlyingSeedSystem>(&parent); };
  m[Index(P::DailyChallenge)] = Plain<DailyChallengeSystem>();
  m[Index(P::DestroyEntity)] = Plain<DestroyEntitySystem>();
  return m;
}

// Being a local static, the table is built on the first call, so Provide also works from another
// file's static initialiser.
Makers& Table() {
  static Makers makers = OwnMakers();
  return makers;
}

}  // namespace

void GameSchedule::Provide(Place place, Maker maker) { Table()[Index(place)] = std::move(maker); }

// Tells only that a maker is set; that maker may still return null and leave the place out.
bool GameSchedule::IsProvided(Place place) { return static_cast<bool>(Table()[Index(place)]); }

void GameSchedule::ResetForTests() { Table() = OwnMakers(); }

std::shared_ptr<Platform::Ecs::Systems> GameSchedule::CreateSystems(Pools& pools, Platform::GameObject& parent) {
  auto systems = std::make_shared<Platform::Ecs::Systems>("Systems");
  // The array is walked by slot, so systems are added, and later run, in the order of the enum.
  for (const auto& maker : Table()) {
    if (!maker) continue;
    if (auto system = maker(parent)) systems->Add(*pools.game, std::move(system));
  }
  return systems;
}

// No pool is handed out here, unlike in CreateSystems: the caller must give each system its pool
// before initialising it.
std::vector<std::shared_ptr<Platform::Ecs::ISystem>> GameSchedule::MakeBoardSystems(Platform::GameObject& parent) {
  using P = Place;
  // The result follows this array and not the enum, so a place added here must be put at its
  // schedule position.
  static constexpr P board[] = {P::View,      P::AddObjectName, P::Selection,       P::MergeHighlight, P::Position,
                                P::Scale,     P::Angle,         P::Placement,       P::Merge,          P::Harvest,
                                P::Composter, P::HarvestParticle, P::ParticleDestroy, P::DestroyEntity};
  std::vector<std::shared_ptr<Platform::Ecs::ISystem>> out;
  for (P place : board)
    if (const auto& maker = Table()[Index(place)])
      if (auto system = maker(parent)) out.push_back(std::move(system));
  return out;
}

std::string GameSchedule::PlaceName(Place place) {
  // Must stay parallel to the enum: Harvest (17) reads index 16, "HarvestSystem". The name belongs
  // to the place, even when Provide has put another system there.
  static const char* names[] = {"IncrementTickSystem", "InitializeGameSystem", "ViewSystem", "AddObjectNameSystem",
                                "SelectionSystem", "MergeHighlightSystem", "PositionSystem", "ScaleSystem",
                                "AngleSystem", "PlacementSystem", "MergeSystem", "CropSystem", "BuildingSystem",
                                "AnimalSystem", "HarvestAccelerateSystem", "SeedBostSystem", "HarvestSystem",
                                "ComposterSystem", "HarvestParticleSystem", "ParticleDestroySystem",
                                "FlyingSeedSystem", "DailyChallengeSystem", "DestroyEntitySystem"};
  return names[Index(place)];
}

}  // namespace TarvellGames::Sowmere
