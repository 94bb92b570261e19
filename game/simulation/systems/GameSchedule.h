#pragma once
// The game's system schedule: the 23 places of the feature "Systems", in the
// order every pass runs them. The simulation fills its own places (the frame
// counter, the world set-up, growth and production, the boosts, the leaves,
// the daily challenge). The places of the board's views and interaction
// belong to the presentation, which provides a maker for each at start-up,
// before the game module starts:
//
//   GameSchedule::Provide(GameSchedule::Place::View, [](Platform::GameObject& parent) {
//     return std::make_shared<ViewSystem>(&parent);   // reactive systems are wrapped when added
//   });
//
// A place with no maker is left out of the feature, so the rest runs as it is.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/Scene.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

class GameSchedule {
 public:
  enum class Place {
    IncrementTick = 1,
    InitializeGame,
    View,
    AddObjectName,
    Selection,
    MergeHighlight,
    Position,
    Scale,
    Angle,
    Placement,
    Merge,
    Crop,
    Building,
    Animal,
    HarvestAccelerate,
    SeedBoost,
    Harvest,
    Composter,
    HarvestParticle,
    ParticleDestroy,
    FlyingSeed,
    DailyChallenge,
    DestroyEntity,
  };
  static constexpr int PlaceCount = 23;

  // `parent` is the game module's object: the parent of every view and the
  // host of the systems' delayed work.
  using Maker = std::function<std::shared_ptr<Platform::Ecs::ISystem>(Platform::GameObject& parent)>;

  // Fills a place with a maker (replacing an earlier one); an empty maker
  // clears it. The simulation's own places can be replaced the same way.
  static void Provide(Place place, Maker maker);
  static bool IsProvided(Place place);
  // Back to the simulation's own makers only.
  static void ResetForTests();

  // The feature "Systems" over the game pool: every filled place in order,
  // each given the pool (reactive ones wrapped).
  static std::shared_ptr<Platform::Ecs::Systems> CreateSystems(Pools& pools, Platform::GameObject& parent);
  static std::string PlaceName(Place place);
};

}  // namespace TarvellGames::Sowmere
