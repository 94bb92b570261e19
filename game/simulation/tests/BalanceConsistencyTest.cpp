// The shipped balance can be played: what orders ask for is open to the
// player by the time they ask, and every level of a crop, building or animal
// yields more, sooner, and is worth more than the level below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/orders/ProductSources.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/tests/OrdersTestSupport.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "platform/core/Console.h"
#include "platform/scene/Settings.h"

using namespace TarvellGames::Sowmere;

namespace {

// Every configuration the game can start with: each variant of the release
// table and of the debug table.
std::vector<std::pair<std::string, std::shared_ptr<ConfigData>>> AllConfigs() {
  std::vector<std::pair<std::string, std::shared_ptr<ConfigData>>> all;
  for (bool debug : {false, true}) {
    Platform::Settings::Set("debugBuild", debug ? "true" : "false");
    std::vector<std::string> keys{""};
    for (const auto& [key, v] : ConfigFactory::LoadVariantTable().variants) keys.push_back(key);
    for (const auto& key : keys) all.emplace_back((debug ? "debug " : "") + key, ConfigFactory::Create(key));
  }
  Platform::Settings::Set("debugBuild", "false");
  return all;
}

class BalanceConsistencyTest : public SimulationTesting::SimulationFixture {};

int Nearest(float v) { return static_cast<int>(std::nearbyint(v)); }

// The level a player has after `completed` orders when orders are the only
// source of experience: the lowest level at which that many orders can leave
// anyone.
std::vector<int> LevelAfterOrders(const OrdersConfigData& o, int maxOrders) {
  std::vector<int> level(static_cast<size_t>(maxOrders) + 1, 1);
  int l = 1;
  uint64_t xp = 0;
  const auto threshold = [&](int at) {
    const size_t n = o.xpForNextLevel.size();
    return static_cast<uint64_t>(Nearest(o.xpForNextLevel[std::min(static_cast<size_t>(at), n - 1)]));
  };
  for (int k = 1; k <= maxOrders; ++k) {
    xp += static_cast<uint64_t>(Nearest(o.rewardXp[std::min(static_cast<size_t>(l - 1), o.rewardXp.size() - 1)]));
    while (xp >= threshold(l)) {
      xp -= threshold(l);
      ++l;
    }
    level[static_cast<size_t>(k)] = l;
  }
  return level;
}

TEST_F(BalanceConsistencyTest, OrdersAskOnlyForCropsThePlayerHasUnlocked) {
  constexpr int kOrders = 1000;
  for (const auto& [name, c] : AllConfigs()) {
    SCOPED_TRACE(name);
    const auto level = LevelAfterOrders(*c->orders, kOrders);
    // Order n is drawn while at most MaxOrders - 1 others are open, so at
    // least n - MaxOrders orders were filled before it.
    const auto levelAtOrder = [&](int n) {
      return level[static_cast<size_t>(std::clamp(n - OrderProvider::MaxOrders, 0, kOrders))];
    };
    for (const auto& [id, p] : c->products) {
      if (p.type != "basic") continue;
      ASSERT_TRUE(c->crops.contains(id)) << id;
      const int unlock = c->crops.at(id).stockLevel[0];
      const int first = std::max(p.unlockForOrdersAtOrderNumber, 1);
      EXPECT_GE(levelAtOrder(first), unlock)
          << id << " is asked for from order " << first << ", but opens at level " << unlock;
    }
    // Crafted and bred goods are drawn only once their building or animal and
    // their input are open; their input must itself be a crop orders know.
    for (const auto& [key, b] : c->buildings)
      for (int l = 0; l < b.recipes.GetLength(0); ++l)
        for (int s = 0; s < b.recipes.GetLength(1); ++s) {
          const auto& input = b.recipes(l, s).inputId.at(0);
          ASSERT_TRUE(c->products.contains(input)) << input;
          EXPECT_EQ(c->products.at(input).type, "basic") << key << " crafts from " << input;
        }
    for (const auto& [key, a] : c->animals) {
      ASSERT_TRUE(c->products.contains(a.animalFeed)) << a.animalFeed;
      EXPECT_EQ(c->products.at(a.animalFeed).type, "basic") << key << " eats " << a.animalFeed;
    }
    // Every crop is asked for at some point.
    for (const auto& [id, crop] : c->crops) {
      ASSERT_TRUE(c->products.contains(id)) << id;
      EXPECT_LE(c->products.at(id).unlockForOrdersAtOrderNumber, kOrders) << id;
    }
  }
}

// Orders drawn by the real generator over each shipped balance, on a board
// that holds every crop, building and animal (so the board could supply
// anything) and a player past every level gate: the only thing that holds a
// product back is its order number.
class OrderUnlockTest : public OrdersTesting::OrdersFixture {
 protected:
  void Use(const std::shared_ptr<ConfigData>& c) {
    using TarvellGames::Framework::Context::ContextBuilder;
    ContextBuilder::Create().BeginContext(ConfigUtils::CONTEXT_NAME).PutData(ConfigUtils::DATA_KEY, c, true);
    player = std::make_shared<PlayerData>();
    player->xpLevel = 1000;
    player->orders = OrderProvider::newOrdersData();
    game->player = player;
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    for (const auto& [id, crop] : c->crops) {
      auto data = std::make_shared<CropGridData>();
      data->id = id;
      data->level = 2;
      pool->CreateEntity().AddCrop(data);
    }
    for (const auto& [id, building] : c->buildings) {
      auto data = std::make_shared<BuildingGridData>();
      data->id = id;
      data->level = 1;
      pool->CreateEntity().AddBuilding(0.0f, data);
    }
    for (const auto& [id, animal] : c->animals) {
      auto data = std::make_shared<AnimalGridData>();
      data->id = id;
      data->level = 1;
      pool->CreateEntity().AddAnimal(data);
    }
  }
  // The order number from which orders may ask for the product: its own, and
  // that of what it is made from (its amount is sized on that curve).
  static int OpensAt(const ConfigData& c, const std::string& id) {
    const ProductConfigData& p = c.products.at(id);
    if (p.type == "recipe") return std::max(p.unlockForOrdersAtOrderNumber,
                                            OpensAt(c, ProductSources::Recipe(c, id).recipe->inputId.at(0)));
    if (p.type == "animal") return std::max(p.unlockForOrdersAtOrderNumber,
                                            OpensAt(c, ProductSources::Animal(c, id)->animalFeed));
    return p.unlockForOrdersAtOrderNumber;
  }
};

struct OrderHost : Platform::Component {};

TEST_F(OrderUnlockTest, NoProductIsAskedForBeforeItsOrderNumber) {
  constexpr int kOrders = 250;
  auto& host = Platform::GameObject::Create("Main").AddComponent<OrderHost>();
  auto orders = std::make_shared<OrderProvider>(std::make_shared<ComponentTaskController>(host.ref<Platform::Component>()));
  for (const auto& [name, c] : AllConfigs()) {
    SCOPED_TRACE(name);
    Use(c);
    Platform::ConsoleCapture log;
    std::map<std::string, int> first;
    for (int n = 1; n <= kOrders; ++n) {
      // A few orders stay open, as in play: the list never reaches the
      // failsafe of a nearly full list, so the order types follow the number.
      auto& active = player->orders->activeOrders;
      if (active.size() >= 3) active.erase(active.begin());
      orders->generate();
      ASSERT_EQ(active.back()->id, n);
      for (const auto& [product, units] : active.back()->requirements) first.try_emplace(product, n);
    }
    for (const auto& [id, p] : c->products) {
      const int opens = OpensAt(*c, id);
      if (opens > kOrders - 40) continue;
      ASSERT_TRUE(first.contains(id)) << id << " opens at order " << opens << " and is never asked for";
      EXPECT_GE(first.at(id), opens) << id << " is asked for at order " << first.at(id);
    }
    std::vector<std::string> unmatched;
    for (const auto& line : log.lines())
      if (line.text.find("Cannot match order number") != std::string::npos) unmatched.push_back(line.text);
    EXPECT_TRUE(unmatched.empty()) << unmatched.size() << " times, first: " << unmatched.front();
  }
}

// Strictly growing, from `from` on; `what` names the series in a failure.
void ExpectRising(const std::vector<double>& values, size_t from, const std::string& what) {
  for (size_t i = from + 1; i < values.size(); ++i)
    EXPECT_GT(values[i], values[i - 1]) << what << " at level " << i + 1 << " (" << values[i] << " after "
                                        << values[i - 1] << ")";
}

template <class T>
std::vector<double> AsDoubles(const std::vector<T>& v) {
  return std::vector<double>(v.begin(), v.end());
}

TEST_F(BalanceConsistencyTest, EveryLevelYieldsMoreAndFasterAndIsWorthMore) {
  for (const auto& [name, c] : AllConfigs()) {
    SCOPED_TRACE(name);
    for (const auto& [id, crop] : c->crops) {
      // Level 1 is the seed, which bears nothing: plants are levels 2 and up.
      std::vector<double> perSecond;
      for (size_t l = 0; l < crop.yield.size(); ++l)
        perSecond.push_back(static_cast<double>(crop.yield[l]) / crop.yieldInterval.at(l));
      ExpectRising(AsDoubles(crop.yield), 1, id + " yield");
      ExpectRising(perSecond, 1, id + " fruit per second");
      ExpectRising(AsDoubles(crop.capacity), 1, id + " capacity");
      ExpectRising(AsDoubles(crop.purchaseCost), 0, id + " price");
      ExpectRising(AsDoubles(crop.sellReward), 0, id + " sale");
    }
    for (const auto& [id, b] : c->buildings) {
      ExpectRising(AsDoubles(b.sellPrice), 0, id + " sale");
      for (int s = 0; s < b.recipes.GetLength(1); ++s) {
        std::vector<double> units, perSecond, perInput;
        for (int l = 0; l < b.recipes.GetLength(0); ++l) {
          const auto& r = b.recipes(l, s);
          EXPECT_EQ(r.outputId.at(0), b.recipes(0, s).outputId.at(0)) << id << " keeps its recipes by slot";
          units.push_back(r.outputAmount.at(0));
          perSecond.push_back(1.0 / r.requiredTime);
          perInput.push_back(static_cast<double>(r.outputAmount.at(0)) / r.inputAmount.at(0));
        }
        const std::string what = id + " " + b.recipes(0, s).outputId.at(0);
        ExpectRising(units, 0, what + " units per craft");
        ExpectRising(perSecond, 0, what + " units per second");
        ExpectRising(perInput, 0, what + " units per input");
      }
    }
    for (const auto& [id, a] : c->animals) {
      std::vector<double> perFeeding, perSecond, perFeed;
      for (size_t l = 0; l < a.productInterval.size(); ++l) {
        const double made = static_cast<double>(a.activeInterval.at(l)) / a.productInterval[l];
        perFeeding.push_back(made);
        perSecond.push_back(1.0 / a.productInterval[l]);
        perFeed.push_back(made / a.feedCost.at(l));
      }
      ExpectRising(perFeeding, 0, id + " goods per feeding");
      ExpectRising(perSecond, 0, id + " goods per second");
      ExpectRising(perFeed, 0, id + " goods per unit of feed");
      ExpectRising(AsDoubles(a.capacity), 0, id + " capacity");
      ExpectRising(AsDoubles(a.sellReward), 0, id + " sale");
    }
  }
}

}  // namespace
