/*
 * Turns game state and session counters into named events whose parameters are texts, and passes
 * them to the analytics service that the locator returns at that moment. The send methods fill a
 * parameter map and end in Track, which drops the event when there is no service. Milestones go
 * through SendMilestone instead, because a flag in the player's saved metrics has to record
 * whether they went out. Building, pen and capacity figures are computed from the saved world and
 * fall back to zero without one.
 */
#include "game/analytics/GameAnalyticsUtils.h"

#include <algorithm>

#include "framework/core/services/ServiceLocator.h"
#include "game/analytics/AnalyticsText.h"
#include "game/analytics/GameSessionUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/challenges/DailyChallengeUtils.h"
#include "game/simulation/orders/IOrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "platform/core/Console.h"
#include "platform/core/DateTime.h"

namespace TarvellGames::Sowmere {

namespace {

using Framework::Services::ServiceLocator;
using Framework::Services::Analytics::IAnalyticsService;

// Looked up for each event, so a service registered later is picked up without any wiring here;
// null when there is none.
std::shared_ptr<IAnalyticsService> Analytics() { return ServiceLocator::Instance().TryGetService<IAnalyticsService>(); }

// 2^(level - 1), levels below 1 counting as 1; capped so that a damaged level
// cannot overflow.
int MergedCount(int level) { return 1 << std::clamp(level - 1, 0, 30); }

// Adds up what the matching items are worth in level-1 pieces, not how many there are: one at
// level 3 and one at level 1 give 4 + 1 = 5. Null entries are skipped.
template <class Item>
int CountMerged(const std::vector<std::shared_ptr<Item>>& items, const std::string& id) {
  int count = 0;
  for (const auto& item : items)
    if (item && item->id == id) count += MergedCount(item->level);
  return count;
}

// Returning a shared pointer keeps the world alive while the caller counts in it.
std::shared_ptr<WorldData> SavedWorld() {
  auto game = PlayerUtils::game();
  return game ? game->world : nullptr;
}

}  // namespace

// True means only that a service was there to take the event. It does not promise delivery, since
// a service that is not ready drops it.
bool GameAnalyticsUtils::Track(const std::string& name, const std::optional<AnalyticsParameters>& parameters) {
  auto service = Analytics();
  if (!service) return false;
  service->TrackEvent(name, parameters);
  return true;
}

void GameAnalyticsUtils::SendUIEvent(const std::string& type, const std::string& screen) {
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("screen", screen);
  Track("ui", p);
}

int GameAnalyticsUtils::ActiveOrderCount() {
  // Needs a loaded game. Only the player or its orders may be absent, and that counts as no active
  // orders.
  auto player = PlayerUtils::game()->player;
  if (!player || !player->orders) return 0;
  return static_cast<int>(player->orders->activeOrders.size());
}

int GameAnalyticsUtils::NextOrderCooldown() {
  auto orders = ServiceLocator::Instance().TryGetService<IOrderProvider>();
  // Without an order provider the event reports 0, the same text as a cooldown that has run out.
  return orders ? orders->getNextOrderCooldownForAnalytics() : 0;
}

void GameAnalyticsUtils::SendStartEvent(const std::string& type) {
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("active_orders", AnalyticsText::Of(ActiveOrderCount()));
  p.insert_or_assign("next_order_cd", AnalyticsText::Of(NextOrderCooldown()));
  Track("start", p);
}

void GameAnalyticsUtils::SendEndEvent(const std::string& type) {
  auto session = SessionUtils::sessionData();
  // Copied once, so the fields below come from one snapshot; without a session a default
  // SessionData stands in and the event is still sent.
  const SessionData s = session ? *session : SessionData{};
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("duration", AnalyticsText::Of(s.duration));
  p.insert_or_assign("orders_completed", AnalyticsText::Of(s.ordersCompleted));
  p.insert_or_assign("merge_count", AnalyticsText::Of(s.mergeCount));
  p.insert_or_assign("gold_spent", AnalyticsText::Of(s.goldSpent));
  p.insert_or_assign("gold_earned", AnalyticsText::Of(s.goldEarned));
  p.insert_or_assign("xp_earned", AnalyticsText::Of(s.xpEarned));
  p.insert_or_assign("active_orders", AnalyticsText::Of(ActiveOrderCount()));
  p.insert_or_assign("next_order_cd", AnalyticsText::Of(NextOrderCooldown()));
  // These values come from SessionUtils and not from the copy above, with one "cpm_" parameter for
  // each reported crop.
  for (const char* id : kReportedCropIds)
    p.insert_or_assign(std::string("cpm_") + id, AnalyticsText::Of(SessionUtils::GetCpmForPlantType(id)));
  p.insert_or_assign("tiles_bought", AnalyticsText::Of(s.tilesBought));
  p.insert_or_assign("leaves_dropped", AnalyticsText::Of(s.leavesDropped));
  p.insert_or_assign("leaves_caught", AnalyticsText::Of(s.leavesCaught));
  p.insert_or_assign("l1_leaves_merged", AnalyticsText::Of(s.l1LeavesMerged));
  p.insert_or_assign("l2_leaves_merged", AnalyticsText::Of(s.l2Leavesmerged));
  p.insert_or_assign("bakery", AnalyticsText::Of(getNumberOfBuildings("bakery")));
  p.insert_or_assign("juicery", AnalyticsText::Of(getNumberOfBuildings("juicery")));
  p.insert_or_assign("cow", AnalyticsText::Of(getNumberOfAnimalPens("cow")));
  p.insert_or_assign("chicken", AnalyticsText::Of(getNumberOfAnimalPens("chicken")));
  auto player = PlayerUtils::game()->player;
  // Walks the configured products, not the player's, so the event has an "inv_" entry for every
  // product in the config, with 0 for those the player does not hold.
  for (const auto& [productId, product] : ConfigUtils::config()->products) {
    int amount = 0;
    if (player) {
      auto it = player->products.find(productId);
      if (it != player->products.end() && it->second) amount = it->second->amount;
    }
    p.insert_or_assign("inv_" + productId, AnalyticsText::Of(amount));
  }
  Track("endgame", p);
}

void GameAnalyticsUtils::SendEconEarnEvent(const std::string& type, const std::string& itemId, int itemLevel,
                                           int amount) {
  // Selling for nothing is reported as "destroy": a "sell" with amount 0 changes its type, while
  // one with amount 25 keeps it. Other types pass through even at 0.
  const std::string written = (type == "sell" && amount == 0) ? "destroy" : type;
  AnalyticsParameters p;
  p.insert_or_assign("type", written);
  p.insert_or_assign("amount", AnalyticsText::Of(amount));
  // A completed order is not tied to a single item, so the item fields are left out entirely here.
  if (written != "order_complete") {
    p.insert_or_assign("item_fid", itemId);
    p.insert_or_assign("item_level", AnalyticsText::Of(itemLevel));
  }
  Track("econ_earn", p);
}

void GameAnalyticsUtils::SendEconSpendEvent(const std::string& type, const std::string& itemId, int itemLevel,
                                            int amount) {
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("item_fid", itemId);
  p.insert_or_assign("item_level", AnalyticsText::Of(itemLevel));
  p.insert_or_assign("amount", AnalyticsText::Of(amount));
  Track("econ_spend", p);
}

void GameAnalyticsUtils::SendEconSpendEventWithoutItem(const std::string& type, int amount) {
  // The item fields are present with no value.
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("item_fid", Framework::Services::Analytics::ANALYTICS_NULL_VALUE);
  p.insert_or_assign("item_level", Framework::Services::Analytics::ANALYTICS_NULL_VALUE);
  p.insert_or_assign("amount", AnalyticsText::Of(amount));
  Track("econ_spend", p);
}

void GameAnalyticsUtils::SendDiscoverEvent(const std::string& itemId, int itemLevel) {
  AnalyticsParameters p;
  p.insert_or_assign("item_fid", itemId);
  p.insert_or_assign("item_level", AnalyticsText::Of(itemLevel));
  Track("discover", p);
}

void GameAnalyticsUtils::SendAccelerateEvent(const std::string& itemId, int itemLevel, int currencyAmount,
                                             float ripeness) {
  AnalyticsParameters p;
  p.insert_or_assign("item_fid", itemId);
  p.insert_or_assign("item_level", AnalyticsText::Of(itemLevel));
  p.insert_or_assign("amount", AnalyticsText::Of(currencyAmount));
  p.insert_or_assign("ripeness", AnalyticsText::Of(ripeness));
  Track("accelerate", p);
}

void GameAnalyticsUtils::SendCraftEvent(const std::string& type, int craftedAmount, const std::string& ingredient,
                                        int ingredientAmount) {
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("crafted_amount", AnalyticsText::Of(craftedAmount));
  p.insert_or_assign("ingredient", ingredient);
  p.insert_or_assign("ingredient_amount", AnalyticsText::Of(ingredientAmount));
  Track("craft", p);
}

void GameAnalyticsUtils::SendHarvestEvent() {
  auto harvest = SessionUtils::harvestData();
  // An empty harvest sends nothing, which also keeps the average below from dividing by zero.
  if (!harvest || harvest->plantCount == 0) return;
  AnalyticsParameters p;
  for (const char* id : kReportedCropIds)
    p.insert_or_assign(id, AnalyticsText::Of(*GameSessionUtils::HarvestCounter(*harvest, id)));
  // The harvest holds the sum over its plants, so the event reports the mean: a sum of 1.5 over 2
  // plants gives 0.75.
  p.insert_or_assign("ripeness", AnalyticsText::Of(harvest->ripeness / static_cast<float>(harvest->plantCount)));
  Track("harvest", p);
}

// Shared by the new-order and order-complete events, so both describe an order with the same keys
// and can be compared.
void GameAnalyticsUtils::AddOrderParameters(AnalyticsParameters& p, int orderId, int rewardGold, uint64_t rewardXp,
                                            const Dictionary<int>& requirementAmounts) {
  p.insert_or_assign("order_id", AnalyticsText::Of(orderId));
  p.insert_or_assign("gold_reward", AnalyticsText::Of(rewardGold));
  // The cast picks one overload of Of whichever integer type stands behind uint64_t on the
  // platform.
  p.insert_or_assign("xp_reward", AnalyticsText::Of(static_cast<unsigned long long>(rewardXp)));
  // Product ids become keys beside the fixed ones and are written last, so an id such as
  // "order_id" would replace the fixed value.
  for (const auto& [productId, amount] : requirementAmounts) p.insert_or_assign(productId, AnalyticsText::Of(amount));
}

void GameAnalyticsUtils::SendNewOrderEvent(int orderId, int rewardGold, uint64_t rewardXp,
                                           const Dictionary<int>& requirementAmounts) {
  AnalyticsParameters p;
  AddOrderParameters(p, orderId, rewardGold, rewardXp, requirementAmounts);
  Track("new_order", p);
}

void GameAnalyticsUtils::SendOrderCompleteEvent(int orderId, int rewardGold, uint64_t rewardXp,
                                                const Dictionary<int>& requirementAmounts) {
  AnalyticsParameters p;
  AddOrderParameters(p, orderId, rewardGold, rewardXp, requirementAmounts);
  Track("order_complete", p);
}

void GameAnalyticsUtils::SendDailyChallengeEvent(const std::string& type,
                                                 const std::shared_ptr<DailyChallenge>& challenge) {
  if (!challenge) {
    Platform::Console::LogError("The \"daily_challenges\" event of type \"" + type + "\" has no challenge; not sent.");
    return;
  }
  int reward = 0;
  // A reward that cannot be worked out ends in a log line instead of an exception in the caller,
  // and the event is dropped so that it does not report a false 0.
  try {
    reward = DailyChallengeUtils::GetCoinReward(*challenge);
  } catch (const std::exception& e) {
    Platform::Console::LogError("The \"daily_challenges\" event of type \"" + type + "\" is not sent: " + e.what());
    return;
  }
  AnalyticsParameters p;
  p.insert_or_assign("type", type);
  p.insert_or_assign("amount", AnalyticsText::Of(reward));
  // The remaining time goes out in seconds and may carry a fraction.
  p.insert_or_assign("cooldown", AnalyticsText::Of(challenge->GetRemainingTime().TotalSeconds()));
  int i = 1;
  for (const auto& order : challenge->orders) {
    // Numbering starts at 1 and follows the order of the list: the first entry fills plant_1 and
    // plant_1_level, the second plant_2 and plant_2_level.
    const std::string key = "plant_" + std::to_string(i++);
    p.insert_or_assign(key, order.type);
    p.insert_or_assign(key + "_level", AnalyticsText::Of(order.level));
  }
  Track("daily_challenges", p);
}

void GameAnalyticsUtils::SendTutorialEvent(const std::string& tutorialStep, const std::string& id,
                                           const std::string& type) {
  AnalyticsParameters p;
  p.insert_or_assign("step", tutorialStep);
  p.insert_or_assign("id", id);
  // The suffix is added here, so callers pass the bare type: "first" is sent as "first_tutorial".
  p.insert_or_assign("type", type + "_tutorial");
  Track("tutorial_funnel", p);
}

void GameAnalyticsUtils::SendSellEvent(const std::string& itemId, int itemLevel, int amount) {
  AnalyticsParameters p;
  p.insert_or_assign("item_fid", itemId);
  p.insert_or_assign("item_level", AnalyticsText::Of(itemLevel));
  p.insert_or_assign("amount", AnalyticsText::Of(amount));
  Track("sell", p);
}

// Sends a milestone at most once per flag. The flag is the caller's own metrics field, passed by
// reference, and stays false when the service is missing or not ready, so a later call tries
// again.
void GameAnalyticsUtils::SendMilestone(const std::string& name, bool& sentFlag) {
  if (sentFlag) return;
  auto service = Analytics();
  if (!service) return;
  // Asked before the send: a service that is not ready drops the event.
  const bool delivered = service->IsReady();
  service->TrackEvent(name, std::nullopt);
  if (delivered) sentFlag = true;
}

void GameAnalyticsUtils::AttributionOnLaunch() {
  auto player = PlayerUtils::game()->player;
  if (!player || !player->metrics) return;
  auto& metrics = *player->metrics;
  const double days = (Platform::DateTime::Now() - metrics.FirstSession).TotalDays();
  // Each window is one day wide and counts elapsed time from the first session: 7.0 days
  // qualifies, 8.0 does not. A player who launches at 6.9 and next at 8.2 days gets no day-7
  // event. Within the window, the flag stops a second launch from sending it again.
  if (days >= 7 && days < 8) SendMilestone(AttributionEventNames::EVENT__DAY_7, metrics.eventSentDay7);
  if (days >= 30 && days < 31) SendMilestone(AttributionEventNames::EVENT__DAY_30, metrics.eventSentDay30);
}

void GameAnalyticsUtils::AttributionOnTutorialComplete() {
  auto player = PlayerUtils::game()->player;
  if (!player || !player->metrics) return;
  SendMilestone(AttributionEventNames::EVENT__TUTORIAL_COMPLETE, player->metrics->eventSentTutorialComplete);
}

// Counts by merge value: a single bakery at level 3 returns 4.
int GameAnalyticsUtils::getNumberOfBuildings(const std::string& id) {
  auto world = SavedWorld();
  return world ? CountMerged(world->buildings, id) : 0;
}

int GameAnalyticsUtils::getNumberOfAnimalPens(const std::string& id) {
  auto world = SavedWorld();
  return world ? CountMerged(world->animals, id) : 0;
}

// Divides the occupied cells by the board size. A decoration takes its configured width times
// height, a crop 1 cell, a building or an animal pen 4. One 2x1 decoration, 10 crops, one building
// and one pen make 2 + 10 + 4 + 4 = 20 cells, which on a board of 80 gives "0.25".
std::string GameAnalyticsUtils::getCapacityRatio() {
  auto world = SavedWorld();
  if (!world) return "0";
  auto config = ConfigUtils::config();
  int cells = 0;
  for (const auto& decoration : world->decorations) {
    if (!decoration) continue;
    auto it = config->decoration.find(decoration->id);
    // A decoration whose id is no longer in the config has no known size and adds no cells.
    if (it != config->decoration.end()) cells += it->second.gridSize.x * it->second.gridSize.y;
  }
  cells += static_cast<int>(world->crops.size());
  cells += 4 * static_cast<int>(world->buildings.size());
  cells += 4 * static_cast<int>(world->animals.size());
  const int boardSize = SessionUtils::GetBoardSize();
  // An empty board has no ratio rather than a division by zero.
  if (boardSize == 0) return "0";
  // Both sides become floats first; integer division would give 0 for any board that is not full.
  return AnalyticsText::Of(static_cast<float>(cells) / static_cast<float>(boardSize));
}

}  // namespace TarvellGames::Sowmere
