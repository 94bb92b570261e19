#pragma once
// The game's access to every service through the service locator, and the
// start of the framework. Initialize subscribes to "tgapp-init-complete",
// then starts the bootstrap with the game's app configuration (app id
// "sowmerea", the A/B test callbacks, the delete-data callback, the real
// analytics, data-policy and A/B test services). When the bootstrap is done it
// loads the game's own services in one batch, in this order:
//   IMusicAudio (AudioProvider), IAdvertising (InitAdProvider), AlarmProvider,
//   OrderProvider (also as IOrderProvider), [the ad manager],
//   DailyChallengeProvider (also as IDailyChallengeProvider),
// hands the analytics service to the ad service and runs the callback once.
// The ad manager comes from the ads area, which installs its maker and its
// service key with SetAdManager before the game starts; without one the batch
// loads without it. GetAdManager serves it as the simulation knows it.
//
// Every getter raises framework error 10002 while its service is not loaded.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/advertising/IAdvertising.h"
#include "framework/app/TGAppConfig.h"
#include "framework/core/abtest/IABTestService.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/audio/IAudio.h"
#include "framework/core/datapolicy/IGDPRClientService.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "framework/persistence/IPersistencyService.h"

namespace TarvellGames::Sowmere {
class AlarmProvider;
class OrderProvider;
class DailyChallengeProvider;
class IAdManagerPort;
}  // namespace TarvellGames::Sowmere

class GameServices {
 public:
  using Callback = std::function<void()>;
  static inline const char* APP_ID = "sowmerea";
  static inline const char* INIT_COMPLETE_EVENT = "tgapp-init-complete";

  // Adds the ad manager to the game's batch (fifth), under `key`.
  using AdManagerMaker = std::function<void(TarvellGames::Framework::Services::ServiceBatch&)>;
  static void SetAdManager(AdManagerMaker maker, TarvellGames::Framework::Common::Type key = {});

  static void Initialize(Callback callback);
  static void InitTGAppCallback(const std::string& eventType,
                                const TarvellGames::Framework::Core::EventSystem::EventPayload* payload);

  // The makers of the analytics, data-policy and A/B test services the
  // bootstrap loads: the real services unless a test replaced them.
  static TarvellGames::Framework::Core::App::TGAppServiceFactories ServiceFactories();
  // The network ad adapter over the production ad units: banner "BANNER",
  // rewarded videos used, nothing preloaded, test mode NetworkAdConfig::TestMode.
  static std::shared_ptr<TarvellGames::Framework::Advertising::IAdvertising> InitAdProvider();
  static void SetServiceFactoriesForTests(
      std::optional<TarvellGames::Framework::Core::App::TGAppServiceFactories> factories);

  static std::shared_ptr<TarvellGames::Framework::Services::Database::IPersistencyService> GetDB();
  static std::shared_ptr<TarvellGames::Framework::Services::User::IUserService> GetUserService();
  static std::shared_ptr<TarvellGames::Framework::Services::Analytics::IAnalyticsService> GetAnalytics();
  static std::shared_ptr<TarvellGames::Framework::Services::DataPolicy::IGDPRClientService> GetGDPRClientService();
  static std::shared_ptr<TarvellGames::Framework::Services::AudioService::IMusicAudio> GetAudioService();
  static std::shared_ptr<TarvellGames::Framework::Advertising::IAdvertising> GetAdService();
  static std::shared_ptr<TarvellGames::Sowmere::OrderProvider> GetOrders();
  static std::shared_ptr<TarvellGames::Sowmere::AlarmProvider> GetAlarm();
  static std::shared_ptr<TarvellGames::Sowmere::DailyChallengeProvider> GetDailyChallenge();
  // The game's ad manager (the ads area's AdManager), through the interface
  // the simulation sees: the simulation cannot name the ads area's type.
  static std::shared_ptr<TarvellGames::Sowmere::IAdManagerPort> GetAdManager();

  // After the back end accepted a delete of the player's data: nothing saves
  // the player or the world any more, the analytics data goes, every stored
  // key goes, and the platform's preferences are cleared and written.
  static void DeleteDataFromDevice();

  static void OnABRegisterSuccess(std::shared_ptr<TarvellGames::Framework::Services::ABTest::ABTestInstanceData>);
  static void OnABRegisterFail(int errorCode, const std::string& errorMessage);
  static void OnABExitTest(const std::string& testKey, const std::optional<std::string>& extraPayload);
  static void OnABTestBootFlowCompleted();
  static void OnSuccess(std::shared_ptr<TarvellGames::Framework::Services::ABTest::ABTestInstanceData>);
  static void OnFail(int errorCode, const std::string& errorMessage);
  static void OnProgress(float progress);

  static void ResetForTests();
};
