#pragma once
// What the game hands the bootstrap: its app id and run mode, the callbacks
// for the A/B test and data-policy services, whether the persistency service
// gets its SQLite shadow store, and the makers of the core services whose
// libraries sit above the bootstrap (analytics, data policy, A/B tests).
//
//   auto config = std::make_shared<TGAppConfig>("sowmerea", onRegisterSuccess, onRegisterFail, onExitTest,
//                                               onBootFlowCompleted, deleteDataFromDevice, std::nullopt, false);
//   config->ServiceFactories(TGAppServiceFactories{
//       [] { return std::make_shared<AnalyticsService>(); },
//       [](const DeleteDataFromDevice& onDelete) { return std::make_shared<GDPRClientService>(onDelete); },
//       [](auto&&... callbacks) { return std::make_shared<ABTestService>(callbacks...); }});
//   TGApp::Init(config);
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/abtest/IABTestService.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/app/TGEnums.h"
#include "framework/core/datapolicy/IGDPRClientService.h"

namespace TarvellGames::Framework::Core::App {

// Each makes a new service for the bootstrap to load; all three are required.
struct TGAppServiceFactories {
  using AnalyticsFactory = std::function<std::shared_ptr<Services::Analytics::IAnalyticsService>()>;
  using DataPolicyFactory = std::function<std::shared_ptr<Services::DataPolicy::IGDPRClientService>(
      const Services::DataPolicy::DeleteDataFromDevice& onDeleteDataFromDevice)>;
  using ABTestFactory = std::function<std::shared_ptr<Services::ABTest::IABTestService>(
      const Services::ABTest::RegisterSuccessCallback&, const Services::ABTest::RegisterErrorCallback&,
      const Services::ABTest::ExitTestCallback&, const Services::ABTest::ABTestBootFlowCompletedCallback&)>;

  AnalyticsFactory MakeAnalytics;    // the analytics service with its default adapters
  DataPolicyFactory MakeDataPolicy;  // the data-policy client, given the delete-data callback
  ABTestFactory MakeABTest;          // the A/B test client, given the four A/B callbacks

  bool complete() const { return MakeAnalytics && MakeDataPolicy && MakeABTest; }
};

class TGAppConfig {
 public:
  TGAppConfig() = default;
  TGAppConfig(std::string appId, Services::ABTest::RegisterSuccessCallback onABTestRegisterSuccessCallback,
              Services::ABTest::RegisterErrorCallback onABTestRegisterFailCallback,
              Services::ABTest::ExitTestCallback onABTestExitTestCallback,
              Services::ABTest::ABTestBootFlowCompletedCallback onABTestBootFlowCompletedCallback,
              Services::DataPolicy::DeleteDataFromDevice onDeleteDataFromDeviceCallback, std::optional<TGMode> mode,
              bool skipUsingFutureDatabaseAdapters);

  // True when the app id is not empty.
  bool Validate() const { return !tgAppId_.empty(); }

  const std::string& TGAppID() const { return tgAppId_; }
  void TGAppID(std::string value) { tgAppId_ = std::move(value); }
  // Absent means PRODUCTION.
  std::optional<TGMode> Mode() const { return mode_; }
  void Mode(std::optional<TGMode> value) { mode_ = value; }
  const Services::ABTest::RegisterSuccessCallback& OnABTestRegisterSuccessCallback() const {
    return onRegisterSuccess_;
  }
  void OnABTestRegisterSuccessCallback(Services::ABTest::RegisterSuccessCallback value) {
    onRegisterSuccess_ = std::move(value);
  }
  const Services::ABTest::RegisterErrorCallback& OnABTestRegisterFailCallback() const { return onRegisterFail_; }
  void OnABTestRegisterFailCallback(Services::ABTest::RegisterErrorCallback value) {
    onRegisterFail_ = std::move(value);
  }
  const Services::ABTest::ExitTestCallback& OnABTestExitTestCallback() const { return onExitTest_; }
  void OnABTestExitTestCallback(Services::ABTest::ExitTestCallback value) { onExitTest_ = std::move(value); }
  const Services::ABTest::ABTestBootFlowCompletedCallback& OnABTestBootFlowCompletedCallback() const {
    return onBootFlowCompleted_;
  }
  void OnABTestBootFlowCompletedCallback(Services::ABTest::ABTestBootFlowCompletedCallback value) {
    onBootFlowCompleted_ = std::move(value);
  }
  const Services::DataPolicy::DeleteDataFromDevice& OnDeleteDataFromDeviceCallback() const { return onDelete_; }
  void OnDeleteDataFromDeviceCallback(Services::DataPolicy::DeleteDataFromDevice value) {
    onDelete_ = std::move(value);
  }
  // True: the persistency service gets no SQLite shadow store.
  bool SkipUsingFutureDatabaseAdapters() const { return skip_; }
  void SkipUsingFutureDatabaseAdapters(bool value) { skip_ = value; }
  const TGAppServiceFactories& ServiceFactories() const { return factories_; }
  void ServiceFactories(TGAppServiceFactories value) { factories_ = std::move(value); }

 private:
  std::string tgAppId_;
  std::optional<TGMode> mode_;
  Services::ABTest::RegisterSuccessCallback onRegisterSuccess_;
  Services::ABTest::RegisterErrorCallback onRegisterFail_;
  Services::ABTest::ExitTestCallback onExitTest_;
  Services::ABTest::ABTestBootFlowCompletedCallback onBootFlowCompleted_;
  Services::DataPolicy::DeleteDataFromDevice onDelete_;
  bool skip_ = false;
  TGAppServiceFactories factories_;
};

}  // namespace TarvellGames::Framework::Core::App
