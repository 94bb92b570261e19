#include "app/Farm.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Host.h"
#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/ads/AdServices.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "game/simulation/tutorial/TutorialRunner.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/AnimalUtils.h"
#include "game/simulation/BuildingUtils.h"
#include "game/simulation/ConfigUtils.h"
#include "game/simulation/CropUtils.h"
#include "game/simulation/DecorationUtils.h"
#include "game/simulation/GridUtils.h"
#include "game/simulation/OrderProvider.h"
#include "game/simulation/PlayerUtils.h"
#include "game/simulation/ProductUtils.h"
#include "game/simulation/RuleSupport.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "platform/Scene.h"

namespace Sowmere::Host {

namespace Sim = TarvellGames::Sowmere;
namespace Db = TarvellGames::Framework::Services::Database;
using TarvellGames::Framework::Context::ContextBuilder;
using TarvellGames::Framework::Services::ServiceBatch;
using TarvellGames::Framework::Services::ServiceLocator;

namespace {

// The scene object whose frames run the game's repeating timers.
class TimerHost : public Platform::Component {};

Sim::Pool& GamePool() { return *Sim::Pools::sharedInstance().game; }

}  // namespace

Farm::Farm() = default;
Farm::~Farm() { Stop(); }

Sim::Entity Farm::board() const {
  if (!Sim::Pools::sharedInstance().game) return Sim::Entity();
  return Sim::RuleSupport::GridEntityOf(GamePool());
}

bool Farm::Start(Host& host) {
  // The store every saved value goes through: the platform preferences of the data directory.
  auto db = std::make_shared<Db::PersistencyService>(
      std::vector<std::shared_ptr<Db::IDataStoreAdapter>>{std::make_shared<Db::PlatformPrefsAdapter>(false, "")});
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(db));
  started_ = true;

  std::shared_ptr<Sim::ConfigData> config;
  try {
    config = Sim::ConfigFactory::Create("");
  } catch (const std::exception& e) {
    host.out() << "sowmere: the configuration cannot be loaded: " << e.what() << "\n";
    return false;
  }
  if (!config->grid) {
    host.out() << "sowmere: the configuration has no board (grid)\n";
    return false;
  }
  ContextBuilder::Create().BeginContext(Sim::ConfigUtils::CONTEXT_NAME).PutData(Sim::ConfigUtils::DATA_KEY, config, true);

  // The player is the saved one under "player" when there is one; the world
  // is not stored by anything yet, so the board always starts new.
  auto game = std::make_shared<Sim::GameData>();
  game->player = Sim::PlayerUtils::Load();
  ContextBuilder::Create().BeginContext(Sim::PlayerUtils::CONTEXT_NAME).PutData(Sim::PlayerUtils::DATA_KEY, game, true);
  Sim::ConfigUtils::InitTutorialData();

  // The pooled objects the rules' feedback flies (fruit, coins, particles).
  auto& pooled = Platform::GameObject::Create("ObjectPoolRoot");
  Sim::ObjectPool::GetInstance().Init(&pooled);
  Sim::ObjectTemplates::RegisterDefaults();
  Sim::ObjectPool::GetInstance().RegisterStartupObjects();

  Sim::Pools::sharedInstance().SetAllPools();
  BuildBoard();

  // The ads: the boost menus, the ads' screens, the consent hand-over, the
  // framework ad service (second in the game's batch) and the mediation manager.
  Sim::AdServices::Install();
  {
    ServiceBatch ads;
    Sim::AdServices::AddAdService(ads);
    ServiceLocator::Instance().LoadServices(ads);
  }
  Sim::AdServices::CreateMediationManager();

  // The binding context the facade writes, as the game's scene holds it.
  auto& ui = Platform::GameObject::Create("UI");
  ui.AddComponent<TarvellGames::DataBinding::Core::Context>().contextName = "ui";
  Sim::UiFacade::Register();
  // The screens; the HUD is shown once the manager has presented its root.
  Sim::MenuLayouts::Build(&ui);
  if (auto* menus = Sim::MenuManager::instance())
    menus->PerformAfterFrame(2, [] {
      if (auto* m = Sim::MenuManager::instance()) m->PresentMenu(Sim::MenuType::InGame);
    });
  // The tutorial over the script's "game" steps, advanced every frame, its
  // overlays over the menus.
  std::vector<std::shared_ptr<Sim::TutorialData>> steps;
  for (const auto& step : config->tutorials)
    if (step && step->type == "game") steps.push_back(step);
  tutorial_ = std::make_shared<Sim::TutorialController>(steps);
  if (auto* menus = Sim::MenuManager::instance()) tutorial_->menuRoot = menus->gameObject().ref();
  tutorial_->Enable();
  Platform::GameObject::Create("Tutorial").AddComponent<Sim::TutorialRunner>().controller = tutorial_;
  Sim::TutorialController::context().AddTrigger("first_game_started");

