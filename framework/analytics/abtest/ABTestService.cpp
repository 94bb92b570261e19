/*
 * Runs the A/B test flow at start-up: it restores the stored state, then asks the back end either
 * for a new test or for the status of the one the user is in, and ends in one of the finish
 * methods, which call the application's handlers and dispatch events. Awake has to run before
 * Start, since it creates the adapter and the records Start uses. The current test, history and
 * configuration live in memory and are written back after each change. Replies arrive later and
 * are ignored once Destroy has run.
 */
#include "framework/analytics/abtest/ABTestService.h"

#include <algorithm>

#include "framework/analytics/service/AnalyticsService.h"
#include "framework/app/CoreAppConsts.h"
#include "framework/app/TGApp.h"
#include "framework/app/common/StoredText.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/app/TGEnumNames.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "framework/core/utils/TimeUtils.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services::ABTest {

using Consts = ABTestServiceConsts;
using Core::EventSystem::EventDispatcher;
using Core::EventSystem::EventPayload;

// Used for log text; any value other than WEAK reads as STRICT.
const char* EnumTestImplPolicyName(EnumTestImplPolicy policy) {
  return policy == EnumTestImplPolicy::WEAK ? "WEAK" : "STRICT";
}

namespace {

// The records keep times as text, so the epoch number is turned into a decimal string.
std::string Now() { return std::to_string(Core::TimeUtils::GetEpochTimestamp()); }

Context::Context& Store() { return Context::Context::GetInstance(); }

// The bootstrap's app values, read from its context: the service runs after the
// bootstrap wrote them, and a missing one reads as empty.
std::string AppText(const char* key) {
  return Store().GetData<std::string>(Core::App::CoreAppConsts::Context::NAME, key).value_or("");
}
std::string AppId() { return AppText(Core::App::CoreAppConsts::Context::KEY__TG_APP_ID); }
std::string AppPlatform() { return AppText(Core::App::CoreAppConsts::Context::KEY__PLATFORM_STR); }

}  // namespace

// ---- context definition ----

void ABTestServiceContextDef::Init() {
  // Only the SDK version is put in here; the other keys are optional settings, and their readers
  // fall back to defaults.
  Context::ContextBuilder::Create()
      .BeginContext(Consts::CONTEXT)
      .PutData(Consts::KEY__SDK_VERSION, std::string(ABTestConsts::SDK_VERSION));
}

// Collects every problem before answering, so one run reports them all. The reason text is filled
// in even when the result is true; only the return value tells whether the context is valid.
bool ABTestServiceContextDef::Validate(std::string& i_reason) {
  const auto& store = Store();
  if (!store.HasContext(Consts::CONTEXT)) {
    i_reason = std::string("Context ") + Consts::CONTEXT + "is missing.";
    return false;
  }
  std::string problems;
  const auto version = store.GetData<std::string>(Consts::CONTEXT, Consts::KEY__SDK_VERSION);
  if (!version || version->empty()) problems += std::string("Missing:") + Consts::KEY__SDK_VERSION + ",";
  // An optional key may be absent, but if it is there its value has to have the expected type. A
  // typed read that yields nothing for a present key means a wrong type and is reported as
  // Invalid.
  auto presentButNot = [&](const char* key, auto typed) {
    if (store.ContainsData(Consts::CONTEXT, key) && !typed) problems += std::string("Invalid:") + key + ",";
  };
  presentButNot(Consts::KEY__REGISTER_TEST_CALL_TIME_LIMIT,
                store.GetData<int64_t>(Consts::CONTEXT, Consts::KEY__REGISTER_TEST_CALL_TIME_LIMIT).has_value());
  presentButNot(Consts::KEY__FORCE_DISABLE, store.GetData<bool>(Consts::CONTEXT, Consts::KEY__FORCE_DISABLE).has_value());
  presentButNot(Consts::KEY__TEST_IMPLEMENTATIONS,
                store.GetData<TestImplementations>(Consts::CONTEXT, Consts::KEY__TEST_IMPLEMENTATIONS).has_value());
  i_reason = std::string("Problem on context parameters : [") + Consts::CONTEXT + "]: " + problems;
  return problems.empty();
}

// ---- construction and lifecycle ----

ABTestService::ABTestService(RegisterSuccessCallback onRegisterSuccess, RegisterErrorCallback onRegisterError,
                             ExitTestCallback onExitTest, ABTestBootFlowCompletedCallback onBootFlowCompleted)
    : ABTestService(std::move(onRegisterSuccess), std::move(onRegisterError), std::move(onExitTest),
                    std::move(onBootFlowCompleted), nullptr) {}

