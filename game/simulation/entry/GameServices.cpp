/*
 * Starts the framework, adds the game's own services to it and hands out every service by type.
 * Initialize stores the callback, listens for the end of the bootstrap and starts it;
 * InitTGAppCallback then fills and loads the batch and runs the callback. The state in S() links
 * these steps, so test factories must be set before Initialize and the ad manager before the
 * bootstrap ends. The getters keep nothing: each call asks the service locator again.
 */
#include "game/simulation/entry/GameServices.h"

#include <typeinfo>

#include "framework/advertising/AdUnitIDStore.h"
#include "framework/advertising/NetworkAdAdapter.h"
#include "framework/analytics/abtest/ABTestService.h"
#include "framework/analytics/service/AnalyticsService.h"
#include "framework/app/TGApp.h"
#include "framework/app/audio/AudioProvider.h"
#include "framework/core/events/TaskController.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/challenges/AlarmProvider.h"
#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/values/SaveGate.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

namespace {

namespace Fw = TarvellGames::Framework;
namespace Sim = TarvellGames::Sowmere;
using Fw::Core::App::TGAppServiceFactories;
using Fw::Services::ServiceBatch;
using Fw::Services::ServiceLocator;

// An empty testFactories means the real services. The callback is present only between Initialize
// and the end of the bootstrap, and adManagerKey is empty whenever adManager is.
struct State {
  GameServices::Callback callback;
  std::optional<TGAppServiceFactories> testFactories;
  GameServices::AdManagerMaker adManager;
  Fw::Common::Type adManagerKey;
};

State& S() {
  // Built on first use, so SetAdManager also works when it is called while other static objects
  // are being initialised.
  static State state;
  return state;
}

// The game's timers run on the entry object (they end with it); without one,
// on the framework's persistent object.
std::shared_ptr<Fw::TaskController::ITaskController> Tasks() {
  if (auto* main = Sim::Main::GetInstance())
    return std::make_shared<Sim::ComponentTaskController>(main->ref<Platform::Component>());
  return std::make_shared<Fw::TaskController::TaskControllerImpl>();
}

}  // namespace

void GameServices::SetAdManager(AdManagerMaker maker, Fw::Common::Type key) {
  S().adManager = std::move(maker);
  // Tests the stored maker, because the parameter has just been moved from. Passing an empty maker
  // removes the ad manager and drops the key with it, whatever key was given.
  S().adManagerKey = S().adManager ? std::move(key) : Fw::Common::Type();
}

std::shared_ptr<Fw::Advertising::IAdvertising> GameServices::InitAdProvider() {
  return std::make_shared<Fw::Advertising::NetworkAdAdapter>(Fw::Advertising::NetworkAdConfig::IDs(), "BANNER", true,
                                                             std::vector<std::string>{}, std::vector<std::string>{},
                                                             Fw::Advertising::NetworkAdConfig::TestMode, std::nullopt,
                                                             false);
}

TGAppServiceFactories GameServices::ServiceFactories() {
  // Test factories replace the whole set and are not merged with the real ones, so a test has to
  // supply each maker it needs.
  if (S().testFactories) return *S().testFactories;
  TGAppServiceFactories f;
  // These lambdas only describe how to make the services; nothing is constructed until one of them
  // is called.
  f.MakeAnalytics = [] { return std::make_shared<Fw::Services::Analytics::AnalyticsService>(); };
  f.MakeDataPolicy = [](const Fw::Services::DataPolicy::DeleteDataFromDevice& onDelete) {
    return std::make_shared<Fw::Services::DataPolicy::GDPRClientService>(onDelete);
  };
  f.MakeABTest = [](const Fw::Services::ABTest::RegisterSuccessCallback& success,
                    const Fw::Services::ABTest::RegisterErrorCallback& fail,
                    const Fw::Services::ABTest::ExitTestCallback& exit,
                    const Fw::Services::ABTest::ABTestBootFlowCompletedCallback& completed) {
    return std::make_shared<Fw::Services::ABTest::ABTestService>(success, fail, exit, completed);
  };
  return f;
}

void GameServices::SetServiceFactoriesForTests(std::optional<TGAppServiceFactories> factories) {
  S().testFactories = std::move(factories);
}

void GameServices::Initialize(Callback callback) {
  // Stored before the listener is added, because the listener may answer at once and would
  // otherwise find no callback to run.
  S().callback = std::move(callback);
  // Subscribed before Init, so a bootstrap that is already done still answers here.
  Fw::Core::EventSystem::EventDispatcher::AddEventListener(INIT_COMPLETE_EVENT, &GameServices::InitTGAppCallback,
                                                          true);
  auto config = std::make_shared<Fw::Core::App::TGAppConfig>(
      APP_ID, &GameServices::OnABRegisterSuccess, &GameServices::OnABRegisterFail, &GameServices::OnABExitTest,
      &GameServices::OnABTestBootFlowCompleted, &GameServices::DeleteDataFromDevice, std::nullopt, false);
  // The factories go into the configuration before Init, which receives it and starts the
  // bootstrap.
  config->ServiceFactories(ServiceFactories());
  Fw::Core::App::TGApp::Init(config);
}

