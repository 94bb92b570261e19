/*
 * Prepares a complete game state for a rules test and records what the rules ask of the world
 * outside. Rules reach the doubles through static ports and the service locator, while the test
 * holds the same objects as fixture members and reads their lists of calls afterwards. Ports,
 * pools, templates and the locator are global, so SetUp must replace what an earlier test left and
 * TearDown must release it again. Tests derive from the fixture, build a board with MakeGrid,
 * attach views where needed and then run a rule.
 */
#pragma once
// Test support of the rules: the shipped configuration and a new player in
// the context store, fresh pools, a real persistency service over the test's
// data directory, recording doubles behind every port, recorded sounds, and a
// board builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/audio/IAudio.h"
#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/challenges/IDailyChallengeProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/tests/PortReset.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"


namespace RulesTesting {

using namespace TarvellGames::Sowmere;
namespace Db = TarvellGames::Framework::Services::Database;
using TarvellGames::Framework::Services::ServiceBatch;
using TarvellGames::Framework::Services::ServiceLocator;

// A list of calls, each a line of text.
struct Calls {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  // Matches the whole line, arguments included, so "IncreaseGoldSpent 5" does not count a line
  // ending in 50.
  int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
  bool Has(const std::string& line) const { return Count(line) > 0; }
  int CountPrefix(const std::string& prefix) const {
    // Searching backwards from position 0 can match at the very start alone, which makes rfind a
    // prefix test that does not scan the rest of the line.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  void Clear() { lines.clear(); }
};

// The %g format keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and 300
// gives "300", but 1234567 gives "1.23457e+06". Expected lines have to be written in that form.
inline std::string Num(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Besides recording refreshes, this double remembers the current entities and tabs, because rules
// set them and later ask for them. Reading or setting a current entity adds no line; a test checks
// the field instead.
struct RecordingUi : IUiUtils {
  Calls calls;
  Entity currentCrop, currentAnimal, currentBuilding, currentDecoration;
  std::string catalogueTab = "none", shopTab = "none";
  // The latest popup's second handler, kept so that a test can press that button. It may be empty,
  // so check it before calling.
  std::function<void()> lastOption2;
  // Filled by the test with objects it keeps alive; the map holds plain pointers.
  std::map<std::string, Platform::GameObject*> objects;

  Platform::GameObject* GetContextObject(const std::string& path) override {
    // Uses find because operator[] would insert a null entry for each unknown path.
    auto it = objects.find(path);
    return it == objects.end() ? nullptr : it->second;
  }
  void UpdateContext() override { calls.Add("UpdateContext"); }
  void UpdateStorage() override { calls.Add("UpdateStorage"); }
  std::string GetCurrentCatalogueTab() override { return catalogueTab; }
  void UpdateCatalogueItems(const std::string& type) override {
    // Updating the tab here makes a later GetCurrentCatalogueTab answer as if the catalogue had
    // been opened there; the shop list below works the same way.
    catalogueTab = type;
    calls.Add("UpdateCatalogueItems " + type);
  }
  void UpdateHarvestAccelerate() override { calls.Add("UpdateHarvestAccelerate"); }
  void UpdateSeedBoost() override { calls.Add("UpdateSeedBoost"); }
  void UpdateDailyChallengeButton() override { calls.Add("UpdateDailyChallengeButton"); }
  void UpdateLevelUpInfoPanel() override { calls.Add("UpdateLevelUpInfoPanel"); }
  void ShowItemDiscoveredPopup(const std::string& name, const std::shared_ptr<Platform::Sprite>& image) override {
    calls.Add("ShowItemDiscoveredPopup " + name + " " + (image ? image->name : std::string("null")));
  }
  void ShowCustomPopup(const std::string& title, const std::string& text, const std::string& button1Text,
                       std::function<void()> option1, const std::string& button2Text, std::function<void()> option2,
                       float popupHeight, bool showCloseButton) override {
    // A button's text is written if it has a handler, otherwise "-". A popup with just a first
    // button reads like "ShowCustomPopup Title|Text|Yes|-|300|close".
    calls.Add("ShowCustomPopup " + title + "|" + text + "|" + (option1 ? button1Text : "-") + "|" +
              (option2 ? button2Text : "-") + "|" + Num(popupHeight) + "|" + (showCloseButton ? "close" : "noclose"));
    // Has to follow the line above, which still tests option2; once moved from, the parameter's
    // state is unspecified. The first handler is not kept, just the fact that it was given.
    lastOption2 = std::move(option2);
  }
  void PlayerUpdateXp() override { calls.Add("Player.UpdateXp"); }
  void PlayerUpdateGold() override { calls.Add("Player.UpdateGold"); }
  Entity CropGetCurrentCrop() override { return currentCrop; }
  void CropSetCurrentCrop(const Entity& e) override { currentCrop = e; }
  void CropUpdateItemInfoPanel() override { calls.Add("Crop.UpdateItemInfoPanel"); }
  void CropUpdateItemInfoPanelTimer() override { calls.Add("Crop.UpdateItemInfoPanelTimer"); }
  Entity AnimalGetCurrentAnimal() override { return currentAnimal; }
  void AnimalSetCurrentAnimal(const Entity& e) override { currentAnimal = e; }
  void AnimalUpdateInfoPanel() override { calls.Add("Animal.UpdateInfoPanel"); }
  Entity BuildingGetCurrentBuilding() override { return currentBuilding; }
  void BuildingSetCurrentBuilding(const Entity& e) override { currentBuilding = e; }
  void BuildingUpdateBuildingMenu(const Entity&) override { calls.Add("Building.UpdateBuildingMenu"); }
  // The recipe is named by its first output. A null recipe and one without outputs both give
  // "none", and the null test must come first.
  void BuildingUpdateBuildingMenuTimer(const Entity&, const std::shared_ptr<RecipeData>& recipe) override {
    calls.Add(std::string("Building.UpdateBuildingMenuTimer ") +
              (recipe && !recipe->outputId.empty() ? recipe->outputId[0] : "none"));
  }
  Entity DecorationGetCurrentDecoration() override { return currentDecoration; }
  void DecorationSetCurrentDecoration(const Entity& e) override { currentDecoration = e; }
  void OrderUpdateOrders(int isTooltipOn, const std::shared_ptr<OrderData>& order) override {
    // Records whether an order was passed, not which one: "Order.UpdateOrders 1 order" or
    // "Order.UpdateOrders 0 null".
    calls.Add("Order.UpdateOrders " + std::to_string(isTooltipOn) + (order ? " order" : " null"));
  }
  void ShopUpdateShopList(const std::string& type) override {
    shopTab = type;
    calls.Add("Shop.UpdateShopList " + type);
  }
  std::string ShopGetCurrentTab() override { return shopTab; }
};

struct RecordingMenus : IMenuManagerPort {
  Calls calls;
  bool PresentMenu(MenuType type) override {
    // The menu type is logged as its enum number, so inserting a type ahead of others shifts the
    // expected lines.
    calls.Add("PresentMenu " + std::to_string(static_cast<int>(type)));
    // Reports success, so the calling rule goes on as though the menu had opened.
    return true;
  }
  void Pop() override { calls.Add("Pop"); }
  void PopToRoot() override { calls.Add("PopToRoot"); }
  void ShowAdsRewardMenu() override { calls.Add("ShowAdsRewardMenu"); }
};

struct RecordingSession : ISessionUtils {
  Calls calls;
  void IncreaseMergeCount() override { calls.Add("IncreaseMergeCount"); }
  void IncreaseLeavesCaught() override { calls.Add("IncreaseLeavesCaught"); }
  void Increasel1LeavesMerged() override { calls.Add("Increasel1LeavesMerged"); }
  void Increasel2LeavesMerged() override { calls.Add("Increasel2LeavesMerged"); }
  void IncreaseTilesBought() override { calls.Add("IncreaseTilesBought"); }
  void IncreaseBoardSize() override { calls.Add("IncreaseBoardSize"); }
  void IncreaseCraft() override { calls.Add("IncreaseCraft"); }
  void IncreaseGoldSpent(int amount) override { calls.Add("IncreaseGoldSpent " + std::to_string(amount)); }
  void IncreaseGoldEarned(int amount) override { calls.Add("IncreaseGoldEarned " + std::to_string(amount)); }
  void IncraseXpEarned(int amount) override { calls.Add("IncraseXpEarned " + std::to_string(amount)); }
  void HarvestItem(const Entity& e) override {
    // The fruit amount is read at the moment of the call, so the line also shows whether the rule
    // reported the harvest before or after changing it. The checks run from validity to crop to
    // data; an entity that fails one is logged as "?".
    calls.Add("HarvestItem " + (e.valid() && e.hasCrop() ? std::to_string(e.crop().data->fruitAmount) : "?"));
  }
};

struct RecordingAnalytics : IAnalyticsUtils {
  Calls calls;
  void SendEconEarnEvent(const std::string& type, const std::string& id, int level, int amount) override {
    calls.Add("econ_earn " + type + " " + id + " " + std::to_string(level) + " " + std::to_string(amount));
  }
  void SendEconSpendEvent(const std::string& type, const std::string& id, int level, int amount) override {
    calls.Add("econ_spend " + type + " " + id + " " + std::to_string(level) + " " + std::to_string(amount));
  }
  // Shares the econ_spend prefix with the event above but carries no id or level, so
  // CountPrefix("econ_spend") counts both kinds while an exact line tells them apart.
  void SendEconSpendEventWithoutItem(const std::string& type, int amount) override {
    calls.Add("econ_spend " + type + " " + std::to_string(amount));
  }
  void SendDiscoverEvent(const std::string& id, int level) override {
    calls.Add("discover " + id + " " + std::to_string(level));
  }
  void SendAccelerateEvent(const std::string& id, int level, int amount, float ripeness) override {
    calls.Add("accelerate " + id + " " + std::to_string(level) + " " + std::to_string(amount) + " " + Num(ripeness));
  }
  void SendCraftEvent(const std::string& type, int crafted, const std::string& ingredient, int amount) override {
    calls.Add("craft " + type + " " + std::to_string(crafted) + " " + ingredient + " " + std::to_string(amount));
  }
  void SendHarvestEvent() override { calls.Add("harvest"); }
};

struct RecordingAnalyticsManager : IAnalyticsManagerPort {
  Calls calls;
  void LogEvent(const std::string& name) override { calls.Add(name); }
  void LogFromLevelOpen(int level) override { calls.Add("LogFromLevelOpen " + std::to_string(level)); }
};

// The audio service double: records each effect ("(odd)" when not at volume
// 1, pitch 1, without loop).
struct RecordingAudio : TarvellGames::Framework::Services::AudioService::IMusicAudio {
  // Keeps a reference, so the list has to outlive this object.
  explicit RecordingAudio(Calls& sounds) : sounds_(sounds) {}
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  void PlayEffect(const std::string& effect, float volume, float pitch, bool loop) override {
    // A normal sound is logged by its bare name, so tests can compare names directly; any other
    // volume or pitch, or a loop, adds the " (odd)" mark and the plain name no longer matches.
    sounds_.Add(effect + (volume == 1.0f && pitch == 1.0f && !loop ? "" : " (odd)"));
  }
  bool IsMuted() override { return false; }
  void ToggleAudio() override {}
  void PlayMusic(float, float) override {}
  bool IsMusicMuted() override { return false; }
  void SetMusic(Music) override {}
  void ToggleMusic() override {}
  void StopEffect(const std::string&) override {}
  void PauseLoopingSounds() override {}
  void UnpauseLoopingSounds() override {}
  void PauseMusic() override {}
  void UnpauseMusic() override {}

 private:
  Calls& sounds_;
};

// Counts creations and otherwise gives fixed answers: no challenge can be completed and the reward
// is 0.
struct RecordingChallenges : IDailyChallengeProvider {
  int created = 0;
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  void CreateNewDailyChallenge() override { ++created; }
  bool CanCompleteChallenge() override { return false; }
  int GetCoinReward(const DailyChallenge&) override { return 0; }
};

// A view double: counts what the rules ask of it.
class TestView : public IViewController {
 public:
  explicit TestView(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {
    // Each view makes its own scene object, since rules may ask a view for its gameObject or move
    // it.
    object_ = Platform::GameObject::Create(name_).ref();
  }
  Platform::GameObject& gameObject() const override { return *object_.get(); }
  Platform::Vector3 position() const override { return object_->transform().position(); }
  void setPosition(const Platform::Vector3& v) override { object_->transform().setPosition(v); }
  // Scale lives in a field of its own and starts at one, so setScale does not touch the object's
  // transform. Position, in contrast, is read from and written to the transform.
  Platform::Vector3 scale() const override { return scale_; }
  void setScale(const Platform::Vector3& v) override { scale_ = v; }
  void Show(bool) override {}
  void Hide(bool) override {}
  void MoveToSortingLayer(const std::string&) override {}
  void Reset() override {}
  void Link(const Entity&, Pool&) override {}
  // These three calls are the ones recorded, each prefixed with the view's name, so several views
  // can share one list and their relative order stays visible.
  void UpdateVisual() override { calls_.Add(name_ + ".UpdateVisual"); }
  void UpgradeAnimation() override { calls_.Add(name_ + ".UpgradeAnimation"); }
  void Ready() override { calls_.Add(name_ + ".Ready"); }

 private:
  Calls& calls_;
  std::string name_;
  Platform::Ref<Platform::GameObject> object_;
  Platform::Vector3 scale_ = Platform::Vector3::one();
};

class RulesFixture : public SimulationTesting::SimulationFixture {
 protected:
  // The order matters: the base fixture comes first, then the locator is emptied before the audio
  // double is loaded, and the pools exist before a pointer to one is taken.
  void SetUp() override {
    SimulationFixture::SetUp();
    ServiceLocator::ResetForTests();
    // A fixed seed makes random choices in the rules repeat from run to run.
    Platform::Random::InitState(1234);
    // Starts before the configuration and the player are created, so messages from those steps can
    // be found with Logged too.
    capture = std::make_unique<Platform::ConsoleCapture>();
    config = ConfigFactory::Create("");
    PutConfig(config);
    game = std::make_shared<GameData>();
    game->player = PlayerFactory::CreateDefault();
    // Points to the same player as game->player, so a change through either is seen through both.
    // Assigning a new player to the game does not update this member.
    player = game->player;
    PutGame(game);
    Pools::sharedInstance().SetAllPools();
    // Borrowed: Pools keeps the ownership, and the pointer is of no use once TearDown resets that
    // pool.
    pool = Pools::sharedInstance().game.get();
    UiUtils::SetImplementation(ui);
    MenuManagerPort::SetImplementation(menus);
    SessionUtils::SetImplementation(session);
    AnalyticsUtils::SetImplementation(analytics);
    AnalyticsManagerPort::SetImplementation(manager);
    ServiceLocator::Instance().LoadServices(
        ServiceBatch().Add<TarvellGames::Framework::Services::AudioService::IMusicAudio>(audio));
    // Clearing must come before RegisterDefaults, or it would wipe the default templates. The
    // object pool gets its root next, so that both root and templates are in place when the keys
    // are registered.
    Platform::Templates::Clear();
    poolRoot = Platform::GameObject::Create("ObjectPoolRoot").ref();
    ObjectPool::GetInstance().Init(poolRoot.get());
    ObjectTemplates::RegisterDefaults();
    for (const char* key : {"Fruit", "Coin"}) ObjectPool::GetInstance().RegisterObject(key, key, 2);
  }
  void TearDown() override {
    Testing::ClearPorts();
    views.clear();
    // The object pool is a singleton and outlives the test, so it must let go of this test's root.
    ObjectPool::GetInstance().Init(nullptr);
    Platform::Templates::Clear();
    Pools::sharedInstance().game.reset();
    Pools::sharedInstance().newPool.reset();
    ServiceLocator::ResetForTests();
    // Capture ends after the ports, pools and services are released, so messages from those steps
    // still go to it; the base fixture is torn down last, mirroring SetUp.
    capture.reset();
    SimulationFixture::TearDown();
  }

  // Stores the configuration under the name and key that ConfigUtils declares. Being static, it
  // leaves the config member alone; a test that swaps the configuration should assign both.
  static void PutConfig(std::shared_ptr<ConfigData> c) {
    TarvellGames::Framework::Context::ContextBuilder::Create()
        .BeginContext(ConfigUtils::CONTEXT_NAME)
        .PutData(ConfigUtils::DATA_KEY, c, true);
  }
  // Like PutConfig, this does not touch the game and player members, which would keep pointing to
  // the earlier state.
  static void PutGame(std::shared_ptr<GameData> g) {
    TarvellGames::Framework::Context::ContextBuilder::Create()
        .BeginContext(PlayerUtils::CONTEXT_NAME)
        .PutData(PlayerUtils::DATA_KEY, g, true);
  }

  // A real persistency service over the platform preferences of the test's data directory.
  std::shared_ptr<Db::PersistencyService> BootPersistency() {
    auto db = std::make_shared<Db::PersistencyService>(
        std::vector<std::shared_ptr<Db::IDataStoreAdapter>>{std::make_shared<Db::PlatformPrefsAdapter>(false, "")});
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(db));
    return db;
  }

  // A board of size n with unit tiles, no spacing, centred at the origin;
  // every tile bought unless told otherwise.
  Entity MakeGrid(IntVector2 n, bool bought = true, int price = 50) {
    // The grid entity has to exist before the loop, because each tile is given its grid. The loop
    // then fills grid().tiles; a size of 0 in either direction leaves a grid without tile
    // entities.
    Entity grid = pool->SetGrid(Array2D<Entity>(n.x, n.y), Array2D<Entity>(n.x, n.y));
    grid.AddGridConfig(n, Platform::Vector2(1, 1), Platform::Vector2(0, 0), Platform::Vector2(0, 0));
    for (int x = 0; x < n.x; ++x)
      for (int y = 0; y < n.y; ++y) {
        // A fresh record for each tile, so changing one does not affect its neighbours.
        auto data = std::make_shared<TileData>();
        data->position = IntVector2(x, y);
        data->price = price;
        data->isBought = bought;
        // Follows bought, so a board made with bought = false is locked as well. For a tile that
        // is unlocked but not bought, set the flag afterwards through Tile.
        data->isUnlocked = bought;
        Entity tile = pool->CreateEntity();
        tile.AddTile(data, grid, IntVector2(x, y));
        // The record's position, the position given to AddTile and the array index must agree. In
        // a 3 by 2 board the last tile is (2, 1) in all three.
        grid.grid().tiles.at(x, y) = tile;
      }
    return grid;
  }
  // Returns the tile's own shared record, so edits take effect on the board. The position must lie
  // on the board and hold a tile.
  std::shared_ptr<TileData> Tile(const Entity& grid, int x, int y) { return grid.grid().tiles.at(x, y).tile().data; }

  // Gives the entity a recording view named `name`.
  TestView& AttachView(Entity e, const std::string& name) {
    // The fixture owns the view and the entity receives a plain pointer. Holding views by
    // unique_ptr keeps that pointer and the returned reference valid when the vector grows.
    views.push_back(std::make_unique<TestView>(viewCalls, name));
    e.AddView(views.back().get());
    return *views.back();
  }

  // Usable between SetUp and TearDown, as the capture exists just for that span.
  bool Logged(const std::string& text) const { return capture->Contains(text); }

  std::shared_ptr<ConfigData> config;
  std::shared_ptr<GameData> game;
  std::shared_ptr<PlayerData> player;
  Pool* pool = nullptr;
  // The doubles are created with the fixture, and GoogleTest builds a new fixture for each test,
  // so their lists start empty.
  std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
  std::shared_ptr<RecordingMenus> menus = std::make_shared<RecordingMenus>();
  std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<RecordingAnalyticsManager> manager = std::make_shared<RecordingAnalyticsManager>();
  // Must stay declared before audio: members are initialised in declaration order, and the audio
  // double takes a reference to this list.
  Calls sounds;
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>(sounds);
  Calls viewCalls;
  std::vector<std::unique_ptr<TestView>> views;
  std::unique_ptr<Platform::ConsoleCapture> capture;
  Platform::Ref<Platform::GameObject> poolRoot;
};

}  // namespace RulesTesting