// A null adapter is allowed and makes Awake build the REST adapter; a given one replaces it, and
// the time-out setting then has no effect.
ABTestService::ABTestService(RegisterSuccessCallback onRegisterSuccess, RegisterErrorCallback onRegisterError,
                             ExitTestCallback onExitTest, ABTestBootFlowCompletedCallback onBootFlowCompleted,
                             std::shared_ptr<IABTestAPIAdapter> adapter)
    : AbstractService(std::make_shared<ABTestServiceContextDef>()),
      onRegisterSuccessExternalHandler(std::move(onRegisterSuccess)),
      onRegisterErrorExternalHandler(std::move(onRegisterError)),
      onExitTestExternalHandler(std::move(onExitTest)),
      onABTestBootFlowCompletedExternalHandler(std::move(onBootFlowCompleted)),
      givenAdapter_(std::move(adapter)) {
  // All four handlers are required. Failing here, at construction, shows a missing one before any
  // flow has started.
  if (!onRegisterSuccessExternalHandler || !onRegisterErrorExternalHandler || !onExitTestExternalHandler ||
      !onABTestBootFlowCompletedExternalHandler)
    throw Core::TGExceptionHelper::CreateException(Core::TGCoreErrors::SDK_NOT_CONFIGURED_PROPERLY_TO_RUN,
                                                   Common::Type::Of<Core::App::TGApp>(),
                                                   {Common::Type::Of<ABTestService>().FullName()});
  // The methods below test these services for null before using them, so without persistence
  // nothing is stored, and without a user service the user ID is empty.
  ServiceDependency(persistenceService);
  ServiceDependency(userService);
  ServiceDependency(analyticsService);
}

void ABTestService::Awake() {
  // Implementations are looked up by slug. Null entries are skipped, and of two with the same slug
  // the later one wins.
  if (auto impls = Store().GetData<TestImplementations>(Consts::CONTEXT, Consts::KEY__TEST_IMPLEMENTATIONS)) {
    for (const auto& impl : *impls)
      if (impl) testImplMap[impl->TestSlug()] = impl;
    logger.Info("Read KEY__TEST_IMPLEMENTATIONS from context with " + std::to_string(impls->size()) +
                " implementations.");
  }
  isABTestLoading = isABTestLoaded = false;
  const float timeout =
      Store().GetData<float>(Consts::CONTEXT, Consts::KEY__TIMEOUT_VALUE).value_or(Consts::DEFAULT_TIMEOUT_VALUE);
  adapter_ = givenAdapter_ ? givenAdapter_ : std::make_shared<TarvellGamesABTestAPIAdapter>(timeout);

  // A configuration already in memory is kept if nothing is stored or the stored text cannot be
  // read; otherwise the stored one replaces it. Later code uses the pointer without a null check,
  // so it has to be set here.
  if (!abTestServiceConfigData) abTestServiceConfigData = std::make_shared<ABTestConfigData>();
  const std::string configText = ReadStoredText(ABTestConsts::PERSIST_KEY_CONFIG);
  if (!configText.empty()) {
    if (auto parsed = ABTestConfigData::FromJsonText(configText)) {
      abTestServiceConfigData = parsed;
      logger.Info("Local persisted ab test service configuration data read [" + configText + "]");
    } else {
      // Treated as never registered: the flow registers again.
      ::Platform::Console::LogWarning("ABTestService: the stored configuration cannot be read; it starts anew");
    }
  }

  // Resets the history as well; that is read from storage only when a test is left, in
  // MoveCurrentTestToHistory.
  abTestUserData = ABTestUserData{};
  const std::string instanceText = ReadStoredText(ABTestConsts::PERSIST_KEY_CURRENT_TEST);
  // PersistCurrentInstance writes the text "null" when there is no test. Parsing it would give no
  // record, so without this check an ordinary start would log the warning.
  if (!instanceText.empty() && instanceText != "null") {
    if (auto parsed = ABTestInstanceData::FromJsonText(instanceText)) {
      abTestUserData.currentInstance = parsed;
      logger.Info("Local persisted test instance data read [" + instanceText + "]");
    } else {
      ::Platform::Console::LogWarning("ABTestService: the stored current test cannot be read; treated as none");
    }
  }
}

