#pragma once
// The A/B test client as the bootstrap and the game reach it. The service and
// its records live in the analytics library, above the bootstrap; the
// bootstrap loads it through a factory (see TGAppConfig), after the consent
// boot, with the four callbacks of the app configuration.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services::ABTest {

// The current test instance (defined with the service).
class ABTestInstanceData;

// The player was registered into a test and accepted it.
using RegisterSuccessCallback = std::function<void(std::shared_ptr<ABTestInstanceData> i_testInstanceData)>;
// The register flow failed.
using RegisterErrorCallback = std::function<void(int i_errorCode, const std::string& i_errorMessage)>;
// The server released the player from the test.
using ExitTestCallback =
    std::function<void(const std::string& i_testKey, const std::optional<std::string>& i_extraPayload)>;
// The boot flow ended, whichever way.
using ABTestBootFlowCompletedCallback = std::function<void()>;

class IABTestService : public virtual IService {
 public:
  // The current instance, or null.
  virtual std::shared_ptr<ABTestInstanceData> GetRegisteredTest() = 0;
  virtual bool IsInABTest() = 0;
  virtual bool IsABTestLoading() = 0;
  virtual bool IsABTestLoaded() = 0;
  virtual bool ForceToExitCurrentTest() = 0;
};

}  // namespace TarvellGames::Framework::Services::ABTest
