#pragma once
// Holds one instance of each long-lived service under its interface type. A
// batch is loaded in order: each service is woken, started and then registered
// before the next one, so a service can depend on every service loaded before
// it. Services are destroyed in reverse load order when they are removed and
// when the locator is torn down (at quit).
//
//   ServiceLocator::Instance().LoadServices(ServiceBatch()
//       .Add<IPersistencyService>(persistency)
//       .Add<IUserService>(std::make_shared<UserService>()));
//   auto audio = ServiceLocator::Instance().GetService<IAudio>();     // throws 10002 when absent
//   auto maybe = ServiceLocator::Instance().TryGetService<IAudio>();  // null when absent
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/common/Type.h"
#include "framework/core/services/AbstractService.h"
#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services {

// The services of one load, in the order they were added.
class ServiceBatch {
 public:
  template <class I, class S>
  ServiceBatch& Add(std::shared_ptr<S> service) {
    static_assert(std::is_base_of_v<I, S>, "the service must implement its interface");
    std::shared_ptr<I> asInterface = service;
    entries_.emplace_back(Common::Type::Of<I>(), std::shared_ptr<IService>(asInterface));
    return *this;
  }
  // Any key and object, null ones included (they are refused when loaded).
  ServiceBatch& Add(Common::Type key, std::shared_ptr<IService> service) {
    entries_.emplace_back(std::move(key), std::move(service));
    return *this;
  }
  const std::vector<std::pair<Common::Type, std::shared_ptr<IService>>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<Common::Type, std::shared_ptr<IService>>> entries_;
};

class ServiceLocator {
 public:
  using ConfigurationFunction = std::function<bool()>;

  static ServiceLocator& Instance();

  bool isBooted() const { return isBooted_; }
  void isBooted(bool value) { isBooted_ = value; }

  // Boots the batch in order; a null, keyless or already registered entry is
  // skipped. An exception while a service wakes or starts leaves at once (that
  // service is not registered, the rest is not booted) and reaches the caller.
  // Result: the callback's result, or true without a callback.
  bool LoadServices(const ServiceBatch& services, const ConfigurationFunction& loadPostCallback = {});

  // The service under the type. Throws TGException 10002 when none is registered.
  std::shared_ptr<IService> GetService(const Common::Type& type) const;
  // As GetService, as T; a service that is not a T throws std::bad_cast.
  template <class T>
  std::shared_ptr<T> GetService() const {
    auto service = std::dynamic_pointer_cast<T>(GetService(Common::Type::Of<T>()));
    if (!service) throw std::bad_cast();
    return service;
  }
  // The non-throwing lookup: null when nothing (or nothing of type T) is registered.
  std::shared_ptr<IService> TryGetService(const Common::Type& type) const;
  template <class T>
  std::shared_ptr<T> TryGetService() const {
    return std::dynamic_pointer_cast<T>(TryGetService(Common::Type::Of<T>()));
  }

  bool HasService(const Common::Type& type) const;
  template <class T>
  bool HasService() const {
    return HasService(Common::Type::Of<T>());
  }
  // A V2 service only in status STARTED; a V1 service whenever registered.
  bool IsServiceStarted(const Common::Type& type) const;
  // NOT_STARTED when nothing is registered, or (with a critical line) for a V1 service.
  EnumServiceStatus GetServiceStatus(const Common::Type& type) const;

  // Destroys the service and unregisters it; false when none was registered.
  bool RemoveService(const Common::Type& type);
  template <class T>
  bool RemoveService() {
    return RemoveService(Common::Type::Of<T>());
  }
  // Tears the locator down: destroys every service in reverse load order and
  // unregisters it. What a service's destroy step throws is logged; the others
  // are destroyed all the same. Runs by itself when the application quits.
  void Destroy();

  // Boots and registers one service; true when it was registered.
  bool BootService(const Common::Type& key, const std::shared_ptr<IService>& service);
  static void awakeService(const Common::Type& key, ServiceDecorator& service);
  static void startService(const Common::Type& key, ServiceDecorator& service);

  // Forgets every service without destroying it and starts over. Only for test isolation.
  static void ResetForTests();

 private:
  ServiceLocator() = default;
  const std::shared_ptr<ServiceDecorator>* Find(const Common::Type& type) const;
  void EnsureQuitTeardown();

  bool isBooted_ = false;
  bool firstRun_ = true;
  // In load order.
  std::vector<std::pair<Common::Type, std::shared_ptr<ServiceDecorator>>> serviceDict_;
};

}  // namespace TarvellGames::Framework::Services