// Picks one of four ways: disabled, already in a test, register now, or throttled. The disabled
// and throttled ways finish at once without a server call; the other two finish when a reply comes
// in.
void ABTestService::Start() {
  isABTestLoading = true;
  if (Store().GetData<bool>(Consts::CONTEXT, Consts::KEY__FORCE_DISABLE).value_or(false)) {
    isABTestLoaded = true;
    logger.Info("AB test service forced to disable by the application...");
    // A disabled service still completes the boot flow, so an application waiting for that signal
    // can go on. The stored test is left as it is.
    FinishSilently();
    return;
  }
  isABTestLoaded = false;
  if (const auto& current = abTestUserData.currentInstance) {
    logger.Info("User is already in an AB test, skipping AB Test service \"register\" API call. [TestKey:" +
                current->TestKey + " | VariantKey:" + current->VariantKey + "]");
    // An accepted test is put into the analytics configuration before the reply, so it is already
    // there while the status call runs. A test that is only ASSIGNED waits for its confirmation.
    if (current->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_ACCEPTED) SetAnalyticsPayload();
    // The callbacks hold only a weak pointer to the flag. If Destroy replaces the flag before the
    // reply, lock() gives null and the members are not touched.
    std::weak_ptr<bool> alive = alive_;
    adapter_->GetTestStatus(
        GetTestStatusRequest(AppId(), AppVersion(),
                             AppPlatform(), UserId(), current->TestKey),
        [this, alive](std::shared_ptr<GetTestStatusResponse> response, const std::string& raw) {
          if (alive.lock()) OnGetTestStatusSuccess(response, raw);
        },
        [this, alive](std::shared_ptr<ErrorResponse>, const std::string& raw) {
          if (alive.lock()) OnGetTestStatusError(raw);
        });
    return;
  }
  const int64_t now = Core::TimeUtils::GetEpochTimestamp();
  const int64_t last = abTestServiceConfigData->LastRegisterCalledTimestamp;
  const int64_t limit = RegisterTimeLimit();
  // The -1 test lets a user who has never registered through whatever the limit is. Otherwise a
  // full limit has to have passed: with last 1000 and limit 600, a start at 1200 is throttled for
  // another 1000 + 600 - 1200 = 400 seconds, and one at 1600 registers.
  if (last == -1 || now - last >= limit) {
    logger.Info(
        std::string("User is not in an AB test, calling AB Test service \"register\" API call! [SDK Test "
                    "Implementaiton policy: ") +
        EnumTestImplPolicyName(Policy()) + "]");
    CallRegister();
    return;
  }
  logger.Info("AB test register call is throttled (for another " + std::to_string(last + limit - now) +
              " seconds)...");
  FinishSilently();
}

void ABTestService::Destroy() {
  *alive_ = false;
  // Dropping the old flag is what cuts off pending replies: this was its only strong owner, so the
  // weak pointers in the callbacks expire. The new flag serves callbacks created if the service is
  // awakened again.
  alive_ = std::make_shared<bool>(true);
  persistenceService.reset();
  userService.reset();
  analyticsService.reset();
  onRegisterSuccessExternalHandler = nullptr;
  onRegisterErrorExternalHandler = nullptr;
  onExitTestExternalHandler = nullptr;
  onABTestBootFlowCompletedExternalHandler = nullptr;
  adapter_.reset();
  isABTestLoading = isABTestLoaded = false;
}

// ---- queries ----

std::shared_ptr<ABTestInstanceData> ABTestService::GetRegisteredTest() { return abTestUserData.currentInstance; }

// True for an ASSIGNED test as well, before the back end has confirmed it.
bool ABTestService::IsInABTest() {
  return abTestUserData.currentInstance && !abTestUserData.currentInstance->TestKey.empty();
}

// ---- register ----

void ABTestService::CallRegister() {
  // Without a user service the user counts as an existing one.
  const bool firstInstall = userService && userService->IsFirstInstall();
  RegisterRequest request(AppId(), AppVersion(),
                          AppPlatform(), UserId(),
                          firstInstall ? ABTestConsts::USER_TYPE_NEW_USER : ABTestConsts::USER_TYPE_EXISTING_USER);
  std::weak_ptr<bool> alive = alive_;
  adapter_->Register(
      request,
      [this, alive](std::shared_ptr<RegisterResponse> response, const std::string& raw) {
        if (alive.lock()) OnRegisterSuccess(response, raw);
      },
      [this, alive](std::shared_ptr<ErrorResponse> error, const std::string& raw) {
        if (alive.lock()) OnRegisterError(error, raw);
      });
  // The time is saved when the call is made, not when it succeeds, so a failed register also
  // counts towards the throttle and is not repeated at every start.
  abTestServiceConfigData->LastRegisterCalledTimestamp = Core::TimeUtils::GetEpochTimestamp();
  PersistConfig();
}

