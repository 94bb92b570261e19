/*
 * Checks how the user id and the device id are made, stored, read back and logged, by loading the
 * user and id services through the ServiceLocator over a persistency service. A typical case seeds
 * the store, calls Boot, inspects the services, then ends the run with CrashProcess and boots
 * again to see what was kept. The user id is plain text under one key, while the other stored ids
 * share one JSON map under a second key. The locator is a single shared instance, so a run is
 * ended before the next Boot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <regex>

#include "framework/app/identity/IDService.h"
#include "framework/app/identity/UserService.h"
#include "framework/app/tests/AppTestSupport.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

using namespace AppTests;
using TarvellGames::Framework::Services::ServiceBatch;
using TarvellGames::Framework::Services::ServiceLocator;
using TarvellGames::Framework::Services::IDService::IDService;
using TarvellGames::Framework::Services::IDService::IIDService;
using TarvellGames::Framework::Services::User::IUserService;
using TarvellGames::Framework::Services::User::UserService;

namespace {

// Seeding and the write checks work only while the services use exactly these two keys; a renamed
// key would also leave the ids of existing installs unfound.
constexpr const char* kUserKey = "userService_UserId";
constexpr const char* kMapKey = "sttg/id/idmap";

// A service loaded after the identity services: it shows that start-up went on.
class ILater : public virtual TarvellGames::Framework::Services::IService {};
class Later : public ILater {
 public:
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
};

// regex_match must cover the whole text, so an id with dashes, upper-case digits or a 33rd
// character is refused.
bool IsId(const std::string& s) { return std::regex_match(s, std::regex("[0-9a-f]{32}")); }

class IdentityTest : public AppFixture {
 protected:
  // One run: the persistency service (real, over the data directory, unless a
  // double is given), then the user and id services.
  void Boot(std::shared_ptr<Db::IPersistencyService> persistency = nullptr) {
    store = persistency ? persistency : RealPersistency();
    // The user and id services are new objects on each Boot, so an id that is equal across two
    // runs came from the store and not from memory. The store and the user service go in ahead of
    // the id service, which cannot load without the user service.
    ServiceLocator::Instance().LoadServices(ServiceBatch()
                                                .Add<Db::IPersistencyService>(store)
                                                .Add<IUserService>(std::make_shared<UserService>())
                                                .Add<IIDService>(std::make_shared<IDService>())
                                                .Add<ILater>(std::make_shared<Later>()));
    // Fetched again on each Boot; until then these pointers still refer to the services of the run
    // that ended.
    user = ServiceLocator::Instance().GetService<IUserService>();
    ids = ServiceLocator::Instance().GetService<IIDService>();
  }
  // ordered_json keeps the members in stored order, so a dump of the result also shows their
  // order. Text that is not JSON makes parse throw, which fails the test.
  nlohmann::ordered_json StoredMap() const { return nlohmann::ordered_json::parse(store->GetString(kMapKey, "")); }

  std::shared_ptr<Db::IPersistencyService> store;
  std::shared_ptr<IUserService> user;
  std::shared_ptr<IIDService> ids;
};

TEST_F(IdentityTest, FirstRunMakesBothIdsAndLaterRunsKeepThem) {
  // The memory double serves this first run only, to expose each write and its flush flag. The
  // real store is still empty at the next Boot, which is therefore a first install again.
  auto recording = std::make_shared<MemoryPersistency>();
  Boot(recording);
  // Both are made durable at once.
  ASSERT_EQ(recording->writesOf(kUserKey).size(), 1u);
  // Exactly one write, and a flushed one: the id must survive a process that dies right after
  // start-up.
  EXPECT_TRUE(recording->writesOf(kUserKey)[0].flush);
  ASSERT_EQ(recording->writesOf(kMapKey).size(), 1u);
  EXPECT_TRUE(recording->writesOf(kMapKey)[0].flush);
  CrashProcess();

  Boot();
  const std::string userId = user->GetUserID();
  const std::string deviceId = ids->GetTGDeviceID();
  EXPECT_TRUE(IsId(userId)) << userId;
  EXPECT_TRUE(IsId(deviceId)) << deviceId;
  EXPECT_NE(userId, deviceId);
  EXPECT_TRUE(user->IsFirstInstall());
  EXPECT_EQ(ids->GetKestrunUserID(), userId);
  // The user service also publishes its id in the shared context, where code without access to the
  // service can read it.
  EXPECT_EQ(TarvellGames::Framework::Context::Context::GetInstance().GetData<std::string>("ctx/coreapp", "userid"),
            userId);
  // The map holds the device id alone: the user id has its own key, and platform ids never
  // assigned leave no member behind.
  EXPECT_EQ(StoredMap().dump(), nlohmann::ordered_json({{"tgdevice_id", deviceId}}).dump());

  // Kept whether the process ended cleanly or not.
  CrashProcess();
  Boot();
  EXPECT_EQ(user->GetUserID(), userId);
  EXPECT_EQ(ids->GetTGDeviceID(), deviceId);
  EXPECT_FALSE(user->IsFirstInstall());
  RestartProcess();
  Boot();
  EXPECT_EQ(user->GetUserID(), userId);
  EXPECT_EQ(ids->GetTGDeviceID(), deviceId);
  EXPECT_FALSE(user->IsFirstInstall());
  EXPECT_TRUE(Logged("User found in data storage. Reading userId from database: " + userId));
  EXPECT_TRUE(Logged("TGDeviceID value found, reading value..."));
}

TEST_F(IdentityTest, KnownDuplicateUserIdIsReplacedWithoutCountingAsFirstInstall) {
  // This value is on the user service's list of ids known to be shared, so it must not be kept
  // although it is well formed.
  Seed([](Db::IPersistencyService& db) { db.SetString(kUserKey, "521214d453fe36d20ac094dec9916bbd", true); });
  Boot();
  const std::string fresh = user->GetUserID();
  EXPECT_TRUE(IsId(fresh));
  EXPECT_NE(fresh, "521214d453fe36d20ac094dec9916bbd");
  // An id was stored, so this is not a first install even though the id in use was made in this
  // run.
  EXPECT_FALSE(user->IsFirstInstall());
  EXPECT_TRUE(
      Logged("User id is in known duplicate user id's map, so regenerating [oldUserId:"
             "521214d453fe36d20ac094dec9916bbd, newUserId:" +
             fresh + "]"));
  CrashProcess();
  Boot();
  // The replacement was stored too; otherwise each start would find the duplicate and make yet
  // another id.
  EXPECT_EQ(user->GetUserID(), fresh);
}

TEST_F(IdentityTest, AnIdAskedForBeforeStartIsTheOneStartKeepsWhenNoneIsStored) {
  auto early = std::make_shared<UserService>();
  // Asking before Start makes an id on the spot, with no store to consult. Start must then store
  // this same id, since the caller may already have used it.
  const std::string before = early->GetUserID();
  EXPECT_TRUE(IsId(before));
  ServiceLocator::Instance().LoadServices(
      ServiceBatch().Add<Db::IPersistencyService>(RealPersistency()).Add<IUserService>(early));
  EXPECT_EQ(early->GetUserID(), before);

  // With an id stored, the stored one wins.
  CrashProcess();
  auto second = std::make_shared<UserService>();
  // The second service also makes a temporary id when asked early, and Start drops it for the
  // stored one. An id read before Start can therefore change once a store is available.
  EXPECT_NE(second->GetUserID(), before);
  ServiceLocator::Instance().LoadServices(
      ServiceBatch().Add<Db::IPersistencyService>(RealPersistency()).Add<IUserService>(second));
  EXPECT_EQ(second->GetUserID(), before);
}

// What the store may hold under the user id key, and how start-up takes it.
TEST_F(IdentityTest, StoredUserIdThatIsEmptyOrUnreadableIsReplacedAndStartUpGoesOn) {
  // The two flags differ by row: empty text is readable, so it counts as an earlier install and
  // raises no warning, while a number or a bool under the key is treated as no id at all and is
  // warned about.
  const struct {
    const char* name;
    std::function<void(Db::IPersistencyService&)> stored;
    bool firstInstall;
    bool warned;
  } cases[] = {
      {"empty text", [](Db::IPersistencyService& db) { db.SetString(kUserKey, "", true); }, false, false},
      {"a number", [](Db::IPersistencyService& db) { db.SetInt(kUserKey, 42, true); }, true, true},
      {"a bool", [](Db::IPersistencyService& db) { db.SetBool(kUserKey, true, true); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the id left by the previous row, and Save makes the removal durable before the new
    // value is seeded.
    Platform::Preferences::DeleteAll();
    Platform::Preferences::Save();
    Seed(c.stored);
    // Made after seeding, one per row, so that a warning from an earlier row cannot satisfy this
    // one.
    Platform::ConsoleCapture console;
    Boot();
    const std::string id = user->GetUserID();
    EXPECT_TRUE(IsId(id));
    EXPECT_EQ(user->IsFirstInstall(), c.firstInstall);
    EXPECT_TRUE(ServiceLocator::Instance().HasService<ILater>());
    // Compared with the flag rather than just expected, so the empty text row fails if a warning
    // does appear.
    EXPECT_EQ(console.Contains("the stored user id cannot be read", Platform::LogType::Warning), c.warned);
    // The new id replaces what could not be read.
    CrashProcess();
    Boot();
    EXPECT_EQ(user->GetUserID(), id);
    EXPECT_FALSE(user->IsFirstInstall());
    CrashProcess();
  }
}

TEST_F(IdentityTest, AStoreThatFailsToReadDoesNotStopTheUserService) {
  auto failing = std::make_shared<MemoryPersistency>();
  // The key here is neither missing nor of the wrong type: the read itself fails. The user service
  // must still end up with a usable id.
  failing->FailReads();
  Platform::ConsoleCapture console;
  // The id service is left out, so that the result depends on the user service alone.
  ServiceLocator::Instance().LoadServices(ServiceBatch()
                                              .Add<Db::IPersistencyService>(failing)
                                              .Add<IUserService>(std::make_shared<UserService>())
                                              .Add<ILater>(std::make_shared<Later>()));
  EXPECT_TRUE(ServiceLocator::Instance().HasService<ILater>());
  EXPECT_TRUE(IsId(ServiceLocator::Instance().GetService<IUserService>()->GetUserID()));
  EXPECT_TRUE(console.Contains("store read failed", Platform::LogType::Warning));
}

// The whole map is written back when the device id is added, so a member this code does not know,
// nested values included, must survive the round trip. The result is compared as text, which makes
// member order and spacing count.
TEST_F(IdentityTest, StoredMapKeepsItsIdsAndGainsADeviceId) {
  Seed([](Db::IPersistencyService& db) {
    db.SetString(kMapKey, R"({"google_play_id":"x","custom_id":{"kept":[1,2]}})", true);
  });
  Boot();
  const std::string deviceId = ids->GetTGDeviceID();
  EXPECT_TRUE(IsId(deviceId));
  EXPECT_EQ(ids->GetGooglePlayID(), "x");
  // A non-empty id is never overwritten: the call returns false and the first value stays.
  EXPECT_FALSE(ids->AssignGooglePlayID("y"));
  EXPECT_EQ(ids->GetGooglePlayID(), "x");
  EXPECT_TRUE(Logged("google_play_id already assigned, cannot override..."));
  // Members stay in their order, unknown ones unchanged, the new one last.
  EXPECT_EQ(store->GetString(kMapKey, ""),
            R"({"google_play_id":"x","custom_id":{"kept":[1,2]},"tgdevice_id":")" + deviceId + "\"}");
}

TEST_F(IdentityTest, PlatformIdsAreAssignedOnceExceptOverAnEmptyOne) {
  Boot();
  EXPECT_EQ(ids->GetAmazonID(), "");  // never assigned
  // Assigning empty text succeeds but leaves the id open, so "z" is still accepted after it. Only
  // then is the id taken, and "w" is refused.
  EXPECT_TRUE(ids->AssignAmazonID(""));
  EXPECT_TRUE(ids->AssignAmazonID("z"));
  EXPECT_FALSE(ids->AssignAmazonID("w"));
  EXPECT_TRUE(ids->AssignGameCenterID("gc"));
  EXPECT_TRUE(ids->AssignFacebookID("fb"));
  EXPECT_TRUE(Logged("amazon_id assigned to zsuccessfully..."));
  const std::string deviceId = ids->GetTGDeviceID();

  CrashProcess();
  // No save is asked for between the assignments and the crash, so each assignment has to make
  // itself durable.
  Boot();
  EXPECT_EQ(ids->GetAmazonID(), "z");
  EXPECT_EQ(ids->GetGameCenterID(), "gc");
  EXPECT_EQ(ids->GetFacebookID(), "fb");
  EXPECT_EQ(ids->GetGooglePlayID(), "");
  EXPECT_EQ(ids->GetTGDeviceID(), deviceId);
  EXPECT_EQ(StoredMap()["amazon_id"], "z");
}

TEST_F(IdentityTest, AssigningBeforeStartIsRefusedSilently) {
  // Never loaded through the locator, so Start has not run and there is no map to write to:
  // assigning returns false and reading gives empty text.
  IDService notStarted;
  EXPECT_FALSE(notStarted.AssignGooglePlayID("g"));
  EXPECT_FALSE(notStarted.AssignAmazonID("a"));
  EXPECT_EQ(notStarted.GetGooglePlayID(), "");
  EXPECT_TRUE(log->stack().empty());
}

TEST_F(IdentityTest, UnreadableStoredMapIsTreatedAsAbsentWithoutLoggingItsText) {
  // The rows fail at different points: the first is cut off and does not parse, the next three
  // parse but are not objects, and the last is not stored as text.
  const struct {
    const char* name;
    std::function<void(Db::IPersistencyService&)> stored;
  } cases[] = {
      {"not JSON", [](Db::IPersistencyService& db) { db.SetString(kMapKey, "{\"google_play_id\":\"secret-g", true); }},
      {"null", [](Db::IPersistencyService& db) { db.SetString(kMapKey, "null", true); }},
      {"an array", [](Db::IPersistencyService& db) { db.SetString(kMapKey, "[\"secret-g\"]", true); }},
      {"a JSON text", [](Db::IPersistencyService& db) { db.SetString(kMapKey, "\"secret-g\"", true); }},
      {"a number under the key", [](Db::IPersistencyService& db) { db.SetLong(kMapKey, 7, true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Preferences::DeleteAll();
    Platform::Preferences::Save();
    Seed(c.stored);
    Platform::ConsoleCapture console;
    Boot();
    EXPECT_TRUE(ServiceLocator::Instance().HasService<ILater>());
    const std::string deviceId = ids->GetTGDeviceID();
    EXPECT_TRUE(IsId(deviceId));
    // Assigning must work at once, on the new map that took the place of the unreadable one.
    EXPECT_TRUE(ids->AssignGooglePlayID("g"));
    EXPECT_TRUE(console.Contains("the stored id map cannot be read", Platform::LogType::Warning));
    // The parse errors of nlohmann::json quote the input they last read, so passing such a message
    // on to the console would reveal the stored id.
    EXPECT_FALSE(console.Contains("secret-g"));
    // A readable map replaces it.
    CrashProcess();
    Boot();
    EXPECT_EQ(ids->GetTGDeviceID(), deviceId);
    EXPECT_EQ(ids->GetGooglePlayID(), "g");
    CrashProcess();
  }
}

TEST_F(IdentityTest, InformationLogListsEveryIdAndMarksTheMissingOnes) {
  // One id is set, one is present but empty, and the rest are missing. The log marks empty and
  // missing alike, so amazon_id reads NOT_FOUND! here.
  Seed([](Db::IPersistencyService& db) { db.SetString(kMapKey, R"({"facebook_id":"f1","amazon_id":""})", true); });
  Boot();
  // The ids come in a fixed order, not in that of the map: facebook_id is stored first and listed
  // last. IDFA and the OS device id are empty and carry no marker.
  const std::string expected = "-- ID Service information " + std::string(65, '-') +
                               "\n-- tgdevice_id: " + ids->GetTGDeviceID() +
                               "\n-- Kestrun User ID: " + user->GetUserID() +
                               "\n-- IDFA: \n-- OS Device ID: \n-- apple_gamecenter_id: NOT_FOUND!"
                               "\n-- google_play_id: NOT_FOUND!\n-- amazon_id: NOT_FOUND!\n-- facebook_id: f1\n" +
                               std::string(137, '-');
  EXPECT_TRUE(Logged(expected));
  EXPECT_EQ(ids->GetNativeDeviceID(), "");
  EXPECT_EQ(ids->GetIDFA(), "");
  EXPECT_EQ(ids->GetID("anything"), std::nullopt);
}

// Ids identify a person: whatever path a start takes, no entry above debug
// level carries one, and the debug entries still do.
TEST_F(IdentityTest, IdsAreLoggedAtDebugLevelOnly) {
  const std::string duplicate = "521214d453fe36d20ac094dec9916bbd";
  const struct {
    const char* name;
    std::function<void(Db::IPersistencyService&)> stored;  // what the data folder holds
  } rows[] = {
      {"first install", nullptr},
      {"stored ids",
       [](Db::IPersistencyService& db) {
         db.SetString(kUserKey, "0123456789abcdef0123456789abcdef", true);
         db.SetString(kMapKey, R"({"tgdevice_id":"fedcba9876543210fedcba9876543210"})", true);
       }},
      {"known duplicate", [duplicate](Db::IPersistencyService& db) { db.SetString(kUserKey, duplicate, true); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row's nullptr makes an empty std::function, which tests as false, so nothing is
    // seeded.
    if (row.stored) Seed(row.stored);
    // Cleared after seeding, so that entries made by the seeding itself are not judged.
    log->Clear();
    Boot();
    // In the last row only the user id is seeded, so the map still holds "g-4711" from the row
    // before and this call is refused. The id reaches the log all the same, through the list
    // written at start.
    ids->AssignGooglePlayID("g-4711");
    ids->AssignFacebookID("fb-4712");
    const std::vector<std::string> personal = {user->GetUserID(), ids->GetTGDeviceID(), "g-4711", "fb-4712",
                                               duplicate};
    std::set<std::string> atDebug;
    // Searches each message for each id, so an id inside a longer text counts as well.
    for (const auto& entry : log->stack())
      for (const auto& id : personal)
        if (entry->message().find(id) != std::string::npos) {
          EXPECT_EQ(entry->logLevel(), Fw::Logger::LogLevel::Debug) << entry->message();
          atDebug.insert(id);
        }
    // Without this the level check would also pass if nothing were logged. The Facebook id and the
    // duplicate need not appear; they are only held to the level rule.
    for (const auto& id : {user->GetUserID(), ids->GetTGDeviceID(), std::string("g-4711")})
      EXPECT_EQ(atDebug.count(id), 1u) << id;
    CrashProcess();  // the next row seeds over what this one stored
  }
}

TEST_F(IdentityTest, IdServiceNeedsTheUserService) {
  try {
    ServiceLocator::Instance().LoadServices(
        ServiceBatch().Add<Db::IPersistencyService>(RealPersistency()).Add<IIDService>(std::make_shared<IDService>()));
    FAIL() << "loaded without the user service";
  } catch (const TarvellGames::Framework::TGException& e) {
    // Only a TGException is caught here; another type would reach gtest and fail the test.
    EXPECT_EQ(e.ErrorCode(), 10003);
  }
}

}  // namespace
