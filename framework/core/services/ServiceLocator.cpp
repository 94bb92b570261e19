/*
 * Keeps the registered services in a list in load order and takes them through their lifecycle.
 * LoadServices passes the entries of a batch to BootService, which wraps a service in a decorator,
 * wakes it, starts it and then appends it to the list. Lookups search that list and hand out the
 * original service, while status queries and destruction go through the decorator. Removal and
 * teardown take an entry off the list before destroying it, and a component on the scene
 * attachment triggers the teardown at quit.
 */
#include "framework/core/services/ServiceLocator.h"

#include <algorithm>
#include <deque>

#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/SceneAttachment.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services {

namespace {

using Core::TGCoreErrors;
using Core::TGExceptionHelper;

Logger::LogWriter LocatorLog() { return Logger::TGLogger::GetLogWriter("ServiceLocator"); }

constexpr const char* kRefusalColor = "#ff0000";

// Made by the first call of Instance and deleted by ResetForTests alone. Destroy empties the
// locator but keeps the object, so references to it stay valid.
ServiceLocator* g_locator = nullptr;

// Tears the locator down when the application quits; it sits on the
// persistent "_SceneAttachment" object.
class ServiceTeardownOnQuit : public Platform::Component {
 public:
  void OnApplicationQuit() override { ServiceLocator::Instance().Destroy(); }
};

}  // namespace

ServiceLocator& ServiceLocator::Instance() {
  if (!g_locator) g_locator = new ServiceLocator();
  return *g_locator;
}

void ServiceLocator::ResetForTests() {
  delete g_locator;
  g_locator = nullptr;
}

// Compares the keys one by one; a null type matches nothing. The result points into serviceDict_,
// so it must not be kept across a load or removal, which can move or erase the entries.
const std::shared_ptr<ServiceDecorator>* ServiceLocator::Find(const Common::Type& type) const {
  if (type.IsNull()) return nullptr;
  for (const auto& [key, decorator] : serviceDict_)
    if (key == type) return &decorator;
  return nullptr;
}

void ServiceLocator::EnsureQuitTeardown() {
  auto& attachment = SceneAttach::SceneAttachment::GetInstance();
  // LoadServices may run many times; the check keeps a second teardown component from being added.
  if (!attachment.gameObject().GetComponent<ServiceTeardownOnQuit>())
    attachment.gameObject().AddComponent<ServiceTeardownOnQuit>();
}

bool ServiceLocator::LoadServices(const ServiceBatch& services, const ConfigurationFunction& loadPostCallback) {
  EnsureQuitTeardown();
  // Works on a copy, so the caller's batch stays unchanged and can be read again.
  std::deque<std::pair<Common::Type, std::shared_ptr<IService>>> queue(services.entries().begin(),
                                                                       services.entries().end());
  while (!queue.empty()) {
    // The pair is moved out before pop_front destroys the queue's element.
    auto [key, service] = std::move(queue.front());
    queue.pop_front();
    // The result is ignored on purpose of the flow: a refused entry is logged by BootService and
    // neither stops the batch nor makes the load fail.
    BootService(key, service);
  }
  // Set before the callback runs, so the callback already sees isBooted as true. A load that ends
  // in an exception does not get here and leaves firstRun_ set.
  if (firstRun_) {
    isBooted_ = true;
    firstRun_ = false;
  }
  // A callback returning false changes the result and the log line, but the services loaded above
  // stay registered.
  const bool result = loadPostCallback ? loadPostCallback() : true;
  LocatorLog().Info(std::string("Loading services ") + (result ? "completed successfully!" : "failed!"));
  return result;
}

bool ServiceLocator::BootService(const Common::Type& key, const std::shared_ptr<IService>& service) {
  if (!service) {
    LocatorLog().Log(Logger::LogLevel::Custom,
                     "Service object is null with service key \"" + key.FullName() +
                         "\". Skipping in this load operation.",
                     kRefusalColor);
    return false;
  }
  if (key.IsNull()) {
    LocatorLog().Log(Logger::LogLevel::Custom, "Service key is null! Skipping in this load operation.", kRefusalColor);
    return false;
  }
  // The first service under a key wins. A duplicate is refused before it is wrapped, so its Awake
  // and Start never run here.
  if (Find(key)) {
    LocatorLog().Log(Logger::LogLevel::Custom,
                     "Service already loaded with service key \"" + key.FullName() +
                         "\". Skipping in this load operation.",
                     kRefusalColor);
    return false;
  }
  auto decorator = std::make_shared<ServiceDecorator>(service);
  awakeService(key, *decorator);
  startService(key, *decorator);
  // Registered last: while it wakes and starts, a service cannot be found under its own key, and
  // one that throws leaves no entry behind. Its dependencies must therefore come earlier in the
  // batch or from an earlier load.
  serviceDict_.emplace_back(key, std::move(decorator));
  return true;
}

