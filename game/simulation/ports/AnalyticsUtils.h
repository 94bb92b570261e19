#pragma once
// The game's analytics events as the rules see them. The game's analytics
// area (above the simulation) implements IAnalyticsUtils, builds each event
// and hands it to the analytics service; it registers itself with
// AnalyticsUtils::SetImplementation. With nothing registered every call does
// nothing.
#include <memory>
#include <string>

#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class IAnalyticsUtils {
 public:
  virtual ~IAnalyticsUtils() = default;

  virtual void IniitalizeConstantEvents() {}
  virtual void SendUIEvent(const std::string& /*type*/, const std::string& /*screen*/) {}
  virtual void SendStartEvent(const std::string& /*type*/) {}
  virtual void SendEndEvent(const std::string& /*type*/) {}
  // "econ_earn"; the written type is "destroy" for a "sell" of amount 0.
  virtual void SendEconEarnEvent(const std::string& /*type*/, const std::string& /*itemId*/, int /*itemLevel*/,
                                 int /*amount*/) {}
  virtual void SendEconSpendEvent(const std::string& /*type*/, const std::string& /*itemId*/, int /*itemLevel*/,
                                  int /*amount*/) {}
  // AnalyticsUtils::SendEconSpendEvent(type, amount): "item_fid" and
  // "item_level" present without a value.
  virtual void SendEconSpendEventWithoutItem(const std::string& /*type*/, int /*amount*/) {}
  virtual void SendDiscoverEvent(const std::string& /*itemId*/, int /*itemLevel*/) {}
  virtual void SendAccelerateEvent(const std::string& /*itemId*/, int /*itemLevel*/, int /*currencyAmount*/,
                                   float /*ripeness*/) {}
  virtual void SendCraftEvent(const std::string& /*type*/, int /*craftedAmount*/, const std::string& /*ingredient*/,
                              int /*ingredientAmount*/) {}
  // At the end of a harvest gesture; nothing when no plant was harvested.
  virtual void SendHarvestEvent() {}
  virtual void SendNewOrderEvent(int /*orderId*/, int /*rewardGold*/, uint64_t /*rewardXp*/,
                                 const Dictionary<int>& /*requirementAmounts*/) {}
  virtual void SendOrderCompleteEvent(int /*orderId*/, int /*rewardGold*/, uint64_t /*rewardXp*/,
                                      const Dictionary<int>& /*requirementAmounts*/) {}
  virtual void SendDailyChallengeEvent(const std::string& /*type*/,
                                       const std::shared_ptr<DailyChallenge>& /*challenge*/) {}
  virtual void SendTutorialEvent(const std::string& /*tutorialStep*/, const std::string& /*id*/,
                                 const std::string& /*type*/) {}
  virtual void SendSellEvent(const std::string& /*itemId*/, int /*itemLevel*/, int /*amount*/) {}

  // AttributionEvents: the once-per-player milestone events.
  virtual void AttributionOnLaunch() {}
  virtual void AttributionOnTutorialComplete() {}
};

class AnalyticsUtils {
 public:
  static void SetImplementation(std::shared_ptr<IAnalyticsUtils> implementation);
  static std::shared_ptr<IAnalyticsUtils> implementation();

  static void IniitalizeConstantEvents();
  static void SendUIEvent(const std::string& type, const std::string& screen);
  static void SendStartEvent(const std::string& type);
  static void SendEndEvent(const std::string& type);
  static void SendEconEarnEvent(const std::string& type, const std::string& itemId, int itemLevel, int amount);
  static void SendEconSpendEvent(const std::string& type, const std::string& itemId, int itemLevel, int amount);
  static void SendEconSpendEvent(const std::string& type, int amount);
  static void SendDiscoverEvent(const std::string& itemId, int itemLevel);
  static void SendAccelerateEvent(const std::string& itemId, int itemLevel, int currencyAmount, float ripeness);
  static void SendCraftEvent(const std::string& type, int craftedAmount, const std::string& ingredient,
                             int ingredientAmount);
  static void SendHarvestEvent();
  static void SendNewOrderEvent(int orderId, int rewardGold, uint64_t rewardXp,
                                const Dictionary<int>& requirementAmounts);
  static void SendOrderCompleteEvent(int orderId, int rewardGold, uint64_t rewardXp,
                                     const Dictionary<int>& requirementAmounts);
  static void SendDailyChallengeEvent(const std::string& type, const std::shared_ptr<DailyChallenge>& challenge);
  static void SendTutorialEvent(const std::string& tutorialStep, const std::string& id, const std::string& type);
  static void SendSellEvent(const std::string& itemId, int itemLevel, int amount);
};

// The milestone events, through the same implementation.
class AttributionEvents {
 public:
  static void OnLaunch();
  static void OnTutorialComplete();
};

}  // namespace TarvellGames::Sowmere
