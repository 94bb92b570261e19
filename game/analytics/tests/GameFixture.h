/*
 * SetUp clears state shared between tests, parses the JSON below into new config and player
 * objects, places them in their contexts, and only then registers the analytics and loads the
 * recorder as the analytics service. A test arranges crops or a board in the entity pool, runs
 * game code, and reads back the events the recorder kept. TearDown unregisters the analytics first
 * and then empties the same shared places, so nothing a test changed reaches the next one.
 */
#pragma once
// Test support for the game's analytics and the UI facade: a small real
// configuration, a saved game in the context store, a fresh entity pool,
// the game's analytics registered, and a recording analytics service.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/analytics/GameAnalytics.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/RecordJson.h"
#include "platform/testing/EngineFixture.h"

namespace GameTesting {

namespace Sowmere = TarvellGames::Sowmere;
namespace Services = TarvellGames::Framework::Services;
using Services::Analytics::AnalyticsParameters;
using Services::Analytics::IAnalyticsService;

// Records every event it is handed; "ready" says whether it would accept them.
class RecordingAnalytics : public IAnalyticsService {
 public:
  // Holds its own copy of the name and parameters. The optional is kept as received, so an event
  // sent without parameters can be told from one sent with an empty set.
  struct Event {
    std::string name;
    std::optional<AnalyticsParameters> parameters;
    // The parameters as (name, value) pairs, in order.
    std::vector<std::pair<std::string, std::string>> pairs() const {
      std::vector<std::pair<std::string, std::string>> out;
      // Both no parameters and an empty set give an empty list here; look at the parameters field
      // when the difference matters.
      if (parameters)
        for (const auto& [k, v] : *parameters) out.emplace_back(k, v);
      return out;
    }
    std::string at(const std::string& key) const { return parameters ? parameters->at(key) : std::string("<none>"); }
  };
  // TrackEvent does not look at this flag, so an event sent while it is false is still recorded.
  // That lets a test see whether the calling code asked IsReady first.
  bool ready = false;
  std::vector<Event> events;

  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  // Revenue is outside what this recorder keeps: this call returns an empty std::any and
  // TrackRevenue drops its arguments, so neither adds to events.
  std::any CreateServerRevenueEvent(const std::string&, int, const std::optional<AnalyticsParameters>&) override {
    return {};
  }
  void TrackRevenue(int, const std::optional<AnalyticsParameters>&) override {}
  void TrackEvent(const std::string& name, const std::optional<AnalyticsParameters>& data) override {
    events.push_back({name, data});
  }
  void PublishEvent(std::shared_ptr<Services::Analytics::AnalyticsImplementationEvent>) override {}
  void DestroyAnalyticsData() override {}
  bool IsReady() const override { return ready; }

