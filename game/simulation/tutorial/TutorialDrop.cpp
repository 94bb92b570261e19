/*
 * Decides from the tutorial's progress and, during the first merge, from the board's size whether
 * a tile takes a dropped item.
 */
#include "game/simulation/tutorial/TutorialDrop.h"

#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/tutorial/TutorialMilestones.h"

namespace TarvellGames::Sowmere {

bool TutorialDrop::TakesDrop(const Entity& target, const IntVector2& partner) {
  if (!target.valid() || !target.hasTile() || !target.tile().data || !target.tile().data->isBought) return false;
  if (TutorialMilestones::HoldsInput(TutorialStep::Welcome)) return false;
  if (!TutorialMilestones::HoldsInput(TutorialStep::Merge2)) return true;
  Pool* pool = Pools::sharedInstance().game.get();
  // Without a board the allowed cells are unknown, so the drop is refused.
  if (!pool) return false;
  const Entity grid = RuleSupport::GridEntityOf(*pool);
  if (!grid.valid() || !grid.hasGridConfig()) return false;
  const IntVector2 n = grid.gridConfig().gridSize;
  // A 7 x 7 board gives centre (3, 3) and default partner (2, 2).
  const IntVector2 centre(n.x / 2, n.y / 2);
  const IntVector2 cell = target.tile().position;
  return cell == centre || cell == IntVector2(centre.x + partner.x, centre.y + partner.y);
}

}  // namespace TarvellGames::Sowmere
