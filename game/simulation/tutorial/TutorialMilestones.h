#pragma once
// The completion flags of the configured tutorial steps, read by position:
// some rules wait for a milestone of the script (order generation for the
// first order, the first bread order for the bakery).
#include <cstddef>
#include <optional>

namespace TarvellGames::Sowmere {

// The shipped tutorial's steps in script order, named by their ids.
enum class TutorialStep : size_t {
  Welcome = 0,      // the greeting, dismissed by a tap
  Merge2 = 1,       // the first merge of two tomatoes
  Harvest1 = 2,     // the first harvester sweep
  Plant1 = 3,       // the first seed planted from the catalogue
  Order1 = 4,       // orders begin to arrive
  Bread1 = 5,       // the first bread order asks for a bakery
  BuildingButton1 = 6,
  Merge3 = 7,
};

class TutorialMilestones {
 public:
  // None while no tutorial script is loaded into the configuration. A script
  // too short to hold the step has nothing to wait for: completed.
  static std::optional<bool> IsCompleted(size_t index);
  static std::optional<bool> IsCompleted(TutorialStep step) { return IsCompleted(static_cast<size_t>(step)); }

  // What the step hands out (orders, the boost menus, the full refresh) waits
  // for it: not reached while no script is loaded.
  static bool Reached(TutorialStep step) { return IsCompleted(step).value_or(false); }
  // Whether the step still holds the finger back (panels, the camera, the
  // drop cells). Never without a script: a board with no tutorial is played
  // freely, while what a step hands out still waits for a script to hand it.
  static bool HoldsInput(TutorialStep step) { return !IsCompleted(step).value_or(true); }
};

}  // namespace TarvellGames::Sowmere
