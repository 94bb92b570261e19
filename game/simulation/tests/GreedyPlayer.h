#pragma once
// A simple greedy player that plays the shipped balance through the game
// module (the real schedule of systems, the world set-up, the autosave, the
// orders service and the rules), driven by the frame clock. Every few
// seconds it picks what is full or wanted, fills every order it can, merges
// like items, crafts and feeds for what orders ask, and spends its gold on
// seeds for the orders, then buildings and animals, then tiles, then seeds of
// crops it does not grow yet. Every so often it goes away for a while (the
// application is paused, the wall clock moves on) and comes back.
//
// It watches for the dead ends of a balance: an order that asks for
// something the player cannot make with what is unlocked, a long stretch of
// play without a level-up, and a farm with nothing left to do and no gold to
// do it. Used by the test of the balance and by its benchmark; it needs the
// engine reset, a data directory and the shipped assets as resource root.
// With GREEDY_DEBUG set in the environment it prints the farm (orders, stock,
// board) every ten minutes of play, which is what tuning the balance reads;
// GREEDY_SEED=n plays another random draw.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/components/IViewController.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/orders/OrderBalance.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/systems/ViewSystems.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/values/SaveGate.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"

namespace GreedyPlay {

namespace Sow = TarvellGames::Sowmere;
namespace Db = TarvellGames::Framework::Services::Database;
using Sow::Entity;

// The session counters keep one real record, made at each start, that ends
// as a plain game end (so a return from the background counts the time away).
struct QuietSession : Sow::ISessionUtils {
  std::shared_ptr<Sow::SessionData> record;
  std::shared_ptr<Sow::SessionData> sessionData() override { return record; }
  void InitSessionData() override {
    record = std::make_shared<Sow::SessionData>();
    record->endGameType = "endg";
  }
};

// The menus: a level-up shows its popup, whose closing pays the bonus.
struct LevelUpMenus : Sow::IMenuManagerPort {
  int levelUpsShown = 0;
  bool PresentMenu(Sow::MenuType type) override {
    if (type == Sow::MenuType::LevelUp) ++levelUpsShown;
    return true;
  }
};

// The view of a board item in a game without a screen.
class HeadlessView : public Platform::Component, public Sow::IViewController {
 public:
  Platform::GameObject& gameObject() const override { return Platform::Component::gameObject(); }
  Platform::Vector3 position() const override { return transform().localPosition(); }
  void setPosition(const Platform::Vector3& v) override { transform().setLocalPosition(v); }
  Platform::Vector3 scale() const override { return transform().localScale(); }
  void setScale(const Platform::Vector3& v) override { transform().setLocalScale(v); }
  void Show(bool) override {}
  void Hide(bool) override {}
  void MoveToSortingLayer(const std::string&) override {}
  void Reset() override {}
  void Link(const Entity&, Sow::Pool&) override {}
};

struct Options {
  double playSeconds = 6 * 3600.0;  // play time, not counting the time away
  float frame = 1.0f;               // game seconds per frame
  double awayEvery = 100 * 60.0;    // play between two absences
  double awaySeconds = 3600.0;
  double lockedOrderLimit = 10 * 60.0;  // an order of locked goods may wait this long
  double levelUpLimit = 3600.0;         // play between two level-ups, before the top level
  double actEvery = 3.0;                // the player looks at the farm this often
  double checkEvery = 10.0;             // the dead ends are looked for this often
  uint32_t seed = SeedFromEnvironment();  // GREEDY_SEED plays another draw of the same balance
  static uint32_t SeedFromEnvironment() {
    const char* text = std::getenv("GREEDY_SEED");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 17u;
  }
};

struct HourRow {
  int hour = 0;
  int level = 0;
  int gold = 0;
  int completedOrders = 0;
  int crops = 0;
  int highestCrop = 0;
  int boughtTiles = 0;
  int buildings = 0;
  int animals = 0;
};

struct Result {
  std::vector<HourRow> hours;
  std::vector<std::string> failures;
  std::vector<double> levelUpAt;  // play seconds at which each level from 2 on was reached
  int topLevel = 0;               // the last level that unlocks something
  int level = 0;
  int completedOrders = 0;
  double playedSeconds = 0;
};

class GreedyFarm {
 public:
  static constexpr int64_t kStart = 1798000000000;  // a fixed wall-clock instant (ms)

