#pragma once
// The writers of the core app context "ctx/coreapp" and of the bootstrap's
// share of the analytics context. Every write keeps a value already there.
#include "framework/app/TGAppConfig.h"

namespace TarvellGames::Framework::Core::App {

class CoreAppContextInitializer {
 public:
  // The app's id, platform (Android), environment (production), run mode,
  // build values and whether the shadow store is skipped.
  static void Run(const TGAppConfig& config);
};

class CoreSDKContextUpdater {
 public:
  // "AnalyticsService" "Environment" = TGApp::Environment().
  static void Run();
};

}  // namespace TarvellGames::Framework::Core::App
