#pragma once
// The game's entry: the scene component of the start scene. When it is
// created it sets the engine up, listens for consent changes, writes the
// service contexts and starts the framework's bootstrap (GameServices).
// When the bootstrap announces "tgapp-init-complete" and the game's services
// are loaded, InitialCall makes the pools and the pool of view objects, then
// StartGame puts the configuration and the saved game into the context
// store, starts the ads and the launch analytics, and one frame later Play
// instantiates the game module "Modules/GameModule" (which runs the systems),
// presents the in-game menu and settles the banner.
#include <memory>
#include <string>

#include "framework/advertising/GDPRManager.h"
#include "framework/core/events/EventDispatcher.h"
#include "game/simulation/values/DebugMode.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class SaveManager;
class TutorialController;

class Main : public Platform::Component {
 public:
  // The game's debug switch (values/DebugMode.h), reachable by its old name.
  static inline bool& DEBUG_MODE = Sowmere::DEBUG_MODE;

  static inline const char* GAME_MODULE = "Modules/GameModule";
  static inline const char* CONSENT_STATUS_KEY = "gdpr-consent-change-payload-concent-status";
  static inline const char* BOOT_CONSENT_STATUS_KEY = "gdpr-boot-complete-payload-concent-status";
  static constexpr int TargetFrameRate = 60;
  static constexpr float AdPreloadSeconds = 60.0f;

  // The component, set when it is created (null before and after).
  static Main* GetInstance();
  // The game's tutorial, made by Play; null before.
  static std::shared_ptr<TutorialController>& tutorialController();

  // The ad consent manager, told of the stored consent at the boot's end and
  // of every consent change.
  Framework::Advertising::GDPRManager gdprManager;
  // The full-screen blocker the tutorial shows while it blocks input, and the
  // menu presenter's object, over which the tutorial's overlay goes (both set
  // by the scene).
  Platform::Ref<Platform::GameObject> inputDisabler;
  Platform::Ref<Platform::GameObject> menuRoot;
  // The instantiated game module; null before Play.
  Platform::GameObject* game() const { return game_.get(); }

  void Awake() override;
  // Advances the tutorial.
  void Update() override;
  // The game is saved on the quit notice, while the services still run (the
  // framework tears them down on that notice, before the game module goes).
  void OnApplicationQuit() override;
  void OnDestroy() override;

  void InitialCall();
  void StartGame();
  void Play();

  void SetInputDisabler(bool val);
  void GdprConsentChanged(const std::string& eventType, const Framework::Core::EventSystem::EventPayload* payload);
  void TutorialController_OnStepComplete(const std::string& stepId);
  // Destroy the game module and present the main menu.
  void GameOver();
  void BackToTheMenu();
  SaveManager* GetSaveManager() const;

  // Registers the game module's template (a "GameModule" object carrying the
  // GameController) unless the scene registered its own first.
  static void RegisterGameModuleTemplate();

 private:
  Platform::Ref<Platform::GameObject> game_;
  std::string consentListener_;
  std::string bootListener_;
  Platform::Subscription stepComplete_;
};

}  // namespace TarvellGames::Sowmere
