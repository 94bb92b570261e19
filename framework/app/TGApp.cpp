/*
 * Starts the app core in two halves that can finish in either order. Init writes the contexts and
 * loads the core services; the boot event, heard by OnBootComplete, is the other half. Each half
 * sets its flag in the one shared State and calls CheckFlags, which goes on to Continue when both
 * are set: version tracking if enabled, the A/B test service, then the init-complete event. The
 * static getters read the core context and throw until Init has found the contexts they depend on.
 */
#include "framework/app/TGApp.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "framework/app/CoreAppConsts.h"
#include "framework/app/CoreAppContextInitializer.h"
#include "framework/app/identity/IDService.h"
#include "framework/app/identity/UserService.h"
#include "framework/app/versiontracker/TGAppVersionTracker.h"
#include "framework/core/context/Context.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/SqlitePrefsAdapter.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Core::App {

namespace {

using Logger::LogLevel;
using Logger::TGLogger;
using Services::ServiceBatch;
using Services::ServiceLocator;
using Keys = CoreAppConsts::Context;
namespace Ctx = Framework::Context;

constexpr const char* kBootEvent = "gdpr-boot-complete";
constexpr const char* kAnalyticsContext = "AnalyticsService";

struct State {
  // Set by Continue just before it sends the init-complete event, so a listener of that event
  // already sees Initialized() as true.
  bool initialized = false;
  bool ctxInitialized = false;
  // Kept because Continue may run from the boot event, after Init has returned.
  std::shared_ptr<const TGAppConfig> config;
  bool flagGDPRCompletedEventReceived = false;
  // Means that the core services are loaded, not that the start-up is over.
  bool flagTGAppCoreInitCompletedEventReceived = false;
  bool flagVersionTrackerEnabled = false;
  bool skipUsingFutureDatabaseAdapters = false;
  // Empty when nothing is subscribed; Init tests this so that a second attempt after a failed one
  // doesn't subscribe twice.
  std::string bootListener;  // the pending once-subscription to the boot event
  Logger::LogWriter logger;
};

State& S() {
  static State state;
  // Fetched on first use, and again after ResetForTests has put a fresh State in place.
  if (!state.logger.valid()) state.logger = TGLogger::GetLogWriter("TGApp");
  return state;
}

const Common::Type& AppType() {
  static const Common::Type type = Common::Type::Of<TGApp>();
  return type;
}

// "true"/"false" in any case, around white space; anything else is false.
bool ParseBool(std::string text) {
  // White space inside the word goes too, so " T rue " reads as true. The characters are taken as
  // unsigned char because isspace and tolower are undefined for negative values.
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == "true";
}

// Guards the getters: before the contexts are ready it throws, naming the constant that was asked
// for, such as "CoreAppConsts.Context.KEY__BUNDLE_ID".
void RequireContext(const char* constantName) {
  if (S().ctxInitialized) return;
  throw TGExceptionHelper::CreateException(TGCoreErrors::SERVICE_PARAMETERS_ARE_NOT_SET_IN_CONTEXT__ERROR_CODE,
                                           AppType(), {std::string("CoreAppConsts.Context.") + constantName});
}

// Asking too early throws, while a value absent from a ready context comes back as an empty
// optional, for which each getter picks its own answer.
template <class T>
std::optional<T> CoreValue(const char* key, const char* constantName) {
  RequireContext(constantName);
  return Ctx::Context::GetInstance().GetData<T>(Keys::NAME, key);
}

void ReadContextConfiguration() {
  State& s = S();
  const auto& context = Ctx::Context::GetInstance();
  if (auto text = context.GetData<std::string>(Keys::NAME, Keys::KEY__VERSION_TRACKING_ENABLED))
    s.flagVersionTrackerEnabled = ParseBool(*text);
  // The initializer writes this key as a bool, but a write keeps a value already there, so an
  // earlier writer may have left text instead. Both forms are read, the bool first; a value of any
  // other type counts as false.
  if (context.ContainsData(Keys::NAME, Keys::KEY__SKIP_USING_DATABASE_FUTURE_ADAPTERS)) {
    if (auto flag = context.GetData<bool>(Keys::NAME, Keys::KEY__SKIP_USING_DATABASE_FUTURE_ADAPTERS))
      s.skipUsingFutureDatabaseAdapters = *flag;
    else if (auto text = context.GetData<std::string>(Keys::NAME, Keys::KEY__SKIP_USING_DATABASE_FUTURE_ADAPTERS))
      s.skipUsingFutureDatabaseAdapters = ParseBool(*text);
    else
      s.skipUsingFutureDatabaseAdapters = false;
  }
  s.logger.Debug(std::string("SkipUsingFutureDatabaseAdapters: ") +
                 (s.skipUsingFutureDatabaseAdapters ? "True" : "False"));
}

// The platform preferences are always in the list and always first; the flag decides only whether
// the SQLite store follows them.
std::shared_ptr<Services::Database::PersistencyService> MakePersistencyService(bool skipShadowStore) {
  namespace Db = Services::Database;
  std::vector<std::shared_ptr<Db::IDataStoreAdapter>> stores{std::make_shared<Db::PlatformPrefsAdapter>(false, "")};
  if (!skipShadowStore) stores.push_back(std::make_shared<Db::SqlitePrefsAdapterFuture>());
  return std::make_shared<Db::PersistencyService>(std::move(stores));
}

void RunVersionTracker() {
  // The tracker keeps its own failures in; anything else it meets is logged so
  // that the start-up still completes.
  try {
    TGAppVersionTracker::Init();
    TGAppVersionTracker::Track();
  } catch (const std::exception& e) {
    S().logger.Critical(std::string("Version tracking failed: ") + e.what());
    ::Platform::Console::LogError(std::string("TGApp: version tracking failed: ") + e.what());
  }
}

// Experiments are optional: a service that cannot be made, woken or started
// is logged and left out, and the game starts on its defaults.
void LoadABTestService(const TGAppConfig& config) {
  // The factory call stands inside the try, so a failure to make the service is caught like a
  // failure to load it. The factory comes from the configuration and may throw anything, hence the
  // second, untyped catch.
  try {
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add(
        Common::Type::Of<Services::ABTest::IABTestService>(),
        config.ServiceFactories().MakeABTest(config.OnABTestRegisterSuccessCallback(),
                                             config.OnABTestRegisterFailCallback(), config.OnABTestExitTestCallback(),
                                             config.OnABTestBootFlowCompletedCallback())));
  } catch (const std::exception& e) {
    S().logger.Critical(std::string("The A/B test service failed to load and is left out: ") + e.what());
    ::Platform::Console::LogError(std::string("TGApp: the A/B test service failed to load and is left out: ") +
                                  e.what());
  } catch (...) {
    S().logger.Critical("The A/B test service failed to load and is left out.");
    ::Platform::Console::LogError("TGApp: the A/B test service failed to load and is left out.");
  }
}