  explicit GreedyFarm(uint32_t seed = Options::SeedFromEnvironment()) {
    using TarvellGames::Framework::Context::ContextBuilder;
    using TarvellGames::Framework::Services::ServiceBatch;
    using TarvellGames::Framework::Services::ServiceLocator;
    clock_ = std::make_unique<Platform::ManualClock>(kStart);
    previousSink_ = Platform::Console::SetSink([this](Platform::LogType type, const std::string& line) {
      // The world save writes its text at error level by design.
      // The world save writes its text at error level, and a failsafe order may
      // size a crop before its own curve starts; both by design.
      if (type == Platform::LogType::Error && line.rfind("Saving World Data: ", 0) != 0 &&
          line.rfind("[OrderBalance] ERROR: Cannot match order number", 0) != 0 && errors_.size() < 20)
        errors_.push_back(line);
    });
    ServiceLocator::ResetForTests();
    Platform::Random::InitState(seed);
    Sow::OrderBalance::ResetForTests();

    db_ = std::make_shared<Db::PersistencyService>(
        std::vector<std::shared_ptr<Db::IDataStoreAdapter>>{std::make_shared<Db::PlatformPrefsAdapter>(false, "")});
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(db_));

    config_ = Sow::ConfigFactory::Create("");
    ContextBuilder::Create().BeginContext(Sow::ConfigUtils::CONTEXT_NAME).PutData(Sow::ConfigUtils::DATA_KEY, config_, true);
    auto game = std::make_shared<Sow::GameData>();
    ContextBuilder::Create().BeginContext(Sow::PlayerUtils::CONTEXT_NAME).PutData(Sow::PlayerUtils::DATA_KEY, game, true);
    game->world = Sow::WorldUtils::Load();
    game->player = Sow::PlayerUtils::Load();
    player_ = game->player;
    Sow::ConfigUtils::InitTutorialData();
    for (auto& step : config_->tutorials)
      if (step) step->isCompleted = true;  // this player went through the tutorial
    Sow::Pools::sharedInstance().SetAllPools();

    Sow::SessionUtils::SetImplementation(session_);
    Sow::MenuManagerPort::SetImplementation(menus_);

    // Every pooled item gets a headless view, so the resume finds it.
    Platform::Templates::Clear();
    for (const auto& r : Sow::ObjectPool::StartupRegistrations()) {
      const bool particle = r.templatePath.rfind("Particles/", 0) == 0;
      Platform::Templates::Register(r.templatePath, [particle](Platform::GameObject& o) {
        if (particle) o.AddComponent<Platform::ParticleSystem>();
        o.AddComponent<HeadlessView>();
      });
    }
    poolRoot_ = Platform::GameObject::Create("ObjectPoolRoot").ref();
    Sow::ObjectPool::GetInstance().Init(poolRoot_.get());
    Sow::ObjectPool::GetInstance().RegisterStartupObjects();

    auto& main = Platform::GameObject::Create("Main");
    auto& host = main.AddComponent<TimerHost>();
    orders_ = std::make_shared<Sow::OrderProvider>(
        std::make_shared<Sow::ComponentTaskController>(host.ref<Platform::Component>()));
    ServiceLocator::Instance().LoadServices(
        ServiceBatch().Add<Sow::OrderProvider>(orders_).Add<Sow::IOrderProvider>(orders_));

    using Place = Sow::GameSchedule::Place;
    Sow::GameSchedule::Provide(Place::View, [](Platform::GameObject& parent) {
      return std::make_shared<Sow::ViewSystem>(&parent);
    });
    // The board's requests (a drop on a cell, a harvest, a compost) are served
    // by the board systems, as under a finger.
    Sow::GameSchedule::Provide(Place::Placement,
                               [](Platform::GameObject&) { return std::make_shared<Sow::PlacementSystem>(); });
    Sow::GameSchedule::Provide(Place::Merge, [](Platform::GameObject&) { return std::make_shared<Sow::MergeSystem>(); });
    Sow::GameSchedule::Provide(Place::Harvest,
                               [](Platform::GameObject&) { return std::make_shared<Sow::HarvestSystem>(); });
    Sow::GameSchedule::Provide(Place::Composter,
                               [](Platform::GameObject&) { return std::make_shared<Sow::ComposterSystem>(); });
    Sow::GameSchedule::Provide(Place::HarvestParticle,
                               [](Platform::GameObject&) { return std::make_shared<Sow::HarvestParticleSystem>(); });
    Sow::GameSchedule::Provide(Place::ParticleDestroy,
                               [](Platform::GameObject&) { return std::make_shared<Sow::ParticleDestroySystem>(); });
    Sow::GameSchedule::Provide(Place::DestroyEntity,
                               [](Platform::GameObject&) { return std::make_shared<Sow::DestroyEntitySystem>(); });
    auto& module = Platform::GameObject::Create("GameModule");
    module.AddComponent<Sow::GameController>();
    module_ = module.ref();
    Step(1.0f / 60);  // the module starts: the world set-up builds the new farm and the first orders
  }

