#pragma once
// The game's system schedule: the 23 places of the feature "Systems", in the
// order every pass runs them: the frame counter, the world set-up, the views
// and the board interaction, growth and production, the boosts, harvest and
// compost, particles, the leaves, the daily challenge and the destruction of
// flagged entities. Each place has a maker; another area (or a test) may put
// its own in a place before the game module starts:
//
//   GameSchedule::Provide(GameSchedule::Place::View, [](Platform::GameObject& parent) {
//     return std::make_shared<ViewSystem>(&parent);   // reactive systems are wrapped when added
//   });
//
// A place whose maker was cleared is left out of the feature.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/scene/Scene.h"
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

  // Fills a place with a maker (replacing the one there); an empty maker clears it.
  static void Provide(Place place, Maker maker);
  static bool IsProvided(Place place);
  // Back to the game's own makers.
  static void ResetForTests();

  // The feature "Systems" over the game pool: every filled place in order,
  // each given the pool (reactive ones wrapped).
  static std::shared_ptr<Platform::Ecs::Systems> CreateSystems(Pools& pools, Platform::GameObject& parent);
  // The board's places alone (its views and interaction, harvest, compost,
  // particles and destruction), filled ones in schedule order: for a scene
  // that shows and plays a board without the game module.
  static std::vector<std::shared_ptr<Platform::Ecs::ISystem>> MakeBoardSystems(Platform::GameObject& parent);
  static std::string PlaceName(Place place);
};

}  // namespace TarvellGames::Sowmere