void Continue() {
  State& s = S();
  s.logger.Log(LogLevel::Custom,
               "GDPR boot complete event received... continuing to initialize the TarvellGames Core App...",
               TGLogger::COLOR__YELLOW);
  if (s.flagVersionTrackerEnabled) RunVersionTracker();
  // The configuration can't be null here: the core flag is set only after Init has checked it, and
  // from then on Init returns before it would store another.
  LoadABTestService(*s.config);
  // Must come before the dispatch below: a listener that calls Init again then gets the
  // already-initialized answer and doesn't start a second run.
  s.initialized = true;
  s.logger.Log(LogLevel::Custom,
               "Starting initialization TarvellGames Core App ended successfully! " + std::string(29, '='),
               TGLogger::COLOR__GREEN);
  Framework::Core::EventSystem::EventDispatcher::DispatchEvent(CoreAppConsts::TGEvent::TGAPP_INIT_COMPLETE);
}

// Called at the end of each half, so whichever finishes last goes on. If the boot event arrives
// while Init is still loading services, the first flag is false and nothing happens yet; Init's
// own call then finds both set.
void CheckFlags() {
  const State& s = S();
  if (s.flagTGAppCoreInitCompletedEventReceived && s.flagGDPRCompletedEventReceived && !s.initialized) Continue();
}

