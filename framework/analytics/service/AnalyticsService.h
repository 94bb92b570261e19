#pragma once
// The framework's analytics service: every call is handed on to an ordered
// list of adapters, one per analytics back end. Events and revenue are refused
// (with a critical log line) until the start step has seen every adapter ready;
// payload additions, data deletion and server revenue records work regardless.
//
//   auto analytics = std::make_shared<AnalyticsService>();   // the default adapters
//   ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IAnalyticsService>(analytics));
//   analytics->AddConfigFromContext("ab_test", [] { return std::string("variant_b"); });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/analytics/service/IAnalyticsAdapter.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/app/TGEnums.h"
#include "framework/core/services/AbstractService.h"
#include "platform/core/Event.h"

namespace TarvellGames::Framework::Services::Database {
class IPersistencyService;
}

namespace TarvellGames::Framework::Services::Analytics {

class AnalyticsService : public AbstractService, public IAnalyticsService {
 public:
  using ImplementationEventDelegate = Platform::Event<std::shared_ptr<AnalyticsImplementationEvent>>;

  // The default adapters: the event SDK's, then the attribution SDK's.
  AnalyticsService();
  // These adapters, in this order (an empty list is allowed).
  explicit AnalyticsService(std::vector<std::shared_ptr<IAnalyticsAdapter>> implementations);
  ~AnalyticsService() override;

  void Awake() override;
  void Start() override;
  void Destroy() override;

  std::any CreateServerRevenueEvent(const std::string& i_implementation, int i_amount,
                                    const std::optional<AnalyticsParameters>& i_parameters) override;
  void TrackRevenue(int amount, const std::optional<AnalyticsParameters>& parameters) override;
  void TrackEvent(const std::string& eventName, const std::optional<AnalyticsParameters>& eventData) override;
  void PublishEvent(std::shared_ptr<AnalyticsImplementationEvent> e) override;
  void DestroyAnalyticsData() override;

  // Handed to every adapter; no readiness needed.
  void AddConfigFromContext(const std::string& key, std::function<std::string()> data);
  void RemoveConfigFromContext(const std::string& key);

  // The first adapter with that implementation id, or null.
  std::shared_ptr<IAnalyticsAdapter> GetImplementationById(const std::string& id) const;
  const std::vector<std::shared_ptr<IAnalyticsAdapter>>& implementations() const { return implementations_; }

  bool IsReady() const override { return isReady; }
  Core::TGEnvironment environment() const { return environment_; }
  void environment(Core::TGEnvironment value) { environment_ = value; }
  std::shared_ptr<Database::IPersistencyService> GetDB() const { return db; }

  // Adapters subscribe here to the notices of the other back ends.
  ImplementationEventDelegate& implementationEventDelegate() { return implementationEventDelegate_; }

 private:
  // False, with the critical line, while the service is not ready.
  bool CheckIfReady() const;

  ImplementationEventDelegate implementationEventDelegate_;
  Core::TGEnvironment environment_ = Core::TGEnvironment::UNKNWON;
  std::vector<std::shared_ptr<IAnalyticsAdapter>> implementations_;
  std::shared_ptr<Database::IPersistencyService> db;
  bool isReady = false;
};

}  // namespace TarvellGames::Framework::Services::Analytics