  // Returns copies in the order they were tracked, and an empty vector when no event has the name,
  // so the result stays valid while more events arrive.
  std::vector<Event> Named(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }
  // Needs at least one recorded event, since back() on an empty vector is undefined. The reference
  // points into events, so another TrackEvent can invalidate it; copy the event to keep it longer.
  const Event& Last() const { return events.back(); }
};

// Two crops, two buildings' worth of products, a bakery, a chicken pen, a bench.
inline const char* kConfigJson = R"({
  "crops": {
    "tomato": {"id": "tomato", "maxLevel": 5, "yield": [0, 1, 2, 3, 4], "yieldInterval": [30, 60, 45, 40, 0],
               "capacity": [0, 4, 5, 6, 7], "quickGrowCost": [5, 10, 20, 35, 55],
               "purchaseCost": [10, 25, 60, 140, 320], "stockLevel": [1, 1, 2, 3, 4],
               "sellReward": [2, 5, 12, 28, 60],
               "plantNames": ["Tomato Seed", "Tomato Sprout", "Tomato Bush", "Tomato Plant", "Tomato Giant"]},
    "wheat": {"id": "wheat", "maxLevel": 3, "yield": [0, 2, 3], "yieldInterval": [20, 30, 90],
              "capacity": [0, 4, 9], "quickGrowCost": [4, 8, 16], "purchaseCost": [8, 20, 50],
              "stockLevel": [3, 3, 4], "sellReward": [1, 4, 10],
              "plantNames": ["Wheat Seed", "Wheat Sprout", "Wheat Field"]}
  },
  "unidentifiedCrop": {"maxLevel": 3, "sellReward": [0, 0, 0],
                       "plantNames": ["Odd Seed", "Odder Seed", "Oddest Seed"],
                       "plantNameWhileIdentifying": "Mystery Sprout"},
  "buildings": {
    "bakery": {"id": "bakery", "purchaseCost": 500, "constructionTime": 120, "unlockLevel": 2,
               "sellPrice": [250, 600], "maxLevel": 2, "names": ["Bakery", "Big Bakery"],
               "recipes": [[{"id": 1, "inputId": ["wheat"], "outputId": ["bread"], "inputAmount": [3],
                             "outputAmount": [2], "requiredTime": 60},
                            {"id": 2, "inputId": ["tomato"], "outputId": ["ketchup"], "inputAmount": [2],
                             "outputAmount": [1], "requiredTime": 90}],
                           [{"id": 3, "inputId": ["wheat"], "outputId": ["bread"], "inputAmount": [2],
                             "outputAmount": [3], "requiredTime": 50},
                            {"id": 4, "inputId": ["tomato"], "outputId": ["ketchup"], "inputAmount": [1],
                             "outputAmount": [2], "requiredTime": 80}]]},
    "juicery": {"id": "juicery", "purchaseCost": 800, "constructionTime": 0, "unlockLevel": 4,
                "sellPrice": [400], "maxLevel": 1, "names": ["Juicery"],
                "recipes": [[{"id": 5, "inputId": ["tomato"], "outputId": ["juice"], "inputAmount": [2],
                              "outputAmount": [1], "requiredTime": 0},
                             {"id": 6, "inputId": ["wheat"], "outputId": ["juice"], "inputAmount": [5],
                              "outputAmount": [1], "requiredTime": 40}]]}
  },
  "decoration": {
    "bench": {"id": "bench", "name": "Bench", "description": "A place to rest.", "gridSize": {"x": 2, "y": 1},
              "purchaseCost": 50, "unlockLevel": 1, "sellPrice": 20}
  },
  "animals": {
    "chicken": {"id": "chicken", "name": "Chicken", "description": "Lays eggs while fed.", "purchaseCost": 300,
                "unlockLevel": 2, "maxLevel": 2, "constructionTime": 60, "productInterval": [150, 60],
                "activeInterval": [300, 0], "capacity": [3, 5], "sellReward": [100, 200], "feedCost": [2, 3],
                "penNames": ["Chicken Coop", "Chicken Farm"], "animalFeed": "wheat", "productId": "egg"},
    "cow": {"id": "cow", "name": "Cow", "description": "Gives milk.", "purchaseCost": 900, "unlockLevel": 5,
            "maxLevel": 1, "constructionTime": 90, "productInterval": [45], "activeInterval": [200],
            "capacity": [2], "sellReward": [300], "feedCost": [4], "penNames": ["Cow Shed"],
            "animalFeed": "wheat", "productId": "milk"}
  },
  "products": {
    "tomato": {"id": "tomato", "name": "Tomato", "type": "basic"},
    "bread": {"id": "bread", "name": "Bread", "type": "crafted"},
    "wheat": {"id": "wheat", "name": "Wheat", "type": "basic"},
    "egg": {"id": "egg", "name": "Egg", "type": "animal"},
    "ketchup": {"id": "ketchup", "name": "Ketchup", "type": "crafted"},
    "juice": {"id": "juice", "name": "Juice", "type": "crafted"},
    "milk": {"id": "milk", "name": "Milk", "type": "animal"}
  },
  "orders": {"xpForNextLevel": [10, 20, 40, 80]},
  "dailyChallenges": {"rewardSaleModifier": {"tomato": 1.5, "wheat": 2.0}},
  "grid": {"gridSize": {"x": 3, "y": 3}}
})";

// Bread is listed with amount 0 while egg, ketchup, juice and milk have no entry, so tests can
// cover both an empty stock and an absent product. The 5 experience points lie below 10, the first
// entry of xpForNextLevel in the config.
inline const char* kPlayerJson = R"({
  "softCurrency": 120, "xpLevel": 1, "xpAfterCurrentLevel": 5,
  "products": {"tomato": {"id": "tomato", "amount": 3}, "bread": {"id": "bread", "amount": 0},
               "wheat": {"id": "wheat", "amount": 2}},
  "orders": {"activeOrders": [{"id": 1}, {"id": 2}]},
  "metrics": {}
})";

