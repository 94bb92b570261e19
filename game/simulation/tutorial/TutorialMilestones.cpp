/*
 * Reads one step's completion flag from the loaded configuration; a null entry counts as
 * completed, just as a missing position does.
 */
#include "game/simulation/tutorial/TutorialMilestones.h"

#include "game/simulation/rules/ConfigUtils.h"

namespace TarvellGames::Sowmere {

std::optional<bool> TutorialMilestones::IsCompleted(size_t index) {
  const auto& tutorials = ConfigUtils::config()->tutorials;
  if (tutorials.empty()) return std::nullopt;
  if (index >= tutorials.size() || !tutorials[index]) return true;
  return tutorials[index]->isCompleted;
}

}  // namespace TarvellGames::Sowmere
