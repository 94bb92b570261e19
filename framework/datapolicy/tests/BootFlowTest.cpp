// The consent service's start as the bootstrap runs it.
#include <gtest/gtest.h>

#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "framework/datapolicy/tests/DataPolicyFixture.h"

namespace DataPolicyTests {
namespace {

using Keys = DP::GDPRClientServiceConsts;
namespace Db = TarvellGames::Framework::Services::Database;

class BootFlowTest : public DataPolicyFixture {};

// The arrange step runs after the loop has reset the process, data directory, settings and locale,
// and before the framework starts, so whatever it changes is what the start finds.
struct StartCase {
  const char* name;
  std::function<void(BootFlowTest&)> arrange;
};

// Without the dialog canvas every start ends in the boot event, a frame or
// more after the start, once; the bootstrap completes.
TEST_F(BootFlowTest, EveryStartWithoutTheCanvasEndsInOneBootEvent) {
  const std::vector<StartCase> cases{
      {"nothing stored", [](BootFlowTest&) {}},
      {"empty locale", [](BootFlowTest&) { TarvellGames::Framework::Core::AppSettings::SetCurrentLocale(""); }},
      {"locale without country", [](BootFlowTest&) { TarvellGames::Framework::Core::AppSettings::SetCurrentLocale("de"); }},
      {"offline", [](BootFlowTest&) { Platform::Device::SetInternetReachability(Platform::NetworkReachability::NotReachable); }},
      {"stored values of another kind",
       [](BootFlowTest& t) {
         // Each of these keys gets a value that does not fit its use: the terms status is a bool
         // and the original locale a string in the tests below, yet here they hold "yes" and 7.
         // The start has to get past them and still raise its one event.
         t.Seed([](Db::IPersistencyService& db) {
           db.SetString(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, "yes", true);
           db.SetString(Keys::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, "ACCEPT", true);
           db.SetInt(Keys::PERSISTENCY__ORIGINAL_LOCALE, 7, true);
           db.SetString(Keys::PERSISTENCY__CONSENT_LAST_READ_AD_NETWORK_LIST, "{not json", true);
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so each begins by dropping the running process and taking an
    // empty data directory; values stored by the case before would otherwise decide this start.
    // The boot counters are cleared for the same reason, and the locale is set before arrange so
    // that a case can override it.
    CrashProcess();
    Platform::Testing::TempDir data;
    Platform::Device::SetDataPath(data.str());
    Platform::Settings::Reload();
    TarvellGames::Framework::Core::AppSettings::SetCurrentLocale("en_US");
    bootEvents = 0;
    bootStatus = -1;
    c.arrange(*this);
    const int64_t start = StartFramework();
    // No frame has been stepped since Init, so an event raised inside Init itself would already be
    // counted here.
    EXPECT_EQ(bootEvents, 0) << "the boot event comes in a later frame";
    ASSERT_TRUE(StepUntilInitialized());
    // The condition is never true, so three more frames run; a second boot event arriving just
    // after initialization would raise the count to 2.
    Platform::Testing::StepUntil([] { return false; }, 3);
    EXPECT_EQ(bootEvents, 1);
    EXPECT_GT(bootFrame, start);
    EXPECT_EQ(bootStatus, 0);
  }
}

TEST_F(BootFlowTest, TheStartRecordsTheLocaleAndReadsTheRollbackValue) {
  TarvellGames::Framework::Core::AppSettings::SetCurrentLocale("fr_FR");
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  auto db = TarvellGames::Framework::Services::ServiceLocator::Instance().GetService<Db::IPersistencyService>();
  // The fallback "-" keeps a missing key apart from a stored locale: "fr_FR" can only come from
  // the store.
  EXPECT_EQ(db->GetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, "-"), "fr_FR");
  EXPECT_EQ(db->GetString(Keys::PERSISTENCY__LAST_LOCALE, "-"), "fr_FR");
  EXPECT_EQ(service->RollbackTimeScale(), 1.0f);
  EXPECT_TRUE(service->IsEEAUser());
}

// With a back end, an accepted but unsent terms answer is posted once, signed,
// and marked as sent only when the signed reply came; a terms answer never
// given is never posted; offline nothing is posted and the next start posts.
TEST_F(BootFlowTest, TheTermsAnswerIsPostedOnlyWhenGivenAndOnlineAndMarkedSentOnASignedReply) {
  FakeBackEnd backEnd;
  UseBackEnd(backEnd);
  Seed([](Db::IPersistencyService& db) {
    db.SetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true, true);
    db.SetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, "en_US", true);
  });
  UseBackEnd(backEnd);
  Platform::Device::SetInternetReachability(Platform::NetworkReachability::NotReachable);
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  Platform::Testing::StepUntil([] { return false; }, 5);
  // The terms are stored as accepted and not yet as sent, so being offline is what holds the post
  // back. The frames after initialization give a late post time to show up.
  EXPECT_EQ(backEnd.server.requestCount(), 0u);
  auto db = TarvellGames::Framework::Services::ServiceLocator::Instance().GetService<Db::IPersistencyService>();
  EXPECT_FALSE(db->GetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false));

  RestartProcess();
  // SetUp made this setting before the restart, so it is made again for the engine that is current
  // now.
  Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  UseBackEnd(backEnd);
  bootEvents = 0;
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  // The pointer fetched before the restart belongs to the earlier start, so the store is looked up
  // again from the locator.
  db = TarvellGames::Framework::Services::ServiceLocator::Instance().GetService<Db::IPersistencyService>();
  // The reply comes over a real loopback connection some frames later, so the test steps until the
  // flag is stored, for 200 frames at most, rather than checking once.
  ASSERT_TRUE(Platform::Testing::StepUntil(
      [&] { return db->GetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false); }, 200));
  // This has to be an ASSERT: the lines below read the first request, which exists only if the
  // list is not empty. Comparing the whole list also rules out a second post.
  ASSERT_EQ(backEnd.paths(), std::vector<std::string>{"/v2/accept"});
  const auto body = nlohmann::json::parse(backEnd.server.requests()[0].body);
  EXPECT_EQ(body["appId"], "sowmerea");
  EXPECT_EQ(body["language"], "English");
  EXPECT_EQ(body["sdkVersion"], "0.4.0");
  EXPECT_TRUE(body["segments"].is_null());
  // The signed fields are joined with "-" in alphabetical order of their keys, then the secret
  // follows, which gives
  // "sowmerea-<appVersion>-English-<platform>-<requestTimestamp>-0.4.0-<userId>-<secret>". Values
  // come from the body as sent, so the digest is checked against what the server received.
  const std::string signedText = body["appId"].get<std::string>() + "-" + body["appVersion"].get<std::string>() +
                                 "-English-" + body["platform"].get<std::string>() + "-" +
                                 std::to_string(body["requestTimestamp"].get<int64_t>()) + "-0.4.0-" +
                                 body["userId"].get<std::string>() + "-" + kSecret;
  EXPECT_EQ(body["header"], TarvellGames::Framework::Core::TGRESTUtils::HashText(signedText));
}

TEST_F(BootFlowTest, ATermsAnswerNeverGivenIsNeverPosted) {
  FakeBackEnd backEnd;
  UseBackEnd(backEnd);
  StartFramework();  // no canvas: no notice, so no acceptance
  ASSERT_TRUE(StepUntilInitialized());
  Platform::Testing::StepUntil([] { return false; }, 5);
  EXPECT_EQ(backEnd.server.requestCount(), 0u);
}

}  // namespace
}  // namespace DataPolicyTests
