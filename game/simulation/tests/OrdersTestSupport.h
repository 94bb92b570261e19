/*
 * Builds a small, repeatable game world for rule tests and turns the calls the rules make outwards
 * into strings that a test can compare. MakeConfig parses the JSON constants into one config
 * object, and the fixture's SetUp publishes it, together with a new player, through the context
 * and loads the services. Two recorders are then registered on the ports, each keeping a single
 * list, so order is visible across the interfaces it implements. Services, ports, pools and
 * several rule settings live outside the fixture object, so SetUp clears leftovers before it
 * registers anything and TearDown takes everything off again.
 */
#pragma once
// Test support of the orders and daily-challenge tests: a small balance
// written as JSON (read through the real record readers), a new player, the
// real persistency service over the platform preferences of the test's own
// data folder, and the shared state of these rules reset around each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/IPersistencyService.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/orders/OrderBalance.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/records/RecordJson.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"

namespace OrdersTesting {

namespace Sow = TarvellGames::Sowmere;

// Products: four basic crops, two recipes (one made from a crop, one from
// another recipe's output) and one animal product.
inline const char* kProducts = R"({
  "tomato":   {"id": "tomato", "type": "basic", "unlockForOrdersAtOrderNumber": 1, "capacityModifier": 1.0,
               "rewardGold": 1.2, "includeChance": 1.0, "periodCoefficient": 1.5, "amplitudeCoefficient": 10.0},
  "wheat":    {"id": "wheat", "type": "basic", "unlockForOrdersAtOrderNumber": 1, "capacityModifier": 0.97,
               "rewardGold": 3.3, "includeChance": 1.0, "periodCoefficient": 1.5, "amplitudeCoefficient": 10.0},
  "eggplant": {"id": "eggplant", "type": "basic", "unlockForOrdersAtOrderNumber": 10, "capacityModifier": 0.5,
               "rewardGold": 4.0, "includeChance": 1.0, "periodCoefficient": 1.5, "amplitudeCoefficient": 10.0},
  "corn":     {"id": "corn", "type": "basic", "unlockForOrdersAtOrderNumber": 25, "capacityModifier": 0.8,
               "rewardGold": 6.6, "includeChance": 1.0, "periodCoefficient": 1.5, "amplitudeCoefficient": 10.0},
  "bread":    {"id": "bread", "type": "recipe", "unlockForOrdersAtOrderNumber": 10, "capacityModifier": 1.0,
               "rewardGold": 25.0, "includeChance": 1.0},
  "toast":    {"id": "toast", "type": "recipe", "unlockForOrdersAtOrderNumber": 10, "capacityModifier": 1.0,
               "rewardGold": 40.0, "includeChance": 1.0},
  "egg":      {"id": "egg", "type": "animal", "unlockForOrdersAtOrderNumber": 7, "capacityModifier": 1.0,
               "rewardGold": 12.0, "includeChance": 1.0}
})";

// One story holds a {0} placeholder and the other has none, so both shapes of text are available
// to a test.
inline const char* kOrders = R"({
  "cooldowns": [20, 40, 60, 90],
  "everyNthOrderFailsafe": 3, "everyNthOrderWeighted": 5,
  "logA": 3.0, "logB": 0.0, "linM": 0.2, "linB": 0.0, "expoA": 2.0, "expoM": 1.0, "expoB": 1.1,
  "rewardXp": [10, 12, 15.5],
  "xpForNextLevel": [0, 30, 60, 100, 150],
  "stories": ["{0} is cooking tonight.", "'s market stall."]
})";

// Each list has four entries to match maxLevel 4, so change them together. Every sellReward is a
// fifth of the purchaseCost at the same position (tomato 60 and 12, corn 560 and 112), and the
// other crops' costs are two, three and four times the tomato's, which makes expected values easy
// to work out by hand.
inline const char* kCrops = R"({
  "tomato":   {"id": "tomato", "maxLevel": 4, "purchaseCost": [10, 25, 60, 140], "stockLevel": [1, 1, 2, 3],
               "sellReward": [2, 5, 12, 28]},
  "wheat":    {"id": "wheat", "maxLevel": 4, "purchaseCost": [20, 50, 120, 280], "stockLevel": [2, 2, 3, 4],
               "sellReward": [4, 10, 24, 56]},
  "eggplant": {"id": "eggplant", "maxLevel": 4, "purchaseCost": [30, 75, 180, 420], "stockLevel": [3, 3, 4, 5],
               "sellReward": [6, 15, 36, 84]},
  "corn":     {"id": "corn", "maxLevel": 4, "purchaseCost": [40, 100, 240, 560], "stockLevel": [5, 5, 6, 7],
               "sellReward": [8, 20, 48, 112]}
})";

