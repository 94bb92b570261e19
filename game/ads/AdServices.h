#pragma once
// The ads area's part of the game: what the game's start installs. The
// framework ad service comes from GameServices::InitAdProvider, and the entry
// (Main) hands the consent decision to its ad consent manager.
//
//   AdServices::Install();                  // boost menus, ads' screens, the ad manager in the game's batch
//   AdServices::CreateMediationManager();   // the scene object that shows the ads
//   ...
//   AdServices::Uninstall();
#include <memory>

#include "framework/advertising/IAdvertising.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/ads/AdManager.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class AdServices {
 public:
  // The boost menus behind UiUtils::Rewarded, the ads' screens in the built
  // screens, and the ad manager's place in the game's batch (GameServices).
  static void Install();
  static void Uninstall();

  // The game's ad manager (made once per install).
  static std::shared_ptr<AdManager> adManager();
  // Adds the ad manager to the game's batch (after the order service).
  static void AddAdManager(Framework::Services::ServiceBatch& batch);

  // A scene object "MediationManager" kept across scenes, with the manager.
  static Platform::GameObject& CreateMediationManager();
};

}  // namespace TarvellGames::Sowmere
