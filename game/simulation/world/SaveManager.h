#pragma once
// The autosave: a scene component (on the object "SaveManager", made by the
// game loop) that saves the player and the world every 30 seconds of play,
// while nothing is selected and the harvester mode is off. A save held back
// by a selection or the harvester mode comes in the first frame after both
// ended.
#include <memory>

#include "platform/scene/Scene.h"
#include "platform/ecs/Group.h"

namespace TarvellGames::Sowmere {

class SaveManager : public Platform::Component {
 public:
  static constexpr float SAVE_THRESHOLD = 30.0f;
  static inline const char* OBJECT_NAME = "SaveManager";

  float timer = 0.0f;
  std::shared_ptr<Platform::Ecs::Group> selectedGroup;

  void Start() override;
  void Update() override;

  // Player and world, then the timer restarts; nothing (and the timer kept)
  // while no session data exists.
  void Save();
  // The same save without an autosave component; true when it ran.
  static bool SaveGame();
  // The player and the world in one save of the store (one replacement of its
  // file), so that no crash leaves one newer than the other. Every flush of
  // the game's state goes through here (the autosave, a completed order, a
  // finished tutorial step, the level-up popup, the host's `save`). A world
  // that cannot be saved stops the write (logged); before the board exists
  // the player goes alone. False, logged, when the pair did not reach the
  // disk; false and nothing written once the save gate is closed.
  static bool SavePlayerAndWorld();
};

}  // namespace TarvellGames::Sowmere
