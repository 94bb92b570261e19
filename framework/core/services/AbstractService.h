#pragma once
// The base of the framework's services. It carries a status, a log writer of
// the service's own class (made when it wakes), an optional context definition
// that is initialised and validated on wake-up, and the dependencies that the
// locator injects before the service's own wake step:
//
//   class UserService : public AbstractService, public IUserService {
//    public:
//     UserService() : AbstractService(nullptr) { ServiceDependency(dataStoreProvider); }
//    private:
//     std::shared_ptr<IPersistencyService> dataStoreProvider;  // filled before Awake
//   };
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/common/Type.h"
#include "framework/core/context/Context.h"
#include "framework/core/logger/LogWriter.h"
#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services {

// One injected field: the interface it receives and how to store the service in it.
struct ServiceDependencyAttribute {
  ServiceDependencyAttribute(Common::Type dependency, std::function<bool(const std::shared_ptr<IService>&)> assign)
      : Dependency(std::move(dependency)), assign_(std::move(assign)) {}
  Common::Type Dependency;
  // Stores the service; false when it does not implement the interface.
  bool Assign(const std::shared_ptr<IService>& service) const { return assign_(service); }

 private:
  std::function<bool(const std::shared_ptr<IService>&)> assign_;
};

class AbstractService {
 public:
  explicit AbstractService(std::shared_ptr<Context::ISubContextDef> contextDef);
  virtual ~AbstractService() = default;
  AbstractService(const AbstractService&) = delete;
  AbstractService& operator=(const AbstractService&) = delete;

  EnumServiceStatus Status() const { return status; }
  void Status(EnumServiceStatus value) { status = value; }
  const std::vector<ServiceDependencyAttribute>& dependencies() const { return dependencies_; }

 protected:
  // Marks a field to receive the service registered under its interface type.
  template <class I>
  void ServiceDependency(std::shared_ptr<I>& field) {
    dependencies_.emplace_back(Common::Type::Of<I>(), [&field](const std::shared_ptr<IService>& service) {
      field = std::dynamic_pointer_cast<I>(service);
      return field != nullptr;
    });
  }

  EnumServiceStatus status = EnumServiceStatus::NOT_STARTED;
  Logger::LogWriter logger;
  std::shared_ptr<Context::ISubContextDef> contextDef;

 private:
  friend class ServiceDecorator;
  // Hooks around the lifecycle steps, run by the decorator only.
  void preAwake();
  void postAwake();
  void preStart();
  void postStart();
  void preDestroy();
  void postDestroy();
  void resolveDependencies();
  void initSubContextDef();
  void ConsoleLine(const char* hook) const;

  std::vector<ServiceDependencyAttribute> dependencies_;
};

// Wraps every loaded service and runs the base's hooks around its steps.
class ServiceDecorator : public IService {
 public:
  ServiceDecorator() = default;
  explicit ServiceDecorator(std::shared_ptr<IService> serviceToDecorate);

  void Awake() override;
  void Start() override;
  void Destroy() override;

  const std::shared_ptr<IService>& getOriginalService() const { return serviceToDecorate_; }
  // The same object when it derives from AbstractService, else null.
  AbstractService* serviceAsAbstractService() const { return serviceAsAbstractService_; }

 private:
  std::shared_ptr<IService> serviceToDecorate_;
  AbstractService* serviceAsAbstractService_ = nullptr;
};

}  // namespace TarvellGames::Framework::Services
