#pragma once
// The session counters as the rules see them. The game's analytics area
// (above the simulation) implements ISessionUtils, owns the session and
// harvest records and registers itself with SessionUtils::SetImplementation.
// With nothing registered every call does nothing and the records read as
// null.
#include <memory>
#include <string>

#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

// One play session; never saved.
struct SessionData {
  float duration = 0;  // seconds, the sum of the frame times
  int ordersCompleted = 0;
  int mergeCount = 0;
  int goldSpent = 0;
  int goldEarned = 0;
  int xpEarned = 0;
  int boardSize = 0;  // bought tiles when the record was made, plus tiles bought since
  int tilesBought = 0;
  int leavesDropped = 0;
  int leavesCaught = 0;
  int l1LeavesMerged = 0;
  int l2Leavesmerged = 0;
  int totalCraft = 0;
  std::string endGameType = "endg";  // "rewarded" before a rewarded video
  bool canResumeFromBackground = false;
};

class ISessionUtils {
 public:
  virtual ~ISessionUtils() = default;

  // The current records, null before the first InitSessionData / InitHarvestData.
  virtual std::shared_ptr<SessionData> sessionData() { return nullptr; }
  virtual std::shared_ptr<HarvestData> harvestData() { return nullptr; }

  virtual void InitSessionData() {}
  virtual int CalculateBoardSize() { return 0; }
  // boardSize of the current record, 1 when there is none.
  virtual int GetBoardSize() { return 1; }
  virtual float GetCpmForPlantType(const std::string& /*id*/) { return 0.0f; }
  virtual void SetEndGameType(const std::string& /*type*/) {}
  virtual void IncreaseDuration(float /*seconds*/) {}
  virtual void IncreaseCompletedOrders() {}
  virtual void IncreaseMergeCount() {}
  virtual void IncreaseLeavesDropped() {}
  virtual void IncreaseLeavesCaught() {}
  virtual void Increasel1LeavesMerged() {}
  virtual void Increasel2LeavesMerged() {}
  virtual void IncreaseTilesBought() {}
  virtual void IncreaseBoardSize() {}
  virtual void IncreaseCraft() {}
  virtual void IncreaseGoldSpent(int /*amount*/) {}
  virtual void IncreaseGoldEarned(int /*amount*/) {}
  virtual void IncraseXpEarned(int /*amount*/) {}
  virtual void InitHarvestData() {}
  // Adds a harvested crop's fruit and ripeness to the current harvest record.
  virtual void HarvestItem(const Entity& /*entity*/) {}
};

class SessionUtils {
 public:
  static void SetImplementation(std::shared_ptr<ISessionUtils> implementation);
  static std::shared_ptr<ISessionUtils> implementation();

  static std::shared_ptr<SessionData> sessionData();
  static std::shared_ptr<HarvestData> harvestData();
  static void InitSessionData();
  static int CalculateBoardSize();
  static int GetBoardSize();
  static float GetCpmForPlantType(const std::string& id);
  static void SetEndGameType(const std::string& type);
  static void IncreaseDuration(float seconds);
  static void IncreaseCompletedOrders();
  static void IncreaseMergeCount();
  static void IncreaseLeavesDropped();
  static void IncreaseLeavesCaught();
  static void Increasel1LeavesMerged();
  static void Increasel2LeavesMerged();
  static void IncreaseTilesBought();
  static void IncreaseBoardSize();
  static void IncreaseCraft();
  static void IncreaseGoldSpent(int amount);
  static void IncreaseGoldEarned(int amount);
  static void IncraseXpEarned(int amount);
  static void InitHarvestData();
  static void HarvestItem(const Entity& entity);
};

}  // namespace TarvellGames::Sowmere