// Decides what becomes of the test handed out. It is turned down if the user is already in a test,
// was forced out of this one, has no implementation for it under the STRICT policy, or got no
// variant data. Otherwise it becomes the current test, either at once or after a confirming notify
// call. A reply without a usable test ends in an INVALID_JSON error.
void ABTestService::OnRegisterSuccess(const std::shared_ptr<RegisterResponse>& response, const std::string& raw) {
  logger.Info("Register API call returned SUCCESS. [" + raw + "]");
  const auto testData = response ? response->TestData : nullptr;
  // The test already held wins over the new one, which is rejected as ALREADY_IN_TEST.
  if (abTestUserData.currentInstance) {
    const std::string key = testData ? testData->TestKey : std::string();
    if (IsInForcedExitList(key)) {
      ForcedExitRejection(key);
      return;
    }
    NotifyStatus(key, ABTestConsts::INSTANCE_STATUS_REJECTED, std::string(ABTestConsts::REJECT_ALREADY_IN_TEST));
    // Only an accepted test finishes the flow here. For an ASSIGNED one the flow stays open, and
    // the notify reply closes it.
    if (abTestUserData.currentInstance->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_ACCEPTED) {
      SetAnalyticsPayload();
      FinishSilently();
    }
    return;
  }
  if (response && response->ResponseStatus == "ok") {
    if (!testData) {
      FinishWithError(ABTestConsts::ERROR_INVALID_JSON, ABTestConsts::REJECT_INVALID_JSON);
      return;
    }
    if (!testData->TestKey.empty()) {
      const std::string& key = testData->TestKey;
      if (IsInForcedExitList(key)) {
        ForcedExitRejection(key);
        return;
      }
      // WEAK admits every test, even one without a slug. STRICT admits only tests whose slug was
      // registered in Awake.
      const bool admitted = Policy() == EnumTestImplPolicy::WEAK ||
                            (!testData->TestSlug.empty() && testImplMap.count(testData->TestSlug) != 0);
      if (!admitted) {
        NotifyStatus(key, ABTestConsts::INSTANCE_STATUS_REJECTED,
                     std::string(ABTestConsts::REJECT_NO_CLIENT_TEST_INSTANCE_IMPL));
        FinishWithError(ABTestConsts::ERROR_NO_CLIENT_TEST_INSTANCE_IMPL, ABTestConsts::REJECT_NO_CLIENT_TEST_INSTANCE_IMPL);
        return;
      }
      // Only a missing or null variant fails here; an empty object {} passes.
      if (!testData->VariantData) {
        NotifyStatus(key, ABTestConsts::INSTANCE_STATUS_REJECTED, std::string(ABTestConsts::REJECT_INVALID_VARIANT));
        FinishWithError(ABTestConsts::ERROR_INVALID_VARIANT, ABTestConsts::REJECT_INVALID_VARIANT);
        return;
      }
      // Works on a copy, so the register time, version and build number set below do not change
      // the record inside the response.
      auto current = testData->Clone();
      current->RegisterTimestamp = Now();
      current->RegisterAppVersion = AppVersion();
      current->RegisterBuildNumber = BuildNumber();
      abTestUserData.currentInstance = current;
      // The back end already counts the user as accepted, so no notify call is needed and the flow
      // finishes at once.
      if (testData->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_ACCEPTED) {
        PersistCurrentInstance();
        // The test is taken on here, so its implementation hears of it as on the confirmed path.
        if (auto impl = FindImpl(current->TestSlug)) impl->RegisterSuccessHandler(current);
        SetAnalyticsPayload();
        FinishWithSuccess();
      } else {
        // Stored as ASSIGNED before the notify call goes out. If the app closes before the reply,
        // the next start finds the test, and a PUBLISHED status makes OnGetTestStatusSuccess send
        // ACCEPTED again.
        current->TestInstanceStatus = ABTestConsts::INSTANCE_STATUS_ASSIGNED;
        PersistCurrentInstance();
        NotifyStatus(key, ABTestConsts::INSTANCE_STATUS_ACCEPTED, std::nullopt);
      }
      return;
    }
  }
  // Reached when the reply's status is not "ok" or there is no test key. The back end is told only
  // if there is a key to name; the application gets the error in both cases.
  if (testData && !testData->TestKey.empty())
    NotifyStatus(testData->TestKey, ABTestConsts::INSTANCE_STATUS_REJECTED,
                 std::string(ABTestConsts::REJECT_INVALID_JSON));
  FinishWithError(ABTestConsts::ERROR_INVALID_JSON, ABTestConsts::REJECT_INVALID_JSON);
}

