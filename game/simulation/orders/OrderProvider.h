#pragma once
// The customer orders the player can fill. The service migrates order state
// saved by older versions, hands out the first orders of a new game, adds a
// new order whenever the generation time has passed (checked every second of
// game time) and completes an order: it takes the products out of stock and
// pays gold and experience. How big an order is, what it pays and how long
// the next one takes come from OrderBalance. The state lives in the player
// record (PlayerData::orders) and is saved with it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/events/Signal.h"
#include "framework/core/events/TaskController.h"
#include "game/simulation/orders/IOrderProvider.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "platform/core/DateTime.h"
#include "platform/core/Task.h"

namespace TarvellGames::Sowmere {

class OrderProvider : public IOrderProvider, public virtual Framework::Services::IProvider {
 public:
  static constexpr int InitialOrdersCount = 4;
  static constexpr int MaxOrders = 10;
  static constexpr int MaxRequirements = 3;
  static inline const std::string activeOrdersDbKey = "QuestsProvider_activeQuests";
  static inline const std::string lastGivenOrderIdDbKey = "QuestsProvider_lastGivenOrderId";
  static inline const std::string OrderType_random = "OrderType_random";
  static inline const std::string OrderType_failsafe = "OrderType_failsafe";
  static inline const std::string OrderType_weighted = "OrderType_weighted";
  static inline const std::string MigratedStory = "'s order";
  static inline const std::string FailsafeProduct = "tomato";
  // The tutorial step that must be completed before orders arrive over time.
  static constexpr TutorialStep GenerationStep = TutorialStep::Order1;
  static constexpr size_t GenerationTutorialIndex = static_cast<size_t>(GenerationStep);
  static constexpr float UpdatePeriodSeconds = 1.0f;

  // Raised after orders were generated (once per batch), after an order was
  // completed and at the end of the old-state migration.
  static Framework::Core::EventSystem::Signal<> OnOrdersUpdated;

  // The one-second check runs as a task of `tasks` (the game's entry object).
  explicit OrderProvider(std::shared_ptr<Framework::TaskController::ITaskController> tasks);
  ~OrderProvider() override;

  void Awake() override {}
  void Start() override {}
  // Stops the one-second check.
  void Destroy() override;

  // Once per run: the migrations, the first orders, the due orders and the
  // start of the one-second check.
  void Init();
  bool isInited() const { return isInited_; }
  // Every order that fell due, until 10 are active; none before the
  // generation tutorial step is completed.
  void controlledGenerate();
  void update() { controlledGenerate(); }
  // Up to `count` orders now, whatever the tutorial (after a rewarded video).
  void bulkGenerate(int count);
  // One new order (see the .cpp for its steps). It never asks for a product
  // before that product's order number (nor before that of its input).
  void generate();
  void postGenerate();
  std::string GetOrderType();
  int getNewOrderId();
  int getRequirementCount();
  // Products an order may ask for now, each included by its own chance.
  std::vector<std::string> getUnlockedItemTypes();
  // Products the board can supply now; "tomato" when it can supply nothing.
  std::vector<std::string> getFailsafeItemTypes();
  int getRandomCustomer();

  std::shared_ptr<OrderData> getOrderWithId(int orderId);
  bool isOrderFullfilled(int orderId);
  // Every requirement is in stock (reads the stock only, so callable without the service).
  static bool IsOrderReady(const OrderData& order);
  // The stock of the product covers what the order asks for it.
  static bool IsOrderRequirementCompleted(const OrderData& order, const std::string& productId);
  // Takes the products, pays the rewards, removes the order and saves the
  // player; false (nothing changes) when the order is not active or not ready.
  bool tryCompleteQuest(int orderId);

  // Time until the next order: none while 10 are active, while generation
  // waits for its tutorial step (or for a script to be loaded), or once the
  // time has passed.
  std::optional<Platform::TimeSpan> getCooldownUntilNextOrNull();
  int getNextOrderCooldownForAnalytics() override;
  // The time until the next order plus one cooldown for each further order
  // needed to reach 10.
  std::optional<Platform::TimeSpan> getCooldownUntilFullOrNull();
  void save();

  // Parses a named text resource as the orders configuration (the config
  // room's OrdersConfigFactory).
  static std::shared_ptr<OrdersConfigData> CreateConfigData(const std::string& path);
  // A new orders record (the config room's OrdersDataFactory): version 2, no
  // active orders, last order id 0, none completed, next generation now (UTC).
  static std::shared_ptr<OrdersData> newOrdersData();

 private:
  OrdersData& Orders();
  void MigrateOldState();
  int ActiveCount();
  bool GenerationGateOpen();
  void StartUpdateTask();

  std::shared_ptr<Framework::TaskController::ITaskController> tasks_;
  Platform::TaskHandle updateTask_;
  bool isInited_ = false;
};

}  // namespace TarvellGames::Sowmere
