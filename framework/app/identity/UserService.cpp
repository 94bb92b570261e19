#include "framework/app/identity/UserService.h"

#include "framework/app/common/StoredText.h"
#include "framework/core/context/Context.h"
#include "framework/core/utils/MD5Tool.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"

namespace TarvellGames::Framework::Services::User {

namespace {
constexpr const char* kCoreAppContext = "ctx/coreapp";
constexpr const char* kUserIdKey = "userid";
}  // namespace

const std::unordered_set<std::string>& UserServiceConsts::KNOWN_DUPLICATE_USER_ID_MAP() {
  static const std::unordered_set<std::string> ids{"521214d453fe36d20ac094dec9916bbd"};
  return ids;
}

UserService::UserService() : AbstractService(nullptr) { ServiceDependency(dataStoreProvider); }

std::string UserService::GenerateUserId() {
  // The hardware id is never read, so nothing stands between the two pieces.
  logger.Info(std::string("Device id is blacklisted not using for user id generation [deviceID:") + "]");
  const std::string id = Core::MD5Tool::CalculateMD5Hash(Platform::Random::NewGuid());
  // Ids identify a person: they are written at debug level only.
  logger.Debug("Generated Id for user: " + id + "[skipDeviceID:" + "True" + "]");
  return id;
}

std::string UserService::GetUserID() {
  if (userID.empty()) userID = GenerateUserId();
  return userID;
}

void UserService::Start() {
  const char* key = UserServiceConsts::PERSISTENCY__USER_ID_KEY;
  const auto stored = Core::App::StoredText::Read(*dataStoreProvider, key);
  if (stored.isText()) {
    userID = stored.text;
    logger.Debug("User found in data storage. Reading userId from database: " + userID);
    firstInstallFlag = false;
  } else {
    if (stored.unreadable()) {
      // Treated as absent: a new id replaces it and start-up goes on.
      Platform::Console::LogWarning(std::string("UserService: the stored user id cannot be read (") + stored.error +
                                    "); a new one is made");
      logger.Warning("Stored user id cannot be read, treating it as absent: " + stored.error);
    }
    // An id made in memory before Start is kept as the new one.
    firstInstallFlag = true;
  }

  const auto& duplicates = UserServiceConsts::KNOWN_DUPLICATE_USER_ID_MAP();
  if (userID.empty() || duplicates.count(userID) != 0) {
    const std::string old = userID;
    const bool duplicate = !old.empty();
    userID = GenerateUserId();
    if (duplicate)
      logger.Debug("User id is in known duplicate user id's map, so regenerating [oldUserId:" + old +
                  ", newUserId:" + userID + "]");
    else
      logger.Debug("User cannot be found in data storage (firstInstall:true). Generating userId: " + userID);
  }

  Services::Database::WriteDurably("[UserService] The user id", [&] { dataStoreProvider->SetString(key, userID, true); });
  Context::ContextBuilder::Create().BeginContext(kCoreAppContext).PutData(kUserIdKey, userID);
}

}  // namespace TarvellGames::Framework::Services::User