void ServiceLocator::awakeService(const Common::Type& key, ServiceDecorator& service) {
  service.Awake();
  LocatorLog().Info("Service \"" + key.FullName() + "\" is awake!");
}

void ServiceLocator::startService(const Common::Type& key, ServiceDecorator& service) {
  service.Start();
  LocatorLog().Info("Service \"" + key.FullName() + "\" is started!");
}

std::shared_ptr<IService> ServiceLocator::GetService(const Common::Type& type) const {
  // Returns the wrapped service, not the decorator, because only the original object can be cast
  // to its interface.
  if (const auto* found = Find(type)) return (*found)->getOriginalService();
  const auto e = TGExceptionHelper::CreateException(TGCoreErrors::SERVICE_NOT_INITIALIZED_OR_NOT_FOUND, type,
                                                    {type.IsNull() ? std::string("UNKNOWN") : type.FullName()});
  // Logged as critical before it is thrown, so even a caller that catches the exception leaves a
  // line. TryGetService suits a service that may be absent.
  LocatorLog().Critical(e.what());
  throw e;
}

std::shared_ptr<IService> ServiceLocator::TryGetService(const Common::Type& type) const {
  const auto* found = Find(type);
  return found ? (*found)->getOriginalService() : nullptr;
}

bool ServiceLocator::HasService(const Common::Type& type) const { return Find(type) != nullptr; }

bool ServiceLocator::IsServiceStarted(const Common::Type& type) const {
  const auto* found = Find(type);
  if (!found) return false;
  // Only a service derived from AbstractService carries a status; for others, registration is
  // enough, since BootService registers after Start has returned.
  if (auto* v2 = (*found)->serviceAsAbstractService()) return v2->Status() == EnumServiceStatus::STARTED;
  return true;
}

EnumServiceStatus ServiceLocator::GetServiceStatus(const Common::Type& type) const {
  const auto* found = Find(type);
  if (!found) return EnumServiceStatus::NOT_STARTED;
  if (auto* v2 = (*found)->serviceAsAbstractService()) return v2->Status();
  LocatorLog().Critical(
      "Trying to check status of a service which is implemented with Service API V1 from a V2 API method. "
      "\"ServiceLocator.Instance.GetServiceStatus(Type)\" method only works with services implemnented V2. Please "
      "update your service implementation.");
  return EnumServiceStatus::NOT_STARTED;
}

namespace {
// Catches whatever the destroy step throws, so one failing service cannot stop the teardown of the
// rest. The decorator's postDestroy is then skipped and the status stays DESTROYING.
void DestroyGuarded(const Common::Type& key, ServiceDecorator& decorator) {
  try {
    decorator.Destroy();
  } catch (const std::exception& e) {
    Platform::Console::LogError("Service \"" + key.FullName() + "\" failed to destroy: " + e.what());
  } catch (...) {
    Platform::Console::LogError("Service \"" + key.FullName() + "\" failed to destroy.");
  }
}
}  // namespace

bool ServiceLocator::RemoveService(const Common::Type& type) {
  auto it = std::find_if(serviceDict_.begin(), serviceDict_.end(), [&](auto& e) { return e.first == type; });
  if (it == serviceDict_.end()) return false;
  // The moved entry holds the decorator, and so the service, alive until its destroy step is over.
  auto entry = std::move(*it);
  serviceDict_.erase(it);  // unregistered first: its destroy step cannot find itself
  DestroyGuarded(entry.first, *entry.second);
  return true;
}

void ServiceLocator::Destroy() {
  // Later services may depend on earlier ones, so they go first.
  while (!serviceDict_.empty()) {
    // Taken off the list before it is destroyed: with A, B and C loaded in that order, C goes
    // first and can still look up A and B, but not itself. The list is checked anew on each turn,
    // so a destroy step may remove other services.
    auto entry = std::move(serviceDict_.back());
    serviceDict_.pop_back();
    DestroyGuarded(entry.first, *entry.second);
  }
  isBooted_ = false;
}

}  // namespace TarvellGames::Framework::Services
