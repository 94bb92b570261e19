/*
 * Checks the version tracker in two ways: through whole simulated starts of the app, and through
 * direct calls of Init and runMigrator with just the persistency service loaded. Run fills the
 * core app context first and boots second, because the tracker takes its migrators from that
 * context. Scripted migrators leave their steps in one global list that outlives a simulated
 * restart, so a test that restarts and expects no new steps has to clear it. Stored() shows what
 * was persisted, Data() what the tracker holds in memory.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/app/tests/BootTestSupport.h"
#include "framework/app/versiontracker/TGAppVersionTracker.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

using namespace AppTests;
using App::EnumAction;
using App::TGAppVersionTracker;
using App::VersionTracker::AbstractVersionChangeMigrator;
using App::VersionTracker::EmptyVersionChangeMigrator;
using App::VersionTracker::MigratorList;
using TarvellGames::Framework::Services::ServiceLocator;

namespace {

// Spelled out instead of taken from the tracker's constant, so a change of the storage key makes
// these tests fail; data already on devices would no longer be found under a new key.
constexpr const char* kTrackKey = "sttg/coreapp/versiontrackdata";

// Steps of all scripted migrators in the order they ran, each as key and step, such as
// "1.0_1.1:Backup".
std::vector<std::string> g_calls;

// Records its steps; the steps named in `throwIn` ("Migrate,Rollback") throw, Migrate may fail.
class ScriptedMigrator : public AbstractVersionChangeMigrator {
 public:
  // throwIn is searched as plain text, so "Migrate,Rollback" matches both steps, and the default
  // empty string matches none.
  ScriptedMigrator(std::string from, std::string to, std::string throwIn = "", bool result = true)
      : AbstractVersionChangeMigrator(std::move(from), std::move(to)), throwIn_(std::move(throwIn)), result_(result) {}
  void Backup() override { Step("Backup"); }
  // The result only counts when the step does not throw; otherwise the exception leaves first.
  bool Migrate() override {
    Step("Migrate");
    return result_;
  }
  void Rollback() override { Step("Rollback"); }
  void Destroy() override { Step("Destroy"); }

 private:
  // Records before it throws, so a step that fails still appears in g_calls and the tests can tell
  // "ran and broke" from "never ran".
  void Step(const std::string& step) {
    g_calls.push_back(MigratorKey() + ":" + step);
    if (throwIn_.find(step) != std::string::npos) throw std::runtime_error(step + " broke");
  }
  std::string throwIn_;
  bool result_;
};

class VersionTrackerTest : public BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    // The list is global and survives the fixture, so steps of an earlier test would otherwise
    // leak into this one.
    g_calls.clear();
  }
  // One start of the app at that version, with tracking on.
  void Run(const std::string& version, int build, MigratorList migrators = {}) {
    // All values must be in place before Boot, which is when the tracker reads them.
    Fw::Context::ContextBuilder::Create()
        .BeginContext("ctx/coreapp")
        .PutData("versiontrackingenabled", "true")
        .PutData("bundleversion", version)
        .PutData("bundlebuildnumber", int32_t{build})
        .PutData("versionchangemigratormap", std::move(migrators));
    Boot();
  }
  std::string Stored() {
    return ServiceLocator::Instance().GetService<Db::IPersistencyService>()->GetString(kTrackKey, "<none>");
  }
  // Dereferences the optional directly, so it may be used only after a Run that tracked something.
  const App::VersionTrackData& Data() { return *TGAppVersionTracker::TrackData(); }

  // Milliseconds: 1700000000000 here becomes the timestamp "1700000000" in the stored record,
  // which holds seconds.
  Platform::ManualClock clock{1700000000000};
};

TEST_F(VersionTrackerTest, IsOffUnlessTheContextTurnsItOn) {
  // Boots without Run, so the enabling value is never put into the context, and neither memory nor
  // storage may show a history.
  Boot();
  EXPECT_FALSE(TGAppVersionTracker::TrackData().has_value());
  EXPECT_EQ(Stored(), "<none>");
}

TEST_F(VersionTrackerTest, AFirstInstallIsRecordedWithoutAMigrator) {
  // The migrator's pair matches the recorded change from "0.0.0" to "1.0" exactly, so an empty
  // g_calls proves that the install action, not a missing key, kept it from running.
  Run("1.0", 7, {std::make_shared<ScriptedMigrator>("0.0.0", "1.0")});
  // Pins the stored format literally: member order, the action as a number, and the timestamp as a
  // string while the build numbers are plain numbers.
  EXPECT_EQ(Stored(),
            R"({"VersionChangeHistory":[{"Index":1,"Action":0,"Timestamp":"1700000000","FromVersion":"0.0.0",)"
            R"("FromBuildNumber":0,"ToVersion":"1.0","ToBuildNumber":7}],"LastTrackedVersion":"1.0",)"
            R"("LastTrackedBuildNumber":7,"CurrentIndex":1})");
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(Logged("No tracking data found, creating a new one."));
  EXPECT_TRUE(Logged("Version change tracked: {\"Index\":1,\"Action\":0,"));
  // Stored at once: kept by a process that ends without saving.
  CrashProcess();
  clock.Advance(60);
  Run("1.0", 7);
  // Still one record: the second start finds "1.0" as the last tracked version and returns before
  // adding anything.
  EXPECT_EQ(Data().VersionChangeHistory.size(), 1u);
  EXPECT_TRUE(Logged("Version change is not detected, skipping tracking action [lastTracked:1.0(7)| current:1.0(7)]"));
}

TEST_F(VersionTrackerTest, AnAppThatRanBeforeWithoutTrackingIsAnUpdateFromNothing) {
  // A stored user id makes this look like an app that was used before, so the missing history is
  // recorded as an update and not as an install.
  Seed([](Db::IPersistencyService& db) {
    db.SetString("userService_UserId", "0123456789abcdef0123456789abcdef", true);
  });
  Run("1.0", 7, {std::make_shared<ScriptedMigrator>("0.0.0", "1.0")});
  ASSERT_EQ(Data().VersionChangeHistory.size(), 1u);
  EXPECT_EQ(Data().VersionChangeHistory[0].Action, EnumAction::UPDATE);
  EXPECT_EQ(Data().VersionChangeHistory[0].FromVersion, "0.0.0");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"0.0.0_1.0:Backup", "0.0.0_1.0:Migrate", "0.0.0_1.0:Destroy"}));
}

TEST_F(VersionTrackerTest, OnlyAChangedVersionIsTrackedAndRunsThatPairsMigrator) {
  Run("1.0", 7);
  RestartProcess();
  Run("1.0", 8);  // a new build of the same version
  // Only the version string is compared, so going from build 7 to build 8 adds no record and
  // leaves the tracked build at 7.
  EXPECT_EQ(Data().VersionChangeHistory.size(), 1u);
  EXPECT_TRUE(Logged("[lastTracked:1.0(7)| current:1.0(8)]"));
  RestartProcess();
  // Two neighbouring pairs are registered, but the change is 1.0 to 1.1, so the 1.1 to 1.2
  // migrator must stay idle.
  Run("1.1", 9, {std::make_shared<ScriptedMigrator>("1.0", "1.1"), std::make_shared<ScriptedMigrator>("1.1", "1.2")});
  ASSERT_EQ(Data().VersionChangeHistory.size(), 2u);
  const auto& record = Data().VersionChangeHistory[1];
  EXPECT_EQ(record.Index, 2);
  EXPECT_EQ(record.Action, EnumAction::UPDATE);
  EXPECT_EQ(record.FromVersion, "1.0");
  EXPECT_EQ(record.FromBuildNumber, 7);  // the build that made the tracked record
  EXPECT_EQ(record.ToVersion, "1.1");
  EXPECT_EQ(record.ToBuildNumber, 9);
  EXPECT_EQ(Data().CurrentIndex, 2);
  EXPECT_EQ(Data().LastTrackedVersion, "1.1");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1.0_1.1:Backup", "1.0_1.1:Migrate", "1.0_1.1:Destroy"}));
  RestartProcess();
  // RestartProcess does not empty the list, and the steps of the 1.0 to 1.1 run are still in it.
  g_calls.clear();
  // Migrators are not chained: for 1.1 to 1.3 the key is "1.1_1.3", and the registered "1.1_1.2"
  // is not used as a partial step.
  Run("1.3", 10, {std::make_shared<ScriptedMigrator>("1.1", "1.2")});
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(Logged("Cannot find migrator from \"1.1\" to \"1.3, so skipping it."));
  // The history moves on to index 3 even though no migrator ran.
  EXPECT_EQ(Data().CurrentIndex, 3);
}

TEST_F(VersionTrackerTest, MigratorStepsAndTheirFailures) {
  // Each case scripts one migrator for 1.0 to 2.0 and lists the result, the exact steps and,
  // unless critical is null, a piece of the log text. Note the second case: returning false is a
  // failure without a rollback, whereas throwing triggers one.
  const struct {
    const char* name;
    std::string throwIn;
    bool result;
    bool expected;
    std::vector<std::string> steps;
    const char* critical;
  } cases[] = {
      {"success", "", true, true, {"Backup", "Migrate", "Destroy"}, nullptr},
      {"migrate reports failure: no rollback", "", false, false, {"Backup", "Migrate", "Destroy"}, nullptr},
      {"migrate throws: rollback",
       "Migrate",
       true,
       false,
       {"Backup", "Migrate", "Rollback", "Destroy"},
       "An exception occured during migrator MIGRATE execution with key \"1.0_2.0\"!!! "
       "[ScriptedMigrator]\n\tException: Migrate broke"},
      {"backup throws: goes on",
       "Backup",
       true,
       true,
       {"Backup", "Migrate", "Destroy"},
       "An exception occured during migrator backup execution with key \"1.0_2.0\"!!! [ScriptedMigrator]"},
      {"rollback after a throwing migrate throws too: logged, destroy still runs",
       "Migrate,Rollback",
       true,
       false,
       {"Backup", "Migrate", "Rollback", "Destroy"},
       "An exception occured during migrator ROLLBACK execution with key \"1.0_2.0\"!!! "
       "[ScriptedMigrator]\n\tException: Rollback broke"},
      {"destroy throws",
       "Destroy",
       true,
       true,
       {"Backup", "Migrate", "Destroy"},
       "An exception occured during migrator DESTROY execution with key \"1.0_2.0\"!!!"},
  };
  // No boot here: Init needs just this service from the locator, and runMigrator is called
  // directly.
  ServiceLocator::Instance().LoadServices(Fw::Services::ServiceBatch().Add<Db::IPersistencyService>(RealPersistency()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    // Without this, a message logged by an earlier case could satisfy the Logged checks of the
    // current one.
    log->Clear();
    // Init does nothing once it has run, so without the reset every case would use the first
    // case's migrator.
    TGAppVersionTracker::ResetForTests();
    Fw::Context::ContextBuilder::Create()
        .BeginContext("ctx/coreapp")
        .PutData("versionchangemigratormap",
                 MigratorList{std::make_shared<ScriptedMigrator>("1.0", "2.0", c.throwIn, c.result)}, true);
    TGAppVersionTracker::Init();
    EXPECT_EQ(TGAppVersionTracker::runMigrator("1.0", "2.0"), c.expected);
    std::vector<std::string> steps;
    // Cuts off the key, which is the same in all cases: "1.0_2.0:Backup" becomes "Backup".
    for (const auto& call : g_calls) steps.push_back(call.substr(call.find(':') + 1));
    EXPECT_EQ(steps, c.steps);
    // Expected in every case, since completion is logged whether the migration succeeded, returned
    // false or threw.
    EXPECT_TRUE(Logged("Execution completed for migrator from \"1.0\" to \"2.0\" [ScriptedMigrator]"));
    if (c.critical) {
      EXPECT_TRUE(Logged(c.critical));
    }
  }
  // A migrator that throws in migrate and rollback: both logged, the result false.
  g_calls.clear();
  TGAppVersionTracker::ResetForTests();
  // Its Rollback throws without going through Step, so it leaves no entry in g_calls and just the
  // log shows that it was called.
  class Worse : public ScriptedMigrator {
   public:
    Worse() : ScriptedMigrator("1.0", "2.0", "Migrate") {}
    void Rollback() override { throw std::runtime_error("no way back"); }
  };
  Fw::Context::ContextBuilder::Create()
      .BeginContext("ctx/coreapp")
      .PutData("versionchangemigratormap", MigratorList{std::make_shared<Worse>()}, true);
  TGAppVersionTracker::Init();
  EXPECT_FALSE(TGAppVersionTracker::runMigrator("1.0", "2.0"));
  EXPECT_TRUE(Logged("An exception occured during migrator ROLLBACK execution with key \"1.0_2.0\""));
  // An empty version is refused before any lookup; the next call has two proper versions but no
  // migrator under "3.0_4.0".
  EXPECT_FALSE(TGAppVersionTracker::runMigrator("", "2.0"));
  EXPECT_FALSE(TGAppVersionTracker::runMigrator("3.0", "4.0"));
}

TEST_F(VersionTrackerTest, ALaterMigratorWithTheSameKeyReplacesTheEarlierOne) {
  ServiceLocator::Instance().LoadServices(Fw::Services::ServiceBatch().Add<Db::IPersistencyService>(RealPersistency()));
  // The first migrator would return false and leave steps, so a true result with an empty g_calls
  // shows that the last entry replaced it. The null in between checks that empty entries are
  // skipped.
  Fw::Context::ContextBuilder::Create()
      .BeginContext("ctx/coreapp")
      .PutData("versionchangemigratormap",
               MigratorList{std::make_shared<ScriptedMigrator>("1.0", "2.0", "", false), nullptr,
                            std::make_shared<EmptyVersionChangeMigrator>("1.0", "2.0")});
  TGAppVersionTracker::Init();
  EXPECT_TRUE(TGAppVersionTracker::runMigrator("1.0", "2.0"));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(TGAppVersionTracker::getMigratorKey("1.0", "2.0"), "1.0_2.0");
  EXPECT_EQ(TGAppVersionTracker::getVersionStr("1.0", 7), "1.0(7)");
}

TEST_F(VersionTrackerTest, UnreadableStoredHistoryIsTreatedAsAbsentAndTheStartUpCompletes) {
  // Each text fails in its own way: no JSON, JSON that is not an object, wrong member types, or an
  // action number that is not accepted. The last one is well formed, but its index is the largest
  // 32-bit int, so the next record's index could not be counted up from it.
  const char* texts[] = {
      "not json",
      "[1,2]",
      "null",
      R"({"VersionChangeHistory":"lots","CurrentIndex":1})",
      R"({"VersionChangeHistory":[{"Index":"one"}],"CurrentIndex":1})",
      R"({"VersionChangeHistory":[{"Index":1,"Action":7}],"CurrentIndex":1})",
      R"({"VersionChangeHistory":[],"LastTrackedVersion":3,"CurrentIndex":1})",
      R"({"VersionChangeHistory":[],"CurrentIndex":2147483647})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Wipes what the previous round stored, so each text meets an otherwise empty store.
    Platform::Preferences::DeleteAll();
    Platform::Preferences::Save();
    Seed([text](Db::IPersistencyService& db) { db.SetString(kTrackKey, text, true); });
    Platform::ConsoleCapture console;
    CountInitComplete();
    // Counted anew per text, so the check for exactly one completed start-up holds in each round.
    initComplete = 0;
    Run("1.0", 7);
    EXPECT_EQ(initComplete, 1);
    EXPECT_TRUE(console.Contains("the stored version history cannot be read", Platform::LogType::Warning));
    ASSERT_EQ(Data().VersionChangeHistory.size(), 1u);
    // Index 1 shows that a new history was begun and the bad one was not continued.
    EXPECT_EQ(Data().VersionChangeHistory[0].Index, 1);
    // Replaced by a readable one.
    std::string error;
    EXPECT_TRUE(App::VersionTrackData::Parse(Stored(), error).has_value()) << error;
    // Ends the simulated process so that the next text is read by a fresh start.
    CrashProcess();
  }
}

TEST_F(VersionTrackerTest, ARecordWithMissingMembersKeepsTheDefaults) {
  // The stored record lacks its action and build numbers, and the text has an unknown member
  // "Extra", which must not make it unreadable.
  Seed([](Db::IPersistencyService& db) {
    db.SetString(kTrackKey,
                 R"({"VersionChangeHistory":[{"Index":1,"ToVersion":"0.9"}],"LastTrackedVersion":"0.9",)"
                 R"("CurrentIndex":1,"Extra":true})",
                 true);
  });
  Run("1.0", 7);
  ASSERT_EQ(Data().VersionChangeHistory.size(), 2u);
  EXPECT_EQ(Data().VersionChangeHistory[1].FromVersion, "0.9");
  // The new record takes its starting build from the old record's ToBuildNumber, which was missing
  // and therefore 0.
  EXPECT_EQ(Data().VersionChangeHistory[1].FromBuildNumber, 0);
  EXPECT_EQ(Data().VersionChangeHistory[0].Action, EnumAction::INSTALL);
}

}  // namespace
