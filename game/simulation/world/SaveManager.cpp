#include "game/simulation/world/SaveManager.h"

#include "framework/persistence/PersistencyService.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/values/SaveGate.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace TarvellGames::Sowmere {

void SaveManager::Start() {
  if (RuleSupport::HasGamePool()) selectedGroup = RuleSupport::GamePool().GetGroup(GameMatcher::Selected());
}

void SaveManager::Update() {
  timer += Platform::Time::deltaTime();
  if (timer <= SAVE_THRESHOLD) return;
  if (selectedGroup && selectedGroup->count() > 0) return;
  if (RuleSupport::HasGamePool()) {
    Pool& pool = RuleSupport::GamePool();
    if (pool.hasInputStatus() && pool.inputStatus().status == "harvester") return;
  }
  Save();
}

bool SaveManager::SaveGame() {
  if (!SessionUtils::sessionData()) return false;
  SavePlayerAndWorld();
  return true;
}

bool SaveManager::SavePlayerAndWorld() {
  if (SaveGate::closed()) return false;
  auto db = RuleSupport::GetDB();
  if (!db) {
    Platform::Console::LogError("[SaveManager] No persistency service: the player and the world are not saved.");
    return false;
  }
  bool worldSaved = true;
  // The shadow store takes the pair in one commit, as the file takes it in one replacement.
  db->WriteTogether([&] {
    PlayerUtils::Save(false);
    worldSaved = WorldUtils::Save(false);
  });
  // Before the board exists the stored world is the one that was read, so the
  // player goes alone. A world that cannot be saved while the board exists
  // stops the write: the player would reach the file newer than its world.
  if (!worldSaved && RuleSupport::HasGamePool() && RuleSupport::GridEntityOf(RuleSupport::GamePool()).valid()) {
    Platform::Console::LogError("[SaveManager] The world could not be saved, so the player is not written without it.");
    return false;
  }
  return Framework::Services::Database::WriteDurably("[SaveManager] The player and the world",
                                                     [&] { db->PersistData(); });
}

void SaveManager::Save() {
  if (SaveGame()) timer = 0.0f;
}

}  // namespace TarvellGames::Sowmere
