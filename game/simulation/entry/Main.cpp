/*
 * Carries the start scene from engine settings to a running game. Awake hooks up the consent
 * events and hands InitialCall to the service bootstrap; InitialCall fills the pools and calls
 * StartGame, which stores configuration and saved game in the contexts, and PlayNextFrame calls
 * Play a frame later. Later steps read what earlier ones stored, so the order is fixed. Callbacks
 * and tasks hold a Ref and test it before use, because they may run after the component is gone.
 * The instance pointer and the tutorial are shared statics that OnDestroy clears.
 */
#include "game/simulation/entry/Main.h"

#include "framework/core/context/Context.h"
#include "framework/app/identity/UserService.h"
#include "framework/core/datapolicy/IGDPRClientService.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/entry/ContextInitializer.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/entry/GameServices.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/world/GameFactory.h"
#include "platform/core/Application.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/storage/Preferences.h"
#include "platform/core/Task.h"

namespace TarvellGames::Sowmere {

namespace {

using Framework::Context::ContextBuilder;
using Framework::Services::DataPolicy::ConsentStatus;

Main* gInstance = nullptr;

// Suspends first, so StartGame has finished before Play runs. The tutorial data is set up ahead of
// Play, which reads the configuration's tutorials right away, and the component is checked only
// after the wait, since it may have been destroyed meanwhile.
Platform::Task PlayNextFrame(Platform::Ref<Main> main) {
  co_await Platform::NextFrame();
  ConfigUtils::InitTutorialData();
  if (auto audio = Framework::Services::ServiceLocator::Instance()
                       .TryGetService<Framework::Services::AudioService::IMusicAudio>())
    audio->PlayMusic(1.0f, 1.0f);
  if (auto* m = main.get()) m->Play();
}

Platform::Task PreloadAds() {
  for (;;) {
    AdManagerPort::PrepareInterstitial();
    AdManagerPort::PrepareRewardedVideo();
    co_await Platform::WaitSeconds(Main::AdPreloadSeconds);
  }
}

const char* ConsentName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::NO_RESPONSE: return "NO_RESPONSE";
    case ConsentStatus::ACCEPT: return "ACCEPT";
    case ConsentStatus::DENY: return "DENY";
  }
  // GdprConsentChanged casts a raw number, so a value outside the enumerators ends up here instead
  // of leaving the function without a result.
  return "UNKNOWN";
}

}  // namespace

Main* Main::GetInstance() { return gInstance; }

std::shared_ptr<TutorialController>& Main::tutorialController() {
  static std::shared_ptr<TutorialController> controller;
  return controller;
}

void Main::Update() {
  if (auto& tutorial = tutorialController()) tutorial->Update(Platform::Time::deltaTime());
}

void Main::RegisterGameModuleTemplate() {
  if (Platform::Templates::Has(GAME_MODULE)) return;
  Platform::Templates::Register(GAME_MODULE, [](Platform::GameObject& module) {
    module.setName("GameModule");
    module.AddComponent<GameController>();
  });
}

void Main::Awake() {
  Platform::Application::targetFrameRate = TargetFrameRate;
  Platform::Application::sleepTimeout = Platform::Application::NeverSleep;
  Platform::Application::multiTouchEnabled = false;
  // The user id tells this farm's saves from any other's.
  Platform::Preferences::SetIdentityKey(Framework::Services::User::UserServiceConsts::PERSISTENCY__USER_ID_KEY);
  gInstance = this;
  // Both listeners are added before the bootstrap below starts, so an event it raises straight
  // away still finds them. The returned ids are kept because OnDestroy needs them to remove the
  // listeners.
  consentListener_ = Framework::Core::EventSystem::EventDispatcher::AddEventListener(
      "gdpr-consent-change",
      [self = ref<Main>()](const std::string& type, const Framework::Core::EventSystem::EventPayload* payload) {
        if (auto* m = self.get()) m->GdprConsentChanged(type, payload);
      },
      false);
  // A decision stored in an earlier run reaches the ads only through the boot event.
  bootListener_ = Framework::Core::EventSystem::EventDispatcher::AddEventListener(
      "gdpr-boot-complete",
      [self = ref<Main>()](const std::string&, const Framework::Core::EventSystem::EventPayload* payload) {
        if (auto* m = self.get()) m->gdprManager.ApplyDataPolicyConsent(payload, BOOT_CONSENT_STATUS_KEY);
      },
      true);
  ContextInitializer::Initialize();
  GameServices::Initialize([self = ref<Main>()] {
    if (auto* m = self.get()) m->InitialCall();
  });
}

// Without a game module there is no running game to save. Otherwise the module's own save manager
// writes, and the static SaveGame steps in when the controller or its manager is missing.
void Main::OnApplicationQuit() {
  if (!game()) return;
  if (auto* manager = GetSaveManager()) manager->Save();
  else SaveManager::SaveGame();
}

void Main::OnDestroy() {
  Framework::Core::EventSystem::EventDispatcher::RemoveEventListener("gdpr-consent-change", consentListener_);
  Framework::Core::EventSystem::EventDispatcher::RemoveEventListener("gdpr-boot-complete", bootListener_);
  stepComplete_.Cancel();
  tutorialController().reset();
  // Clears the pointer only while it still names this component, so a newer Main that has already
  // registered itself stays reachable.
  if (gInstance == this) gInstance = nullptr;
}

