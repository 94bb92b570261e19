#pragma once
// The installation's user id, kept across restarts by the user service.
#include <string>

#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services::User {

class IUserService : public virtual IService {
 public:
  virtual std::string GetUserID() = 0;
  // The advertising id; never read on this platform, so always empty.
  virtual std::string GetIDFA() = 0;
  // True when no stored user id was found at start.
  virtual bool IsFirstInstall() = 0;
  // The device's own identifier; never read, so always empty.
  virtual std::string GetDeviceID() = 0;
};

}  // namespace TarvellGames::Framework::Services::User
