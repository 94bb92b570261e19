/*
 * Keeps the installation's ids in one JSON object in memory and in the store. Start loads the
 * stored map, makes a device id when there is none and then opens the map for assignments. A new
 * id goes into idMap first, and storeIDs then writes the whole map back. Getters called before
 * Start find an empty map.
 */
#include "framework/app/identity/IDService.h"

#include "framework/app/common/StoredText.h"
#include "framework/core/utils/MD5Tool.h"
#include "framework/core/utils/TimeUtils.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"

namespace TarvellGames::Framework::Services::IDService {

using Types = IDServiceConsts::ID_TYPES;

IDService::IDService() : AbstractService(nullptr) {
  ServiceDependency(persistencyService);
  ServiceDependency(userService);
}

// Uses find because a miss then adds nothing to the map. A member of another kind counts as no id:
// with {"amazon_id": 5} the result is empty, so assignID may replace the 5.
std::string IDService::idOf(const std::string& type) const {
  auto it = idMap.find(type);
  if (it == idMap.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

void IDService::Start() {
  readIDs();
  logIDServiceInformation();
  // Set last, so assignID refuses until the stored map is in place. An id accepted earlier would
  // be lost when readIDs replaces idMap.
  initialized = true;
}

void IDService::readIDs() {
  const auto stored = Core::App::StoredText::Read(*persistencyService, IDServiceConsts::PERSISTENCY__ID_MAP);
  std::string problem = stored.unreadable() ? stored.error : "";
  if (stored.isText() && !stored.text.empty()) {
    // With exceptions off, bad text gives a discarded value instead of a throw: "{" is reported as
    // not JSON, "[]" as not an object. An empty stored text skips the parse and gives no warning.
    auto parsed = nlohmann::ordered_json::parse(stored.text, nullptr, false);
    if (parsed.is_object())
      idMap = std::move(parsed);
    else
      problem = parsed.is_discarded() ? "the text is not JSON" : "the text is not a JSON object";
  }
  if (!problem.empty()) {
    // Treated as absent: a new device id is made and start-up goes on. The
    // text may hold account ids, so it is not logged.
    Platform::Console::LogWarning("IDService: the stored id map cannot be read (" + problem +
                                  "); starting from an empty one");
    logger.Warning("Stored id map cannot be read, treating it as absent: " + problem);
  }

  if (!idOf(Types::TG_DEVICE_ID).empty()) {
    logger.Info("TGDeviceID value found, reading value...");
    return;
  }
  logger.Info("TGDeviceID value not found, generating new one...");
  const std::string id = generateDeviceID();
  logger.Debug("Generated TGDeviceID is \"" + id + "\"");
  idMap[Types::TG_DEVICE_ID] = id;
  storeIDs();
}

std::string IDService::generateDeviceID() {
  const std::string deviceId = userService->GetDeviceID();
  // The closing GUID is new on each call, so installations with equal ids and timestamps still
  // hash different texts.
  const std::string text = (deviceId.empty() ? Platform::Random::NewGuid() : deviceId) + "-" +
                           userService->GetUserID() + "-" + userService->GetIDFA() + "-" +
                           std::to_string(Core::TimeUtils::GetEpochTimestamp()) + "-" + Platform::Random::NewGuid();
  return Core::MD5Tool::CalculateMD5Hash(text);
}

// Replacement affects the stored text alone: getters return the bytes as given until the next
// start, and the replaced form after it.
void IDService::storeIDs() {
  // Ids given by callers may hold any bytes: what is not UTF-8 is replaced, never thrown.
  const std::string text = idMap.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  Services::Database::WriteDurably("[IDService] The id map", [&] {
    persistencyService->SetString(IDServiceConsts::PERSISTENCY__ID_MAP, text, true);
  });
}

// Returns false before Start and for a filled slot, even when the value is the same. An empty
// value is stored but leaves the slot open: "" gives true, then "A1" gives true, then "A2" gives
// false.
bool IDService::assignID(const std::string& type, const std::string& value) {
  if (!initialized) return false;
  if (!idOf(type).empty()) {
    logger.Info(type + " already assigned, cannot override...");
    return false;
  }
  logger.Debug(type + " assigned to " + value + "successfully...");
  idMap[type] = value;
  storeIDs();
  return true;
}

bool IDService::AssignGameCenterID(const std::string& id) { return assignID(Types::APPLE_GAME_CENTER_ID, id); }
bool IDService::AssignGooglePlayID(const std::string& id) { return assignID(Types::GOOGLE_PLAY_ID, id); }
bool IDService::AssignFacebookID(const std::string& id) { return assignID(Types::FACEBOOK_ID, id); }
bool IDService::AssignAmazonID(const std::string& id) { return assignID(Types::AMAZON_ID, id); }

void IDService::logIDServiceInformation() {
  auto shown = [this](const char* type) {
    const std::string id = idOf(type);
    return id.empty() ? std::string("NOT_FOUND!") : id;
  };
  std::string text = "-- ID Service information " + std::string(65, '-');
  text += "\n-- tgdevice_id: " + shown(Types::TG_DEVICE_ID);
  // The three user service values are not passed through shown, so an empty one is logged as a
  // blank.
  text += "\n-- Kestrun User ID: " + userService->GetUserID();
  text += "\n-- IDFA: " + userService->GetIDFA();
  text += "\n-- OS Device ID: " + userService->GetDeviceID();
  text += "\n-- apple_gamecenter_id: " + shown(Types::APPLE_GAME_CENTER_ID);
  text += "\n-- google_play_id: " + shown(Types::GOOGLE_PLAY_ID);
  text += "\n-- amazon_id: " + shown(Types::AMAZON_ID);
  text += "\n-- facebook_id: " + shown(Types::FACEBOOK_ID);
  text += "\n" + std::string(137, '-');
  // Ids identify a person: they are written at debug level only.
  logger.Debug(text);
}

}  // namespace TarvellGames::Framework::Services::IDService