  ~GreedyFarm() {
    using TarvellGames::Framework::Services::ServiceLocator;
    if (auto* module = module_.get()) Platform::GameObject::DestroyImmediate(module);
    if (auto* main = Platform::GameObject::Find("Main")) Platform::GameObject::DestroyImmediate(main);
    Sow::GameSchedule::ResetForTests();
    Sow::SaveGate::ResetForTests();
    Sow::WorldUtils::ClearOffBoard();
    Sow::TutorialController::ResetContextForTests();
    Sow::SessionUtils::SetImplementation(nullptr);
    Sow::MenuManagerPort::SetImplementation(nullptr);
    Sow::ObjectPool::GetInstance().Init(nullptr);
    Platform::Templates::Clear();
    orders_.reset();
    Sow::Pools::sharedInstance().game.reset();
    Sow::Pools::sharedInstance().newPool.reset();
    ServiceLocator::ResetForTests();
    TarvellGames::Framework::Context::Context::Destroy();
    Platform::Console::SetSink(previousSink_);
    clock_.reset();
  }

  GreedyFarm(const GreedyFarm&) = delete;
  GreedyFarm& operator=(const GreedyFarm&) = delete;

  // Errors the console was given (the first few).
  const std::vector<std::string>& errors() const { return errors_; }
  const Sow::PlayerData& player() const { return *player_; }

  // Plays for `seconds` of play time (no checks, no absences): the benchmark's loop.
  void PlayFor(double seconds, float frame = 1.0f, double actEvery = 3.0) {
    double sinceAct = 0;
    for (double t = 0; t < seconds; t += frame) {
      Step(frame);
      if ((sinceAct += frame) >= actEvery) sinceAct = 0, Act();
    }
  }

  Result Play(const Options& options) {
    Result result;
    result.topLevel = TopLevel();
    double played = 0, sinceAway = 0, lastLevelUp = 0, sinceAct = 0, sinceCheck = 0;
    int level = player_->xpLevel;
    int nextHour = 1;
    bool levelGapReported = false, idleReported = false;
    std::map<int, double> lockedSince;  // order id -> play seconds it was first seen unmakeable
    std::set<int> lockedReported;
    while (played < options.playSeconds) {
      Step(options.frame);
      played += options.frame;
      sinceAway += options.frame;
      if ((sinceAct += options.frame) >= options.actEvery) sinceAct = 0, Act();

      while (player_->xpLevel > level) {
        ++level;
        result.levelUpAt.push_back(played);
        lastLevelUp = played;
      }
      if (level < result.topLevel && !levelGapReported && played - lastLevelUp > options.levelUpLimit) {
        levelGapReported = true;
        result.failures.push_back("no level-up for " + Minutes(played - lastLevelUp) + " at level " +
                                  std::to_string(level) + " (play time " + Minutes(played) + ")");
      }
      if ((sinceCheck += options.frame) >= options.checkEvery) {
        sinceCheck = 0;
        for (const auto& order : player_->orders->activeOrders) {
          if (!order) continue;
          const std::string locked = LockedGoods(*order);
          if (locked.empty()) {
            lockedSince.erase(order->id);
            continue;
          }
          auto [it, added] = lockedSince.emplace(order->id, played);
          if (played - it->second > options.lockedOrderLimit && lockedReported.insert(order->id).second)
            result.failures.push_back("order #" + std::to_string(order->id) + " asks for " + locked +
                                      ", locked at level " + std::to_string(level) + ", for " +
                                      Minutes(played - it->second) + " (play time " + Minutes(played) + ")");
        }
        if (!idleReported && NothingToDoAndNoGold()) {
          idleReported = true;
          result.failures.push_back("nothing to do and " + std::to_string(player_->softCurrency) +
                                    " gold at level " + std::to_string(level) + " (play time " + Minutes(played) + ")");
        }
      }
      if (std::getenv("GREEDY_DEBUG") && static_cast<int>(played) % 600 == 0) Debug(played);
      if (played + 1e-6 >= nextHour * 3600.0) {
        result.hours.push_back(Row(nextHour));
        ++nextHour;
      }
      if (sinceAway >= options.awayEvery) {
        sinceAway = 0;
        GoAway(options.awaySeconds);
      }
    }
    result.level = player_->xpLevel;
    result.completedOrders = player_->orders->completedOrders;
    result.playedSeconds = played;
    return result;
  }