// The bakery makes bread from wheat and toast from bread (a crafted input).
inline const char* kBuildings = R"({
  "bakery": {"id": "bakery", "purchaseCost": 500, "unlockLevel": 4, "maxLevel": 1,
             "recipes": [[{"id": 1, "inputId": ["wheat"], "outputId": ["bread"], "inputAmount": [2], "outputAmount": [1]},
                          {"id": 2, "inputId": ["bread"], "outputId": ["toast"], "inputAmount": [1], "outputAmount": [1]}]]}
})";

// The feed and the product are ids that have to exist elsewhere in this balance: wheat in kCrops
// and kProducts, egg in kProducts.
inline const char* kAnimals = R"({
  "chicken": {"id": "chicken", "name": "Chicken", "purchaseCost": 300, "unlockLevel": 3, "maxLevel": 1,
              "feedCost": [2], "animalFeed": "wheat", "productId": "egg"}
})";

// The fixture's player starts at level 1, so the bench's unlock level is already met while the
// statue's level 6 is not.
inline const char* kDecorations = R"({
  "bench": {"id": "bench", "name": "Bench", "purchaseCost": 50, "unlockLevel": 1, "sellPrice": 10},
  "statue": {"id": "statue", "name": "Statue", "purchaseCost": 900, "unlockLevel": 6, "sellPrice": 200}
})";

// The start level of 3 is above the fixture player's level 1, so a test has to raise xpLevel to
// meet it. The three per-row lists have three entries each and must stay the same length. Each
// amountChances row adds up to 1 (0.5 + 0.3 + 0.2), while the weights are relative numbers with no
// fixed total. There are as many cropWeights as crops in kCrops.
inline const char* kDailyChallenges = R"({
  "dailyChallengesStartLevel": 3,
  "amountChances": [[1.0], [1.0], [0.5, 0.3, 0.2]],
  "xpRewards": [20, 45, 75],
  "cropWeights": [4, 3, 2, 1],
  "levelWeights": [[10], [10, 2], [8, 4, 1]],
  "rewardSaleModifier": {"tomato": 1.5, "wheat": 2.0, "eggplant": 1.12, "corn": 1.32}
})";

// Parses the constants anew on each call, so a test may change its config without affecting
// another one. The default gives six tutorial steps; zero or a negative count gives none.
inline std::shared_ptr<Sow::ConfigData> MakeConfig(int tutorialSteps = 6) {
  auto config = std::make_shared<Sow::ConfigData>();
  config->products = Sow::FromJson<Sow::Dictionary<Sow::ProductConfigData>>(kProducts);
  config->orders = std::make_shared<Sow::OrdersConfigData>(Sow::FromJson<Sow::OrdersConfigData>(kOrders));
  config->crops = Sow::FromJson<Sow::Dictionary<Sow::CropConfigData>>(kCrops);
  config->buildings = Sow::FromJson<Sow::Dictionary<Sow::BuildingConfigData>>(kBuildings);
  config->animals = Sow::FromJson<Sow::Dictionary<Sow::AnimalConfigData>>(kAnimals);
  config->decoration = Sow::FromJson<Sow::Dictionary<Sow::DecorationConfigData>>(kDecorations);
  config->dailyChallenges = std::make_shared<Sow::DailyChallengeConfigData>(
      Sow::FromJson<Sow::DailyChallengeConfigData>(kDailyChallenges));
  // Step ids count from zero, so six steps are Step0 to Step5, and the number in an id is also its
  // index in the list, which CompleteTutorials relies on.
  for (int i = 0; i < tutorialSteps; ++i) {
    auto step = std::make_shared<Sow::TutorialData>();
    step->id = "Step" + std::to_string(i);
    step->type = "game";
    config->tutorials.push_back(step);
  }
  return config;
}

