#pragma once
// The installation's user id: 32 hex digits made on the first start and kept
// in the persistency service; whether this start is the first one after
// installation. The id is published in the core app context ("ctx/coreapp",
// "userid"). The device's hardware and advertising ids are never read.
#include <memory>
#include <string>
#include <unordered_set>

#include "framework/core/services/AbstractService.h"
#include "framework/core/user/IUserService.h"
#include "framework/persistence/IPersistencyService.h"

namespace TarvellGames::Framework::Services::User {

struct UserServiceConsts {
  static constexpr const char* PERSISTENCY__USER_ID_KEY = "userService_UserId";
  // Ids known to be shared by many installations; a stored one is replaced.
  static const std::unordered_set<std::string>& KNOWN_DUPLICATE_USER_ID_MAP();
};

class UserService : public AbstractService, public IUserService {
 public:
  UserService();

  void Awake() override {}
  // Reads or makes the id, stores it (every start) and publishes it.
  void Start() override;
  void Destroy() override {}

  // Before Start: a new id held in memory only, which Start keeps unless the
  // store has one.
  std::string GetUserID() override;
  std::string GetIDFA() override { return ""; }
  bool IsFirstInstall() override { return firstInstallFlag; }
  std::string GetDeviceID() override { return ""; }

 private:
  std::string GenerateUserId();

  std::string userID;
  bool firstInstallFlag = false;
  std::shared_ptr<Database::IPersistencyService> dataStoreProvider;
};

}  // namespace TarvellGames::Framework::Services::User