  // The application goes to the background for `seconds` and comes back.
  void GoAway(double seconds) {
    Platform::Engine::Current().Pause();
    clock_->Advance(seconds);
    Platform::Engine::Current().Resume();
  }

  // The last level at which a crop, building, animal or decoration opens.
  int TopLevel() const {
    int top = 1;
    for (const auto& [id, c] : config_->crops) top = std::max(top, c.stockLevel.at(0));
    for (const auto& [id, b] : config_->buildings) top = std::max(top, b.unlockLevel);
    for (const auto& [id, a] : config_->animals) top = std::max(top, a.unlockLevel);
    for (const auto& [id, d] : config_->decoration) top = std::max(top, d.unlockLevel);
    return top;
  }

 private:
  class TimerHost : public Platform::Component {};

  static std::string Minutes(double seconds) { return std::to_string(static_cast<int>(seconds / 60)) + " min"; }

  void Step(float dt) {
    Platform::Engine::Current().Step(dt);
    clock_->Advance(dt);
  }

  Sow::Pool& pool() { return *Sow::Pools::sharedInstance().game; }
  Entity Board() { return Sow::RuleSupport::GridEntityOf(pool()); }
  // On the board and not waiting for a request of this player to be served.
  static bool Alive(const Entity& e) {
    return e.valid() && !e.isDestroy() && !e.isCompost() && !e.hasPlacement() && !e.hasMerge();
  }
  std::vector<Entity> Items(const Platform::Ecs::Matcher& m) {
    std::vector<Entity> out;
    for (Entity e : pool().GetGroup(m)->GetEntities())
      if (Alive(e)) out.push_back(e);
    return out;
  }
  static int Stock(const std::string& id) { return Sow::ProductUtils::GetNumberOfProduct(id); }

  // What an order asks for that cannot be made with what is unlocked ("" when all can).
  std::string LockedGoods(const Sow::OrderData& order) {
    std::string locked;
    for (const auto& [id, units] : order.requirements) {
      if (!config_->products.contains(id)) {
        locked += id + " ";
        continue;
      }
      const auto& p = config_->products.at(id);
      bool open = false;
      if (p.type == "basic") {
        open = Sow::CropUtils::IsCropInStock(id);
      } else if (p.type == "recipe") {
        auto building = Sow::ProductUtils::GetProductBuildingConfig(id);
        auto recipe = Sow::ProductUtils::GetProductRecipe(id);
        open = building && recipe && Sow::BuildingUtils::IsBuildingUnlocked(building->id) &&
               Sow::CropUtils::IsCropInStock(recipe->inputId.at(0));
      } else if (p.type == "animal") {
        auto animal = Sow::AnimalUtils::GetProductAnimalConfig(id);
        open = animal && Sow::AnimalUtils::IsAnimalUnlocked(animal->id) &&
               Sow::CropUtils::IsCropInStock(animal->animalFeed);
      }
      if (!open) locked += (locked.empty() ? "" : ", ") + id;
    }
    return locked;
  }

