#pragma once
// The harvester pointer mode: while the input status is "harvester", the
// indicator follows the pointer and every crop or building on the tile under
// it is flagged for harvest; releasing the pointer ends the sweep.
#include "game/simulation/components/GameComponents.h"
#include "platform/Scene.h"

namespace TarvellGames::Sowmere {

class HarvestController : public Platform::Component {
 public:
  // Set in the layout: the harvester icon that follows the pointer.
  Platform::Ref<Platform::GameObject> indicator;
  // The shared game pool, taken before the first frame.
  Pool* gamePool = nullptr;

  void Start() override;
  void Update() override;

  // The item on the tile under a world point, or none.
  static Entity ItemUnder(const Platform::Vector2& worldPoint);
};

}  // namespace TarvellGames::Sowmere