// Pools and templates must exist before StartGame: Play instantiates the game module from the
// template registered here and gives up when that yields nothing.
void Main::InitialCall() {
  Pools::sharedInstance().SetAllPools();
  auto& objects = ObjectPool::GetInstance();
  objects.Init(&gameObject());
  ObjectTemplates::RegisterDefaults();
  objects.RegisterStartupObjects();
  RegisterGameModuleTemplate();
  StartGame();
}

void Main::StartGame() {
  const std::string variantKey = GameServices::GetDB()->GetString("data_ab", "");
  ContextBuilder::Create()
      .BeginContext(ConfigUtils::CONTEXT_NAME)
      .PutData(ConfigUtils::DATA_KEY, ConfigFactory::Create(variantKey));
  ContextBuilder::Create().BeginContext(PlayerUtils::CONTEXT_NAME).PutData(PlayerUtils::DATA_KEY, GameFactory::Create());
  AdManagerPort::Initialize();
  auto player = PlayerUtils::game()->player;
  // A save without metrics gets them now, with the current time as FirstSession; one that has them
  // keeps its earlier date.
  if (!player->metrics) {
    player->metrics = std::make_shared<InnerMetrics>();
    player->metrics->FirstSession = Platform::DateTime::Now();
  }
  AttributionEvents::OnLaunch();
  AnalyticsUtils::IniitalizeConstantEvents();
  UiUtils::UpdateContext();
  StartTask(PlayNextFrame(ref<Main>()));
  StartTask(PreloadAds());
  if (auto* camera = Platform::Camera::main())
    camera->backgroundColor = Platform::Color{0.30588236f, 0.6509804f, 0.99607843f, 1.0f};
  PlayerUtils::MigratePermanentHarvestBoost();
}

void Main::Play() {
  auto* module = Platform::Templates::Instantiate(GAME_MODULE);
  if (!module) return;
  game_ = module->ref();
  MenuManagerPort::PresentMenu(MenuType::InGame);

  std::vector<std::shared_ptr<TutorialData>> steps;
  for (const auto& step : ConfigUtils::config()->tutorials)
    if (step && step->type == "game") steps.push_back(step);
  auto tutorial = std::make_shared<TutorialController>(steps);
  tutorial->menuRoot = menuRoot;
  tutorial->inputDisabler = [self = ref<Main>()](bool val) {
    if (auto* m = self.get()) m->SetInputDisabler(val);
  };
  // The controller is published before Enable, so code that runs during Enable already finds it
  // through tutorialController().
  tutorialController() = tutorial;
  tutorial->Enable();

  const auto& player = *PlayerUtils::game()->player;
  const auto order1 = player.tutorialData.find("Order1");
  // A flag that is not saved reads as not done.
  const bool order1Done = order1 != player.tutorialData.end() && order1->second;
  // Two independent signs that Order1 is still open: saved tutorial flags exist without a finished
  // Order1 and tomato is discovered beyond level 2, or the milestones have Plant1 reached but not
  // Order1. With tomato at level 3 the first can hold; at level 2 only the second can. The trigger
  // is added once even when both hold.
  const bool tomatoCase = !player.tutorialData.empty() && !order1Done && CropUtils::GetDiscoveredLevel("tomato") > 2;
  const bool milestoneCase = TutorialMilestones::Reached(TutorialStep::Plant1) &&
                             !TutorialMilestones::Reached(TutorialStep::Order1);
  if (tomatoCase || milestoneCase) TutorialController::context().AddTrigger("discovered_level2_tomato");

  // Once Order1 is reached the banner shows at once and no subscription is needed. Otherwise the
  // subscription below brings it when the step Plant1 completes.
  if (TutorialMilestones::Reached(TutorialStep::Order1)) {
    AdManagerPort::ShowBanner();
    return;
  }
  stepComplete_ = tutorial->OnStepComplete.Subscribe([self = ref<Main>()](const std::string& stepId) {
    if (auto* m = self.get()) m->TutorialController_OnStepComplete(stepId);
  });
}

void Main::SetInputDisabler(bool val) {
  if (auto* blocker = inputDisabler.get()) blocker->SetActive(val);
}

void Main::GdprConsentChanged(const std::string&, const Framework::Core::EventSystem::EventPayload* payload) {
  const auto status = Framework::Advertising::GDPRManager::DataPolicyStatusOf(payload, CONSENT_STATUS_KEY);
  if (!status) return;
  Platform::Console::Log(std::string("Consent Status Changed To : ") + ConsentName(static_cast<ConsentStatus>(*status)));
  gdprManager.ApplyDataPolicyConsent(*status);
}

void Main::TutorialController_OnStepComplete(const std::string& stepId) {
  if (stepId != "Plant1") return;
  AdManagerPort::ShowBanner();
  AttributionEvents::OnTutorialComplete();
}

void Main::GameOver() {
  if (auto* module = game_.get()) Platform::GameObject::Destroy(module);
  MenuManagerPort::PresentMenu(MenuType::Main);
}

void Main::BackToTheMenu() { GameOver(); }

// Walks from module to controller to save manager and returns null at the first missing link, for
// instance before Play.
SaveManager* Main::GetSaveManager() const {
  auto* module = game_.get();
  auto* controller = module ? module->GetComponent<GameController>() : nullptr;
  return controller ? controller->saveManager() : nullptr;
}

}  // namespace TarvellGames::Sowmere
