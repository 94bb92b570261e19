/*
 * Keeps the player's list of customer orders filled and pays for completed ones. Init adopts or
 * creates the saved orders record, hands out the first orders and starts a repeating check. New
 * orders come from generate, which picks a kind, gathers candidates, draws products, sizes them
 * with OrderBalance and appends the result. The methods share the saved record behind Orders(),
 * where lastGivenOrderId and nextGenerationTime steer what comes next. Changes are announced
 * through OnOrdersUpdated, and tryCompleteQuest also writes the save.
 */
#include "game/simulation/orders/OrderProvider.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/values/Util.h"
#include "game/simulation/orders/OrderBalance.h"
#include "game/simulation/orders/ProductSources.h"
#include "game/simulation/orders/StoredOrders.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/records/RecordJson.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "game/simulation/world/SaveManager.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"

namespace TarvellGames::Sowmere {

Framework::Core::EventSystem::Signal<> OrderProvider::OnOrdersUpdated;

namespace {

Platform::DateTime AsUtc(const Platform::DateTime& t) {
  return t.kind() == Platform::DateTimeKind::Local ? t.ToUniversalTime() : t;
}

// C(amount / modifier) in single precision, at least 1; a modifier that is
// not positive cannot scale anything and leaves the plain weight.
int StockWeight(int amount, float modifier) {
  // Written as a negation so that a NaN modifier, which fails every comparison, also takes this
  // way out. Otherwise an amount of 7 with a modifier of 2 makes 3.5 and rounds up to 4.
  if (!(modifier > 0.0f)) return 1;
  return std::max(OrderBalance::Ceiling(static_cast<float>(amount) / modifier), 1);
}

// Whether orders may ask for the product by order `orderId`: its own order
// number and that of the input its amount is sized from are reached. Before
// then its curve has no order number (it would be sized at 0 or less).
bool OpenForOrders(const ConfigData& config, const std::string& id, int orderId) {
  // Follows the same chain of first inputs as the sizing does. A product open from order 8 whose
  // input opens at 12 is still closed for order 10: the first pass accepts it, the second finds 10
  // below 12.
  std::string product = id;
  // A recipe chain that loops is cut short; sizing it fails on its own.
  for (int depth = 0; depth < 16; ++depth) {
    auto it = config.products.find(product);
    if (it == config.products.end()) return true;  // sizing reports the missing product
    if (orderId < it->second.unlockForOrdersAtOrderNumber) return false;
    if (it->second.type == "recipe") {
      const RecipeData* recipe = ProductSources::Recipe(config, product).recipe;
      if (!recipe || recipe->inputId.empty()) return true;
      product = recipe->inputId[0];
    } else if (it->second.type == "animal") {
      const AnimalConfigData* animal = ProductSources::Animal(config, product);
      if (!animal) return true;
      product = animal->animalFeed;
    } else {
      return true;
    }
  }
  return true;
}

}  // namespace

OrderProvider::OrderProvider(std::shared_ptr<Framework::TaskController::ITaskController> tasks)
    : tasks_(std::move(tasks)) {}

OrderProvider::~OrderProvider() { Destroy(); }

std::shared_ptr<OrdersConfigData> OrderProvider::CreateConfigData(const std::string& path) {
  return OrdersConfigFactory::CreateDefault(path);
}

std::shared_ptr<OrdersData> OrderProvider::newOrdersData() { return OrdersDataFactory::CreateDefault(); }

// The repeating task captures this object, so it has to stop before the object goes; the
// destructor calls in here for that. Clearing the handle lets a second call find nothing to stop.
void OrderProvider::Destroy() {
  if (tasks_ && updateTask_) tasks_->Stop(updateTask_);
  updateTask_ = {};
}

// Creates the record on first demand, so callers never meet a null one. The reference points into
// the saved game, and writes through it change that game directly.
OrdersData& OrderProvider::Orders() {
  auto player = PlayerUtils::game()->player;
  if (!player) throw std::logic_error("The saved game has no player.");
  if (!player->orders) player->orders = newOrdersData();
  return *player->orders;
}

int OrderProvider::ActiveCount() { return static_cast<int>(Orders().activeOrders.size()); }

bool OrderProvider::GenerationGateOpen() {
  return TutorialMilestones::Reached(GenerationStep);
}

// ---------------------------------------------------------------- start-up

void OrderProvider::Init() {
  if (isInited_) return;
  // Must come before Orders(): migration happens only while the player has no orders record, and
  // Orders() would create an empty one.
  MigrateOldState();
  OrdersData& orders = Orders();
  orders.nextGenerationTime = AsUtc(orders.nextGenerationTime);
  // A record at version 1 has its timer started anew from the current time. This happens once,
  // because the version is raised right after.
  if (orders.version == 1) {
    orders.nextGenerationTime =
        Platform::DateTime::UtcNow() + OrderBalance::GetCooldownForActiveOrdersCount(ActiveCount());
    orders.version = 2;
  }
  // A configuration that cannot size an order must not keep the timer from
  // starting: the failure is logged and the check tries again each second.
  try {
    // A counter of 0 is read as no order given yet, which includes a migration that found no
    // stored id. These orders wait for neither the timer nor the tutorial gate, unlike those of
    // controlledGenerate.
    if (orders.lastGivenOrderId == 0) {
      for (int i = 0; i < InitialOrdersCount; ++i) generate();
      postGenerate();
    }
    controlledGenerate();
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("[OrderProvider] Generating the first orders failed: ") + e.what());
  }
  StartUpdateTask();
  isInited_ = true;
}

