#pragma once
// What the board's presentation hands the game at start-up, before the game
// module starts: the object templates of its views (before the object pool's
// start-up registrations) and the view and interaction systems for their
// places in the game's schedule.
#include <memory>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

struct BoardPresentation {
  static void Register();
  // The board's systems alone, in schedule order (for a scene without the
  // game module that still shows and plays a board).
  static std::vector<std::shared_ptr<Platform::Ecs::ISystem>> MakeSystems(Platform::GameObject& parent);
};

}  // namespace TarvellGames::Sowmere