  bool NothingToDoAndNoGold() {
    if (!Items(Sow::GameMatcher::Crop()).empty()) return false;
    for (Entity b : Items(Sow::GameMatcher::Building()))
      if (b.building().data->isUnderConstruction || b.building().data->activeRecipe) return false;
    for (Entity a : Items(Sow::GameMatcher::Animal()))
      if (a.animal().data->isUnderConstruction || a.animal().data->isActive) return false;
    for (const auto& order : player_->orders->activeOrders)
      if (order && Sow::OrderProvider::IsOrderReady(*order)) return false;
    int cheapest = INT32_MAX;
    for (const auto& [id, c] : config_->crops)
      if (Sow::CropUtils::IsCropInStock(id)) cheapest = std::min(cheapest, c.purchaseCost.at(0));
    return player_->softCurrency < cheapest;
  }

  void Debug(double played) {
    std::fprintf(stderr, "t=%.0f min level %d gold %d xp %llu completed %d last %d next %s\n", played / 60,
                 player_->xpLevel, player_->softCurrency,
                 static_cast<unsigned long long>(player_->xpAfterCurrentLevel), player_->orders->completedOrders,
                 player_->orders->lastGivenOrderId, player_->orders->nextGenerationTime.ToIsoString().c_str());
    for (const auto& order : player_->orders->activeOrders) {
      std::fprintf(stderr, "  #%d:", order->id);
      for (const auto& [id, units] : order->requirements) std::fprintf(stderr, " %s %d/%d", id.c_str(), Stock(id), units);
      std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "  board:");
    for (Entity c : Items(Sow::GameMatcher::Crop()))
      std::fprintf(stderr, " %s%d", c.crop().data->id.c_str(), c.crop().data->level);
    std::fprintf(stderr, "\n");
  }

  HourRow Row(int hour) {
    HourRow row;
    row.hour = hour;
    row.level = player_->xpLevel;
    row.gold = player_->softCurrency;
    row.completedOrders = player_->orders->completedOrders;
    for (Entity c : Items(Sow::GameMatcher::Crop())) {
      ++row.crops;
      row.highestCrop = std::max(row.highestCrop, c.crop().data->level);
    }
    for (Entity t : Items(Sow::GameMatcher::Tile()))
      if (t.tile().data && t.tile().data->isBought) ++row.boughtTiles;
    row.buildings = static_cast<int>(Items(Sow::GameMatcher::Building()).size());
    row.animals = static_cast<int>(Items(Sow::GameMatcher::Animal()).size());
    return row;
  }

  // ------------------------------------------------------------ the player

  void Act() {
    PayLevelUpBonus();
    Collect();
    FillOrders();
    Merge();
    ComputeDemand();
    CraftAndFeed();
    PlantForOrders();
    BuyBuildingsAndAnimals();
    BuyTiles();
    PlantSpare();
  }

  // Closing each level-up popup pays its bonus.
  void PayLevelUpBonus() {
    for (; menus_->levelUpsShown > 0; --menus_->levelUpsShown)
      Sow::PlayerUtils::EarnSoftCurrency(Sow::PlayerUtils::CalculateLevelUpBonusForLevel());
  }

  void Collect() {
    // A crop is picked when it is full or when the orders wait for it.
    for (Entity c : Items(Sow::GameMatcher::Crop())) {
      const auto& data = *c.crop().data;
      if (data.fruitAmount <= 0) continue;
      const auto& config = config_->crops.at(data.id);
      const int capacity = config.capacity.at(static_cast<size_t>(std::clamp(data.level, 1, config.maxLevel) - 1));
      if (data.fruitAmount >= capacity || cropNeed_.contains(data.id)) c.isHarvest(true);
    }
    for (Entity b : Items(Sow::GameMatcher::Building()))
      if (b.building().data->readyRecipe) b.isHarvest(true);
    for (Entity a : Items(Sow::GameMatcher::Animal()))
      if (a.animal().data->productAmount > 0) a.isHarvest(true);
  }

  void FillOrders() {
    std::vector<int> ready;
    for (const auto& order : player_->orders->activeOrders)
      if (order && Sow::OrderProvider::IsOrderReady(*order)) ready.push_back(order->id);
    for (int id : ready) orders_->tryCompleteQuest(id);
  }