// What the rules asked of the menus and the UI facade, in call order.
class RecordingUi : public Sow::IUiUtils, public Sow::IMenuManagerPort {
 public:
  // One entry per call: the method name, then a space and the argument where one is recorded. Menu
  // and UI calls share the list, so a test can check that one came before the other.
  std::vector<std::string> calls;
  void ShopUpdateShopList(const std::string& type) override { calls.push_back("ShopUpdateShopList " + type); }
  void ShopUpdateTabs(const std::string& type) override { calls.push_back("ShopUpdateTabs " + type); }
  // Only the number is kept and the order itself is dropped, so a call with 1 reads
  // "OrderUpdateOrders 1" whichever order was passed.
  void OrderUpdateOrders(int isTooltipOn, const std::shared_ptr<Sow::OrderData>&) override {
    calls.push_back("OrderUpdateOrders " + std::to_string(isTooltipOn));
  }
  void UpdateStorage() override { calls.push_back("UpdateStorage"); }
  void UpdateDailyChallengeButton() override { calls.push_back("UpdateDailyChallengeButton"); }
  void PlayerUpdateGold() override { calls.push_back("PlayerUpdateGold"); }
  void PlayerUpdateXp() override { calls.push_back("PlayerUpdateXp"); }
  void PopToRoot() override { calls.push_back("PopToRoot"); }
  // Answers that the menu was shown, so callers follow their success path. The menu type is not
  // recorded, so calls for different menus look alike in the list.
  bool PresentMenu(Sow::MenuType) override {
    calls.push_back("PresentMenu");
    return true;
  }
  // Compares whole entries, arguments included: a recorded "ShopUpdateTabs crop" is not counted by
  // Count("ShopUpdateTabs").
  size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
};

// The session counters, the analytics events and the ad manager, as the
// order rules report to them, in call order.
class RecordingGame : public Sow::ISessionUtils, public Sow::IAnalyticsUtils, public Sow::IAdManagerPort {
 public:
  // Shared by the session, analytics and ad interfaces, so their relative order is kept too.
  std::vector<std::string> calls;
  void IncreaseCompletedOrders() override { calls.push_back("IncreaseCompletedOrders"); }
  void IncreaseGoldEarned(int amount) override { calls.push_back("IncreaseGoldEarned " + std::to_string(amount)); }
  void IncraseXpEarned(int amount) override { calls.push_back("IncraseXpEarned " + std::to_string(amount)); }
  // The id stands in quotes so that an empty one still shows up, as ''.
  void SendEconEarnEvent(const std::string& type, const std::string& id, int level, int amount) override {
    calls.push_back("econ_earn " + type + " '" + id + "' " + std::to_string(level) + " " + std::to_string(amount));
  }
  void SendNewOrderEvent(int id, int gold, uint64_t xp, const Sow::Dictionary<int>& requirements) override {
    calls.push_back("new_order " + Describe(id, gold, xp, requirements));
  }
  void SendOrderCompleteEvent(int id, int gold, uint64_t xp, const Sow::Dictionary<int>& requirements) override {
    calls.push_back("order_complete " + Describe(id, gold, xp, requirements));
  }
  // A null challenge is written with the count 0, the same as a challenge without orders.
  void SendDailyChallengeEvent(const std::string& type, const std::shared_ptr<Sow::DailyChallenge>& c) override {
    calls.push_back("daily_challenges " + type + " " + std::to_string(c ? c->orders.size() : 0));
  }
  void ShowInterstitialFromOrder() override { calls.push_back("ShowInterstitialFromOrder"); }
  size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
  // Counts entries by how they begin, for calls whose arguments do not matter. rfind with position
  // 0 can match only at the start, so a prefix found later in an entry does not count; an empty
  // prefix counts every entry.
  size_t CountPrefix(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }

 private:
  // Gives both order events the same text. Order 3 with 12 gold, 10 xp and two wheat becomes "3 12
  // 10 wheat=2"; without requirements only the three numbers remain. Several products appear in
  // the dictionary's own iteration order.
  static std::string Describe(int id, int gold, uint64_t xp, const Sow::Dictionary<int>& requirements) {
    std::string text = std::to_string(id) + " " + std::to_string(gold) + " " + std::to_string(xp);
    for (const auto& [p, n] : requirements) text += " " + p + "=" + std::to_string(n);
    return text;
  }
};