void OnBootComplete(const std::string&, const Framework::Core::EventSystem::EventPayload*) {
  State& s = S();
  s.bootListener.clear();  // a once-listener: it is gone now
  // Recorded even when Init hasn't finished or has thrown, so a later successful Init needn't wait
  // for a second event.
  s.flagGDPRCompletedEventReceived = true;
  CheckFlags();
}

}  // namespace

// A call finds one of three states: start-up complete, core services loaded but boot event
// pending, or neither, which runs the full start. If the full start throws, the core flag stays
// false, so the next call begins again from the top with its own configuration.
void TGApp::Init(std::shared_ptr<const TGAppConfig> i_config, const ServiceBatch& /*additionalServices*/) {
  State& s = S();
  if (s.initialized) {
    // Loads nothing; a caller that subscribed before calling gets its answer.
    s.logger.Log(LogLevel::Custom, "TarvellGames Core App already initialized, skipping init this request!!!",
                 TGLogger::COLOR__GREEN);
    s.flagTGAppCoreInitCompletedEventReceived = true;
    Framework::Core::EventSystem::EventDispatcher::DispatchEvent(CoreAppConsts::TGEvent::TGAPP_INIT_COMPLETE);
    return;
  }
  if (s.flagTGAppCoreInitCompletedEventReceived) {
    // The core services are loaded: the pending boot event completes the
    // start-up once, for every caller.
    s.logger.Log(LogLevel::Custom,
                 "TarvellGames Core App is waiting for the GDPR boot event, skipping init this request!!!",
                 TGLogger::COLOR__YELLOW);
    CheckFlags();
    return;
  }

  s.logger.Log(LogLevel::Custom, "Starting initialization TarvellGames Core App " + std::string(49, '='),
               TGLogger::COLOR__GREEN);
  s.logger.Info("Starting TGErrorRepository...");
  TGErrorRepository::Start();
  // Subscribed before any service is loaded, so a boot event sent during the load isn't missed.
  if (s.bootListener.empty())
    s.bootListener = Framework::Core::EventSystem::EventDispatcher::AddEventListener(kBootEvent, OnBootComplete, true);
  s.config = i_config;

  // The null test comes first because the other two use the pointer. All three failures raise the
  // same error; the log line below singles out missing factories, which must be the cause if the
  // configuration itself is valid.
  if (!i_config || !i_config->Validate() || !i_config->ServiceFactories().complete()) {
    if (i_config && i_config->Validate())
      s.logger.Critical("The configuration lacks a factory of the analytics, data-policy or A/B test service.");
    throw TGExceptionHelper::CreateException(TGCoreErrors::SDK_NOT_CONFIGURED_PROPERLY_TO_RUN, AppType(),
                                             {AppType().FullName()});
  }
  const TGAppConfig& config = *i_config;

  s.logger.Info("Creating CoreApp context.");
  CoreAppContextInitializer::Run(config);
  // Has to follow the initializer, which writes the skip flag, and come before the persistency
  // service is made from it.
  ReadContextConfiguration();
  const auto& context = Ctx::Context::GetInstance();
  // The initializer begins only the core context, so the analytics context must exist before Init
  // is called. Without it this stays false, and the updater below throws through
  // TGApp::Environment(), before any service is loaded.
  s.ctxInitialized = context.HasContext(Keys::NAME) && context.HasContext(kAnalyticsContext);
  s.logger.Info("Updating necessary Core SDK contexts.");
  CoreSDKContextUpdater::Run();
  s.logger.Info(std::string("Starting core frameworks... [") + (s.ctxInitialized ? "True" : "False") + "]");

  const auto& factories = config.ServiceFactories();
  // Persistency, user and ID services are made here, analytics and data policy by the
  // configuration's factories, whose presence was checked above. The A/B test service isn't in the
  // batch: it waits for the boot event and is loaded by Continue.
  ServiceLocator::Instance().LoadServices(
      ServiceBatch()
          .Add<Services::Database::IPersistencyService>(MakePersistencyService(s.skipUsingFutureDatabaseAdapters))
          .Add<Services::User::IUserService>(std::make_shared<Services::User::UserService>())
          .Add(Common::Type::Of<Services::Analytics::IAnalyticsService>(), factories.MakeAnalytics())
          .Add<Services::IDService::IIDService>(std::make_shared<Services::IDService::IDService>())
          .Add(Common::Type::Of<Services::DataPolicy::IGDPRClientService>(),
               factories.MakeDataPolicy(config.OnDeleteDataFromDeviceCallback())));

  s.logger.Log(LogLevel::Custom, "Waiting for GDPR boot event...", TGLogger::COLOR__YELLOW);
  // Set only once LoadServices has returned, so Continue can't run on a half-loaded batch.
  s.flagTGAppCoreInitCompletedEventReceived = true;
  CheckFlags();
}