  // Drops one item onto a like item; the board's placement and merge decide.
  void Merge() {
    Entity grid = Board();
    const auto drop = [&](Entity from, const Entity& onto) { from.ReplacePlacement(grid, onto.gridElement().origin); };
    std::map<std::pair<std::string, int>, std::vector<Entity>> alike;
    for (Entity c : Items(Sow::GameMatcher::Crop())) alike[{c.crop().data->id, c.crop().data->level}].push_back(c);
    for (auto& [key, crops] : alike)
      for (size_t i = 0; i + 1 < crops.size(); i += 2) {
        if (!Sow::CropUtils::IsMergeable(*crops[i].crop().data, *crops[i + 1].crop().data)) break;
        drop(crops[i + 1], crops[i]);
      }
    const auto pairs = [&](const std::vector<Entity>& items, auto mergeable) {
      std::vector<bool> used(items.size(), false);
      for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
          if (!used[i] && !used[j] && mergeable(items[i], items[j])) {
            drop(items[j], items[i]);
            used[i] = used[j] = true;
          }
    };
    pairs(Items(Sow::GameMatcher::Building()), [](const Entity& a, const Entity& b) {
      return !a.building().data->activeRecipe && !b.building().data->activeRecipe &&
             Sow::BuildingUtils::IsMergeable(*a.building().data, *b.building().data);
    });
    pairs(Items(Sow::GameMatcher::Animal()), [](const Entity& a, const Entity& b) {
      return Sow::AnimalUtils::IsMergeable(*a.animal().data, *b.animal().data);
    });
  }

  // Units the open orders still lack, per product, and the crop units that
  // those goods need, per crop.
  void ComputeDemand() {
    missing_.clear();
    cropNeed_.clear();
    std::map<std::string, int> asked;
    for (const auto& order : player_->orders->activeOrders)
      if (order)
        for (const auto& [id, units] : order->requirements) asked[id] += units;
    for (const auto& [id, units] : asked) {
      const int lack = units - Stock(id);
      if (lack <= 0 || !config_->products.contains(id)) continue;
      missing_[id] = lack;
      const auto& p = config_->products.at(id);
      if (p.type == "basic") {
        cropNeed_[id] += lack;
      } else if (p.type == "recipe") {
        if (auto r = Sow::ProductUtils::GetProductRecipe(id)) {
          const int per = std::max(1, r->outputAmount.at(0));
          cropNeed_[r->inputId.at(0)] += (lack + per - 1) / per * r->inputAmount.at(0);
        }
      } else if (p.type == "animal") {
        if (auto a = Sow::AnimalUtils::GetProductAnimalConfig(id))
          cropNeed_[a->animalFeed] += a->feedCost.at(0);
      }
    }
    for (auto& [id, need] : cropNeed_) {
      if (!missing_.contains(id)) need = std::max(0, need - Stock(id));
    }
  }

  void CraftAndFeed() {
    for (Entity b : Items(Sow::GameMatcher::Building())) {
      auto& data = *b.building().data;
      if (data.isUnderConstruction || data.activeRecipe) continue;
      const auto& config = Sow::BuildingUtils::GetBuildingConfig(data.id);
      const int row = std::clamp(data.level, 1, config.recipes.GetLength(0)) - 1;
      for (int s = 0; s < config.recipes.GetLength(1); ++s) {
        const auto& recipe = config.recipes(row, s);
        if (missing_.contains(recipe.outputId.at(0)) && Sow::ProductUtils::CanProduce(recipe)) {
          Sow::BuildingUtils::StartCrafting(b, recipe);
          break;
        }
      }
    }
    for (Entity a : Items(Sow::GameMatcher::Animal())) {
      auto& data = *a.animal().data;
      if (data.isUnderConstruction || data.isActive) continue;
      const auto& config = Sow::AnimalUtils::GetAnimalConfig(data.id);
      const int cost = config.feedCost.at(static_cast<size_t>(std::clamp(data.level, 1, config.maxLevel) - 1));
      if (missing_.contains(config.productId) && Stock(config.animalFeed) >= cost) Sow::AnimalUtils::FeedAnimal(a);
    }
  }

  // Crop units growing on the board per crop, a higher level counting double.
  std::map<std::string, int> Growing() {
    std::map<std::string, int> growing;
    for (Entity c : Items(Sow::GameMatcher::Crop())) {
      const auto& data = *c.crop().data;
      growing[data.id] += 1 << std::clamp(data.level - 2, 0, 12);
    }
    return growing;
  }

