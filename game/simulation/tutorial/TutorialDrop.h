#pragma once
// Where the first steps of the tutorial let a carried item land.
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/values/IntVector2.h"

namespace TarvellGames::Sowmere {

class TutorialDrop {
 public:
  // The cell beside the board's centre that takes a drop in the first merge.
  static constexpr IntVector2 kMergePartner{-1, -1};

  // Whether an item dropped on the target tile lands there: on a bought cell
  // once the welcome is done; while the first merge runs only on the board's
  // centre cell (halves rounded toward zero) and the centre plus `partner`.
  static bool TakesDrop(const Entity& target, const IntVector2& partner = kMergePartner);
};

}  // namespace TarvellGames::Sowmere
