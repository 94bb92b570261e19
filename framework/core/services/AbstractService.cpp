/*
 * Runs the hooks that surround a service's own lifecycle steps. ServiceDecorator calls a pre hook,
 * the service's step and the post hook in turn, and the hooks move the status along. The wake-up
 * hook also prepares the service: it creates the log writer, injects the dependencies through the
 * locator and initialises the context definition, so the service's own Awake can use all three. An
 * exception in any of this skips the remaining steps and reaches the decorator's caller.
 */
#include "framework/core/services/AbstractService.h"

#include "framework/core/errors/TGErrors.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services {

using Core::TGCoreErrors;
using Core::TGExceptionHelper;

AbstractService::AbstractService(std::shared_ptr<Context::ISubContextDef> contextDef)
    : contextDef(std::move(contextDef)) {}

// The typeid of the dereferenced object names the concrete service class, not AbstractService,
// because the class is polymorphic.
void AbstractService::ConsoleLine(const char* hook) const {
  // The lifecycle is shown on the engine's console, not through the framework logger.
  Platform::Console::Log(std::string("----------------------------> ") + hook + " " +
                         Common::Type(typeid(*this)).FullName());
}

// The order matters: resolveDependencies writes to the logger, so the logger is made first. If a
// later step throws, the status stays AWAKING.
void AbstractService::preAwake() {
  status = EnumServiceStatus::AWAKING;
  ConsoleLine("preAwake");
  logger = Logger::TGLogger::GetLogWriter(Common::Type(typeid(*this)), false);
  resolveDependencies();
  initSubContextDef();
}

// Runs after the service's Awake has returned, so AWAKE means that the whole wake-up succeeded.
void AbstractService::postAwake() {
  ConsoleLine("postAwake");
  status = EnumServiceStatus::AWAKE;
}

void AbstractService::preStart() {
  status = EnumServiceStatus::STARTING;
  ConsoleLine("preStart");
}

void AbstractService::postStart() {
  ConsoleLine("postStart");
  status = EnumServiceStatus::STARTED;
}

void AbstractService::preDestroy() {
  status = EnumServiceStatus::DESTROYING;
  ConsoleLine("preDestroy");
}

void AbstractService::postDestroy() {
  ConsoleLine("postDestroy");
  status = EnumServiceStatus::DESTROYED;
}

// Goes through the fields the derived class marked with ServiceDependency. The first failure
// throws, leaving the fields before it filled.
void AbstractService::resolveDependencies() {
  const Common::Type self(typeid(*this));
  for (const auto& dependency : dependencies_) {
    std::shared_ptr<IService> found;
    try {
      found = ServiceLocator::Instance().GetService(dependency.Dependency);
    } catch (const Core::TGException& e) {
      // A missing service is reported as a missing dependency of this class, naming the wanted
      // type. Other errors pass on unchanged.
      if (e.ErrorCode() != TGCoreErrors::SERVICE_NOT_INITIALIZED_OR_NOT_FOUND) throw;
      throw TGExceptionHelper::CreateException(TGCoreErrors::SERVICE_DEPENDENCY_NOT_INITIALIZED_OR_NOT_FOUND, self,
                                               {dependency.Dependency.FullName()});
    }
    // Assign is false when the service found under the key does not implement the field's
    // interface; this ends in the same error as a missing service.
    if (!found || !dependency.Assign(found))
      throw TGExceptionHelper::CreateException(TGCoreErrors::SERVICE_DEPENDENCY_NOT_INITIALIZED_OR_NOT_FOUND, self,
                                               {dependency.Dependency.FullName()});
    logger.Info("Injecting service \"" + Common::Type(typeid(*found)).FullName() + "\" as dependency to \"" +
                self.FullName() + "\"");
  }
}

// A service without a context definition is accepted as it is. Otherwise Init runs before
// Validate, and the reason Validate gives goes into the exception.
void AbstractService::initSubContextDef() {
  if (!contextDef) return;
  contextDef->Init();
  std::string reason;
  if (!contextDef->Validate(reason))
    throw TGExceptionHelper::CreateException(TGCoreErrors::SDK_SUB_CONTEXT_CANNOT_BE_VALIDATED,
                                             Common::Type(typeid(*this)), {reason});
}

// ---- decorator ----

ServiceDecorator::ServiceDecorator(std::shared_ptr<IService> serviceToDecorate)
    : serviceToDecorate_(std::move(serviceToDecorate)),
      serviceAsAbstractService_(dynamic_cast<AbstractService*>(serviceToDecorate_.get())) {}

// A service that does not derive from AbstractService gets its own step without hooks. If that
// step throws, postAwake is skipped and the status stays AWAKING; Start and Destroy follow the
// same pattern.
void ServiceDecorator::Awake() {
  if (serviceAsAbstractService_) serviceAsAbstractService_->preAwake();
  if (serviceToDecorate_) serviceToDecorate_->Awake();
  if (serviceAsAbstractService_) serviceAsAbstractService_->postAwake();
}

void ServiceDecorator::Start() {
  if (serviceAsAbstractService_) serviceAsAbstractService_->preStart();
  if (serviceToDecorate_) serviceToDecorate_->Start();
  if (serviceAsAbstractService_) serviceAsAbstractService_->postStart();
}

void ServiceDecorator::Destroy() {
  if (serviceAsAbstractService_) serviceAsAbstractService_->preDestroy();
  if (serviceToDecorate_) serviceToDecorate_->Destroy();
  if (serviceAsAbstractService_) serviceAsAbstractService_->postDestroy();
}

}  // namespace TarvellGames::Framework::Services
