#pragma once
// The A/B test client. Once per start, right after the consent boot, it either
// registers a player who is in no test with the back end (at most once per
// rate-limit period) or asks for the status of the player's current test and
// confirms, leaves or keeps it. The current test, the history of tests left
// and the register bookkeeping are kept in the persistency service. The flow
// ends in one of four finishes, each reported through the app's callbacks and
// framework events; the game never waits for it.
//
//   auto abTest = std::make_shared<ABTestService>(onSuccess, onError, onExit, onCompleted);
//   ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IABTestService>(abTest));
//
// Client test implementations (ITestImpl) are handed in through the context
// "ctx/abservice" key "testimplementations"; with the STRICT policy only a test
// whose slug has one is accepted.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/analytics/abtest/ABTestAPI.h"
#include "framework/analytics/abtest/ABTestRecords.h"
#include "framework/core/abtest/IABTestService.h"
#include "framework/core/context/Context.h"
#include "framework/core/services/AbstractService.h"

namespace TarvellGames::Framework::Services::Database {
class IPersistencyService;
}
namespace TarvellGames::Framework::Services::User {
class IUserService;
}
namespace TarvellGames::Framework::Services::Analytics {
class IAnalyticsService;
}

namespace TarvellGames::Framework::Services::ABTest {

enum class EnumTestImplPolicy : int32_t {
  WEAK = 0,    // accept any offered test
  STRICT = 1,  // accept only a test whose slug has a registered implementation
};
const char* EnumTestImplPolicyName(EnumTestImplPolicy policy);

class ITestImpl {
 public:
  virtual ~ITestImpl() = default;
  virtual std::string TestSlug() const = 0;
  virtual void RegisterSuccessHandler(std::shared_ptr<ABTestInstanceData> instance) = 0;
  virtual void ExitTestHandler(const std::string& i_testKey) = 0;
};
using TestImplementations = std::vector<std::shared_ptr<ITestImpl>>;

class AbstractTestImpl : public ITestImpl {
 public:
  AbstractTestImpl() = default;
  explicit AbstractTestImpl(std::string slug) : testSlug_(std::move(slug)) {}
  std::string TestSlug() const override { return testSlug_; }

 private:
  std::string testSlug_;
};

class MockTestImpl : public AbstractTestImpl {
 public:
  MockTestImpl() : AbstractTestImpl("mock_test_impl_key") {}
  void RegisterSuccessHandler(std::shared_ptr<ABTestInstanceData>) override {}
  void ExitTestHandler(const std::string&) override {}
};

struct ABTestServiceConsts {
  static constexpr const char* CONTEXT = "ctx/abservice";
  static constexpr const char* KEY__SDK_VERSION = "SDKVersion";
  static constexpr const char* KEY__FORCE_DISABLE = "forcedisable";
  static constexpr const char* KEY__REGISTER_TEST_CALL_TIME_LIMIT = "registertestcalltimelimit";
  static constexpr const char* KEY__TEST_IMPLEMENTATION_POLICY = "testimplementationpolicy";
  static constexpr const char* KEY__TEST_IMPLEMENTATIONS = "testimplementations";
  static constexpr const char* KEY__TIMEOUT_VALUE = "abservicetimeoutvalue";
  static constexpr int64_t DEFAULT_REGISTER_TEST_CALL_TIME_LIMIT = 43200;
  static constexpr float DEFAULT_TIMEOUT_VALUE = 15.0f;

  static constexpr const char* EVENT_REGISTER_SUCCESS = "ab-register-test-success";
  static constexpr const char* EVENT_REGISTER_ERROR = "ab-register-test-error";
  static constexpr const char* EVENT_EXIT_TEST = "ab-exit-test";
  static constexpr const char* EVENT_BOOT_FLOW_COMPLETED = "ab-test-boot-flow-completed";
};

class ABTestServiceContextDef : public Context::ISubContextDef {
 public:
  void Init() override;
  bool Validate(std::string& i_reason) override;
};

class ABTestService : public AbstractService, public IABTestService {
 public:
  // Raises 10004 when any callback is missing.
  ABTestService(RegisterSuccessCallback onRegisterSuccess, RegisterErrorCallback onRegisterError,
                ExitTestCallback onExitTest, ABTestBootFlowCompletedCallback onBootFlowCompleted);
  // As above, over a given REST adapter (tests); the wake step keeps it.
  ABTestService(RegisterSuccessCallback onRegisterSuccess, RegisterErrorCallback onRegisterError,
                ExitTestCallback onExitTest, ABTestBootFlowCompletedCallback onBootFlowCompleted,
                std::shared_ptr<IABTestAPIAdapter> adapter);