class OrdersFixture : public SimulationTesting::SimulationFixture {
 protected:
  // The order matters: the base fixture comes first, then the resets, then the services, context
  // data and port registrations that those resets must not wipe out.
  void SetUp() override {
    SimulationFixture::SetUp();
    using namespace TarvellGames::Framework::Services;
    ServiceLocator::ResetForTests();
    Sow::OrderBalance::ResetForTests();
    Sow::TutorialController::ResetContextForTests();
    Sow::Main::DEBUG_MODE = false;
    // A fixed seed makes random draws repeat from run to run; changing it can change the results
    // of tests that depend on particular draws.
    Platform::Random::InitState(1234);
    std::vector<std::shared_ptr<Database::IDataStoreAdapter>> stores = {
        std::make_shared<Database::PlatformPrefsAdapter>(false, "")};
    db = std::make_shared<Database::PersistencyService>(stores);
    // Registered under the interface type that the rules ask for, while db keeps the concrete type
    // for the test's own use.
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Database::IPersistencyService>(db));
    config = MakeConfig();
    player = std::make_shared<Sow::PlayerData>();
    player->xpLevel = 1;
    player->orders = Sow::OrderProvider::newOrdersData();
    // The game data points to the same player object as the fixture, so a change made through
    // player is also seen through game.
    game = std::make_shared<Sow::GameData>();
    game->player = player;
    using TarvellGames::Framework::Context::ContextBuilder;
    ContextBuilder::Create().BeginContext(Sow::ConfigUtils::CONTEXT_NAME).PutData(Sow::ConfigUtils::DATA_KEY, config, true);
    ContextBuilder::Create().BeginContext(Sow::PlayerUtils::CONTEXT_NAME).PutData(Sow::PlayerUtils::DATA_KEY, game, true);
    // A single object serves both ports, which is what puts UI and menu calls into one list.
    ui = std::make_shared<RecordingUi>();
    Sow::UiUtils::SetImplementation(ui);
    Sow::MenuManagerPort::SetImplementation(ui);
    recorded = std::make_shared<RecordingGame>();
    Sow::SessionUtils::SetImplementation(recorded);
    Sow::AnalyticsUtils::SetImplementation(recorded);
    Sow::AdManagerPort::SetImplementation(recorded);
    audio = std::make_shared<RulesTesting::RecordingAudio>(sounds);
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<AudioService::IMusicAudio>(audio));
    // The pools must exist before the next line takes the raw pointer out of them.
    Sow::Pools::sharedInstance().SetAllPools();
    pool = Sow::Pools::sharedInstance().game.get();
  }
  void TearDown() override {
    Sow::UiUtils::SetImplementation(nullptr);
    Sow::MenuManagerPort::SetImplementation(nullptr);
    Sow::SessionUtils::SetImplementation(nullptr);
    Sow::AnalyticsUtils::SetImplementation(nullptr);
    Sow::AdManagerPort::SetImplementation(nullptr);
    // Destroys the pools, so the fixture's pool pointer must not be used from here on.
    Sow::Pools::sharedInstance().game.reset();
    Sow::Pools::sharedInstance().newPool.reset();
    // Put back here as well as in SetUp, so a test that turns the flag on does not pass it to
    // tests that use another fixture.
    Sow::Main::DEBUG_MODE = false;
    Sow::OrderBalance::ResetForTests();
    Sow::TutorialController::ResetContextForTests();
    TarvellGames::Framework::Services::ServiceLocator::ResetForTests();
    SimulationFixture::TearDown();
  }

  // The index is inclusive: 2 completes Step0, Step1 and Step2, and 0 still completes the first
  // step. An index past the end completes all steps and does not fail.
  void CompleteTutorials(size_t upToIndex) {
    for (size_t i = 0; i <= upToIndex && i < config->tutorials.size(); ++i) config->tutorials[i]->isCompleted = true;
  }
  // Moves the counter alone; no orders are created for the skipped ids.
  void SetLastOrderId(int id) { player->orders->lastGivenOrderId = id; }
  // Writes the variant through the persistency service created in SetUp, so db must already be
  // set.
  void UseEarlyGameVariant() { db->SetString(Sow::OrderBalance::ABTestVariantKey, Sow::OrderBalance::EarlyGameVariant, true); }

  std::shared_ptr<TarvellGames::Framework::Services::Database::PersistencyService> db;
  std::shared_ptr<Sow::ConfigData> config;
  std::shared_ptr<Sow::PlayerData> player;
  std::shared_ptr<Sow::GameData> game;
  std::shared_ptr<RecordingUi> ui;
  std::shared_ptr<RecordingGame> recorded;
  // Declared before audio, which is built with it, so it is constructed earlier and destroyed
  // later than the fixture's audio pointer.
  RulesTesting::Calls sounds;
  std::shared_ptr<RulesTesting::RecordingAudio> audio;
  // Not owned: the pool belongs to the shared Pools instance and is valid only between SetUp and
  // TearDown.
  Sow::Pool* pool = nullptr;
};

}  // namespace OrdersTesting
