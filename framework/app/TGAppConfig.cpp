/*
 * Builds the bootstrap's settings in one call from the app id, run mode, service callbacks and
 * shadow-store switch; the remaining accessors live in the header.
 */
#include "framework/app/TGAppConfig.h"

namespace TarvellGames::Framework::Core::App {

// The service factories are not a parameter here, so factories_ starts out empty and complete()
// stays false until ServiceFactories(value) is called. An empty app id is accepted at this point;
// only Validate() reports it.
TGAppConfig::TGAppConfig(std::string appId, Services::ABTest::RegisterSuccessCallback onABTestRegisterSuccessCallback,
                         Services::ABTest::RegisterErrorCallback onABTestRegisterFailCallback,
                         Services::ABTest::ExitTestCallback onABTestExitTestCallback,
                         Services::ABTest::ABTestBootFlowCompletedCallback onABTestBootFlowCompletedCallback,
                         Services::DataPolicy::DeleteDataFromDevice onDeleteDataFromDeviceCallback,
                         std::optional<TGMode> mode, bool skipUsingFutureDatabaseAdapters)
    : tgAppId_(std::move(appId)),
      mode_(mode),
      onRegisterSuccess_(std::move(onABTestRegisterSuccessCallback)),
      onRegisterFail_(std::move(onABTestRegisterFailCallback)),
      onExitTest_(std::move(onABTestExitTestCallback)),
      onBootFlowCompleted_(std::move(onABTestBootFlowCompletedCallback)),
      onDelete_(std::move(onDeleteDataFromDeviceCallback)),
      skip_(skipUsingFutureDatabaseAdapters) {}

}  // namespace TarvellGames::Framework::Core::App