void GameServices::InitTGAppCallback(const std::string&, const Fw::Core::EventSystem::EventPayload*) {
  // One task controller is shared by the order and alarm providers, so their timers live and end
  // together.
  auto tasks = Tasks();
  // Made ahead of the batch so that the concrete type and its interface are registered with the
  // same object; two separate objects would each keep their own state. The same holds for the
  // daily challenges.
  auto orders = std::make_shared<Sim::OrderProvider>(tasks);
  auto challenges = std::make_shared<Sim::DailyChallengeProvider>();
  ServiceBatch batch;
  batch.Add<Fw::Services::AudioService::IMusicAudio>(std::make_shared<Fw::Services::AudioService::AudioProvider>());
  batch.Add<Fw::Advertising::IAdvertising>(InitAdProvider());
  batch.Add<Sim::AlarmProvider>(std::make_shared<Sim::AlarmProvider>(tasks));
  batch.Add<Sim::OrderProvider>(orders).Add<Sim::IOrderProvider>(orders);
  // The maker adds to the batch at this point, so its place in the loading order is fixed here.
  // Without a maker nothing is added, and the daily challenges follow the orders directly.
  if (S().adManager) S().adManager(batch);
  batch.Add<Sim::DailyChallengeProvider>(challenges).Add<Sim::IDailyChallengeProvider>(challenges);
  ServiceLocator::Instance().LoadServices(batch);
  // Has to follow LoadServices: both getters raise an error for a service that is not loaded, and
  // the ad service arrives with this very batch.
  GetAdService()->RegisterProvider(GetAnalytics());
  // The stored callback is emptied before the call, so a repeated event does not run it again, and
  // a callback that calls Initialize can store a new one without losing it. The explicit null is
  // needed because a moved-from std::function has no guaranteed content.
  if (auto callback = std::move(S().callback)) {
    S().callback = nullptr;
    callback();
  }
}

// The store is not part of the game's batch, so the framework has to have loaded it. The user,
// analytics and data-policy services below are in the same position.
std::shared_ptr<Fw::Services::Database::IPersistencyService> GameServices::GetDB() {
  return ServiceLocator::Instance().GetService<Fw::Services::Database::IPersistencyService>();
}
std::shared_ptr<Fw::Services::User::IUserService> GameServices::GetUserService() {
  return ServiceLocator::Instance().GetService<Fw::Services::User::IUserService>();
}
std::shared_ptr<Fw::Services::Analytics::IAnalyticsService> GameServices::GetAnalytics() {
  return ServiceLocator::Instance().GetService<Fw::Services::Analytics::IAnalyticsService>();
}
std::shared_ptr<Fw::Services::DataPolicy::IGDPRClientService> GameServices::GetGDPRClientService() {
  return ServiceLocator::Instance().GetService<Fw::Services::DataPolicy::IGDPRClientService>();
}
// From here on the getters serve what InitTGAppCallback loads, so they work only after its
// LoadServices call, which comes before the start callback runs.
std::shared_ptr<Fw::Services::AudioService::IMusicAudio> GameServices::GetAudioService() {
  return ServiceLocator::Instance().GetService<Fw::Services::AudioService::IMusicAudio>();
}
std::shared_ptr<Fw::Advertising::IAdvertising> GameServices::GetAdService() {
  return ServiceLocator::Instance().GetService<Fw::Advertising::IAdvertising>();
}
std::shared_ptr<Sim::OrderProvider> GameServices::GetOrders() {
  return ServiceLocator::Instance().GetService<Sim::OrderProvider>();
}
std::shared_ptr<Sim::AlarmProvider> GameServices::GetAlarm() {
  return ServiceLocator::Instance().GetService<Sim::AlarmProvider>();
}
std::shared_ptr<Sim::IAdManagerPort> GameServices::GetAdManager() {
  // Looked up by the key given to SetAdManager, because the concrete type is unknown here. The
  // cast then needs that service to implement IAdManagerPort; one that does not ends in
  // std::bad_cast, so callers never receive null.
  auto service = std::dynamic_pointer_cast<Sim::IAdManagerPort>(ServiceLocator::Instance().GetService(S().adManagerKey));
  if (!service) throw std::bad_cast();
  return service;
}
std::shared_ptr<Sim::DailyChallengeProvider> GameServices::GetDailyChallenge() {
  return ServiceLocator::Instance().GetService<Sim::DailyChallengeProvider>();
}

void GameServices::DeleteDataFromDevice() {
  // First, so that nothing the deletion sets off (a pause, the quit) writes the records back.
  Sim::SaveGate::Close("The player's data was deleted from the device");
  // Each service is used only if it is loaded, so a deletion early in the start still clears the
  // preferences. Analytics goes before the store, so that keys it may write while destroying its
  // data are deleted as well.
  if (auto analytics = ServiceLocator::Instance().TryGetService<Fw::Services::Analytics::IAnalyticsService>())
    analytics->DestroyAnalyticsData();
  if (auto db = ServiceLocator::Instance().TryGetService<Fw::Services::Database::IPersistencyService>())
    db->DeleteAll();
  Platform::Preferences::DeleteAll();
  // Writes the emptied preferences out at once, without waiting for a later save.
  Platform::Preferences::Save();
}

// The A/B test callbacks only log or do nothing: the game's start waits for the bootstrap event
// and not for a test result.
void GameServices::OnABRegisterSuccess(std::shared_ptr<Fw::Services::ABTest::ABTestInstanceData>) {
  Platform::Console::Log("AB register success");
}
void GameServices::OnABRegisterFail(int, const std::string&) { Platform::Console::Log("AB register fails"); }
void GameServices::OnABExitTest(const std::string&, const std::optional<std::string>&) {}
void GameServices::OnABTestBootFlowCompleted() {}
void GameServices::OnSuccess(std::shared_ptr<Fw::Services::ABTest::ABTestInstanceData>) {}
void GameServices::OnFail(int, const std::string&) {
  Platform::Console::Log("AB Test >>>>>>>>>>>> Game starting from ab test on fail");
}
void GameServices::OnProgress(float) {}

// Clears only the state kept here. Services already loaded and the event listener stay as they
// are.
void GameServices::ResetForTests() { S() = State(); }
