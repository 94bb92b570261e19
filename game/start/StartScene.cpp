/*
 * Composes the game's scene and takes it down again. The calls go in order: RegisterTemplates,
 * Load, StartBoard once the game has started, and Unload after the engine is shut down. Load
 * creates the entry and keeps a reference to it in LoadedMain, which GameRuns asks. The input
 * blocker and the touch input meet in AllowDragging, which switches the dragging controller off
 * while the blocker is enabled. Unload clears the templates along with the other process-wide
 * state, so a new Load needs RegisterTemplates again.
 */
#include "game/start/StartScene.h"

#include <string>

#include "framework/app/TGApp.h"
#include "framework/app/versiontracker/TGAppVersionTracker.h"
#include "framework/core/context/Context.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/ads/AdServices.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/GameAnalytics.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/board/BoardPresentation.h"
#include "game/presentation/input/InputController.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/entry/DebugOptions.h"
#include "game/simulation/entry/GameServices.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderBalance.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialRunner.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/values/SaveGate.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"

namespace TarvellGames::Sowmere {

namespace Fw = TarvellGames::Framework;

namespace {

constexpr float kCameraSize = 8.0f;  // a 7-cell board across a portrait screen

Platform::Ref<Main>& LoadedMain() {
  static Platform::Ref<Main> main;
  return main;
}

InputController* Input() { return Platform::Engine::Current().scene().FindObjectOfType<InputController>(); }

// Does nothing while there is no touch input or it has no dragging controller. A blocker enabled
// that early has no effect by itself, which is why StartBoard applies the hold again at its end.
void AllowDragging(bool allowed) {
  if (auto* input = Input(); input && input->gridDraggingController) input->gridDraggingController->SetActive(allowed);
}

// While it is shown the board's items cannot be carried.
class InputBlocker : public Platform::Component {
 public:
  void OnEnable() override { AllowDragging(false); }
  void OnDisable() override { AllowDragging(true); }
};

}  // namespace

void StartScene::RegisterTemplates() { BoardPresentation::Register(); }

void StartScene::Load() {
  // The ads: the boost menus, the ads' screens (built with the others), the
  // ad manager in the game's batch and the mediation manager's object.
  AdServices::Install();
  AdServices::CreateMediationManager();
  // The context exists and carries its name before the facade registers and the screens are built
  // on this object.
  auto& ui = Platform::GameObject::Create("UI");
  ui.AddComponent<DataBinding::Core::Context>().contextName = "ui";
  UiFacade::Register();
  MenuLayouts::Build(&ui);  // the screens; the entry presents the HUD
  GameAnalytics::Register();
  // The game's bridge to the platform's analytics and social SDKs.
  Platform::GameObject::Create("AnalyticsManager").AddComponent<AnalyticsManager>();
  auto& main = Platform::GameObject::Create("Main").AddComponent<Main>();
  // Asked for only after the screens are built; without a manager menuRoot keeps its default.
  if (auto* menus = MenuManager::instance()) main.menuRoot = menus->gameObject().ref();
  main.inputDisabler = CreateInputBlocker().ref();
  LoadedMain() = main.ref<Main>();
}

bool StartScene::GameRuns() {
  auto* main = LoadedMain().get();
  return main && main->game();
}

void StartScene::StartBoard() {
  auto& scene = Platform::Engine::Current().scene();
  auto& pool = Pools::sharedInstance().game;
  // Sets the first status only when there is none, so a status the game has already chosen is
  // kept.
  if (pool && !pool->hasInputStatus()) pool->ReplaceInputStatus("gridSelecting");
  // Camera, event system and touch input are created only when missing, so a second call adds no
  // duplicates.
  if (!Platform::Camera::main()) {
    auto& cam = Platform::GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition(Platform::Vector3(0, 0, -10));
    cam.AddComponent<Platform::Camera>().orthographicSize = kCameraSize;
  }
  if (!Platform::UI::EventSystem::current())
    Platform::GameObject::Create("EventSystem").AddComponent<Platform::UI::EventSystem>();
  if (!scene.FindObjectOfType<InputController>())
    Platform::GameObject::Create("InputController").AddComponent<InputController>();
  // The touch input asks the running tutorial which step is on, and the
  // tutorial blocks the carrying of items while a step wants the board still.
  InputController::activeTutorialId = [] {
    const auto& tutorial = Main::tutorialController();
    return tutorial ? tutorial->GetActiveTutorial().value_or(std::string()) : std::string();
  };
  // A blocker shown before the touch input came holds it too.
  if (auto* main = Main::GetInstance(); main && main->inputDisabler.get() && main->inputDisabler->activeSelf())
    AllowDragging(false);
}

Platform::GameObject& StartScene::CreateInputBlocker() {
  auto& blocker = Platform::GameObject::Create("InputDisabler");
  blocker.AddComponent<InputBlocker>();
  // Handed over hidden, so items can be carried until someone shows the blocker; from then on its
  // active state drives the hold.
  blocker.SetActive(false);
  return blocker;
}

void StartScene::Unload() {
  // From here on GameRuns answers false.
  LoadedMain() = {};
  UiFacade::Unregister();
  GameAnalytics::Unregister();
  AdServices::Uninstall();
  ObjectPool::GetInstance().Init(nullptr);
  Platform::Templates::Clear();
  // With the old pool left in place, the next StartBoard would find its input status and keep it
  // instead of setting the first one.
  Pools::sharedInstance().game.reset();
  Pools::sharedInstance().newPool.reset();
  ::GameServices::ResetForTests();
  GameSchedule::ResetForTests();
  SaveGate::ResetForTests();
  DebugOptions::ResetForTests();
  TutorialController::ResetContextForTests();
  OrderBalance::ResetForTests();
  // A plain static that no reset function above covers, so it is set back by hand.
  Main::DEBUG_MODE = false;
  // The framework's parts are reset after the game's own, and the context is destroyed last.
  Fw::Services::ServiceLocator::ResetForTests();
  Fw::Core::App::TGApp::ResetForTests();
  Fw::Core::App::TGAppVersionTracker::ResetForTests();
  Fw::Core::EventSystem::EventDispatcher::ResetForTests();
  Fw::Core::TGErrorRepository::ResetForTests();
  Fw::Logger::TGLogger::ResetForTests();
  Fw::Context::Context::Destroy();
}

}  // namespace TarvellGames::Sowmere
