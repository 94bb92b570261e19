#pragma once
// The installation's further ids, kept as one JSON object in the persistency
// service: the framework's device id (made once) and one slot per platform
// account id (each assignable once, except over an empty value). Members of
// other names, or of other kinds, are kept and written back unchanged.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "framework/core/id/IIDService.h"
#include "framework/core/services/AbstractService.h"
#include "framework/core/user/IUserService.h"
#include "framework/persistence/IPersistencyService.h"

namespace TarvellGames::Framework::Services::IDService {

struct IDServiceConsts {
  static constexpr const char* PERSISTENCY__ID_MAP = "sttg/id/idmap";
  struct ID_TYPES {
    static constexpr const char* TG_DEVICE_ID = "tgdevice_id";
    static constexpr const char* APPLE_GAME_CENTER_ID = "apple_gamecenter_id";
    static constexpr const char* GOOGLE_PLAY_ID = "google_play_id";
    static constexpr const char* FACEBOOK_ID = "facebook_id";
    static constexpr const char* AMAZON_ID = "amazon_id";
  };
};

class IDService : public AbstractService, public IIDService {
 public:
  IDService();

  void Awake() override {}
  // Reads the stored map, makes the device id when it has none, logs the ids.
  void Start() override;
  void Destroy() override {}

  std::string GetKestrunUserID() override { return userService->GetUserID(); }
  std::string GetTGDeviceID() override { return idOf(IDServiceConsts::ID_TYPES::TG_DEVICE_ID); }
  bool AssignGameCenterID(const std::string& id) override;
  std::string GetGameCenterID() override { return idOf(IDServiceConsts::ID_TYPES::APPLE_GAME_CENTER_ID); }
  bool AssignGooglePlayID(const std::string& id) override;
  std::string GetGooglePlayID() override { return idOf(IDServiceConsts::ID_TYPES::GOOGLE_PLAY_ID); }
  bool AssignFacebookID(const std::string& id) override;
  std::string GetFacebookID() override { return idOf(IDServiceConsts::ID_TYPES::FACEBOOK_ID); }
  bool AssignAmazonID(const std::string& id) override;
  std::string GetAmazonID() override { return idOf(IDServiceConsts::ID_TYPES::AMAZON_ID); }
  std::string GetNativeDeviceID() override { return userService->GetDeviceID(); }
  std::string GetIDFA() override { return userService->GetIDFA(); }
  void RegisterIDProvider(std::shared_ptr<IIDProvider>) override {}
  std::optional<std::string> GetID(const std::string&) override { return std::nullopt; }

 private:
  void readIDs();
  std::string generateDeviceID();
  bool assignID(const std::string& type, const std::string& value);
  void storeIDs();
  void logIDServiceInformation();
  // The id of the type; empty when the map holds none (or holds no text there).
  std::string idOf(const std::string& type) const;

  std::shared_ptr<Database::IPersistencyService> persistencyService;
  std::shared_ptr<User::IUserService> userService;
  nlohmann::ordered_json idMap = nlohmann::ordered_json::object();
  bool initialized = false;
};

}  // namespace TarvellGames::Framework::Services::IDService
