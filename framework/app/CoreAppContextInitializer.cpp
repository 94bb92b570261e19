/*
 * Fills the core app context from the app's configuration and build settings, then hands the
 * environment on to the analytics context. The second step reads the environment back through
 * TGApp, which throws until TGApp::Init has found both contexts, so Init runs the two in this
 * order and sets its ready flag between them.
 */
#include "framework/app/CoreAppContextInitializer.h"

#include <string>

#include "framework/app/CoreAppConsts.h"
#include "framework/app/TGApp.h"
#include "framework/core/app/AppSettings.h"
#include "framework/core/app/TGEnumNames.h"
#include "framework/core/context/Context.h"

namespace TarvellGames::Framework::Core::App {

void CoreAppContextInitializer::Run(const TGAppConfig& config) {
  using Keys = CoreAppConsts::Context;
  const TGPlatform platform = TGPlatform::ANDROID;
  const TGEnvironment environment = TGEnvironment::PRODUCTION;
  // TGApp's getters ask for each value by type, so what is put here must match: std::string for
  // the version, not a char pointer, and int32_t for the build number. A configuration without a
  // mode counts as PRODUCTION.
  Framework::Context::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__SDK_VERSION, std::string(CoreAppConsts::SDK_VERSION))
      .PutData(Keys::KEY__TG_APP_ID, config.TGAppID())
      .PutData(Keys::KEY__PLATFORM, platform)
      .PutData(Keys::KEY__PLATFORM_STR, CommonUtils::EnumToString(platform, true))
      .PutData(Keys::KEY__ENVIRONMENT, environment)
      .PutData(Keys::KEY__ENVIRONMENT_STR, CommonUtils::EnumToString(environment, true))
      .PutData(Keys::KEY__APP_RUN_MODE, config.Mode().value_or(TGMode::PRODUCTION))
      .PutData(Keys::KEY__BUNDLE_ID, AppSettings::bundleIdentifier())
      .PutData(Keys::KEY__BUNDLE_VERSION, AppSettings::version())
      .PutData(Keys::KEY__BUNDLE_BUILD_NUMBER, int32_t{AppSettings::buildNumber()})
      .PutData(Keys::KEY__SKIP_USING_DATABASE_FUTURE_ADAPTERS, config.SkipUsingFutureDatabaseAdapters());
}

void CoreSDKContextUpdater::Run() {
  Framework::Context::ContextBuilder::Create()
      .BeginContext("AnalyticsService")
      .PutData("Environment", TGApp::Environment());
}

}  // namespace TarvellGames::Framework::Core::App
