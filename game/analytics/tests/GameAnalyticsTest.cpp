/*
 * Drives the analytics and session code through its static entry points and compares the recorded
 * events with exact names and ordered parameter lists. The fixture supplies the recording
 * analytics service, the configuration and the player. Live crops are entities made by AddCrop,
 * while buildings, pens and decorations are set directly on the saved board, game->world. The
 * session and harvest records must be initialised before anything counts, and several tests check
 * what happens when they are not. Milestone tests also depend on the manual clock and on the
 * service's ready flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/analytics/AnalyticsText.h"
#include "game/analytics/tests/GameFixture.h"
#include "game/simulation/orders/IOrderProvider.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"

namespace {

using namespace GameTesting;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Sowmere::AnalyticsText;
using Sowmere::AnalyticsUtils;
using Sowmere::AttributionEvents;
using Sowmere::SessionUtils;

// Answers with whatever cooldown the test sets, so the start event shows whether the value came
// from this service.
class OrdersDouble : public Sowmere::IOrderProvider {
 public:
  int cooldown = 0;
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  int getNextOrderCooldownForAnalytics() override { return cooldown; }
};

using GameAnalyticsTest = GameFixture;

TEST(AnalyticsTextTest, NumbersHaveOneInvariantForm) {
  EXPECT_EQ(AnalyticsText::Of(0), "0");
  EXPECT_EQ(AnalyticsText::Of(-42), "-42");
  // The largest unsigned 64-bit value, which would print as -1 if it passed through a signed type.
  EXPECT_EQ(AnalyticsText::Of(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(AnalyticsText::Of(0.875f), "0.875");
  // As few digits as still read back as the same float: 1.333333 would be a different one.
  EXPECT_EQ(AnalyticsText::Of(60.0f / 45.0f), "1.3333334");
  EXPECT_EQ(AnalyticsText::Of(120.0f), "120");
  // 2^24 + 1 cannot be held by a float, so this fails if a double is narrowed on the way.
  EXPECT_EQ(AnalyticsText::Of(16777217.0), "16777217");
  EXPECT_EQ(AnalyticsText::Of(0.1), "0.1");
  // The switch to exponent form lies between this value and the next: 0.0001 stays plain, 0.00001
  // becomes 1E-05 with a two-digit exponent.
  EXPECT_EQ(AnalyticsText::Of(0.0001f), "0.0001");
  EXPECT_EQ(AnalyticsText::Of(0.00001f), "1E-05");
  // Large values switch too: 1e15 already takes the exponent form, with an explicit plus sign.
  EXPECT_EQ(AnalyticsText::Of(1e15), "1E+15");
  EXPECT_EQ(AnalyticsText::Of(-2.5e20f), "-2.5E+20");
  // Negative zero keeps its sign in the text.
  EXPECT_EQ(AnalyticsText::Of(-0.0f), "-0");
  EXPECT_EQ(AnalyticsText::Of(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(AnalyticsText::Of(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST_F(GameAnalyticsTest, SessionCountersActOnTheCurrentRecordOnly) {
  // Before the first session: no record, board size 1, counters change nothing.
  EXPECT_EQ(SessionUtils::sessionData(), nullptr);
  // The fallback without a record is 1, while counting the tiles without a board below gives 0.
  EXPECT_EQ(SessionUtils::GetBoardSize(), 1);
  SessionUtils::IncreaseMergeCount();
  SessionUtils::IncreaseDuration(1.0f);
  EXPECT_EQ(SessionUtils::CalculateBoardSize(), 0);  // no board

  // Six cells, of which the three listed are bought; only bought tiles make up the board size.
  MakeBoard(3, 2, {{0, 0}, {1, 0}, {2, 1}});
  SessionUtils::InitSessionData();
  auto s = SessionUtils::sessionData();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->boardSize, 3);
  // A new record already carries an end type, so a session that never sets one still has "endg".
  EXPECT_EQ(s->endGameType, "endg");
  EXPECT_FALSE(s->canResumeFromBackground);
  EXPECT_EQ(s->mergeCount, 0);

  SessionUtils::IncreaseDuration(0.5f);
  SessionUtils::IncreaseDuration(0.25f);
  SessionUtils::IncreaseCompletedOrders();
  SessionUtils::IncreaseMergeCount();
  SessionUtils::IncreaseMergeCount();
  SessionUtils::IncreaseLeavesDropped();
  SessionUtils::IncreaseLeavesCaught();
  SessionUtils::Increasel1LeavesMerged();
  SessionUtils::Increasel2LeavesMerged();
  // Buying a tile and growing the board are separate counters. Neither call changes the other's
  // field, so tilesBought becomes 1 and boardSize goes from 3 to 4.
  SessionUtils::IncreaseTilesBought();
  SessionUtils::IncreaseBoardSize();
  SessionUtils::IncreaseCraft();
  SessionUtils::IncreaseGoldSpent(30);
  SessionUtils::IncreaseGoldEarned(12);
  SessionUtils::IncraseXpEarned(7);
  SessionUtils::SetEndGameType("rewarded");
  EXPECT_FLOAT_EQ(s->duration, 0.75f);
  EXPECT_EQ(s->ordersCompleted, 1);
  EXPECT_EQ(s->mergeCount, 2);
  EXPECT_EQ(s->leavesDropped, 1);
  EXPECT_EQ(s->leavesCaught, 1);
  EXPECT_EQ(s->l1LeavesMerged, 1);
  EXPECT_EQ(s->l2Leavesmerged, 1);
  EXPECT_EQ(s->tilesBought, 1);
  EXPECT_EQ(s->boardSize, 4);
  // GetBoardSize follows the counter in the record, although the board still has three bought
  // tiles.
  EXPECT_EQ(SessionUtils::GetBoardSize(), 4);
  EXPECT_EQ(s->totalCraft, 1);
  EXPECT_EQ(s->goldSpent, 30);
  EXPECT_EQ(s->goldEarned, 12);
  EXPECT_EQ(s->xpEarned, 7);
  EXPECT_EQ(s->endGameType, "rewarded");

  // A new session starts from zero.
  SessionUtils::InitSessionData();
  // The test still holds the old record in s, so its address cannot be reused and the comparison
  // is reliable.
  EXPECT_NE(SessionUtils::sessionData(), s);
  EXPECT_EQ(SessionUtils::sessionData()->mergeCount, 0);
  // Back to 3 from 4: the size is counted from the tiles again and not carried over from the
  // previous session.
  EXPECT_EQ(SessionUtils::sessionData()->boardSize, 3);
}

TEST_F(GameAnalyticsTest, HarvestEventSumsFruitAndAveragesRipeness) {
  // No gesture yet: harvesting counts nothing and no event goes out.
  auto t1 = AddCrop("tomato", 2, 3);  // capacity 4
  // No harvest record exists yet, so these three fruits must not show up in the totals further
  // down.
  SessionUtils::HarvestItem(t1);
  AnalyticsUtils::SendHarvestEvent();
  EXPECT_TRUE(analytics->events.empty());

  SessionUtils::InitHarvestData();
  // A record with zero plants sends nothing, which also avoids averaging the ripeness over 0.
  AnalyticsUtils::SendHarvestEvent();  // nothing harvested in this gesture
  EXPECT_TRUE(analytics->events.empty());

  SessionUtils::HarvestItem(t1);
  // Two tomatoes of different levels share one counter, 3 + 5 = 8, but each is measured against
  // its own level's capacity.
  SessionUtils::HarvestItem(AddCrop("tomato", 3, 5));  // capacity 5
  SessionUtils::HarvestItem(AddCrop("wheat", 2, 2));   // capacity 4
  AnalyticsUtils::SendHarvestEvent();
  ASSERT_EQ(analytics->events.size(), 1u);
  const auto& e = analytics->Last();
  EXPECT_EQ(e.name, "harvest");
  // All fourteen reported crops appear in the order of kReportedCropIds, with 0 for those not
  // harvested, and the ripeness comes last. Here it is (3/4 + 5/5 + 2/4) / 3 = 0.75.
  const Pairs expected = {{"tomato", "8"}, {"wheat", "2"},      {"eggplant", "0"}, {"cucumber", "0"},
                          {"pepper", "0"}, {"pumpkin", "0"},    {"grape", "0"},    {"carrot", "0"},
                          {"blueberry", "0"}, {"cabbage", "0"}, {"corn", "0"},     {"potato", "0"},
                          {"strawberry", "0"}, {"watermelon", "0"},
                          {"ripeness", AnalyticsText::Of((0.75f + 1.0f + 0.5f) / 3.0f)}};
  EXPECT_EQ(e.pairs(), expected);
  // The record stays after the event.
  EXPECT_EQ(SessionUtils::harvestData()->plantCount, 3);
}

// Fruit 3 + 5 = 8; ripeness (3/4 + 5/5) / 2 = 0.875. The average is per plant; dividing all fruit
// by all capacity would give 8/9.
TEST_F(GameAnalyticsTest, HarvestOfTwoTomatoesMatchesTheWorkedExample) {
  SessionUtils::InitHarvestData();
  SessionUtils::HarvestItem(AddCrop("tomato", 2, 3));
  SessionUtils::HarvestItem(AddCrop("tomato", 3, 5));
  AnalyticsUtils::SendHarvestEvent();
  EXPECT_EQ(analytics->Last().at("tomato"), "8");
  EXPECT_EQ(analytics->Last().at("ripeness"), "0.875");
}

TEST_F(GameAnalyticsTest, HarvestOfAnUnknownOrCapacitylessCropNeverDividesByZero) {
  SessionUtils::InitHarvestData();
  SessionUtils::HarvestItem(AddCrop("tomato", 1, 2));  // level 1: capacity 0
  SessionUtils::HarvestItem(AddCrop("mango", 2, 4));   // not a reported crop and not configured
  auto h = SessionUtils::harvestData();
  // The fruit of the capacityless tomato still counts, while the mango has no counter and its 4
  // fruits appear nowhere.
  EXPECT_EQ(h->tomatoAmount, 2);
  // Both crops count as plants, so the event goes out with ripeness 0 / 2 = 0.
  EXPECT_EQ(h->plantCount, 2);
  EXPECT_FLOAT_EQ(h->ripeness, 0.0f);
  AnalyticsUtils::SendHarvestEvent();
  EXPECT_EQ(analytics->Last().at("ripeness"), "0");
}

TEST_F(GameAnalyticsTest, EconomyEventsFollowTheTypeRule) {
  // Selling for 0 is reported as "destroy", as ev[0] shows; the same call with amount 5 keeps the
  // type "sell".
  AnalyticsUtils::SendEconEarnEvent("sell", "tomato", 2, 0);
  AnalyticsUtils::SendEconEarnEvent("sell", "tomato", 2, 5);
  // An empty item id leaves out both item fields, so this event has only its type and amount.
  AnalyticsUtils::SendEconEarnEvent("order_complete", "", 0, 120);
  AnalyticsUtils::SendEconEarnEvent("destroy", "unidentified", 1, 0);
  AnalyticsUtils::SendEconSpendEvent("buy", "bakery", 1, 500);
  // The overload without an item. Unlike the earning event without an item, it keeps both item
  // fields.
  AnalyticsUtils::SendEconSpendEvent("expand_grid", 75);
  ASSERT_EQ(analytics->events.size(), 6u);
  const auto& ev = analytics->events;
  EXPECT_EQ(ev[0].name, "econ_earn");
  // Earning puts the amount before the item fields, while spending puts it after them. The
  // comparison is by position, so a reordering fails here.
  EXPECT_EQ(ev[0].pairs(), (Pairs{{"type", "destroy"}, {"amount", "0"}, {"item_fid", "tomato"}, {"item_level", "2"}}));
  EXPECT_EQ(ev[1].pairs(), (Pairs{{"type", "sell"}, {"amount", "5"}, {"item_fid", "tomato"}, {"item_level", "2"}}));
  EXPECT_EQ(ev[2].pairs(), (Pairs{{"type", "order_complete"}, {"amount", "120"}}));
  EXPECT_EQ(ev[3].pairs(),
            (Pairs{{"type", "destroy"}, {"amount", "0"}, {"item_fid", "unidentified"}, {"item_level", "1"}}));
  EXPECT_EQ(ev[4].name, "econ_spend");
  EXPECT_EQ(ev[4].pairs(), (Pairs{{"type", "buy"}, {"item_fid", "bakery"}, {"item_level", "1"}, {"amount", "500"}}));
  EXPECT_EQ(ev[5].name, "econ_spend");
  // A tile has no item: both fields are present with no value (null on the wire).
  const std::string none = Services::Analytics::ANALYTICS_NULL_VALUE;
  EXPECT_EQ(ev[5].pairs(), (Pairs{{"type", "expand_grid"}, {"item_fid", none}, {"item_level", none}, {"amount", "75"}}));
}

TEST_F(GameAnalyticsTest, ActionEventsCarryTheirParametersInOrder) {
  AnalyticsUtils::SendUIEvent("plant_info", "ingame_menu");
  AnalyticsUtils::SendDiscoverEvent("tomato", 4);
  AnalyticsUtils::SendAccelerateEvent("tomato", 3, 20, 0.4f);
  AnalyticsUtils::SendCraftEvent("bread", 2, "wheat", 3);
  // The event adds "_tutorial" to the type, so "plant" is expected as "plant_tutorial" below.
  AnalyticsUtils::SendTutorialEvent("3", "Plant1", "plant");
  AnalyticsUtils::SendSellEvent("bench", 1, 20);
  // Wheat goes in before bread and must come out that way: requirements follow insertion order,
  // not the alphabet.
  Sowmere::Dictionary<int> requirements;
  requirements.insert_or_assign("wheat", 4);
  requirements.insert_or_assign("bread", 1);
  AnalyticsUtils::SendNewOrderEvent(17, 150, 12, requirements);
  AnalyticsUtils::SendOrderCompleteEvent(17, 150, 12, requirements);
  const auto& ev = analytics->events;
  ASSERT_EQ(ev.size(), 8u);
  EXPECT_EQ(ev[0].name, "ui");
  EXPECT_EQ(ev[0].pairs(), (Pairs{{"type", "plant_info"}, {"screen", "ingame_menu"}}));
  EXPECT_EQ(ev[1].name, "discover");
  EXPECT_EQ(ev[1].pairs(), (Pairs{{"item_fid", "tomato"}, {"item_level", "4"}}));
  EXPECT_EQ(ev[2].name, "accelerate");
  EXPECT_EQ(ev[2].pairs(), (Pairs{{"item_fid", "tomato"}, {"item_level", "3"}, {"amount", "20"}, {"ripeness", "0.4"}}));
  EXPECT_EQ(ev[3].name, "craft");
  EXPECT_EQ(ev[3].pairs(),
            (Pairs{{"type", "bread"}, {"crafted_amount", "2"}, {"ingredient", "wheat"}, {"ingredient_amount", "3"}}));
  EXPECT_EQ(ev[4].name, "tutorial_funnel");
  EXPECT_EQ(ev[4].pairs(), (Pairs{{"step", "3"}, {"id", "Plant1"}, {"type", "plant_tutorial"}}));
  EXPECT_EQ(ev[5].name, "sell");
  EXPECT_EQ(ev[5].pairs(), (Pairs{{"item_fid", "bench"}, {"item_level", "1"}, {"amount", "20"}}));
  // Both order events share this list. Each requirement's id is itself a parameter name, with the
  // required amount as its value.
  const Pairs order = {{"order_id", "17"}, {"gold_reward", "150"}, {"xp_reward", "12"}, {"wheat", "4"}, {"bread", "1"}};
  EXPECT_EQ(ev[6].name, "new_order");
  EXPECT_EQ(ev[6].pairs(), order);
  EXPECT_EQ(ev[7].name, "order_complete");
  EXPECT_EQ(ev[7].pairs(), order);
}

TEST_F(GameAnalyticsTest, StartEventReadsTheOrdersServiceWhenLoaded) {
  AnalyticsUtils::SendStartEvent("newg");
  EXPECT_EQ(analytics->Last().name, "start");
  // Without an orders service the cooldown is 0. The two active orders come from the fixture's
  // data, so they are reported either way.
  EXPECT_EQ(analytics->Last().pairs(), (Pairs{{"type", "newg"}, {"active_orders", "2"}, {"next_order_cd", "0"}}));

  auto orders = std::make_shared<OrdersDouble>();
  orders->cooldown = 42;
  // Loaded while the game is running: the next event must already use it, so the service is looked
  // up at send time.
  Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<Sowmere::IOrderProvider>(orders));
  AnalyticsUtils::SendStartEvent("from_rewarded");
  EXPECT_EQ(analytics->Last().pairs(),
            (Pairs{{"type", "from_rewarded"}, {"active_orders", "2"}, {"next_order_cd", "42"}}));
}

TEST_F(GameAnalyticsTest, EndEventReportsTheSessionAndTheFarm) {
  // Two bought tiles; the event's tiles_bought is nevertheless 1, because it reports purchases in
  // this session and not the board's size.
  MakeBoard(2, 2, {{0, 0}, {1, 1}});
  // Must come before the counters below, which would otherwise have no record to change.
  SessionUtils::InitSessionData();
  SessionUtils::IncreaseDuration(12.5f);
  SessionUtils::IncreaseCompletedOrders();
  SessionUtils::IncreaseMergeCount();
  SessionUtils::IncreaseGoldSpent(40);
  SessionUtils::IncreaseGoldEarned(25);
  SessionUtils::IncraseXpEarned(9);
  SessionUtils::IncreaseTilesBought();
  SessionUtils::IncreaseLeavesDropped();
  SessionUtils::IncreaseLeavesDropped();
  SessionUtils::IncreaseLeavesCaught();
  SessionUtils::Increasel1LeavesMerged();
  SessionUtils::Increasel2LeavesMerged();
  // Crops per minute count crops with a view from level 2 on; an interval of 0 adds nothing.
  AddCrop("tomato", 2);                 // 60 / 60
  // Together with the level-2 tomato this gives 1 + 1.3333 = 2.3333; the next three tomatoes must
  // add nothing.
  AddCrop("tomato", 3);                 // 60 / 45
  AddCrop("tomato", 1);                 // a seed
  AddCrop("tomato", 2, 0, 0, false);    // no view: not on the board
  AddCrop("tomato", 5);                 // interval 0
  AddCrop("wheat", 3);                  // 60 / 90
  // Each building counts as the level-1 items merged into it: level 3 is 4 and level 1 is 1, so
  // bakery is 5, and the level-2 juicery is 2.
  auto bakery3 = std::make_shared<Sowmere::BuildingGridData>();
  bakery3->id = "bakery";
  bakery3->level = 3;
  auto bakery1 = std::make_shared<Sowmere::BuildingGridData>();
  bakery1->id = "bakery";
  bakery1->level = 1;
  auto juicery = std::make_shared<Sowmere::BuildingGridData>();
  juicery->id = "juicery";
  juicery->level = 2;
  // Buildings and animals are read from the saved board, so no entities are needed for them,
  // unlike the crops above.
  game->world->buildings = {bakery3, bakery1, juicery};
  auto chicken = std::make_shared<Sowmere::AnimalGridData>();
  chicken->id = "chicken";
  // A level-2 pen counts 2; the cow has no pen on the board and must still be listed, with 0.
  chicken->level = 2;
  game->world->animals = {chicken};

  AnalyticsUtils::SendEndEvent("endg");
  const auto& e = analytics->Last();
  EXPECT_EQ(e.name, "endgame");
  // The whole list is compared in order, so adding, dropping or moving a parameter in the end
  // event must be repeated here.
  const Pairs expected = {
      {"type", "endg"}, {"duration", "12.5"}, {"orders_completed", "1"}, {"merge_count", "1"},
      {"gold_spent", "40"}, {"gold_earned", "25"}, {"xp_earned", "9"}, {"active_orders", "2"},
      {"next_order_cd", "0"},
      {"cpm_tomato", AnalyticsText::Of(1.0f + 60.0f / 45.0f)}, {"cpm_wheat", AnalyticsText::Of(60.0f / 90.0f)},
      {"cpm_eggplant", "0"}, {"cpm_cucumber", "0"}, {"cpm_pepper", "0"}, {"cpm_pumpkin", "0"},
      {"cpm_grape", "0"}, {"cpm_carrot", "0"}, {"cpm_blueberry", "0"}, {"cpm_cabbage", "0"},
      {"cpm_corn", "0"}, {"cpm_potato", "0"}, {"cpm_strawberry", "0"}, {"cpm_watermelon", "0"},
      {"tiles_bought", "1"}, {"leaves_dropped", "2"}, {"leaves_caught", "1"}, {"l1_leaves_merged", "1"},
      {"l2_leaves_merged", "1"},
      {"bakery", "5"}, {"juicery", "2"}, {"cow", "0"}, {"chicken", "2"},
      // Every configured product in the configuration's order; absent stock counts 0.
      {"inv_tomato", "3"}, {"inv_bread", "0"}, {"inv_wheat", "2"}, {"inv_egg", "0"}, {"inv_ketchup", "0"},
      {"inv_juice", "0"}, {"inv_milk", "0"}};
  EXPECT_EQ(e.pairs(), expected);
}

TEST_F(GameAnalyticsTest, EndEventWithoutASavedBoardCountsNoBuildings) {
  // Neither a saved board nor a session exists here. The event is still sent, with every checked
  // value at 0.
  game->world = nullptr;
  AnalyticsUtils::SendEndEvent("rewarded");
  EXPECT_EQ(analytics->Last().at("bakery"), "0");
  EXPECT_EQ(analytics->Last().at("chicken"), "0");
  EXPECT_EQ(analytics->Last().at("duration"), "0");
  EXPECT_EQ(Sowmere::GameAnalyticsUtils::getCapacityRatio(), "0");
}

TEST_F(GameAnalyticsTest, CapacityRatioWeighsItemsByTheirFootprint) {
  // All four tiles are bought, which makes the divisor 4.
  MakeBoard(2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  SessionUtils::InitSessionData();
  auto bench = std::make_shared<Sowmere::DecorationGridData>();
  bench->id = "bench";  // 2 x 1
  game->world->decorations = {bench};
  // The crop and the building are default-made: a crop takes 1 cell and a building 4 whatever its
  // id or level.
  game->world->crops = {std::make_shared<Sowmere::CropGridData>()};
  game->world->buildings = {std::make_shared<Sowmere::BuildingGridData>()};
  EXPECT_EQ(Sowmere::GameAnalyticsUtils::getCapacityRatio(), "1.75");  // (2 + 1 + 4) / 4
}

TEST_F(GameAnalyticsTest, DailyChallengeEventListsItsOrders) {
  // With the time frozen, the cooldown is exactly the 90.5 seconds set below.
  Platform::ManualClock clock(1700000000000);
  auto challenge = std::make_shared<Sowmere::DailyChallenge>();
  challenge->endDate = Platform::DateTime::Now().AddSeconds(90.5);
  // The amount is the sum of both orders' rewards, 60 + 32 = 92. The plants are numbered from 1 in
  // list order.
  challenge->orders = {{"tomato", 3}, {"wheat", 2}};
  AnalyticsUtils::SendDailyChallengeEvent("generate", challenge);
  EXPECT_EQ(analytics->Last().name, "daily_challenges");
  EXPECT_EQ(analytics->Last().pairs(),
            // Tomato level 3: 1.5 x 4 x 10; wheat level 2: 2 x 2 x 8.
            (Pairs{{"type", "generate"}, {"amount", "92"}, {"cooldown", "90.5"}, {"plant_1", "tomato"},
                   {"plant_1_level", "3"}, {"plant_2", "wheat"}, {"plant_2_level", "2"}}));
  // No challenge: nothing to report.
  analytics->events.clear();
  // A null challenge must return before anything is read from it.
  AnalyticsUtils::SendDailyChallengeEvent("collect", nullptr);
  EXPECT_TRUE(analytics->events.empty());
  // A reward the configuration cannot price: logged, not sent.
  challenge->orders = {{"mango", 1}};
  // Made just before the call, so the count covers only the error logged for the unpriced order.
  Platform::ConsoleCapture console;
  AnalyticsUtils::SendDailyChallengeEvent("collect", challenge);
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_EQ(console.Count(Platform::LogType::Error), 1u);
}

TEST_F(GameAnalyticsTest, LaunchMilestonesAreSentOncePerPlayer) {
  Platform::ManualClock clock(1700000000000);
  // Without a ready service no milestone would be marked as sent, and 7.6 days would send the
  // event again.
  analytics->ready = true;
  // One metrics object serves all the launches, so the sent flags carry from one row to the next.
  auto& metrics = *player().metrics;
  const struct {
    double daysAgo;
    // 6.9 and 29.9 lie outside both windows. 7.6 and 30.5 lie inside one, but its event has
    // already gone out, so they prove the once-only rule.
    const char* event;  // null: none
  } launches[] = {{6.9, nullptr}, {7.5, "event_day_7"}, {7.6, nullptr}, {29.9, nullptr},
                  {30.2, "event_day_30"}, {30.5, nullptr}, {31.0, nullptr}};
  for (const auto& l : launches) {
    analytics->events.clear();
    // The first session is moved back while the clock stays still, so each row's age is
    // independent of the others.
    metrics.FirstSession = Platform::DateTime::Now().AddDays(-l.daysAgo);
    AttributionEvents::OnLaunch();
    if (l.event) {
      ASSERT_EQ(analytics->events.size(), 1u) << l.daysAgo;
      EXPECT_EQ(analytics->Last().name, l.event);
      // No parameter list at all, which is different from an empty one.
      EXPECT_FALSE(analytics->Last().parameters.has_value());
    } else {
      EXPECT_TRUE(analytics->events.empty()) << l.daysAgo;
    }
  }
  EXPECT_TRUE(metrics.eventSentDay7);
  EXPECT_TRUE(metrics.eventSentDay30);
}

TEST_F(GameAnalyticsTest, AMilestoneCountsAsSentOnlyOnceAReadyServiceTookIt) {
  Platform::ManualClock clock(1700000000000);
  auto& metrics = *player().metrics;
  // 7.2 days is inside the day-7 window, so the milestone is due in both rounds.
  metrics.FirstSession = Platform::DateTime::Now().AddDays(-7.2);
  // The service drops events while it is not ready: the milestone stays due.
  AttributionEvents::OnLaunch();
  AttributionEvents::OnTutorialComplete();
  // The double records events even while it is not ready, so both were handed over; only the flags
  // show that they did not count.
  EXPECT_EQ(analytics->events.size(), 2u);
  EXPECT_FALSE(metrics.eventSentDay7);
  EXPECT_FALSE(metrics.eventSentTutorialComplete);

  analytics->ready = true;
  analytics->events.clear();
  AttributionEvents::OnLaunch();
  AttributionEvents::OnTutorialComplete();
  // The second call finds the flag set and sends nothing, so the total below is 2 and not 3.
  AttributionEvents::OnTutorialComplete();
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(analytics->events[0].name, "event_day_7");
  EXPECT_EQ(analytics->events[1].name, "event_tutorial_complete");
  EXPECT_FALSE(analytics->events[1].parameters.has_value());
  EXPECT_TRUE(metrics.eventSentDay7);
  EXPECT_TRUE(metrics.eventSentTutorialComplete);
}

TEST_F(GameAnalyticsTest, EventsWithoutAnAnalyticsServiceAreDropped) {
  // Removes the loaded services; the fixture keeps its own pointer to the double, so the test can
  // still see that nothing arrived.
  Services::ServiceLocator::ResetForTests();
  AnalyticsUtils::SendUIEvent("shop", "ingame_menu");
  AttributionEvents::OnTutorialComplete();
  EXPECT_TRUE(analytics->events.empty());
  // With no service to take it the milestone stays due and can be sent later.
  EXPECT_FALSE(player().metrics->eventSentTutorialComplete);
}

}  // namespace
