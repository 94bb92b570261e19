/*
 * Fans each analytics call out to a list of adapters in list order. Awake reads the environment
 * and wakes the adapters, then Start starts them and sets isReady once all of them report ready.
 * Events, revenue and published notices pass through CheckIfReady and are dropped with a critical
 * line before that; the other calls skip the check. Null entries in the list are tolerated
 * throughout.
 */
#include "framework/analytics/service/AnalyticsService.h"

#include "framework/analytics/service/AnalyticsServiceConsts.h"
#include "framework/analytics/service/AttributionAdapter.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "framework/core/common/Format.h"
#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services::Analytics {

namespace {
std::vector<std::shared_ptr<IAnalyticsAdapter>> DefaultImplementations() {
  return {std::make_shared<TarvellAnalyticsAdapter>(), std::make_shared<AttributionAdapter>()};
}
}  // namespace

AnalyticsService::AnalyticsService() : AnalyticsService(DefaultImplementations()) {}

AnalyticsService::AnalyticsService(std::vector<std::shared_ptr<IAnalyticsAdapter>> implementations)
    : AbstractService(nullptr), implementations_(std::move(implementations)) {
  ServiceDependency(db);
  // Adapters get their back pointer here, before Awake or Start can run, so they may call
  // GetService from their first step on.
  for (const auto& adapter : implementations_)
    if (adapter) adapter->SetService(this);
}

// The comparison spares an adapter that has since been attached to another service: clearing its
// pointer would cut it off from its new owner.
AnalyticsService::~AnalyticsService() {
  // The adapters may outlive the service; they must not keep pointing at it.
  for (const auto& adapter : implementations_)
    if (adapter && adapter->GetService() == this) adapter->SetService(nullptr);
}

void AnalyticsService::Awake() {
  auto& context = Context::Context::GetInstance();
  if (!context.HasContext(AnalyticsServiceConsts::Context::NAME)) {
    logger.Critical("The context 'AnalyticsService' is not defined. Analytics Service will not be initialized.");
    return;
  }
  // Set before the adapters wake, so environment() already holds the configured value when their
  // Awake runs; without a configured value it becomes PRODUCTION.
  environment_ = context
                     .GetData<Core::TGEnvironment>(AnalyticsServiceConsts::Context::NAME,
                                                   AnalyticsServiceConsts::Context::KEY__ENVIRONMENT)
                     .value_or(Core::TGEnvironment::PRODUCTION);
  for (const auto& adapter : std::vector(implementations_))
    if (adapter) adapter->Awake();
}

void AnalyticsService::Start() {
  if (!ServiceLocator::Instance().HasService<Database::IPersistencyService>()) {
    logger.Critical("IPersistencyService is required for AnalyticsService. Please Boot this service first.");
    return;
  }
  for (const auto& adapter : std::vector(implementations_)) {
    if (!adapter) continue;
    adapter->Start();
    // The first adapter that is not ready ends the start: later ones are not started, and earlier
    // ones stay started. With the default pair, a failure of the first means the attribution
    // adapter's Start is not called. A list with no adapters passes, and the service becomes
    // ready.
    if (!adapter->IsReady()) {
      logger.Critical(Common::FormatComposite("'{0}' AnalyticsAdapter is not ready. Please check the Config.",
                                              {adapter->GetImplementationId()}));
      return;
    }
  }
  isReady = true;
}

void AnalyticsService::Destroy() {
  for (const auto& adapter : std::vector(implementations_))
    if (adapter) adapter->Destroy();
}

bool AnalyticsService::CheckIfReady() const {
  if (isReady) return true;
  logger.Critical("You cannot use this service, because it is not ready. Please make sure that is properly booted.");
  return false;
}

// Goes to one adapter instead of all. An empty id, an unknown id and an adapter that makes no such
// record all yield an empty any, so callers must test has_value before casting.
std::any AnalyticsService::CreateServerRevenueEvent(const std::string& i_implementation, int i_amount,
                                                    const std::optional<AnalyticsParameters>& i_parameters) {
  if (i_implementation.empty()) return {};
  auto adapter = GetImplementationById(i_implementation);
  return adapter ? adapter->CreateServerRevenueEvent(i_amount, i_parameters) : std::any();
}

// Readiness belongs to the service as a whole, so one adapter that failed to start holds back
// revenue and events from every other adapter too.
void AnalyticsService::TrackRevenue(int amount, const std::optional<AnalyticsParameters>& parameters) {
  if (!CheckIfReady()) return;
  for (const auto& adapter : std::vector(implementations_))
    if (adapter) adapter->TrackRevenue(amount, parameters);
}

void AnalyticsService::TrackEvent(const std::string& eventName, const std::optional<AnalyticsParameters>& eventData) {
  if (!CheckIfReady()) return;
  for (const auto& adapter : std::vector(implementations_))
    if (adapter) adapter->TrackEvent(eventName, eventData);
}

// Reaches the subscribers of implementationEventDelegate, not the adapter list; an adapter that
// did not subscribe hears nothing.
void AnalyticsService::PublishEvent(std::shared_ptr<AnalyticsImplementationEvent> e) {
  if (!CheckIfReady()) return;
  implementationEventDelegate_.Invoke(std::move(e));
}

// Works without readiness, so stored data can be deleted even when the start failed. The loop's
// copy of the list holds its own references, which keep the adapters alive until the loop ends.
void AnalyticsService::DestroyAnalyticsData() {
  for (const auto& adapter : std::vector(implementations_)) {
    Platform::Console::Log("------------------------------- delete 001");
    if (adapter) adapter->DestroyAnalyticsData();
  }
}

// Each adapter receives its own copy of the function; moving it would leave nothing for the next
// one.
void AnalyticsService::AddConfigFromContext(const std::string& key, std::function<std::string()> data) {
  for (const auto& adapter : std::vector(implementations_))
    if (adapter) adapter->AddConfigFromContext(key, data);
}

void AnalyticsService::RemoveConfigFromContext(const std::string& key) {
  for (const auto& adapter : std::vector(implementations_))
    if (adapter) adapter->RemoveConfigFromContext(key);
}

// With duplicate ids the earliest in the list wins.
std::shared_ptr<IAnalyticsAdapter> AnalyticsService::GetImplementationById(const std::string& id) const {
  for (const auto& adapter : implementations_)
    if (adapter && adapter->GetImplementationId() == id) return adapter;
  return nullptr;
}

}  // namespace TarvellGames::Framework::Services::Analytics