// Answers a test the user was forced out of earlier. The key stays listed until a REJECTED reply
// removes it in OnNotifySuccess, so a failed call is tried again the next time the test is handed
// out.
void ABTestService::ForcedExitRejection(const std::string& testKey) {
  logger.Info("Client forced to exit registered test before, so sending REJECTED status");
  NotifyStatus(testKey, ABTestConsts::INSTANCE_STATUS_REJECTED,
               std::string(ABTestConsts::REJECT_CLIENT_FORCED_TO_REJECT));
  // Shares its error code with the missing implementation case; only the message tells the two
  // apart.
  FinishWithError(ABTestConsts::ERROR_NO_CLIENT_TEST_INSTANCE_IMPL, ABTestConsts::REJECT_CLIENT_FORCED_TO_REJECT);
}

void ABTestService::OnRegisterError(const std::shared_ptr<ErrorResponse>& error, const std::string& raw) {
  logger.Info("Register API call returned ERROR. [" + raw + "]");
  // Without an error record the application gets code 10000 and the message UNKNOWN.
  FinishWithError(error ? error->ErrorCode : 10000, error ? error->ErrorMessage : std::string("UNKNOWN"));
}

// ---- notify and status ----

void ABTestService::NotifyStatus(const std::string& testKey, const std::string& status,
                                 std::optional<std::string> reason) {
  NotifyStatusRequest request(AppId(), AppVersion(),
                              AppPlatform(), UserId(), testKey, status,
                              std::move(reason));
  std::weak_ptr<bool> alive = alive_;
  adapter_->NotifyStatus(
      request,
      [this, alive](std::shared_ptr<NotifyStatusResponse> response, const std::string& raw) {
        if (alive.lock()) OnNotifySuccess(response, raw);
      },
      [this, alive](std::shared_ptr<ErrorResponse>, const std::string& raw) {
        if (alive.lock()) OnNotifyError(raw);
      });
}

void ABTestService::OnNotifySuccess(const std::shared_ptr<NotifyStatusResponse>& response, const std::string& raw) {
  logger.Info("NotifyStatus API call returned SUCCESS. [" + raw + "]");
  const auto& current = abTestUserData.currentInstance;
  // The reply has to name the current test, so a late answer about another test cannot confirm
  // this one.
  if (response && current && response->ResponseStatus == "ok" && response->TestKey == current->TestKey &&
      response->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_ACCEPTED) {
    // The new status is stored before the implementation and the application hear of it, so both
    // see an accepted test.
    current->TestInstanceStatus = ABTestConsts::INSTANCE_STATUS_ACCEPTED;
    PersistCurrentInstance();
    if (auto impl = FindImpl(current->TestSlug)) impl->RegisterSuccessHandler(current);
    SetAnalyticsPayload();
    FinishWithSuccess();
    return;
  }
  // The back end has now taken the rejection, so the key no longer needs to be remembered. Replies
  // for keys that are not listed change nothing.
  if (response && response->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_REJECTED &&
      abTestServiceConfigData->ForcedExitButNotNotifiedTestKeyList) {
    auto& list = *abTestServiceConfigData->ForcedExitButNotNotifiedTestKeyList;
    auto it = std::find(list.begin(), list.end(), response->TestKey);
    if (it != list.end()) {
      logger.Info(
          "Force to exit successfully notified successfully, removing from ForcedExitButNotNotifiedTestKeyList.(" +
          std::to_string(it - list.begin()) + ")");
      list.erase(it);
      PersistConfig();
    }
  }
  // Keeps the flow from finishing twice. After FinishWithError, for example, isABTestLoaded is
  // already true when the reply to the rejection comes in, so nothing more is reported.
  if (!isABTestLoaded) FinishSilently();
}

// A failed notify call leaves the test as it was: an ASSIGNED one stays stored and is confirmed at
// a later start.
void ABTestService::OnNotifyError(const std::string& raw) {
  logger.Info("NotifyStatus API call returned ERROR. [" + raw + "]");
  if (!isABTestLoaded) FinishSilently();
}

