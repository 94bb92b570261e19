#pragma once
// The ads area's part of the game: what the game's entry installs.
//
//   AdServices::Install();                       // boost menus, ads' screens, consent hand-over
//   batch.Add<IAdvertising>(AdServices::InitAdProvider());   // second in the game's batch
//   batch.Add<AdManager>(AdServices::adManager());           // after the order service
//   AdServices::CreateMediationManager();        // the scene object that shows the ads
//   ...
//   AdServices::Uninstall();
#include <memory>

#include "framework/advertising/GDPRManager.h"
#include "framework/advertising/IAdvertising.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/ads/AdManager.h"
#include "platform/Event.h"
#include "platform/Scene.h"

namespace TarvellGames::Sowmere {

class AdServices {
 public:
  // The boost menus behind UiUtils::Rewarded, the ads' screens in the built
  // screens, and the ad consent manager following "gdpr-consent-change".
  static void Install();
  static void Uninstall();

  // The framework ad service the game registers: the network adapter over the
  // production ad units ("BANNER" banner, rewarded videos on, no preloads).
  static std::shared_ptr<Framework::Advertising::IAdvertising> InitAdProvider();
  // The game's ad manager (made once per install).
  static std::shared_ptr<AdManager> adManager();
  // Adds the ad service, then (later in the batch) the ad manager.
  static void AddAdService(Framework::Services::ServiceBatch& batch);
  static void AddAdManager(Framework::Services::ServiceBatch& batch);
  // Hands the analytics service to the loaded ad service.
  static void RegisterProvider(std::shared_ptr<Framework::Services::Analytics::IAnalyticsService> analytics);

  // A scene object "MediationManager" kept across scenes, with the manager.
  static Platform::GameObject& CreateMediationManager();
  static Framework::Advertising::GDPRManager& gdprManager();
};

}  // namespace TarvellGames::Sowmere