void OrderProvider::StartUpdateTask() {
  if (!tasks_) {
    Platform::Console::LogError("[OrderProvider] No task host: new orders are not checked over time.");
    return;
  }
  updateTask_ = tasks_->Start(
      RepeatEvery(UpdatePeriodSeconds, [this] { update(); }, "[OrderProvider] The new-order check failed: "));
}

void OrderProvider::MigrateOldState() {
  auto player = PlayerUtils::game()->player;
  if (!player) throw std::logic_error("The saved game has no player.");
  if (player->orders) return;
  player->orders = newOrdersData();
  auto db = RuleSupport::GetDB();
  const std::string quests = db ? db->GetString(activeOrdersDbKey, "") : std::string();
  if (!quests.empty()) {
    try {
      const auto now = Platform::DateTime::UtcNow();
      const auto& balance = ConfigUtils::config()->orders;
      const auto rewardXp = balance ? StoredOrders::EveryRewardXp(balance->rewardXp) : std::vector<float>{};
      for (const QuestData& quest : FromJson<std::vector<QuestData>>(quests)) {
        if (!(AsUtc(quest.completionTime) > now)) continue;
        if (quest.requirements.empty()) {
          Platform::Console::LogWarning("[OrderProvider] Old quest " + std::to_string(quest.id) +
                                        " asks for nothing; it is not carried over.");
          continue;
        }
        auto order = std::make_shared<OrderData>();
        order->id = quest.id;
        order->requirements = quest.requirements;
        order->customer = getRandomCustomer();
        order->rewardGold = quest.rewardGold;
        order->rewardXp = quest.rewardXp;
        order->story = MigratedStory;
        StoredOrders::RepairRequirements(*order, "OrderProvider");
        if (balance) StoredOrders::RepairRewards(*order, rewardXp, "OrderProvider");
        player->orders->activeOrders.push_back(order);
      }
    } catch (const std::exception& e) {
      Platform::Console::LogError(std::string("[OrderProvider] The old quests cannot be read; none is carried over: ") +
                                  e.what());
    }
  }
  // The old counter is carried over even when no quest was, so numbering and the unlocks that
  // depend on it go on from where they stood. Without a stored counter it is 0, and Init then
  // hands out the initial orders.
  player->orders->lastGivenOrderId = db ? db->GetInt(lastGivenOrderIdDbKey, 0) : 0;
  OnOrdersUpdated.Invoke();
}

// ---------------------------------------------------------------- generation

