#pragma once
// The player's economy and progression: the current game record, loading and
// saving the player under "player", gold in and out, experience and levels,
// the level-up bonus, the unlocked crop types.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class PlayerUtils {
 public:
  static inline const std::string CONTEXT_NAME = "game_context";
  static inline const std::string DATA_KEY = "game_data";
  static inline const std::string PLAYER_KEY = "player";
  static inline const std::string MIGRATION_KEY = "didPlayerDataMigrateToV2";
  // Where a stored player that cannot be read is kept before the new player replaces it.
  static inline const std::string PLAYER_BACKUP_KEY = "player_unreadable_backup";
  static inline const std::string TOMATO = "tomato";

  // Looked up on every read; std::logic_error when no saved game is stored.
  static std::shared_ptr<GameData> game();
  // The saved game's player; std::logic_error when it has none.
  static std::shared_ptr<PlayerData> player();

  // The stored player, or a new default player (no stored text, or a text
  // that cannot be read, which is kept under PLAYER_BACKUP_KEY first). A
  // stored text without the migration flag (missing, or of another value) is
  // read all the same and the flag set, logged. Entries the configuration does
  // not know are left out and levels out of range are clamped, each logged.
  // A write that does not reach the disk is logged and goes out with the next save.
  static std::shared_ptr<PlayerData> Load();
  // Stores the player record under "player", written through at once;
  // nothing once the save gate is closed (values/SaveGate.h). A save that does
  // not reach the disk is logged as an error (Platform::Preferences counts it).
  // Without `flush` the record is only handed to the store, for a save that
  // writes it together with the world (SaveManager::SavePlayerAndWorld).
  static void Save(bool flush = true);

  static void EarnSoftCurrency(int amount);
  static void SpendSoftCurrency(int amount);
  // Levels up while the experience reaches the threshold, but one gain goes
  // at most one level past the higher of the current level and the last level
  // the threshold table names; what is left stays below the next threshold.
  static void AddXp(uint64_t amount);
  static uint64_t xpForNextLevel();
  static void LevelUp();
  static int CalculateLevelUpBonusForLevel();
  static std::vector<std::string> getUnlockedItemTypes();
  static std::string getLastUnlockedItemType();
  static void MigratePermanentHarvestBoost();

  // The coefficients of the level-up bonus (single precision).
  static constexpr float BONUS_A = 0.38690478f;
  static constexpr float BONUS_B = -0.9f;
  static constexpr float BONUS_C = 1.8392857f;

  // Repairs a loaded player against the configuration (see Load).
  static void Sanitize(PlayerData& player);
};

}  // namespace TarvellGames::Sowmere
