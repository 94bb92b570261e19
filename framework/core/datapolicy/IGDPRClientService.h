#pragma once
// The data-policy (consent) client as the bootstrap and the game reach it. The
// service itself lives in the data-policy library, above the bootstrap; the
// bootstrap loads it through a factory (see TGAppConfig).
//
// After its start, and at least one frame later, the service dispatches
// "gdpr-boot-complete"; the bootstrap waits for that event.
#include <cstdint>
#include <functional>

#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services::DataPolicy {

// The player's consent answer; stored and sent in payloads as a 32-bit int.
enum class ConsentStatus : int32_t { NO_RESPONSE = 0, ACCEPT = 1, DENY = 2 };

// Called once after the back end accepted a request to delete the player's data.
using DeleteDataFromDevice = std::function<void()>;

class IGDPRClientService : public virtual IService {
 public:
  virtual bool ShowPrivacyPolicySettings() = 0;
  virtual void OverrideRollbackTimeScaleValue(float i_rollbackValue) = 0;
  virtual ConsentStatus GetConsentStatus() = 0;
  virtual bool IsEEAUser() = 0;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