void OrderProvider::controlledGenerate() {
  OrdersData& orders = Orders();
  bool generated = false;
  try {
    // The next due time is counted from the previous one, not from now, so time spent away is made
    // up for. Due at 12:00:00 and checked at 12:00:25 with cooldowns of 10 seconds, three orders
    // arrive and the timer ends at 12:00:30, unless the list fills first. The time moves before
    // generate runs, so an order that fails has still used up its turn.
    while (static_cast<int>(orders.activeOrders.size()) < MaxOrders) {
      if (!(Platform::DateTime::UtcNow() >= orders.nextGenerationTime && GenerationGateOpen())) break;
      orders.nextGenerationTime =
          orders.nextGenerationTime + OrderBalance::GetCooldownForActiveOrdersCount(ActiveCount());
      generate();
      generated = true;
    }
  } catch (...) {
    // Orders added before the failure are already in the list, so the sound and the listeners'
    // update still happen before the exception travels on.
    if (generated) postGenerate();
    throw;
  }
  if (generated) postGenerate();
}

void OrderProvider::bulkGenerate(int count) {
  if (count <= 0) return;
  OrdersData& orders = Orders();
  bool generated = false;
  try {
    for (int i = 0; i < count; ++i) {
      // Neither the due time nor the tutorial gate is asked here; only a full list stops an order.
      // The timer restarts from now with each order, so the last one decides the wait.
      if (static_cast<int>(orders.activeOrders.size()) >= MaxOrders) continue;
      orders.nextGenerationTime =
          Platform::DateTime::UtcNow() + OrderBalance::GetCooldownForActiveOrdersCount(ActiveCount());
      generate();
      generated = true;
    }
  } catch (...) {
    if (generated) postGenerate();
    throw;
  }
  if (generated) postGenerate();
}

void OrderProvider::postGenerate() {
  GameAudio::PlayEffect("cropavailable");
  OnOrdersUpdated.Invoke();
}

// A saved count at the top of the integer stays there (a repeated id) rather than wrapping to negative ids.
int OrderProvider::getNewOrderId() {
  int& last = Orders().lastGivenOrderId;
  last = RuleSupport::ClampToInt(static_cast<long long>(last) + 1);
  return last;
}

// Judged by the id generate has just taken. The last free place gets a failsafe order before
// either interval is looked at. After that the weighted interval goes first: with intervals of 3
// and 2, order 6 is weighted, order 4 failsafe and order 5 random. An interval of 0 switches its
// kind off and is tested first, because the remainder by 0 is undefined.
std::string OrderProvider::GetOrderType() {
  const int id = Orders().lastGivenOrderId;
  const auto& config = *ConfigUtils::config()->orders;
  if (ActiveCount() >= MaxOrders - 1) return OrderType_failsafe;
  if (config.everyNthOrderWeighted != 0 && id % config.everyNthOrderWeighted == 0) return OrderType_weighted;
  if (config.everyNthOrderFailsafe != 0 && id % config.everyNthOrderFailsafe == 0) return OrderType_failsafe;
  return OrderType_random;
}

int OrderProvider::getRequirementCount() {
  return std::min(MaxRequirements, static_cast<int>(getUnlockedItemTypes().size()));
}