void ABTestService::OnGetTestStatusSuccess(const std::shared_ptr<GetTestStatusResponse>& response,
                                           const std::string& raw) {
  logger.Info("GetTestStatus API call returned SUCCESS. [" + raw + "]");
  const std::string status = response ? response->TestStatus : std::string();
  // Copied, not referenced, because MoveCurrentTestToHistory clears the member while this method
  // still needs the test.
  const auto current = abTestUserData.currentInstance;
  if (status == ABTestConsts::TEST_STATUS_PUBLISHED) {
    // Still ASSIGNED means an earlier confirmation did not get through, so it is sent again and
    // its reply finishes the flow.
    if (current && current->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_ASSIGNED)
      NotifyStatus(current->TestKey, ABTestConsts::INSTANCE_STATUS_ACCEPTED, std::nullopt);
    else
      FinishSilently();
    return;
  }
  if ((status == ABTestConsts::TEST_STATUS_ABORTED || status == ABTestConsts::TEST_STATUS_USERS_RELEASED) && current) {
    // Names the user: kept out of the info level.
    logger.Debug("Test this user currently in changed status to " + status + ". So releasing user \"" + UserId() +
                 "\" from test \"" + current->TestKey + "\"");
    // Cleared before the test goes, and the clone is taken before the move, so the exit handlers
    // still receive the test that was left.
    ClearAnalyticsPayload();
    auto left = current->Clone();
    MoveCurrentTestToHistory();
    FinishWithExitTest(left);
    return;
  }
  // Any other status, for example STOPPED or an empty one, keeps the user in the test.
  SetAnalyticsPayload();
  FinishSilently();
}

// A failed status call does not release the user; the stored test goes on as before.
void ABTestService::OnGetTestStatusError(const std::string& raw) {
  logger.Info("GetTestStatus API call returned ERROR. [" + raw + "]");
  const auto& current = abTestUserData.currentInstance;
  if (current && current->TestInstanceStatus == ABTestConsts::INSTANCE_STATUS_ACCEPTED) SetAnalyticsPayload();
  FinishSilently();
}

// ---- finishes ----

void ABTestService::EndFlow(const char* line) {
  logger.Info(line);
  isABTestLoading = false;
  isABTestLoaded = true;
}

// The last step of every finish, after the specific handler and event. The null check matters
// because Destroy clears the handlers.
void ABTestService::BootFlowCompleted() {
  if (onABTestBootFlowCompletedExternalHandler) onABTestBootFlowCompletedExternalHandler();
  EventDispatcher::DispatchEvent(Consts::EVENT_BOOT_FLOW_COMPLETED);
}

void ABTestService::FinishSilently() {
  EndFlow("Finishing AB Test flow with silently");
  BootFlowCompleted();
}

void ABTestService::FinishWithSuccess() {
  EndFlow("Finishing AB Test flow with success");
  // Holding its own pointer gives the handler and the event the same instance, even if the handler
  // leaves the test. This is the live record, not a copy.
  auto current = abTestUserData.currentInstance;
  if (onRegisterSuccessExternalHandler) onRegisterSuccessExternalHandler(current);
  EventDispatcher::DispatchEvent(Consts::EVENT_REGISTER_SUCCESS, EventPayload{{"testInstanceData", current}});
  BootFlowCompleted();
}

void ABTestService::FinishWithError(int code, const std::string& message) {
  EndFlow("Finishing AB Test flow with error");
  if (onRegisterErrorExternalHandler) onRegisterErrorExternalHandler(code, message);
  EventDispatcher::DispatchEvent(Consts::EVENT_REGISTER_ERROR,
                                 EventPayload{{"errorCode", code}, {"errorMessage", message}});
  BootFlowCompleted();
}

// Tells the test's own implementation first, then the application, then event listeners. A null
// instance skips the implementation and passes an empty key.
void ABTestService::FinishWithExitTest(const std::shared_ptr<ABTestInstanceData>& instance) {
  EndFlow("Finishing AB Test flow with exit test");
  const std::string key = instance ? instance->TestKey : std::string();
  if (instance)
    if (auto impl = FindImpl(instance->TestSlug)) impl->ExitTestHandler(key);
  if (onExitTestExternalHandler) onExitTestExternalHandler(key, std::nullopt);
  EventDispatcher::DispatchEvent(Consts::EVENT_EXIT_TEST, EventPayload{{"testInstance", instance}});
  BootFlowCompleted();
}

// ---- force exit and history ----

