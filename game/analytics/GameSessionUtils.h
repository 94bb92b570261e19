#pragma once
// The counters of the current play session and of the current harvest
// gesture, which the "endgame" and "harvest" events report. Registered behind
// SessionUtils (see GameAnalytics::Register); neither record is saved.
#include <memory>
#include <string>

#include "game/simulation/ports/SessionUtils.h"

namespace TarvellGames::Sowmere {

// The crop ids the session and harvest events report, in their order.
extern const char* const kReportedCropIds[14];

class GameSessionUtils : public ISessionUtils {
 public:
  std::shared_ptr<SessionData> sessionData() override { return sessionData_; }
  std::shared_ptr<HarvestData> harvestData() override { return harvestData_; }

  // A new record replaces the current one; its board size is the bought tiles now.
  void InitSessionData() override;
  // Bought tiles of the board; 0 without a board.
  int CalculateBoardSize() override;
  int GetBoardSize() override;
  // Crops per minute of the crops of that id on the board (with a view, level 2
  // and up): the sum of 60 / yieldInterval of their level.
  float GetCpmForPlantType(const std::string& id) override;
  void SetEndGameType(const std::string& type) override;

  // Counters of the current record; before the first session there is none
  // and they change nothing.
  void IncreaseDuration(float seconds) override;
  void IncreaseCompletedOrders() override;
  void IncreaseMergeCount() override;
  void IncreaseLeavesDropped() override;
  void IncreaseLeavesCaught() override;
  void Increasel1LeavesMerged() override;
  void Increasel2LeavesMerged() override;
  void IncreaseTilesBought() override;
  void IncreaseBoardSize() override;
  void IncreaseCraft() override;
  void IncreaseGoldSpent(int amount) override;
  void IncreaseGoldEarned(int amount) override;
  void IncraseXpEarned(int amount) override;

  void InitHarvestData() override;
  // Adds a harvested crop to the current harvest record (nothing without one):
  // its fruit to its crop's counter, fruit / capacity to the ripeness, one plant.
  void HarvestItem(const Entity& entity) override;

  // The counter of a reported crop id in a harvest record; null for other ids.
  static int* HarvestCounter(HarvestData& data, const std::string& id);

 private:
  std::shared_ptr<SessionData> sessionData_;
  std::shared_ptr<HarvestData> harvestData_;
};

}  // namespace TarvellGames::Sowmere