  auto& timers = Platform::GameObject::Create("Main");
  auto& timerHost = timers.AddComponent<TimerHost>();
  orders_ = std::make_shared<Sim::OrderProvider>(
      std::make_shared<Sim::ComponentTaskController>(timerHost.ref<Platform::Component>()));
  // Registered as the game's service registry would, so the UI facade finds its next-order time.
  ServiceLocator::Instance().LoadServices(
      ServiceBatch().Add<Sim::OrderProvider>(orders_).Add<Sim::IOrderProvider>(orders_));
  orders_->Init();
  {
    ServiceBatch adManager;
    Sim::AdServices::AddAdManager(adManager);
    ServiceLocator::Instance().LoadServices(adManager);
    Sim::AdServices::adManager()->Initialize();
  }

  Sim::UiUtils::UpdateContext();
  AddCommands(host);
  AddStateSections(host);
  AddAdCommands(host);
  return true;
}

void Farm::Stop() {
  if (!started_) return;
  started_ = false;
  if (orders_) orders_->Destroy();
  orders_.reset();
  tutorial_.reset();
  Sim::UiFacade::Unregister();
  Sim::AdServices::Uninstall();
  Sim::ObjectPool::GetInstance().Init(nullptr);
  Sim::Pools::sharedInstance().game.reset();
  Sim::Pools::sharedInstance().newPool.reset();
  TarvellGames::Framework::Context::Context::Destroy();
  ServiceLocator::Instance().Destroy();
}

// The board of a new game: the configured size, a bought 3 by 3 block in the
// middle, the ring around it (without its corners) for sale at the tier
// prices, and four level-2 tomatoes in the middle.
void Farm::BuildBoard() {
  Sim::Pool& pool = GamePool();
  const Sim::GridConfigData& grid = *Sim::ConfigUtils::config()->grid;
  const int gx = grid.gridSize.x, gy = grid.gridSize.y;
  Sim::Entity board = pool.SetGrid(Sim::Array2D<Sim::Entity>(gx, gy), Sim::Array2D<Sim::Entity>(gx, gy));
  board.AddGridConfig(grid.gridSize, grid.tileSize, grid.spacing, grid.gridCenter);
  board.AddTemplate("Grid");
  board.AddPosition(Platform::Vector3(grid.gridCenter.x, grid.gridCenter.y, 0));

  const int d = (gx - 1) / 2, e = (gy - 1) / 2, cx = gx / 2, cy = gy / 2;
  const int tiers = static_cast<int>(grid.tierPrices.size());
  for (int x = 0; x < gx; ++x)
    for (int y = 0; y < gy; ++y) {
      auto data = std::make_shared<Sim::TileData>();
      data->position = Sim::IntVector2(x, y);
      data->isBought = std::abs(x - d) <= 1 && std::abs(y - e) <= 1;
      data->isUnlocked = std::abs(x - d) <= 2 && std::abs(y - e) <= 2 && !(std::abs(x - d) == 2 && std::abs(y - e) == 2);
      if (tiers > 0)
        data->price = grid.tierPrices[std::clamp(std::max(std::abs(x - cx), std::abs(y - cy)) - 2, 0, tiers - 1)];
      Sim::Entity tile = pool.CreateEntity();
      tile.AddTile(data, board, Sim::IntVector2(x, y));
      tile.AddPosition(Sim::GridUtils::GetWorldGridPosition(board.gridConfig(), Sim::IntVector2(x, y)));
      tile.AddScale(Platform::Vector3(grid.tileSize.x, grid.tileSize.y, 0));
      tile.AddTemplate("Tile");
      board.grid().tiles.at(x, y) = tile;
    }

  for (const Sim::IntVector2 cell : {Sim::IntVector2(cx, cy), Sim::IntVector2(cx - 1, cy - 1),
                                     Sim::IntVector2(cx, cy - 1), Sim::IntVector2(cx - 1, cy)}) {
    auto crop = std::make_shared<Sim::CropGridData>();
    crop->id = Sim::PlayerUtils::TOMATO;
    crop->level = 2;
    Sim::CropUtils::CreateCropEntity(pool, cell, crop);
  }
}

}  // namespace Sowmere::Host