bool ABTestService::ForceToExitCurrentTest() {
  logger.Info("Trying to force client to exit current test...");
  const auto current = abTestUserData.currentInstance;
  if (!current) return true;
  const std::string key = current->TestKey;
  logger.Info("User found on test \"" + key + "\"");
  auto& list = abTestServiceConfigData->ForcedExitButNotNotifiedTestKeyList;
  if (!list) list.emplace();
  if (std::find(list->begin(), list->end(), key) != list->end()) return true;
  // The key is stored before the call goes out and removed only once the call succeeds. If it
  // fails or the app closes first, the key stays and ForcedExitRejection turns the test down when
  // it is offered again.
  list->push_back(key);
  PersistConfig();

  NotifyStatusRequest request(AppId(), AppVersion(),
                              AppPlatform(), UserId(), key,
                              ABTestConsts::INSTANCE_STATUS_REJECTED,
                              std::string(ABTestConsts::REJECT_CLIENT_FORCED_TO_REJECT));
  std::weak_ptr<bool> alive = alive_;
  adapter_->NotifyStatus(
      request,
      [this, alive, key](std::shared_ptr<NotifyStatusResponse>, const std::string&) {
        if (!alive.lock()) return;
        logger.Info("Server call for force exit current test test  \"" + key + "\" completed with success...");
        auto& keys = abTestServiceConfigData->ForcedExitButNotNotifiedTestKeyList;
        if (!keys) return;
        // Searched by key again, since the list may have changed between the call and its reply.
        auto it = std::find(keys->begin(), keys->end(), key);
        if (it == keys->end()) return;
        keys->erase(it);
        PersistConfig();
      },
      [this, alive, key](std::shared_ptr<ErrorResponse>, const std::string& raw) {
        if (!alive.lock()) return;
        logger.Info("Server call for force exit current test test  \"" + key + "\" completed with error... [" + raw +
                    "]");
      });

  // Tracked before the payload is cleared and the test is dropped.
  if (analyticsService)
    analyticsService->TrackEvent("abtest_forced_exit",
                                 Analytics::AnalyticsParameters{{"kestrun_id", UserId()}, {"test_key", key}});
  ClearAnalyticsPayload();
  MoveCurrentTestToHistory();
  return true;
}

// Adds the current test to the stored history with the present time, version and build as its
// leave values, then clears it. Does nothing without a current test.
void ABTestService::MoveCurrentTestToHistory() {
  const auto current = abTestUserData.currentInstance;
  if (!current) return;
  // The stored list replaces the one in memory, so the new entry is appended to what earlier
  // sessions saved. Unreadable text is overwritten by PersistHistory below.
  const std::string text = ReadStoredText(ABTestConsts::PERSIST_KEY_HISTORY);
  if (!text.empty()) {
    if (auto parsed = ABTestInstanceHistoryData::ListFromJsonText(text)) {
      abTestUserData.historyData = std::move(*parsed);
      logger.Info("Local persisted test instance history data read [" + text + "]");
    } else {
      ::Platform::Console::LogWarning("ABTestService: the stored test history cannot be read; it starts anew");
    }
  }
  if (!abTestUserData.historyData) abTestUserData.historyData.emplace();
  abTestUserData.historyData->push_back(
      std::make_shared<ABTestInstanceHistoryData>(current->Clone(), Now(), AppVersion(), BuildNumber()));
  abTestUserData.currentInstance = nullptr;
  PersistCurrentInstance();
  PersistHistory();
}

// ---- analytics payload ----

void ABTestService::SetAnalyticsPayload() {
  if (!abTestUserData.currentInstance) return;
  // The configuration calls are made on the concrete AnalyticsService. With another
  // implementation, or none, the cast gives null and nothing is set.
  auto analytics = std::dynamic_pointer_cast<Analytics::AnalyticsService>(analyticsService);
  if (!analytics) return;
  std::weak_ptr<bool> alive = alive_;
  // The callback reads the current test when it is called, not when it is added, so it follows
  // later changes and gives empty text once the test is left or the service is destroyed.
  analytics->AddConfigFromContext("test_key", [this, alive]() -> std::string {
    if (!alive.lock() || !abTestUserData.currentInstance) return "";
    return abTestUserData.currentInstance->TestKey;
  });
  analytics->AddConfigFromContext("variant_key", [this, alive]() -> std::string {
    if (!alive.lock() || !abTestUserData.currentInstance) return "";
    return abTestUserData.currentInstance->VariantKey;
  });
}

// Has to remove the same two names that SetAnalyticsPayload adds.
void ABTestService::ClearAnalyticsPayload() {
  auto analytics = std::dynamic_pointer_cast<Analytics::AnalyticsService>(analyticsService);
  if (!analytics) return;
  analytics->RemoveConfigFromContext("test_key");
  analytics->RemoveConfigFromContext("variant_key");
}

// ---- persistence ----

std::string ABTestService::ReadStoredText(const char* key) {
  // No service, an unreadable value and a value that is not text all give an empty string, which
  // callers take as nothing stored. Only the unreadable one is logged.
  if (!persistenceService) return "";
  const auto stored = Core::App::StoredText::Read(*persistenceService, key);
  if (stored.unreadable())
    ::Platform::Console::LogWarning(std::string("ABTestService: the stored value of ") + key +
                                    " cannot be read; treated as absent");
  return stored.isText() ? stored.text : std::string();
}

