/*
 * Passes analytics calls on to one TAnalytics object, which exists only after a successful start.
 * Start fills config from the app settings, the user service and the context, then builds the SDK
 * from it; as long as there is no SDK, events and revenue are dropped without a log line. Payload
 * additions are kept in config even then, and are passed to the SDK as well once it exists.
 * Destroy detaches from the service before it lets go of the SDK.
 */
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"

#include <filesystem>
#include <system_error>

#include "framework/analytics/service/AnalyticsService.h"
#include "framework/core/app/AppSettings.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"

namespace TarvellGames::Framework::Services::Analytics {

using Keys = AnalyticsServiceConsts::Context;

TarvellAnalyticsAdapter::TarvellAnalyticsAdapter() : config(true) {}

// The old subscription is cancelled first, so a change of service leaves at most one and a null
// service leaves none. The callback captures this, so the subscription must not outlive the
// adapter; Destroy passes null here to end it.
void TarvellAnalyticsAdapter::SetService(AnalyticsService* i_service) {
  implementationEvents_.Cancel();
  if (i_service)
    implementationEvents_ = i_service->implementationEventDelegate().Subscribe(
        [this](std::shared_ptr<AnalyticsImplementationEvent> e) { OnImplementationEventReceived(e); });
  AbstractAnalyticsAdapter::SetService(i_service);
}

// Null means that no such service or adapter was found. An adapter without a live SDK still gives
// a Counts, with running false and zeros.
std::optional<TarvellAnalyticsAdapter::Counts> TarvellAnalyticsAdapter::LoadedCounts() {
  auto service = std::dynamic_pointer_cast<AnalyticsService>(ServiceLocator::Instance().TryGetService<IAnalyticsService>());
  if (!service) return std::nullopt;
  auto adapter = std::dynamic_pointer_cast<TarvellAnalyticsAdapter>(service->GetImplementationById(IMPLEMENTATION_ID));
  if (!adapter) return std::nullopt;
  Counts counts;
  if (auto* sdk = adapter->sdk(); sdk && !sdk->destroyed()) {
    counts.running = true;
    counts.queued = sdk->buffer()->queuedCount();
    counts.sent = sdk->buffer()->sentCount();
    counts.dropped = sdk->buffer()->droppedCount();
    counts.session = sdk->sessionIndex().value_or(0);
  }
  return counts;
}

// A second call while sdk_ is set does nothing. If the constructor throws, sdk_ stays null and
// isReady is not set, so a later call reads the configuration again and retries.
void TarvellAnalyticsAdapter::Start() {
  if (sdk_) return;
  if (!SetConfigFromContext()) return;
  try {
    sdk_ = std::make_unique<TGAnalytics::SDK::TAnalytics>(config);
  } catch (const std::exception& e) {
    logger().Critical(std::string("The event SDK cannot start: ") + e.what());
    return;
  }
  isReady = true;
}

void TarvellAnalyticsAdapter::Destroy() {
  SetService(nullptr);
  // Quitting already ended the SDK (its scene object hears the quit first);
  // otherwise this ends its session and writes its buffer.
  sdk_.reset();
  isReady = false;
  AbstractAnalyticsAdapter::Destroy();
}

void TarvellAnalyticsAdapter::OnImplementationEventReceived(const std::shared_ptr<AnalyticsImplementationEvent>&) {}

std::any TarvellAnalyticsAdapter::CreateServerRevenueEvent(int i_amount,
                                                           const std::optional<AnalyticsParameters>& i_parameters) {
  if (!sdk_) return {};
  auto event = sdk_->CreateServerRevenueEvent(i_amount, i_parameters);
  // An empty std::any stands for "no record", so a caller can test has_value() and never unpacks a
  // null pointer.
  return event ? std::any(event) : std::any();
}

void TarvellAnalyticsAdapter::TrackRevenue(int i_amount, const std::optional<AnalyticsParameters>& i_parameters) {
  if (sdk_) sdk_->TrackRevenue(i_amount, i_parameters);
}

void TarvellAnalyticsAdapter::TrackEvent(const std::string& i_eventName,
                                         const std::optional<AnalyticsParameters>& i_eventData) {
  if (sdk_) sdk_->TrackEvent(i_eventName, i_eventData);
}

void TarvellAnalyticsAdapter::AddConfigFromContext(const std::string& i_key, std::function<std::string()> i_data) {
  // The SDK is served first, while i_data is still whole: the next line moves it away. A repeated
  // key replaces the earlier function.
  if (sdk_) sdk_->mutableConfig().PayloadAdditions.insert_or_assign(i_key, i_data);
  config.PayloadAdditions.insert_or_assign(i_key, std::move(i_data));
}

void TarvellAnalyticsAdapter::RemoveConfigFromContext(const std::string& i_key) {
  if (sdk_) sdk_->mutableConfig().PayloadAdditions.erase(i_key);
  config.PayloadAdditions.erase(i_key);
}

void TarvellAnalyticsAdapter::DestroyAnalyticsData() {
  Platform::Console::Log("------------------------------- delete 002");
  // The player asked for the data on the device to go: remove the SDK's local
  // store and buffer, whether or not the SDK ever ran in this process.
  if (sdk_) {
    // sdk_ is kept here, so a later Start returns at once and isReady stays false.
    sdk_->DestroyAnalyticsData();
    isReady = false;
  }
  TGAnalytics::SDK::TAnalytics::DeleteLocalFiles(false);
}

// The settings and user values go in first because the context reads below may override them; an
// optional key that is absent leaves them as they are.
bool TarvellAnalyticsAdapter::SetConfigFromContext() {
  config.SetApplicationVersion(Core::AppSettings::version());
  if (auto user = ServiceLocator::Instance().TryGetService<User::IUserService>()) {
    config.SetIDFA(user->GetIDFA());
    config.SetUserId(user->GetUserID());
  }
  if (!Context::Context::GetInstance().HasContext(Keys::NAME)) {
    logger().Critical("The context 'AnalyticsService' is not defined. Analytics Service will not be initialized.");
    return false;
  }
  // The chain stops at the first failed read. Fields read before it keep their new values, so
  // config can be partly updated when this returns false.
  if (!AbstractAnalyticsAdapter::SetConfigFromContext(config.ApplicationId, Keys::KEY__APPLICATION_ID,
                                                      ConfigOptions::Required) ||
      !AbstractAnalyticsAdapter::SetConfigFromContext(config.ApplicationVersion, Keys::KEY__APPLICATION_VERSION,
                                                      ConfigOptions::None) ||
      !AbstractAnalyticsAdapter::SetConfigFromContext(config.IDFA, Keys::KEY__IDFA, ConfigOptions::None) ||
      !AbstractAnalyticsAdapter::SetConfigFromContext(config.UserUniqueId, Keys::KEY__USER_UNIQUE_ID,
                                                      ConfigOptions::None) ||
      !AbstractAnalyticsAdapter::SetConfigFromContext(config.PayloadAdditions, Keys::KEY__PAYLOAD_EXTRAS,
                                                      ConfigOptions::None))
    return false;
  config.bufferType = Context::Context::GetInstance()
                          .GetData<TGAnalytics::SDK::BufferType>(Keys::NAME, Keys::KEY__BUFFER_TYPE)
                          .value_or(TGAnalytics::SDK::BufferType::SYNC);
  // Without a service the environment counts as unknown, which gives PROD; DEBUG needs DEVELOPMENT
  // or TEST.
  const auto environment = service ? service->environment() : Core::TGEnvironment::UNKNWON;
  const bool debug = environment == Core::TGEnvironment::DEVELOPMENT || environment == Core::TGEnvironment::TEST;
  config.SetMode(debug ? TGAnalytics::SDK::Mode::DEBUG : TGAnalytics::SDK::Mode::PROD);
  return true;
}

}  // namespace TarvellGames::Framework::Services::Analytics