  void Awake() override;
  void Start() override;
  void Destroy() override;

  std::shared_ptr<ABTestInstanceData> GetRegisteredTest() override;
  bool IsInABTest() override;
  bool IsABTestLoading() override { return isABTestLoading; }
  bool IsABTestLoaded() override { return isABTestLoaded; }
  bool ForceToExitCurrentTest() override;

  const ABTestConfigData* configData() const { return abTestServiceConfigData.get(); }
  const std::shared_ptr<IABTestAPIAdapter>& adapter() const { return adapter_; }

 private:
  void CallRegister();
  void OnRegisterSuccess(const std::shared_ptr<RegisterResponse>& response, const std::string& raw);
  void OnRegisterError(const std::shared_ptr<ErrorResponse>& error, const std::string& raw);
  void ForcedExitRejection(const std::string& testKey);
  void NotifyStatus(const std::string& testKey, const std::string& status, std::optional<std::string> reason);
  void OnNotifySuccess(const std::shared_ptr<NotifyStatusResponse>& response, const std::string& raw);
  void OnNotifyError(const std::string& raw);
  void OnGetTestStatusSuccess(const std::shared_ptr<GetTestStatusResponse>& response, const std::string& raw);
  void OnGetTestStatusError(const std::string& raw);

  void FinishSilently();
  void FinishWithSuccess();
  void FinishWithError(int code, const std::string& message);
  void FinishWithExitTest(const std::shared_ptr<ABTestInstanceData>& instance);
  void EndFlow(const char* line);
  void BootFlowCompleted();

  void MoveCurrentTestToHistory();
  void SetAnalyticsPayload();
  void ClearAnalyticsPayload();
  void PersistConfig();
  void PersistCurrentInstance();
  void PersistHistory();
  std::string ReadStoredText(const char* key);

  bool IsInForcedExitList(const std::string& key) const;
  std::shared_ptr<ITestImpl> FindImpl(const std::string& slug) const;
  EnumTestImplPolicy Policy() const;
  int64_t RegisterTimeLimit() const;
  std::string AppVersion() const;
  std::string BuildNumber() const;
  std::string UserId() const;

  std::shared_ptr<Database::IPersistencyService> persistenceService;
  std::shared_ptr<User::IUserService> userService;
  std::shared_ptr<Analytics::IAnalyticsService> analyticsService;
  ABTestUserData abTestUserData;
  std::shared_ptr<ABTestConfigData> abTestServiceConfigData;
  RegisterSuccessCallback onRegisterSuccessExternalHandler;
  RegisterErrorCallback onRegisterErrorExternalHandler;
  ExitTestCallback onExitTestExternalHandler;
  ABTestBootFlowCompletedCallback onABTestBootFlowCompletedExternalHandler;
  std::shared_ptr<IABTestAPIAdapter> adapter_;
  std::shared_ptr<IABTestAPIAdapter> givenAdapter_;
  bool isABTestLoading = false;
  bool isABTestLoaded = false;
  std::map<std::string, std::shared_ptr<ITestImpl>> testImplMap;
  // Handlers of calls still in flight hold this, so an answer after Destroy is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A client test whose variant key is the game's data variant: accepted, it
// stores the variant key under "data_ab", which the configuration loader reads
// at the next start; leaving the test removes it, so the default data returns.
class DataVariantTestImpl : public AbstractTestImpl {
 public:
  static constexpr const char* SLUG = "data_ab";
  static constexpr const char* PERSIST_KEY = "data_ab";

  explicit DataVariantTestImpl(std::shared_ptr<Database::IPersistencyService> store = nullptr,
                               std::string slug = SLUG);
  void RegisterSuccessHandler(std::shared_ptr<ABTestInstanceData> instance) override;
  void ExitTestHandler(const std::string& i_testKey) override;

 private:
  std::shared_ptr<Database::IPersistencyService> Store() const;
  std::shared_ptr<Database::IPersistencyService> store_;
};

}  // namespace TarvellGames::Framework::Services::ABTest