void ABTestService::PersistConfig() {
  const std::string text = abTestServiceConfigData->ToJsonText();
  if (persistenceService) persistenceService->SetString(ABTestConsts::PERSIST_KEY_CONFIG, text, true);
  logger.Info("Local persisted ab test service configuration data updated [" + text + "]");
}

void ABTestService::PersistCurrentInstance() {
  const auto& current = abTestUserData.currentInstance;
  // Writing "null" overwrites the old test, so a test that was left does not come back at the next
  // start.
  const std::string text = current ? current->ToJsonText() : std::string("null");
  if (persistenceService) persistenceService->SetString(ABTestConsts::PERSIST_KEY_CURRENT_TEST, text, true);
  logger.Info("Local persisted test instance data updated [" + text + "]");
}

void ABTestService::PersistHistory() {
  const std::string text = ABTestInstanceHistoryData::ToJsonText(
      abTestUserData.historyData.value_or(ABTestInstanceHistoryData::List{}));
  if (persistenceService) persistenceService->SetString(ABTestConsts::PERSIST_KEY_HISTORY, text, true);
  logger.Info("Local persisted test instance history data updated [" + text + "]");
}

// ---- helpers ----

bool ABTestService::IsInForcedExitList(const std::string& key) const {
  const auto& list = abTestServiceConfigData->ForcedExitButNotNotifiedTestKeyList;
  return list && std::find(list->begin(), list->end(), key) != list->end();
}

// Null is an ordinary result: under the WEAK policy a test may run without an implementation, so
// callers check before calling it.
std::shared_ptr<ITestImpl> ABTestService::FindImpl(const std::string& slug) const {
  if (slug.empty()) return nullptr;
  auto it = testImplMap.find(slug);
  return it == testImplMap.end() ? nullptr : it->second;
}

EnumTestImplPolicy ABTestService::Policy() const {
  // Read from the context at each call. STRICT is the default, so an application that sets no
  // policy takes only tests it implements.
  return Store()
      .GetData<EnumTestImplPolicy>(Consts::CONTEXT, Consts::KEY__TEST_IMPLEMENTATION_POLICY)
      .value_or(EnumTestImplPolicy::STRICT);
}

int64_t ABTestService::RegisterTimeLimit() const {
  return Store()
      .GetData<int64_t>(Consts::CONTEXT, Consts::KEY__REGISTER_TEST_CALL_TIME_LIMIT)
      .value_or(Consts::DEFAULT_REGISTER_TEST_CALL_TIME_LIMIT);
}

std::string ABTestService::AppVersion() const { return AppText(Core::App::CoreAppConsts::Context::KEY__BUNDLE_VERSION); }

std::string ABTestService::BuildNumber() const {
  const auto number =
      Store().GetData<int32_t>(Core::App::CoreAppConsts::Context::NAME, Core::App::CoreAppConsts::Context::KEY__BUNDLE_BUILD_NUMBER);
  // A missing build number is recorded as the text "-1".
  return std::to_string(number.value_or(-1));
}

std::string ABTestService::UserId() const { return userService ? userService->GetUserID() : std::string(); }

// ---- the data variant test ----

DataVariantTestImpl::DataVariantTestImpl(std::shared_ptr<Database::IPersistencyService> store, std::string slug)
    : AbstractTestImpl(std::move(slug)), store_(std::move(store)) {}

// A store given at construction wins. Otherwise the locator is asked at each call, so the service
// may be registered after this object is made; the callers handle a null result.
std::shared_ptr<Database::IPersistencyService> DataVariantTestImpl::Store() const {
  if (store_) return store_;
  return ServiceLocator::Instance().TryGetService<Database::IPersistencyService>();
}

// Saves only the variant key. Nothing switches in the running session, as the log line says.
void DataVariantTestImpl::RegisterSuccessHandler(std::shared_ptr<ABTestInstanceData> instance) {
  auto store = Store();
  if (!store || !instance) return;
  store->SetString(PERSIST_KEY, instance->VariantKey, true);
  ::Platform::Console::Log("ABTEST: data variant \"" + instance->VariantKey + "\" from the next start");
}

// Overwrites the value RegisterSuccessHandler saved. The test key argument is not needed, because
// a single stored value serves whichever test is current.
void DataVariantTestImpl::ExitTestHandler(const std::string&) {
  auto store = Store();
  if (!store) return;
  store->SetString(PERSIST_KEY, "", true);
  ::Platform::Console::Log("ABTEST: the default data from the next start");
}

}  // namespace TarvellGames::Framework::Services::ABTest