void OrderProvider::generate() {
  auto config = ConfigUtils::config();
  // Taken before anything else, because GetOrderType, getUnlockedItemTypes and the sizing read the
  // counter and must see this order as given. A failure further down does not hand the number
  // back.
  const int id = getNewOrderId();
  // An order always asks for something: a draw that found no candidate falls
  // back to one requirement from what the board can supply.
  const int count = std::max(getRequirementCount(), 1);
  const std::string type = GetOrderType();
  std::vector<std::string> candidates =
      type == OrderType_failsafe ? getFailsafeItemTypes() : getUnlockedItemTypes();
  // What the board can supply may not be open to orders yet (a crop bought
  // early, a bakery before bread's order number): orders wait for its number.
  const auto closed = [&](const std::string& product) { return !OpenForOrders(*config, product, id); };
  std::erase_if(candidates, closed);
  // Each fallback is used only when the list before it came out empty: first what the board
  // supplies, then FailsafeProduct regardless of its order number.
  if (candidates.empty()) {
    candidates = getFailsafeItemTypes();
    std::erase_if(candidates, closed);
  }
  if (candidates.empty()) candidates = {FailsafeProduct};

  Dictionary<int> weights;
  auto player = PlayerUtils::game()->player;
  for (const std::string& candidate : candidates) {
    int weight = 1;
    // Only weighted orders look at the stock, and a product without an entry in the player's
    // products keeps the weight 1.
    if (type == OrderType_weighted && player->products.contains(candidate)) {
      const int stock = ProductUtils::GetNumberOfProduct(candidate);
      const ProductConfigData& product = config->products.at(candidate);
      if (product.type == "basic") {
        weight = StockWeight(stock, product.capacityModifier);
      } else if (product.type == "recipe" || product.type == "animal") {
        std::string input;
        int perUnit = 0;
        if (product.type == "recipe") {
          const RecipeData* recipe = ProductSources::Recipe(*config, candidate).recipe;
          if (!recipe || recipe->inputId.empty() || recipe->inputAmount.empty())
            throw std::out_of_range("[OrderProvider] No recipe makes " + candidate + ".");
          input = recipe->inputId[0];
          perUnit = recipe->inputAmount[0];
        } else {
          const AnimalConfigData* animal = ProductSources::Animal(*config, candidate);
          if (!animal || animal->feedCost.empty())
            throw std::out_of_range("[OrderProvider] No animal produces " + candidate + ".");
          input = animal->animalFeed;
          perUnit = animal->feedCost[0];
        }
        // A missing stock entry counts as none.
        const int amount = stock >= 1 ? stock * perUnit : ProductUtils::GetNumberOfProduct(input);
        // Finished goods are counted as the input they took, so they share a scale with crops: 4
        // units at 3 input each make 12, and an input modifier of 2.5 turns that into 4.8, weight
        // 5. With no finished stock, the input on hand counts instead.
        weight = StockWeight(amount, config->products.at(input).capacityModifier);
      }
    }
    weights[candidate] = std::max(weight, 1);
  }

  auto order = std::make_shared<OrderData>();
  order->id = id;
  // The count and the candidates come from separate calls and can differ in size, so the smaller
  // one limits the draws.
  const int draws = std::min(static_cast<int>(candidates.size()), count);
  for (int i = 0; i < draws; ++i) {
    std::string product = Util::weightedRandom(weights);
    if (product.empty()) product = candidates.front();
    // A requirement of no units would make the order free.
    const int units = std::max(OrderBalance::GetRequirementItemAmount(product), 1);
    // A product that comes up again adds to its amount instead of replacing it, and the 64-bit sum
    // is clamped where an int would overflow.
    int& asked = order->requirements[product];
    asked = RuleSupport::ClampToInt(static_cast<long long>(asked) + units);
  }

  long long gold = 0;
  for (const auto& [product, units] : order->requirements) gold += OrderBalance::GetRewardGold(product, units);
  order->rewardGold = RuleSupport::ClampToInt(gold);
  order->rewardXp = OrderBalance::GetRewardXp();
  order->customer = getRandomCustomer();
  const auto& stories = config->orders->stories;
  if (stories.empty()) throw std::out_of_range("[OrderProvider] The orders configuration has no stories.");
  order->story = stories[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(stories.size())))];
  if (order->rewardGold < 0) {
    Platform::Console::LogError("[OrderProvider] Reward gold was less then 0(" + std::to_string(order->rewardGold) +
                                "), defaulting to 0");
    order->rewardGold = 0;
  }
  // Appended only after every step above has succeeded, so an exception never leaves a half-built
  // order in the list.
  Orders().activeOrders.push_back(order);
  AnalyticsUtils::SendNewOrderEvent(order->id, order->rewardGold, order->rewardXp, order->requirements);
}