// Derive a test class from this to get the prepared game. The members are filled in SetUp, so they
// are not usable from the constructor of a derived fixture.
class GameFixture : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The context store, the service locator and the pools outlive a single test, so they are
    // reset before anything is put into them. Resetting later would discard the data and services
    // installed below.
    TarvellGames::Framework::Context::Context::Destroy();
    Services::ServiceLocator::ResetForTests();
    Sowmere::Pools::sharedInstance().SetAllPools();
    // Parsed again for each test, so a test may change the configuration through this pointer
    // without affecting others.
    config = std::make_shared<Sowmere::ConfigData>(Sowmere::FromJson<Sowmere::ConfigData>(kConfigJson));
    game = std::make_shared<Sowmere::GameData>();
    game->player = std::make_shared<Sowmere::PlayerData>(Sowmere::FromJson<Sowmere::PlayerData>(kPlayerJson));
    // The world starts default-constructed, with no JSON behind it; a test that needs world data
    // fills it in itself.
    game->world = std::make_shared<Sowmere::WorldData>();
    using TarvellGames::Framework::Context::ContextBuilder;
    ContextBuilder::Create().BeginContext(Sowmere::ConfigUtils::CONTEXT_NAME).PutData(Sowmere::ConfigUtils::DATA_KEY, config, true);
    ContextBuilder::Create().BeginContext(Sowmere::PlayerUtils::CONTEXT_NAME).PutData(Sowmere::PlayerUtils::DATA_KEY, game, true);
    // The result is kept so that tests can reach what was registered. Registration happens after
    // the pools and both contexts have been set up, and before the recorder is loaded.
    registered = Sowmere::GameAnalytics::Register();
    analytics = std::make_shared<RecordingAnalytics>();
    // Loaded under the interface type, which is how game code asks for it, while the analytics
    // member keeps the concrete type so that tests can set ready and read events.
    Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<IAnalyticsService>(analytics));
  }
  void TearDown() override {
    // Unregistering comes first, while the services, contexts and pools that the analytics were
    // registered against are still in place. The base fixture is torn down last, mirroring SetUp.
    Sowmere::GameAnalytics::Unregister();
    Services::ServiceLocator::ResetForTests();
    TarvellGames::Framework::Context::Context::Destroy();
    Sowmere::Pools::sharedInstance().SetAllPools();
    EngineFixture::TearDown();
  }

  // Looks the pool up on each call instead of caching it, because SetUp and TearDown both call
  // SetAllPools.
  Sowmere::Pool& pool() { return *Sowmere::Pools::sharedInstance().game; }
  Sowmere::PlayerData& player() { return *game->player; }

  // A crop on no grid, with a view (as crops on the board have) unless told otherwise.
  Sowmere::Entity AddCrop(const std::string& id, int level, int fruit = 0, float timer = 0, bool withView = true) {
    // Each crop gets its own data object, so changing one leaves the others alone. Neither the id
    // nor the level is checked against the configuration, so a test can also build a crop the
    // config does not know.
    auto data = std::make_shared<Sowmere::CropGridData>();
    data->id = id;
    data->level = level;
    data->fruitAmount = fruit;
    data->timer = timer;
    Sowmere::Entity e = pool().CreateEntity();
    e.AddCrop(data);
    // The view component is present but holds a null view: enough for code that asks whether the
    // entity has a view, not for code that uses it. With withView false the component is missing
    // altogether.
    if (withView) e.AddView(nullptr);
    return e;
  }

  // A w x h board whose listed cells are bought.
  Sowmere::Entity MakeBoard(int w, int h, const std::vector<std::pair<int, int>>& bought) {
    Sowmere::Array2D<Sowmere::Entity> items(w, h), tiles(w, h);
    // The grid entity has to exist before the tiles, because each tile is given a reference to it.
    // At this point both arrays still hold default entities.
    Sowmere::Entity grid = pool().ReplaceGrid(items, tiles);
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        auto data = std::make_shared<Sowmere::TileData>();
        data->position = {x, y};
        // Cells are matched by comparison, so one outside the board is ignored and one listed
        // twice has no further effect. MakeBoard(3, 2, {{0, 0}, {3, 0}}) creates six tiles and
        // marks only (0, 0), since x stops at 2.
        for (const auto& [bx, by] : bought)
          if (bx == x && by == y) data->isBought = true;
        Sowmere::Entity tile = pool().CreateEntity();
        tile.AddTile(data, grid, Sowmere::IntVector2{x, y});
        tiles(x, y) = tile;
      }
    }
    // Hands the grid the filled tile array in place of the one from the first call. The items
    // array is never written, so the board starts with nothing standing on it.
    grid.ReplaceGrid(items, tiles);
    return grid;
  }

  std::shared_ptr<Sowmere::ConfigData> config;
  // Keeps the player and world that SetUp put in the player context; player() dereferences it and
  // so needs SetUp to have run.
  std::shared_ptr<Sowmere::GameData> game;
  Sowmere::GameAnalytics::Registered registered;
  std::shared_ptr<RecordingAnalytics> analytics;
};

}  // namespace GameTesting