  bool BuySeed(const std::string& id) {
    const int price = config_->crops.at(id).purchaseCost.at(0);
    if (player_->softCurrency < price || !Sow::GridUtils::HasEmptyTile(Board())) return false;
    const int before = player_->softCurrency;
    Sow::CropUtils::BuyCrop(id, 1, true);
    return player_->softCurrency < before;
  }

  // Seeds for the crops the orders lack, the least grown first; on a full
  // board an unneeded crop goes to the composter to make room.
  void PlantForOrders() {
    for (int bought = 0; bought < 4; ++bought) {
      auto growing = Growing();
      std::string best;
      double bestScore = 0;
      for (const auto& [id, need] : cropNeed_) {
        if (need <= 0 || !config_->crops.contains(id) || !Sow::CropUtils::IsCropInStock(id)) continue;
        const double score = static_cast<double>(need) / (1 + growing[id]);
        if (growing[id] >= need) continue;
        if (score > bestScore) bestScore = score, best = id;
      }
      if (best.empty()) return;
      if (!Sow::GridUtils::HasEmptyTile(Board()) && growing[best] == 0) Compost();
      if (!BuySeed(best)) return;
    }
  }

  // The lowest unneeded crop is dropped on the composter (sold for its reward).
  void Compost() {
    Entity worst;
    for (Entity c : Items(Sow::GameMatcher::Crop())) {
      const auto& data = *c.crop().data;
      if (cropNeed_.contains(data.id) && cropNeed_[data.id] > 0) continue;
      if (!worst.valid() || data.level < worst.crop().data->level) worst = c;
    }
    if (worst.valid()) worst.isCompost(true);
  }

  // Tiles once the unlocked buildings and animals are paid for.
  void BuyTiles() {
    int keep = needRoom_ ? 0 : Reserve();
    std::set<std::string> owned;
    for (Entity b : Items(Sow::GameMatcher::Building())) owned.insert(b.building().data->id);
    for (Entity a : Items(Sow::GameMatcher::Animal())) owned.insert(a.animal().data->id);
    for (const auto& [id, b] : config_->buildings)
      if (!needRoom_ && Sow::BuildingUtils::IsBuildingUnlocked(id) && !owned.contains(id)) keep += b.purchaseCost;
    for (const auto& [id, a] : config_->animals)
      if (!needRoom_ && Sow::AnimalUtils::IsAnimalUnlocked(id) && !owned.contains(id)) keep += a.purchaseCost;
    for (Entity t : Items(Sow::GameMatcher::Tile())) {
      const auto& data = t.tile().data;
      if (data && data->isUnlocked && !data->isBought && player_->softCurrency >= data->price + keep)
        Sow::GridUtils::PurchaseTile(t);
    }
  }

  bool TilesForSale() {
    for (Entity t : Items(Sow::GameMatcher::Tile()))
      if (t.tile().data && t.tile().data->isUnlocked && !t.tile().data->isBought) return true;
    return false;
  }

  // Clears the spot of `size` that holds the fewest crops: they are dragged
  // to free cells elsewhere, or dropped on the composter when there are none.
  void MakeRoom(const Sow::IntVector2& size) {
    Entity grid = Board();
    const auto& tiles = grid.grid().tiles;
    const int w = tiles.GetLength(0), h = tiles.GetLength(1);
    const auto usable = [&](int x, int y) {
      auto tile = Sow::GridUtils::TileAt(grid, Sow::IntVector2(x, y));
      return tile && tile->isBought;
    };
    int bestCount = INT32_MAX;
    Sow::IntVector2 best(-1, -1);
    for (int x = 0; x + size.x <= w; ++x)
      for (int y = 0; y + size.y <= h; ++y) {
        int count = 0;
        for (int dx = 0; dx < size.x && count < INT32_MAX; ++dx)
          for (int dy = 0; dy < size.y; ++dy) {
            Entity item = Sow::GridUtils::ItemAt(grid, Sow::IntVector2(x + dx, y + dy));
            if (!usable(x + dx, y + dy) || (item.valid() && !item.hasCrop())) {
              count = INT32_MAX;
              break;
            }
            if (item.valid()) ++count;
          }
        if (count < bestCount) bestCount = count, best = Sow::IntVector2(x, y);
      }
    if (best.x < 0) return;
    const auto inside = [&](int x, int y) {
      return x >= best.x && x < best.x + size.x && y >= best.y && y < best.y + size.y;
    };
    std::vector<Sow::IntVector2> free;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (usable(x, y) && !inside(x, y) && !Sow::GridUtils::ItemAt(grid, Sow::IntVector2(x, y)).valid())
          free.emplace_back(x, y);
    for (int dx = 0; dx < size.x; ++dx)
      for (int dy = 0; dy < size.y; ++dy) {
        Entity crop = Sow::GridUtils::ItemAt(grid, Sow::IntVector2(best.x + dx, best.y + dy));
        if (!Alive(crop)) continue;
        if (!free.empty()) {
          crop.ReplacePlacement(grid, free.back());
          free.pop_back();
        } else {
          crop.isCompost(true);
        }
      }
  }