std::vector<std::string> OrderProvider::getUnlockedItemTypes() {
  auto config = ConfigUtils::config();
  const auto& player = *PlayerUtils::game()->player;
  const int lastGivenOrderId = Orders().lastGivenOrderId;
  std::vector<std::string> out;
  for (const auto& [id, product] : config->products) {
    // Each product has to win its own roll anew on every call, so two calls in a row can return
    // different lists.
    if (!(Platform::Random::value() < product.includeChance)) continue;
    if (product.type == "basic") {
      if (lastGivenOrderId >= product.unlockForOrdersAtOrderNumber) out.push_back(id);
      continue;
    }
    int unlockLevel = 0;
    std::string input;
    if (product.type == "recipe") {
      ProductSource source = ProductSources::Recipe(*config, id);
      if (!source.recipe || source.recipe->inputId.empty())
        throw std::out_of_range("[OrderProvider] No recipe makes " + id + ".");
      unlockLevel = source.building->unlockLevel;
      input = source.recipe->inputId[0];
    } else if (product.type == "animal") {
      const AnimalConfigData* animal = ProductSources::Animal(*config, id);
      if (!animal) throw std::out_of_range("[OrderProvider] No animal produces " + id + ".");
      unlockLevel = animal->unlockLevel;
      input = animal->animalFeed;
    } else {
      continue;
    }
    // Orders ask only for goods made straight from crops.
    auto crop = config->crops.find(input);
    if (crop == config->crops.end()) continue;
    if (crop->second.stockLevel.empty())
      throw std::out_of_range("[OrderProvider] The crop " + input + " has no stock level.");
    // All four conditions must hold: the player's level for the producer and for the crop, and the
    // order number for the product and for the crop. With a producer at level 4 and a crop at
    // level 6, a player at level 5 is not asked for the product yet.
    if (player.xpLevel >= unlockLevel && player.xpLevel >= crop->second.stockLevel[0] &&
        lastGivenOrderId >= product.unlockForOrdersAtOrderNumber &&
        lastGivenOrderId >= config->products.at(input).unlockForOrdersAtOrderNumber)
      out.push_back(id);
  }
  return out;
}

// Gathers what the board itself can yield, without looking at levels or order numbers. The passes
// build on one another: crops first, then recipes whose inputs are all listed, then animals whose
// feed is listed. Feed made in a building counts only because the buildings come before the
// animals.
std::vector<std::string> OrderProvider::getFailsafeItemTypes() {
  auto config = ConfigUtils::config();
  std::vector<std::string> list;
  auto has = [&list](const std::string& id) { return std::find(list.begin(), list.end(), id) != list.end(); };
  if (RuleSupport::HasGamePool()) {
    Pool& pool = RuleSupport::GamePool();
    for (const auto& e : pool.GetGroup(GameMatcher::Crop())->entities()) {
      Entity crop(e);
      if (crop.crop().data && !has(crop.crop().data->id)) list.push_back(crop.crop().data->id);
    }
    for (const auto& e : pool.GetGroup(GameMatcher::Building())->entities()) {
      Entity building(e);
      if (!building.building().data) continue;
      const auto& recipes = config->buildings.at(building.building().data->id).recipes;
      if (recipes.GetLength(0) < 1) continue;
      // Only the first row of the recipe table is read. Outputs join the list at once, so a later
      // recipe can use what an earlier one makes, but not the other way round.
      for (int j = 0; j < recipes.GetLength(1); ++j) {
        const RecipeData& recipe = recipes(0, j);
        if (!std::all_of(recipe.inputId.begin(), recipe.inputId.end(), has)) continue;
        for (const auto& output : recipe.outputId)
          if (!has(output)) list.push_back(output);
      }
    }
    for (const auto& e : pool.GetGroup(GameMatcher::Animal())->entities()) {
      Entity animal(e);
      if (!animal.animal().data) continue;
      const AnimalConfigData& a = config->animals.at(animal.animal().data->id);
      if (has(a.animalFeed) && !has(a.productId)) list.push_back(a.productId);
    }
  }
  if (list.empty()) list.push_back(FailsafeProduct);
  return list;
}

int OrderProvider::getRandomCustomer() { return CustomerVisualFactory::Instance().GetRandomCustomer(); }

// ---------------------------------------------------------------- completion

std::shared_ptr<OrderData> OrderProvider::getOrderWithId(int orderId) {
  for (const auto& order : Orders().activeOrders)
    if (order && order->id == orderId) return order;
  return nullptr;
}

bool OrderProvider::isOrderFullfilled(int orderId) {
  auto order = getOrderWithId(orderId);
  return order && IsOrderReady(*order);
}

bool OrderProvider::IsOrderReady(const OrderData& order) {
  for (const auto& [product, units] : order.requirements)
    if (!IsOrderRequirementCompleted(order, product)) return false;
  return true;
}

