#pragma once
// The framework's entry. The game calls Init once at start; the bootstrap
// writes the core app context, loads the core services in one batch
// (persistency, user id, analytics, device id, data policy; each woken and
// started before the next) and waits for the data-policy service's
// "gdpr-boot-complete", which comes at least one frame later. When both are
// done, in either order, it runs the version tracker (when the context
// enables it), loads the A/B test service (left out, logged, when it throws)
// and dispatches "tgapp-init-complete".
// The game goes on only from that event:
//
//   EventDispatcher::AddEventListener("tgapp-init-complete", onReady, true);
//   TGApp::Init(config);
//
// Init while the bootstrap waits for the boot event changes nothing: the one
// pending boot completes it and "tgapp-init-complete" goes out once. Init
// after start-up loads nothing and answers its caller with
// "tgapp-init-complete" again.
#include <memory>
#include <optional>
#include <string>

#include "framework/app/TGAppConfig.h"
#include "framework/core/app/TGEnums.h"
#include "framework/core/services/ServiceLocator.h"

namespace TarvellGames::Framework::Core::App {

class TGApp {
 public:
  // Throws TGException 10004 for a null config, an empty app id or a missing
  // service factory (nothing is loaded then), and passes on what a core
  // service throws while it wakes or starts. `additionalServices` is not used.
  static void Init(std::shared_ptr<const TGAppConfig> config,
                   const Services::ServiceBatch& additionalServices = Services::ServiceBatch());

  static bool Initialized();

  // Values of the core app context. Each throws TGException 10001 until Init
  // has found both "ctx/coreapp" and "AnalyticsService".
  static std::optional<std::string> AppID();  // null when absent or not a text
  static std::optional<std::string> AppVersion();
  static std::optional<std::string> PlatformStr();
  static std::optional<std::string> EnvironmentStr();
  static std::optional<std::string> BundleID();
  static TGPlatform Platform();        // UNKNOWN when absent
  static TGEnvironment Environment();  // UNKNWON when absent
  static TGMode RunMode();             // DEBUG when absent
  static int AppBuildNumber();         // -1 when absent

  // Forgets the bootstrap's state. Only for test isolation.
  static void ResetForTests();
};

}  // namespace TarvellGames::Framework::Core::App