  // Gold kept back for seeds the orders need.
  int Reserve() {
    int reserve = 0;
    for (const auto& [id, need] : cropNeed_)
      if (need > 0 && config_->crops.contains(id)) reserve += config_->crops.at(id).purchaseCost.at(0);
    return reserve;
  }

  void BuyBuildingsAndAnimals() {
    std::map<std::string, std::vector<Entity>> owned;
    for (Entity b : Items(Sow::GameMatcher::Building())) owned[b.building().data->id].push_back(b);
    for (Entity a : Items(Sow::GameMatcher::Animal())) owned[a.animal().data->id].push_back(a);
    const auto wants = [&](const std::string& id, int price, int maxLevel, auto levelOf) {
      const auto& have = owned[id];
      if (have.empty()) return player_->softCurrency >= price;
      // A second one to merge with a lone first-level one, when gold is plenty.
      return have.size() == 1 && levelOf(have[0]) == 1 && maxLevel > 1 &&
             player_->softCurrency >= 3 * price + Reserve();
    };
    // Without room for one, tiles come first (see BuyTiles).
    needRoom_ = false;
    const auto room = [&](const Sow::IntVector2& size) {
      const bool free = Sow::GridUtils::GetRandomEmptyTileWithSize(Board(), size) != Sow::IntVector2(-1, -1);
      if (!free) {
        needRoom_ = true;
        if (!TilesForSale()) MakeRoom(size);
      }
      return free;
    };
    for (const auto& [id, b] : config_->buildings)
      if (Sow::BuildingUtils::IsBuildingUnlocked(id) &&
          wants(id, b.purchaseCost, b.maxLevel, [](const Entity& e) { return e.building().data->level; }) &&
          room(b.gridSize))
        Sow::BuildingUtils::BuyBuilding(id);
    for (const auto& [id, a] : config_->animals)
      if (Sow::AnimalUtils::IsAnimalUnlocked(id) &&
          wants(id, a.purchaseCost, a.maxLevel, [](const Entity& e) { return e.animal().data->level; }) &&
          room(a.gridSize))
        Sow::AnimalUtils::BuyAnimal(id);
  }

  // With gold to spare and room on the board, a crop the board does not
  // grow yet, the latest unlocked first: orders will ask for it.
  void PlantSpare() {
    if (!Sow::GridUtils::HasEmptyTile(Board())) return;
    auto growing = Growing();
    std::string pick;
    for (const auto& [id, c] : config_->crops)
      if (Sow::CropUtils::IsCropInStock(id) && growing[id] == 0 &&
          player_->softCurrency >= 4 * c.purchaseCost.at(0) + Reserve())
        pick = id;
    if (!pick.empty()) BuySeed(pick);
  }

  std::unique_ptr<Platform::ManualClock> clock_;
  Platform::Console::Sink previousSink_;
  std::vector<std::string> errors_;
  std::shared_ptr<Db::PersistencyService> db_;
  std::shared_ptr<Sow::ConfigData> config_;
  std::shared_ptr<Sow::PlayerData> player_;
  std::shared_ptr<QuietSession> session_ = std::make_shared<QuietSession>();
  std::shared_ptr<LevelUpMenus> menus_ = std::make_shared<LevelUpMenus>();
  std::shared_ptr<Sow::OrderProvider> orders_;
  Platform::Ref<Platform::GameObject> poolRoot_;
  Platform::Ref<Platform::GameObject> module_;
  bool needRoom_ = false;
  std::map<std::string, int> missing_;
  std::map<std::string, int> cropNeed_;
};

}  // namespace GreedyPlay