// Unlike the getters below, this doesn't need the contexts and can be asked before Init.
bool TGApp::Initialized() { return S().initialized; }

std::optional<std::string> TGApp::AppID() { return CoreValue<std::string>(Keys::KEY__TG_APP_ID, "KEY__TG_APP_ID"); }
std::optional<std::string> TGApp::AppVersion() {
  return CoreValue<std::string>(Keys::KEY__BUNDLE_VERSION, "KEY__BUNDLE_VERSION");
}
std::optional<std::string> TGApp::PlatformStr() {
  return CoreValue<std::string>(Keys::KEY__PLATFORM_STR, "KEY__PLATFORM_STR");
}
std::optional<std::string> TGApp::EnvironmentStr() {
  return CoreValue<std::string>(Keys::KEY__ENVIRONMENT_STR, "KEY__ENVIRONMENT_STR");
}
std::optional<std::string> TGApp::BundleID() { return CoreValue<std::string>(Keys::KEY__BUNDLE_ID, "KEY__BUNDLE_ID"); }
// The fallbacks here and below apply to a ready context that lacks the value; before that, the
// call throws.
TGPlatform TGApp::Platform() {
  return CoreValue<TGPlatform>(Keys::KEY__PLATFORM, "KEY__PLATFORM").value_or(TGPlatform::UNKNOWN);
}
TGEnvironment TGApp::Environment() {
  return CoreValue<TGEnvironment>(Keys::KEY__ENVIRONMENT, "KEY__ENVIRONMENT").value_or(TGEnvironment::UNKNWON);
}
// DEBUG appears only if the context holds no mode; a configuration that leaves the mode out is
// stored as PRODUCTION.
TGMode TGApp::RunMode() {
  return CoreValue<TGMode>(Keys::KEY__APP_RUN_MODE, "KEY__APP_RUN_MODE").value_or(TGMode::DEBUG);
}
int TGApp::AppBuildNumber() {
  return CoreValue<int32_t>(Keys::KEY__BUNDLE_BUILD_NUMBER, "KEY__BUNDLE_BUILD_NUMBER").value_or(-1);
}

void TGApp::ResetForTests() {
  State& s = S();
  // The listener is removed first because the new State forgets its id; left subscribed, it would
  // set the boot flag in the next test's state. Contexts and loaded services aren't touched here.
  if (!s.bootListener.empty())
    Framework::Core::EventSystem::EventDispatcher::RemoveEventListener(kBootEvent, s.bootListener);
  s = State();
}

}  // namespace TarvellGames::Framework::Core::App
