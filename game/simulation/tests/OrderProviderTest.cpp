/*
 * Drives OrderProvider through the whole life of an order: the first batch, timed and bulk
 * generation, the choice of products, completion with its payment and save, and the takeover of
 * older saved data. The tests share the player's orders record, which the helpers fill directly
 * before a provider call. Two kinds of time matter: engine steps run the repeated check, while the
 * manual UTC clock decides whether an order is due. Results are read back from that record, from
 * the counted update events, from the recorded sounds and calls, and from the stored player.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/tests/OrdersTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

using namespace TarvellGames::Sowmere;
using Platform::DateTime;
using Platform::TimeSpan;

namespace {

// Has no behaviour of its own; it gives the task controller a component to run the provider's
// repeated check on.
class TimerHost : public Platform::Component {};

class OrderProviderTest : public OrdersTesting::OrdersFixture {
 protected:
  void SetUp() override {
    // The base comes first, because player, used at the end of this method, belongs to it.
    OrdersFixture::SetUp();
    auto& hostObject = Platform::GameObject::Create("Main");
    host = &hostObject.AddComponent<TimerHost>();
    orders = std::make_shared<OrderProvider>(std::make_shared<ComponentTaskController>(host->ref<Platform::Component>()));
    // The event is static and the handler captures this fixture, so the subscription has to end
    // before the fixture does.
    updates = OrderProvider::OnOrdersUpdated.AddScoped([this] { ++ordersUpdated; });
    // Makes one order due from the start. A test that wants a quiet timer sets its own due time.
    player->orders->nextGenerationTime = DateTime::UtcNow();
  }
  void TearDown() override {
    // The provider goes first, then the subscription, and the base last, so that neither is left
    // running on state the base takes down.
    orders.reset();
    updates = {};
    OrdersFixture::TearDown();
  }

  void Seconds(float seconds) {
    // Half-second steps; Seconds(3) makes 6 of them. The small margin keeps a rounding error in t
    // from adding one more. The UTC clock is not moved here, so tests that need a due order call
    // clock.Advance() as well.
    for (float t = 0; t < seconds - 1e-4f; t += 0.5f) Platform::Engine::Current().Step(0.5f);
  }
  // Needs an orders record. Tests that set player->orders to null may call this only after Init()
  // has made a new one.
  OrdersData& state() { return *player->orders; }
  int Active() { return static_cast<int>(state().activeOrders.size()); }
  // Sets the amount instead of adding to it, since it replaces the entry. An amount of 0 still
  // leaves an entry, which is not the same as having none.
  void Stock(const std::string& product, int amount) {
    auto entry = std::make_shared<ProductData>();
    entry->id = product;
    entry->amount = amount;
    player->products[product] = entry;
  }
  // Puts the order straight into the list: lastGivenOrderId, the due time and the update event
  // stay as they were. The returned pointer shares the order with the list.
  std::shared_ptr<OrderData> AddOrder(int id, Dictionary<int> requirements, int gold = 50, uint64_t xp = 7) {
    auto order = std::make_shared<OrderData>();
    order->id = id;
    order->requirements = std::move(requirements);
    order->rewardGold = gold;
    order->rewardXp = xp;
    order->story = "'s order";
    state().activeOrders.push_back(order);
    return order;
  }
  void FillWithOrders(int count) {
    // Ids run from 100 up, clear of the small ids the tests pick themselves. A second call repeats
    // them, so tests that look an order up by id fill the list once.
    for (int i = 0; i < count; ++i) AddOrder(100 + i, {{"tomato", 1}});
  }
  // Level 2 by default, as a crop of level 1 is still a seed.
  Entity PlaceCrop(const std::string& id, int level = 2) {
    auto data = std::make_shared<CropGridData>();
    data->id = id;
    data->level = level;
    return pool->CreateEntity().AddCrop(data);
  }
  Entity PlaceBuilding(const std::string& id) {
    auto data = std::make_shared<BuildingGridData>();
    data->id = id;
    data->level = 1;
    return pool->CreateEntity().AddBuilding(0.0f, data);
  }
  Entity PlaceAnimal(const std::string& id) {
    auto data = std::make_shared<AnimalGridData>();
    data->id = id;
    data->level = 1;
    return pool->CreateEntity().AddAnimal(data);
  }
  std::shared_ptr<PlayerData> StoredPlayer() {
    // Parses what was last written to the database, so a test sees what a restart would load and
    // not the live player.
    return std::make_shared<PlayerData>(FromJson<PlayerData>(db->GetString("player", "")));
  }

  // UTC stands still between calls to Advance(), which lets the tests compare due times such as
  // now + 90 s for equality.
  Platform::ManualClock clock{DateTime(2026, 6, 1, 12, 0, 0, 0, Platform::DateTimeKind::Utc).ToUnixMilliseconds()};
  TimerHost* host = nullptr;
  std::shared_ptr<OrderProvider> orders;
  Platform::Subscription updates;
  int ordersUpdated = 0;
};

// The first batch of 4 ignores the tutorial, while the timed check waits for its step. The batch
// counts as one update and one sound however many orders it holds.
TEST_F(OrderProviderTest, ANewGameGetsFourOrdersAtOnceAndMoreOnlyAfterTheTutorialStep) {
  orders->Init();
  EXPECT_EQ(Active(), 4);
  EXPECT_EQ(state().lastGivenOrderId, 4);
  EXPECT_EQ(sounds.Count("cropavailable"), 1) << "one batch";
  EXPECT_EQ(ordersUpdated, 1);
  EXPECT_EQ(recorded->CountPrefix("new_order "), 4u);
  std::set<int> ids;
  for (const auto& order : state().activeOrders) {
    ids.insert(order->id);
    EXPECT_FALSE(order->requirements.empty());
    EXPECT_LE(order->requirements.size(), 3u);
    EXPECT_GT(order->rewardGold, 0);
    EXPECT_EQ(order->rewardXp, 10u);
  }
  EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4}));

  Seconds(3);
  // The due time set in SetUp() has been reached, so the tutorial step is what holds the fifth
  // order back.
  EXPECT_EQ(Active(), 4) << "due, but the generation step of the tutorial is not completed";
  EXPECT_FALSE(orders->getCooldownUntilNextOrNull().has_value());

  CompleteTutorials(OrderProvider::GenerationTutorialIndex);
  Seconds(1);
  EXPECT_EQ(Active(), 5);
  Seconds(5);
  EXPECT_EQ(Active(), 5) << "the next one is a cooldown later";
  // Up to the eggplant order the wait is a flat 10 s, whatever the number of active orders.
  clock.Advance(10);
  Seconds(1);
  EXPECT_EQ(Active(), 6);
  // One for the first batch, then one each for the fifth and the sixth order.
  EXPECT_EQ(sounds.Count("cropavailable"), 3);
  EXPECT_EQ(ordersUpdated, 3);

  orders->Init();
  EXPECT_EQ(Active(), 6) << "Init runs once per run";
}

TEST_F(OrderProviderTest, TheCheckCountsGameTimeAndSurvivesAFailure) {
  // With a last id of 30 this is no new game, so Init() adds no batch of four.
  state().lastGivenOrderId = 30;
  CompleteTutorials(OrderProvider::GenerationTutorialIndex);
  orders->Init();
  const int initial = Active();
  EXPECT_EQ(initial, 1) << "one order was due at once";

  // An hour makes many orders due, so an unchanged list can come only from the stopped check.
  clock.Advance(3600);
  Platform::Time::setTimeScale(0.0f);
  Seconds(3);
  EXPECT_EQ(Active(), initial) << "a stopped game time stops the check";
  Platform::Time::setTimeScale(1.0f);

  // A configuration that cannot make an order: the check logs and goes on.
  auto stories = config->orders->stories;
  // Without stories an order cannot be made. The error must stay inside the check, since one that
  // escaped would end the repeats.
  config->orders->stories.clear();
  Platform::ConsoleCapture log;
  Seconds(2);
  // Two errors in two seconds show that the check came back after its first failure.
  EXPECT_GE(log.Count(Platform::LogType::Error), 2u);
  EXPECT_TRUE(log.Contains("[OrderProvider] The new-order check failed: ", Platform::LogType::Error));
  config->orders->stories = stories;
  clock.Advance(3600);
  Seconds(1);
  // The due orders were not lost to the failed checks: once the stories are back, a single check
  // fills the list.
  EXPECT_EQ(Active(), OrderProvider::MaxOrders);
}

TEST_F(OrderProviderTest, OrderTypesFollowTheOrderNumberAndTheListSize) {
  struct Case {
    int id;
    int active;
    std::string type;
  };
  // Every 5th weighted, every 3rd failsafe, weighted first; 9 active forces failsafe.
  for (const Case& c : {Case{15, 0, OrderProvider::OrderType_weighted}, Case{9, 0, OrderProvider::OrderType_failsafe},
                        Case{7, 0, OrderProvider::OrderType_random}, Case{10, 3, OrderProvider::OrderType_weighted},
                        Case{7, 8, OrderProvider::OrderType_random}, Case{7, 9, OrderProvider::OrderType_failsafe},
                        Case{15, 9, OrderProvider::OrderType_failsafe}}) {
    state().activeOrders.clear();
    FillWithOrders(c.active);
    // The last given id is read as the number of the order in the making, so 15 is judged as order
    // 15, not 16. It divides by both 5 and 3, and weighted wins.
    state().lastGivenOrderId = c.id;
    EXPECT_EQ(orders->GetOrderType(), c.type) << "order " << c.id << " with " << c.active << " active";
  }
  // A remainder by 0 is undefined in C++, so a configured 0 has to be caught before the division.
  config->orders->everyNthOrderWeighted = 0;
  config->orders->everyNthOrderFailsafe = 0;
  state().activeOrders.clear();
  state().lastGivenOrderId = 15;
  EXPECT_EQ(orders->GetOrderType(), OrderProvider::OrderType_random) << "a divisor of 0 never matches";
}

TEST_F(OrderProviderTest, AfterALongAbsenceEveryDueOrderArrivesUpToTen) {
  CompleteTutorials(OrderProvider::GenerationTutorialIndex);
  state().lastGivenOrderId = 20;  // past the eggplant order: the cooldown table applies
  FillWithOrders(3);
  const DateTime due = DateTime::UtcNow() - TimeSpan::FromSeconds(100);
  state().nextGenerationTime = due;
  orders->controlledGenerate();
  // With 3 active the wait is 90 s (the last entry): due - 100 s, then - 10 s, then + 80 s.
  EXPECT_EQ(Active(), 5);
  // The wait is added to the old due time, not to now, so time already passed counts towards the
  // next order. Here that is 80 s from now.
  EXPECT_EQ(state().nextGenerationTime, due + TimeSpan::FromSeconds(180));
  EXPECT_EQ(sounds.Count("cropavailable"), 1);

  // Five hours at 90 s an order would be 200 orders; the limit of 10 ends the catching up.
  state().nextGenerationTime = DateTime::UtcNow() - TimeSpan::FromHours(5);
  orders->controlledGenerate();
  EXPECT_EQ(Active(), OrderProvider::MaxOrders);
  const DateTime stalled = state().nextGenerationTime;
  orders->controlledGenerate();
  orders->bulkGenerate(3);
  EXPECT_EQ(Active(), OrderProvider::MaxOrders);
  EXPECT_EQ(state().nextGenerationTime, stalled) << "a full list leaves the due time alone";
}

TEST_F(OrderProviderTest, BulkGenerationIgnoresTheTutorialAndRestartsTheTimer) {
  state().lastGivenOrderId = 20;
  FillWithOrders(8);
  // Zero and negative counts do nothing: no order, sound, event or change to the timer.
  orders->bulkGenerate(0);
  orders->bulkGenerate(-2);
  EXPECT_EQ(Active(), 8);
  // Two places are free, so 2 of the 3 orders are made and the last id goes from 20 to 22.
  orders->bulkGenerate(3);
  EXPECT_EQ(Active(), 10);
  EXPECT_EQ(state().lastGivenOrderId, 22);
  EXPECT_EQ(sounds.Count("cropavailable"), 1);
  EXPECT_EQ(ordersUpdated, 1);
  // Unlike the timed path, which builds on the old due time, a bulk batch starts a full wait from
  // now.
  EXPECT_EQ(state().nextGenerationTime, DateTime::UtcNow() + TimeSpan::FromSeconds(90));
}

TEST_F(OrderProviderTest, TheFailsafeListIsWhatTheBoardCanSupply) {
  EXPECT_EQ(orders->getFailsafeItemTypes(), (std::vector<std::string>{"tomato"})) << "an empty board";
  // A building or an animal counts once its input can be supplied too. With no crop on the board
  // neither adds anything, and tomato remains as the fallback.
  PlaceBuilding("bakery");  // its inputs are not on the board yet
  PlaceAnimal("chicken");
  EXPECT_EQ(orders->getFailsafeItemTypes(), (std::vector<std::string>{"tomato"}));
  PlaceCrop("corn");
  PlaceCrop("wheat");
  // A second corn, to show that repeats are dropped.
  PlaceCrop("corn");
  // Crops first, without repeats; bread from wheat, and toast from the bread
  // just added; eggs from wheat.
  EXPECT_EQ(orders->getFailsafeItemTypes(), (std::vector<std::string>{"corn", "wheat", "bread", "toast", "egg"}));
}

TEST_F(OrderProviderTest, AFailsafeOrderAsksOnlyForWhatIsOpenToOrders) {
  PlaceCrop("corn");  // opens at order 25
  PlaceCrop("wheat");
  PlaceBuilding("bakery");  // bread and toast open at order 10
  Platform::ConsoleCapture log;
  for (int n : {9, 12}) {
    state().activeOrders.clear();
    // generate() counts the id up before it picks the type, so the last id is set one lower. Both
    // 9 and 12 divide by 3 and not by 5.
    state().lastGivenOrderId = n - 1;  // orders 9 and 12 are failsafe orders
    orders->generate();
    ASSERT_EQ(Active(), 1);
    std::set<std::string> asked;
    for (const auto& [product, units] : state().activeOrders[0]->requirements) asked.insert(product);
    const std::set<std::string> open = n < 10 ? std::set<std::string>{"wheat"}
                                              : std::set<std::string>{"wheat", "bread", "toast"};
    // The draw is random, so the test checks that nothing outside the open set was asked for, not
    // which products came up.
    for (const auto& product : asked) EXPECT_TRUE(open.contains(product)) << product << " at order " << n;
  }
  // This error is logged when a product is sized before its unlock order. Corn at order 9 would be
  // at 9 - 25 + 1 = -15 on its curve.
  EXPECT_FALSE(log.Contains("Cannot match order number"));
  state().lastGivenOrderId = 8;
  PlaceCrop("tomato");
  // The unlock filter belongs to generate(), not to this list, so corn and bread are named at
  // order 8. Tomato was placed last and comes last among the crops: they keep their placing order.
  EXPECT_EQ(orders->getFailsafeItemTypes(), (std::vector<std::string>{"corn", "wheat", "tomato", "bread", "toast"}))
      << "the list is still what the board can supply";
}

TEST_F(OrderProviderTest, UnlockedProductsNeedTheirOrderNumberLevelsAndACropInput) {
  player->xpLevel = 1;
  // One short of eggplant's unlock at order 10.
  state().lastGivenOrderId = 9;
  EXPECT_EQ(orders->getUnlockedItemTypes(), (std::vector<std::string>{"tomato", "wheat"}));
  state().lastGivenOrderId = 30;
  EXPECT_EQ(orders->getUnlockedItemTypes(), (std::vector<std::string>{"tomato", "wheat", "eggplant", "corn"}));
  player->xpLevel = 3;  // the chicken, but not the bakery
  EXPECT_EQ(orders->getUnlockedItemTypes(), (std::vector<std::string>{"tomato", "wheat", "eggplant", "corn", "egg"}));
  state().lastGivenOrderId = 9;  // bread opens at 10, its wheat at 1
  // The bakery is open at level 4, so bread is missing here because of its order number alone.
  player->xpLevel = 4;
  EXPECT_EQ(orders->getUnlockedItemTypes(), (std::vector<std::string>{"tomato", "wheat", "egg"}));
  state().lastGivenOrderId = 30;
  // Toast is made from bread, not from a crop: never asked for.
  EXPECT_EQ(orders->getUnlockedItemTypes(),
            (std::vector<std::string>{"tomato", "wheat", "eggplant", "corn", "bread", "egg"}));
  // A product with a chance of 0 is left out before any draw, so this list can be empty. The next
  // test shows what generate() does then.
  for (auto& [id, product] : config->products) product.includeChance = 0.0f;
  EXPECT_TRUE(orders->getUnlockedItemTypes().empty());
}

TEST_F(OrderProviderTest, AnOrderAlwaysAsksForSomething) {
  for (auto& [id, product] : config->products) product.includeChance = 0.0f;
  // Seven divides by neither 3 nor 5. With no unlocked candidate left, the random order falls back
  // to the failsafe list.
  state().lastGivenOrderId = 6;  // order 7: a random order
  orders->generate();
  ASSERT_EQ(Active(), 1);
  const auto& order = *state().activeOrders[0];
  EXPECT_EQ(order.id, 7);
  EXPECT_EQ(order.requirements.size(), 1u);
  EXPECT_EQ(order.requirements.keys().front(), "tomato") << "the failsafe of an empty board";
  // Comparable after the fact because the last id is still that of this order, and the reward can
  // depend on it.
  EXPECT_EQ(order.rewardGold, OrderBalance::GetRewardGold("tomato", order.requirements.at("tomato")));
  EXPECT_FALSE(orders->IsOrderReady(order));
}

TEST_F(OrderProviderTest, WeightedOrdersFavourWhatThePlayerHolds) {
  player->xpLevel = 5;
  Stock("tomato", 1000);
  Stock("bread", 0);  // an entry at 0 and no wheat entry at all: counts as none
  int withTomato = 0;
  for (int i = 0; i < 40; ++i) {
    // Emptied on each pass, since 9 active orders would force the failsafe type.
    state().activeOrders.clear();
    // Runs from order 10 to order 205 in steps of 5. Those that divide by 3 as well are still
    // weighted.
    state().lastGivenOrderId = 5 * (i + 2) - 1;  // the next order is a multiple of 5: weighted
    orders->generate();
    ASSERT_EQ(Active(), 1);
    if (state().activeOrders[0]->requirements.contains("tomato")) ++withTomato;
  }
  // The draw stays random whatever the stock, so 2 misses in 40 are allowed.
  EXPECT_GE(withTomato, 38);
}

TEST_F(OrderProviderTest, RepeatedDrawsAddUpInOneRequirement) {
  // Two candidates, and a weighted order that all but always draws tomato twice.
  for (auto& [id, product] : config->products) product.includeChance = (id == "tomato" || id == "wheat") ? 1.0f : 0.0f;
  Stock("tomato", 1000000);
  // Order 10 is weighted, and two candidates give two draws.
  state().lastGivenOrderId = 9;
  orders->generate();
  const auto& order = *state().activeOrders.back();
  ASSERT_EQ(order.requirements.size(), 1u);
  // Tomato asks for 4 units at order 10, so two draws make one entry of 8 instead of the second
  // replacing the first.
  EXPECT_EQ(order.requirements.at("tomato"), OrderBalance::GetRequirementItemAmount("tomato") * 2);
  EXPECT_EQ(order.rewardGold, OrderBalance::GetRewardGold("tomato", order.requirements.at("tomato")));

  // A failsafe order with one candidate draws once.
  PlaceCrop("wheat");
  // With the order made above the list now holds 10. That forces the failsafe type for order 11,
  // and it shows that generate() itself does not check the limit; controlledGenerate() and
  // bulkGenerate() do.
  FillWithOrders(9);
  orders->generate();
  const auto& failsafe = *state().activeOrders.back();
  ASSERT_EQ(failsafe.requirements.size(), 1u);
  EXPECT_EQ(failsafe.requirements.at("wheat"), OrderBalance::GetRequirementItemAmount("wheat"));
}

TEST_F(OrderProviderTest, CompletingPaysTakesTheItemsAndSavesTheWholeResultOnce) {
  FillWithOrders(2);
  AddOrder(42, {{"tomato", 3}, {"wheat", 2}}, 50, 7);
  Stock("tomato", 5);
  Stock("wheat", 1);
  player->softCurrency = 100;
  // Tomato would suffice, but one short product refuses the whole order, and nothing is taken,
  // paid, announced or saved.
  EXPECT_FALSE(orders->tryCompleteQuest(42)) << "not enough wheat";
  EXPECT_FALSE(orders->tryCompleteQuest(999)) << "not an active order";
  EXPECT_EQ(Active(), 3);
  EXPECT_EQ(ordersUpdated, 0);
  EXPECT_FALSE(db->HasKey("player"));

  Stock("wheat", 2);
  EXPECT_TRUE(orders->IsOrderReady(*orders->getOrderWithId(42)));
  // Captured from here on, so the save lines counted below belong to this one completion.
  Platform::ConsoleCapture log;
  ASSERT_TRUE(orders->tryCompleteQuest(42));
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("tomato"), 2);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("wheat"), 0);
  EXPECT_TRUE(player->products.contains("wheat")) << "an emptied entry stays";
  EXPECT_EQ(player->softCurrency, 150);
  EXPECT_EQ(player->xpAfterCurrentLevel, 7u);
  EXPECT_EQ(state().completedOrders, 1);
  EXPECT_EQ(orders->getOrderWithId(42), nullptr);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(ordersUpdated, 1);
  EXPECT_EQ(sounds.Count("ordercompleted"), 1);
  EXPECT_EQ(recorded->Count("IncreaseCompletedOrders"), 1u);
  EXPECT_EQ(recorded->Count("econ_earn order_complete '' 0 50"), 1u);
  EXPECT_EQ(recorded->Count("order_complete 42 50 7 tomato=3 wheat=2"), 1u);
  // The advertisement comes after the reward and the records.
  EXPECT_EQ(recorded->calls.back(), "ShowInterstitialFromOrder");

  // One save, holding everything: items gone, reward paid, order removed.
  size_t saves = 0;
  // rfind with position 0 matches at the start of the line only, so it works as a prefix test.
  for (const auto& line : log.lines())
    if (line.text.rfind("Saving player json: ", 0) == 0) ++saves;
  EXPECT_EQ(saves, 1u);
  // A save made between the steps could be loaded with the items gone and no reward paid, so the
  // single save has to follow all of them.
  auto stored = StoredPlayer();
  EXPECT_EQ(stored->softCurrency, 150);
  EXPECT_EQ(stored->products.at("tomato")->amount, 2);
  EXPECT_EQ(stored->orders->completedOrders, 1);
  EXPECT_EQ(stored->orders->activeOrders.size(), 2u);
  for (const auto& order : stored->orders->activeOrders) EXPECT_NE(order->id, 42);
}

TEST_F(OrderProviderTest, AnOrderPayingAHugeRewardCompletesWithAFewLevelUps) {
  // The largest possible value: added to experience the player already has, it would wrap around
  // if it were not limited.
  AddOrder(5, {{"tomato", 1}}, 10, UINT64_MAX);
  Stock("tomato", 1);
  ASSERT_TRUE(orders->tryCompleteQuest(5));
  // The table names levels up to 4; one gain goes one past it.
  EXPECT_EQ(player->xpLevel, 5);
  EXPECT_EQ(ui->Count("PresentMenu"), 4u);
  // What is left over is small, so the next bit of experience does not set off another run of
  // level-ups.
  EXPECT_EQ(player->xpAfterCurrentLevel, 149u);
}

TEST_F(OrderProviderTest, CountsSavedAtTheEdgeOfTheIntegerSaturate) {
  // New orders after the last id there is: they keep that id, never a negative one.
  state().lastGivenOrderId = INT_MAX - 1;
  orders->bulkGenerate(3);
  ASSERT_EQ(Active(), 3);
  for (const auto& order : state().activeOrders) EXPECT_GE(order->id, INT_MAX - 1);
  EXPECT_EQ(state().lastGivenOrderId, INT_MAX);
  EXPECT_NE(orders->getOrderWithId(INT_MAX), nullptr);

  // Completing at the top of the count, and an order asking for the most negative amount.
  state().activeOrders.clear();
  state().completedOrders = INT_MAX;
  // The order is ready, as 3 is more than INT_MIN. Taking that amount away means 3 - INT_MIN,
  // which no int can hold, so the stock stops at INT_MAX.
  AddOrder(5, {{"tomato", INT_MIN}});
  Stock("tomato", 3);
  ASSERT_TRUE(orders->tryCompleteQuest(5));
  EXPECT_EQ(state().completedOrders, INT_MAX);
  EXPECT_EQ(ProductUtils::GetNumberOfProduct("tomato"), INT_MAX);
  EXPECT_EQ(StoredPlayer()->orders->completedOrders, INT_MAX);
}

TEST_F(OrderProviderTest, CompletingFromAFullListRestartsTheTimerFromNow) {
  state().lastGivenOrderId = 20;
  FillWithOrders(9);
  AddOrder(7, {{"tomato", 1}});
  Stock("tomato", 10);
  // A due time two hours back is what a list kept full leaves behind. Without a restart, freeing
  // one place would bring a new order at once.
  state().nextGenerationTime = DateTime::UtcNow() - TimeSpan::FromHours(2);
  ASSERT_TRUE(orders->tryCompleteQuest(7));
  EXPECT_EQ(state().nextGenerationTime, DateTime::UtcNow() + TimeSpan::FromSeconds(90));

  const DateTime before = state().nextGenerationTime;
  // Nine orders were active, so a wait was already running and completing one must not lengthen
  // it.
  ASSERT_TRUE(orders->tryCompleteQuest(100));
  EXPECT_EQ(state().nextGenerationTime, before) << "the list was not full";
}

TEST_F(OrderProviderTest, OldQuestsMoveIntoTheOrderList) {
  // The old quests are read when the player has no orders record yet.
  player->orders = nullptr;
  const DateTime now = DateTime::UtcNow();
  QuestData open, done;
  open.id = 12;
  open.completionTime = now + TimeSpan::FromMinutes(30);
  open.requirements["wheat"] = 4;
  open.requirements["tomato"] = -7;  // a damaged amount asks for one
  open.rewardGold = 33;
  open.rewardXp = 9;
  // Copied once the shared fields are set; the id and the end time are changed below. A completion
  // time in the past marks the quest as finished.
  done = open;
  QuestData greedy = open;  // a damaged reward is cut to what an order can pay
  greedy.id = 13;
  greedy.rewardXp = UINT64_MAX;
  done.id = 11;
  done.completionTime = now - TimeSpan::FromMinutes(1);
  db->SetString(OrderProvider::activeOrdersDbKey, ToJson(std::vector<QuestData>{done, open, greedy}), true);
  db->SetInt(OrderProvider::lastGivenOrderIdDbKey, 12, true);

  orders->Init();
  ASSERT_TRUE(player->orders);
  EXPECT_EQ(state().version, 2);
  EXPECT_EQ(state().lastGivenOrderId, 12);
  // The last id of 12 is taken over too, so this does not count as a new game.
  ASSERT_EQ(Active(), 2) << "the finished quest is dropped, no first orders";
  // The largest reward of every table: this one's (16) and the shipped ones' (54, "orders_b").
  EXPECT_EQ(state().activeOrders[1]->rewardXp, 54u) << "the largest reward of every table";
  const auto& order = *state().activeOrders[0];
  EXPECT_EQ(order.id, 12);
  EXPECT_EQ(order.requirements.at("wheat"), 4);
  EXPECT_EQ(order.requirements.at("tomato"), 1);
  EXPECT_EQ(order.rewardGold, 33);
  EXPECT_EQ(order.rewardXp, 9u);
  EXPECT_EQ(order.story, "'s order");
  EXPECT_GE(order.customer, 0);
  EXPECT_EQ(ordersUpdated, 1);
  EXPECT_TRUE(db->HasKey(OrderProvider::activeOrdersDbKey)) << "the old keys stay";
}

TEST_F(OrderProviderTest, UnreadableOldQuestsAreLoggedAndSkipped) {
  player->orders = nullptr;
  // Cut off in the middle and with text for a number, so parsing has to fail.
  db->SetString(OrderProvider::activeOrdersDbKey, "[{\"id\": \"twelve\"", true);
  db->SetInt(OrderProvider::lastGivenOrderIdDbKey, 5, true);
  Platform::ConsoleCapture log;
  orders->Init();
  EXPECT_TRUE(log.Contains("[OrderProvider] The old quests cannot be read", Platform::LogType::Error));
  EXPECT_EQ(Active(), 0);
  // The last id has its own key and survives the unreadable list. That is also why no first orders
  // appear.
  EXPECT_EQ(state().lastGivenOrderId, 5);
}

TEST_F(OrderProviderTest, WithoutOldKeysANewOrdersRecordGetsItsFirstOrders) {
  player->orders = nullptr;
  orders->Init();
  EXPECT_EQ(state().version, 2);
  EXPECT_EQ(Active(), 4);
  EXPECT_EQ(ordersUpdated, 2) << "the end of the migration, then the first batch";
}

TEST_F(OrderProviderTest, TheOldLayoutGetsItsTimerFromNow) {
  state().version = 1;
  state().lastGivenOrderId = 20;
  FillWithOrders(2);
  // Three days overdue. Kept as it is, this time would let orders pour in as soon as generation is
  // allowed.
  state().nextGenerationTime = DateTime::UtcNow() - TimeSpan::FromDays(3);
  orders->Init();
  EXPECT_EQ(state().version, 2);
  // With 2 active orders the cooldown table gives 60 s.
  EXPECT_EQ(state().nextGenerationTime, DateTime::UtcNow() + TimeSpan::FromSeconds(60));
  EXPECT_EQ(Active(), 2);
}

TEST_F(OrderProviderTest, CooldownQueries) {
  state().lastGivenOrderId = 20;
  FillWithOrders(7);
  state().nextGenerationTime = DateTime::UtcNow() + TimeSpan::FromSeconds(25.7);
  EXPECT_FALSE(orders->getCooldownUntilNextOrNull()) << "the tutorial step is not completed";
  EXPECT_EQ(orders->getNextOrderCooldownForAnalytics(), 0);
  auto tutorials = config->tutorials;
  config->tutorials.clear();
  EXPECT_FALSE(orders->getCooldownUntilNextOrNull()) << "no script loaded: no order comes, so no timer";
  config->tutorials = tutorials;
  CompleteTutorials(OrderProvider::GenerationTutorialIndex);
  EXPECT_EQ(orders->getCooldownUntilNextOrNull(), TimeSpan::FromSeconds(25.7));
  // Analytics gets whole seconds, cut and not rounded: 25.7 becomes 25.
  EXPECT_EQ(orders->getNextOrderCooldownForAnalytics(), 25);
  // 7 active: the next in 25.7 s, then two more at 90 s each.
  EXPECT_EQ(orders->getCooldownUntilFullOrNull(), TimeSpan::FromSeconds(25.7 + 180));

  // Once the due time has passed there is nothing to count down, so both queries give no value
  // instead of a negative one.
  state().nextGenerationTime = DateTime::UtcNow() - TimeSpan::FromSeconds(1);
  EXPECT_FALSE(orders->getCooldownUntilNextOrNull());
  EXPECT_FALSE(orders->getCooldownUntilFullOrNull());
  state().nextGenerationTime = DateTime::UtcNow() + TimeSpan::FromSeconds(5);
  // 7 + 3 = 10 orders: a full list hides the timer although the due time is 5 s ahead.
  FillWithOrders(3);
  EXPECT_FALSE(orders->getCooldownUntilNextOrNull()) << "10 active";
}

// The timer the HUD and the host show runs only where an order comes when
// it ends, whatever tutorial script is loaded.
TEST_F(OrderProviderTest, TheTimerIsShownExactlyWhereTheOrderComesWhenItEnds) {
  const auto script = config->tutorials;
  // The cases complete the step at this index and cut the script right before it, so the full
  // script has to contain it.
  ASSERT_GT(script.size(), OrderProvider::GenerationTutorialIndex);
  const struct {
    const char* name;
    size_t steps;    // of the script kept
    bool completed;  // the generation step
    bool comes;
  } cases[] = {
      {"the step pending", script.size(), false, false},
      {"the step completed", script.size(), true, true},
      {"no script loaded", 0, false, false},
      {"a script too short to hold the step", OrderProvider::GenerationTutorialIndex, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config->tutorials.assign(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(c.steps));
    // The copied script shares its step objects with the config, so a step completed in one case
    // has to be reset for the next.
    for (const auto& step : script) step->isCompleted = false;
    if (c.completed) CompleteTutorials(OrderProvider::GenerationTutorialIndex);
    state().lastGivenOrderId = 20;
    state().activeOrders.clear();
    FillWithOrders(7);
    state().nextGenerationTime = DateTime::UtcNow() + TimeSpan::FromSeconds(30);
    EXPECT_EQ(orders->getCooldownUntilNextOrNull().has_value(), c.comes);
    EXPECT_EQ(orders->getCooldownUntilFullOrNull().has_value(), c.comes);
    EXPECT_EQ(orders->getNextOrderCooldownForAnalytics(), c.comes ? 30 : 0);
    // Exactly the wait, no more: an order is due at the very instant of its due time.
    clock.Advance(30);
    orders->controlledGenerate();
    EXPECT_EQ(Active(), c.comes ? 8 : 7);
  }
  config->tutorials = script;
}

TEST_F(OrderProviderTest, AFailingFirstSizingStillStartsTheTimer) {
  // Makes the first batch fail inside Init(), which has to log it and still start the repeated
  // check.
  config->orders->stories.clear();
  Platform::ConsoleCapture log;
  orders->Init();
  EXPECT_TRUE(orders->isInited());
  EXPECT_TRUE(log.Contains("[OrderProvider] Generating the first orders failed: ", Platform::LogType::Error));
  config->orders->stories = {"{0} is back."};
  CompleteTutorials(OrderProvider::GenerationTutorialIndex);
  Seconds(1);
  // One order and not four: the failed batch is not made up for, and the check brings the one that
  // is due.
  EXPECT_EQ(Active(), 1) << "the check runs";
}

}  // namespace
