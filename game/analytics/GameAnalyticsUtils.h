#pragma once
// The game's analytics events: each one built as a name and its text
// parameters, in the order they are added, and handed to the analytics
// service loaded under IAnalyticsService (dropped when none is loaded; the
// service itself refuses events while it is not ready). Registered behind
// AnalyticsUtils (see GameAnalytics::Register).
#include <memory>
#include <optional>
#include <string>

#include "framework/core/analytics/IAnalyticsService.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"

namespace TarvellGames::Sowmere {

using AnalyticsParameters = Framework::Services::Analytics::AnalyticsParameters;

// The milestone event names; also the keys of the attribution token map.
struct AttributionEventNames {
  static inline const std::string EVENT__DAY_7 = "event_day_7";
  static inline const std::string EVENT__DAY_30 = "event_day_30";
  static inline const std::string EVENT__FIRST_PURCHASE = "event_first_purchase";
  static inline const std::string EVENT__TUTORIAL_COMPLETE = "event_tutorial_complete";
};

class GameAnalyticsUtils : public IAnalyticsUtils {
 public:
  void IniitalizeConstantEvents() override {}
  void SendUIEvent(const std::string& type, const std::string& screen) override;
  void SendStartEvent(const std::string& type) override;
  void SendEndEvent(const std::string& type) override;
  void SendEconEarnEvent(const std::string& type, const std::string& itemId, int itemLevel, int amount) override;
  void SendEconSpendEvent(const std::string& type, const std::string& itemId, int itemLevel, int amount) override;
  void SendEconSpendEventWithoutItem(const std::string& type, int amount) override;
  void SendDiscoverEvent(const std::string& itemId, int itemLevel) override;
  void SendAccelerateEvent(const std::string& itemId, int itemLevel, int currencyAmount, float ripeness) override;
  void SendCraftEvent(const std::string& type, int craftedAmount, const std::string& ingredient,
                      int ingredientAmount) override;
  void SendHarvestEvent() override;
  void SendNewOrderEvent(int orderId, int rewardGold, uint64_t rewardXp,
                         const Dictionary<int>& requirementAmounts) override;
  void SendOrderCompleteEvent(int orderId, int rewardGold, uint64_t rewardXp,
                              const Dictionary<int>& requirementAmounts) override;
  void SendDailyChallengeEvent(const std::string& type, const std::shared_ptr<DailyChallenge>& challenge) override;
  void SendTutorialEvent(const std::string& tutorialStep, const std::string& id, const std::string& type) override;
  void SendSellEvent(const std::string& itemId, int itemLevel, int amount) override;

  // "event_day_7" between 7 and 8 days after the first session, "event_day_30"
  // between 30 and 31, each once per player.
  void AttributionOnLaunch() override;
  // "event_tutorial_complete", once per player.
  void AttributionOnTutorialComplete() override;

  // Each level-L item of that id on the saved board counts 2^(L-1): the level-1
  // items merged into it. 0 without a saved board.
  static int getNumberOfBuildings(const std::string& id);
  static int getNumberOfAnimalPens(const std::string& id);
  // The board's fill: decoration cells + crops + 4 per building and per pen,
  // over the board size; "0" without a saved board.
  static std::string getCapacityRatio();

 private:
  // Hands the event to the loaded analytics service; false when there is none.
  static bool Track(const std::string& name, const std::optional<AnalyticsParameters>& parameters);
  static void AddOrderParameters(AnalyticsParameters& p, int orderId, int rewardGold, uint64_t rewardXp,
                                 const Dictionary<int>& requirementAmounts);
  static int ActiveOrderCount();
  static int NextOrderCooldown();
  // Sends a milestone unless it was sent; it counts as sent only once a ready
  // analytics service took it, so a milestone is never marked sent while
  // events are still being dropped.
  static void SendMilestone(const std::string& name, bool& sentFlag);
};

}  // namespace TarvellGames::Sowmere