bool OrderProvider::IsOrderRequirementCompleted(const OrderData& order, const std::string& productId) {
  auto it = order.requirements.find(productId);
  const int asked = it == order.requirements.end() ? 0 : it->second;
  return ProductUtils::GetNumberOfProduct(productId) >= asked;
}

// Readiness is checked before anything changes. The shared pointer keeps the order alive through
// its removal, and once it is gone a second call with the same id finds nothing and pays nothing.
bool OrderProvider::tryCompleteQuest(int orderId) {
  if (!isOrderFullfilled(orderId)) return false;
  std::shared_ptr<OrderData> order = getOrderWithId(orderId);
  OrdersData& orders = Orders();
  for (const auto& [product, units] : order->requirements)
    ProductUtils::AddRemoveProduct(product, RuleSupport::ClampToInt(-static_cast<long long>(units)));
  orders.completedOrders = RuleSupport::ClampToInt(static_cast<long long>(orders.completedOrders) + 1);
  PlayerUtils::EarnSoftCurrency(order->rewardGold);
  PlayerUtils::AddXp(order->rewardXp);
  SessionUtils::IncreaseCompletedOrders();
  AnalyticsUtils::SendEconEarnEvent("order_complete", "", 0, order->rewardGold);
  GameAudio::PlayEffect("ordercompleted");
  AnalyticsUtils::SendOrderCompleteEvent(order->id, order->rewardGold, order->rewardXp, order->requirements);
  // A full list stalled the timer: it restarts from now.
  if (ActiveCount() >= MaxOrders)
    orders.nextGenerationTime =
        Platform::DateTime::UtcNow() + OrderBalance::GetCooldownForActiveOrdersCount(ActiveCount());
  auto& active = orders.activeOrders;
  // Removed only after the full-list test above, which has to count this order as still present.
  // Removed earlier, a full list would go unnoticed and the timer could keep a due time long past,
  // so the next check would fill the place at once.
  active.erase(std::find(active.begin(), active.end(), order));
  // Saved once the whole completion is in the record: items taken, rewards
  // paid, order gone. A save in between could keep the items lost and the
  // order still open without its reward.
  save();
  OnOrdersUpdated.Invoke();
  AdManagerPort::ShowInterstitialFromOrder();
  return true;
}

// ---------------------------------------------------------------- timers

std::optional<Platform::TimeSpan> OrderProvider::getCooldownUntilNextOrNull() {
  // The same gate as the generation: a timer is shown only for an order that
  // comes when it ends (none while no tutorial script is loaded).
  if (ActiveCount() >= MaxOrders || !GenerationGateOpen()) return std::nullopt;
  const Platform::TimeSpan d = Orders().nextGenerationTime - Platform::DateTime::UtcNow();
  // An overdue order gives no value rather than a negative one; a wait of exactly zero is still
  // returned.
  if (d < Platform::TimeSpan()) return std::nullopt;
  return d;
}

int OrderProvider::getNextOrderCooldownForAnalytics() {
  auto d = getCooldownUntilNextOrNull();
  if (!d) return 0;
  // Integer division drops the fraction: 9.7 seconds report 9, and anything under one second
  // reports 0, the same as no pending order.
  return static_cast<int>(d->ticks() / Platform::TimeSpan::TicksPerSecond);
}

std::optional<Platform::TimeSpan> OrderProvider::getCooldownUntilFullOrNull() {
  auto next = getCooldownUntilNextOrNull();
  if (!next) return std::nullopt;
  Platform::TimeSpan total = *next;
  // The running wait already covers the next free place, so the loop starts at 1. With a single
  // place free it adds nothing, and the total equals the wait for the next order.
  const int active = ActiveCount();
  // Each further order's cooldown starts when the one before it arrives.
  for (int k = 1; k < MaxOrders - active; ++k) total = total + OrderBalance::GetCooldownForActiveOrdersCount(active + k);
  return total;
}

// With the world, in one write: a harvest taken from the board and paid into
// the stock is never kept in the one without the other.
void OrderProvider::save() { SaveManager::SavePlayerAndWorld(); }

}  // namespace TarvellGames::Sowmere
