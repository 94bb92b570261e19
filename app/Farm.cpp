#include "app/Farm.h"

#include "app/Host.h"
#include "framework/app/TGApp.h"
#include "framework/app/versiontracker/TGAppVersionTracker.h"
#include "framework/core/context/Context.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "game/ads/AdServices.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/GameAnalytics.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/entry/DebugOptions.h"
#include "game/simulation/entry/GameServices.h"
#include "game/simulation/orders/OrderBalance.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/values/SaveGate.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace Sowmere::Host {

namespace Sim = TarvellGames::Sowmere;
namespace Fw = TarvellGames::Framework;

namespace {

bool ConsentDialogShown() {
  namespace DP = Fw::Services::DataPolicy;
  auto service = std::dynamic_pointer_cast<DP::GDPRClientService>(
      Fw::Services::ServiceLocator::Instance().TryGetService<DP::IGDPRClientService>());
  const auto* controller = service ? service->dialogController() : nullptr;
  return controller && controller->CurrentDialogType() != DP::DialogType::None;
}

}  // namespace

Farm::Farm() = default;
Farm::~Farm() { Stop(); }

Sim::Entity Farm::board() const {
  if (!Sim::Pools::sharedInstance().game) return Sim::Entity();
  return Sim::RuleSupport::GridEntityOf(*Sim::Pools::sharedInstance().game);
}

std::shared_ptr<Sim::OrderProvider> Farm::orders() const {
  return Fw::Services::ServiceLocator::Instance().TryGetService<Sim::OrderProvider>();
}

bool Farm::Start(Host& host) {
  started_ = true;
  if (!commandsAdded_) {
    commandsAdded_ = true;
    AddCommands(host);
    AddStateSections(host);
    AddAdCommands(host);
    // How often the game was opened, as the analytics manager counts it, and
    // whether its remote configuration shows the reward balance.
    host.AddStateSection("analyticsManager", [] {
      auto* m = Sim::AnalyticsManager::instance();
      if (!m) return nlohmann::ordered_json(nullptr);
      return nlohmann::ordered_json{{"openGameCount", m->openGameCount()}, {"showBalance", m->isShowBalance()}};
    });
  }
  // The ads: the boost menus, the ads' screens (built with the others), the
  // ad manager in the game's batch and the mediation manager's object.
  Sim::AdServices::Install();
  Sim::AdServices::CreateMediationManager();
  // The start scene, as the engine loads it.
  auto& ui = Platform::GameObject::Create("UI");
  ui.AddComponent<TarvellGames::DataBinding::Core::Context>().contextName = "ui";
  Sim::UiFacade::Register();
  Sim::MenuLayouts::Build(&ui);  // the screens; the entry presents the HUD
  Sim::GameAnalytics::Register();
  // The game's bridge to the platform's analytics and social SDKs.
  Platform::GameObject::Create("AnalyticsManager").AddComponent<Sim::AnalyticsManager>();
  auto& main = Platform::GameObject::Create("Main").AddComponent<Sim::Main>();
  if (auto* menus = Sim::MenuManager::instance()) main.menuRoot = menus->gameObject().ref();
  main.inputDisabler = CreateInputBlocker().ref();

  // Until the game module runs, or a consent dialog waits for the player (it
  // stays up for a second; the script answers it, and the start goes on in
  // the frames after).
  int dialogFrames = 0;
  for (int i = 0; i < kStartFrames && !main.game() && dialogFrames < kDialogFrames && !host.quit(); ++i) {
    host.Advance(Host::kFrameSeconds);
    dialogFrames = ConsentDialogShown() ? dialogFrames + 1 : 0;
  }
  if (main.game()) {
    // The module's first frame: its systems start and the board is laid out.
    host.Advance(Host::kFrameSeconds);
    return true;
  }
  if (dialogFrames >= kDialogFrames) return true;
  host.out() << "sowmere: the game did not start (see the log " << host.logPath() << ")\n";
  return false;
}

void Farm::Stop() {
  if (!started_) return;
  started_ = false;
  // What a process keeps in memory goes with it.
  Sim::UiFacade::Unregister();
  Sim::GameAnalytics::Unregister();
  Sim::AdServices::Uninstall();
  Sim::ObjectPool::GetInstance().Init(nullptr);
  Platform::Templates::Clear();
  Sim::Pools::sharedInstance().game.reset();
  Sim::Pools::sharedInstance().newPool.reset();
  ::GameServices::ResetForTests();
  Sim::GameSchedule::ResetForTests();
  Sim::SaveGate::ResetForTests();
  Sim::DebugOptions::ResetForTests();
  Sim::TutorialController::ResetContextForTests();
  Sim::OrderBalance::ResetForTests();
  Sim::Main::DEBUG_MODE = false;
  Fw::Services::ServiceLocator::ResetForTests();
  Fw::Core::App::TGApp::ResetForTests();
  Fw::Core::App::TGAppVersionTracker::ResetForTests();
  Fw::Core::EventSystem::EventDispatcher::ResetForTests();
  Fw::Core::TGErrorRepository::ResetForTests();
  Fw::Logger::TGLogger::ResetForTests();
  Fw::Context::Context::Destroy();
}

}  // namespace Sowmere::Host
