#include "game/simulation/world/SaveManager.h"

#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/world/SaveGate.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/Engine.h"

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

void SaveManager::SavePlayerAndWorld() {
  if (SaveGate::closed()) return;
  PlayerUtils::Save(false);
  (void)WorldUtils::Save(false);  // only hands the world to the store; the persist below writes it
  if (auto db = RuleSupport::GetDB())
    Framework::Services::Database::WriteDurably("[SaveManager] The player and the world", [&] { db->PersistData(); });
}

void SaveManager::Save() {
  if (SaveGame()) timer = 0.0f;
}

}  // namespace TarvellGames::Sowmere
