#pragma once
// The completion flags of the configured tutorial steps, read by position:
// some rules wait for a milestone of the script (order generation for the
// fifth step, the first bread order for the sixth).
#include <cstddef>
#include <optional>

namespace TarvellGames::Sowmere {

class TutorialMilestones {
 public:
  // None while no tutorial script is loaded into the configuration. A script
  // too short to hold the step has nothing to wait for: completed.
  static std::optional<bool> IsCompleted(size_t index);
};

}  // namespace TarvellGames::Sowmere
