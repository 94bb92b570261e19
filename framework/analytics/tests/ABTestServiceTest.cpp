/*
 * Runs the A/B test boot flow with its services loaded against a loopback HTTP server and a manual
 * clock, then compares the requests sent, the callbacks and events fired and the records stored.
 * Boot is one start of the process. Restart clears the outcome and begins the next process, while
 * the server, its recorded requests and the clock carry on, so request counts add up over the
 * starts of a test. A second group drives the REST adapter alone, for its answers, timeout and
 * URLs, and the last test covers the JSON form of a test record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/analytics/abtest/ABTestAPI.h"
#include "framework/analytics/abtest/ABTestService.h"
#include "framework/analytics/service/AnalyticsService.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "framework/app/CoreAppConsts.h"
#include "framework/app/identity/UserService.h"
#include "framework/app/tests/AppTestSupport.h"
#include "framework/core/errors/TGErrors.h"
#include "platform/core/Clock.h"
#include "platform/network/Http.h"
#include "platform/scene/Settings.h"
#include "platform/testing/LoopbackServer.h"

namespace {

using namespace TarvellGames::Framework::Services::ABTest;
namespace Analytics = TarvellGames::Framework::Services::Analytics;
namespace Core = TarvellGames::Framework::Core;
namespace Ctx = TarvellGames::Framework::Context;
using AppTests::Db::IPersistencyService;
using AppTests::Fw::Services::ServiceBatch;
using AppTests::Fw::Services::ServiceLocator;
using Core::EventSystem::EventDispatcher;
using Core::EventSystem::EventPayload;
using nlohmann::json;
using Platform::Testing::LoopbackReply;
using Platform::Testing::LoopbackServer;
using Platform::Testing::RecordedRequest;
using Platform::Testing::StepUntil;
using Keys = Core::App::CoreAppConsts::Context;

// Divided by 1000 this is 1750000000 seconds, the unit of the stored timestamps. The clock's
// Advance also counts in seconds.
constexpr int64_t kStart = 1'750'000'000'000;  // ms

// A test as the back end offers it.
json Offer(const std::string& key, const std::string& slug, const std::string& status = "ASSIGNED",
           bool withVariant = true) {
  // The dates are text in seconds and enclose kStart: 1749000000 < 1750000000 < 1760000000.
  json offer = {{"testKey", key},          {"variantKey", "orders_b"},  {"testStatus", "PUBLISHED"},
                {"startDate", "1749000000"}, {"endDate", "1760000000"}, {"testInstanceStatus", status},
                {"testSlug", slug}};
  // Without a variant the key is still there, with an explicit null.
  offer["variantData"] = withVariant ? json{{"ordersEvery", 30}} : json(nullptr);
  return offer;
}

// Callbacks and dispatched events go into separate lists, so the order is checked within each list
// but not between the two.
struct Outcome {
  std::vector<std::string> calls;  // "success:<key>", "error:<code>:<message>", "exit:<key>", "completed"
  std::vector<std::string> events;
};

class ABTestServiceTest : public AppTests::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    // The adapter's base address leads to this test's own server. Tests that need a refused, empty
    // or fixed address overwrite the setting afterwards.
    Platform::Settings::Set(TarvellGamesABTestAPIAdapter::SETTING_BASE_URL, server.url());
    clock = std::make_unique<Platform::ManualClock>(kStart);
  }
  void TearDown() override {
    Platform::Settings::Reload();
    AppFixture::TearDown();
  }

  // One start of the process up to the end of the A/B boot flow.
  std::shared_ptr<ABTestService> Boot(Core::TGEnvironment environment = Core::TGEnvironment::PRODUCTION) {
    // Frames wait a little for the loopback server's answers, also in an engine
    // that a seeded store's crash made anew.
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    // The app's context is what the requests are built from: the app id and platform come back in
    // the register body, and build number 7 comes back as the text "7" in the stored records.
    Ctx::ContextBuilder::Create()
        .BeginContext(Keys::NAME)
        .PutData(Keys::KEY__TG_APP_ID, "sowmerea")
        .PutData(Keys::KEY__BUNDLE_VERSION, "")
        .PutData(Keys::KEY__PLATFORM_STR, "android")
        .PutData(Keys::KEY__ENVIRONMENT, environment)
        .PutData(Keys::KEY__BUNDLE_BUILD_NUMBER, int32_t{7});
    // The key is written only when a test has set a policy. The next builder opens the same
    // context again and adds to it, so the policy written here stays.
    if (policy)
      Ctx::ContextBuilder::Create()
          .BeginContext(ABTestServiceConsts::CONTEXT)
          .PutData(ABTestServiceConsts::KEY__TEST_IMPLEMENTATION_POLICY, *policy);
    Ctx::ContextBuilder::Create()
        .BeginContext(ABTestServiceConsts::CONTEXT)
        .PutData(ABTestServiceConsts::KEY__TEST_IMPLEMENTATIONS,
                 TestImplementations{std::make_shared<DataVariantTestImpl>()});
    // The listeners note the event name and ignore the payload, so the tests say nothing about
    // what an event carries.
    for (const char* name : {"ab-register-test-success", "ab-register-test-error", "ab-exit-test",
                             "ab-test-boot-flow-completed"})
      EventDispatcher::AddEventListener(
          name, [this](const std::string& n, const EventPayload*) { outcome.events.push_back(n); }, false);

    // The store and the adapter are kept in members so that a test can look inside them after the
    // boot. Each Boot replaces both, so a pointer taken before a restart would show the earlier
    // process.
    store = RealPersistency();
    sdkAdapter = std::make_shared<Analytics::TarvellAnalyticsAdapter>();
    auto analytics = std::make_shared<Analytics::AnalyticsService>(
        std::vector<std::shared_ptr<Analytics::IAnalyticsAdapter>>{sdkAdapter});
    // The four callbacks turn their arguments into short texts, such as
    // "error:906:NO_CLIENT_TEST_INSTANCE_IMPL", so a whole flow can be compared as one list. They
    // capture the fixture, which therefore has to outlive the service.
    auto service = std::make_shared<ABTestService>(
        [this](std::shared_ptr<ABTestInstanceData> test) { outcome.calls.push_back("success:" + test->TestKey); },
        [this](int code, const std::string& message) {
          outcome.calls.push_back("error:" + std::to_string(code) + ":" + message);
        },
        [this](const std::string& key, const std::optional<std::string>&) { outcome.calls.push_back("exit:" + key); },
        [this] { outcome.calls.push_back("completed"); });
    ServiceLocator::Instance().LoadServices(ServiceBatch()
                                                .Add<IPersistencyService>(store)
                                                .Add<TarvellGames::Framework::Services::User::IUserService>(
                                                    std::make_shared<TarvellGames::Framework::Services::User::UserService>())
                                                .Add<Analytics::IAnalyticsService>(analytics)
                                                .Add<IABTestService>(service));
    // The flow waits for HTTP answers that arrive while frames are stepped, so nothing after this
    // line may assume a result unless the service reports that it is loaded.
    EXPECT_TRUE(StepUntil([&] { return service->IsABTestLoaded(); }, 300)) << "the boot flow ends";
    // Answers still on their way (a notify after the finish) land too.
    StepUntil([&] { return false; }, 5);
    return service;
  }
  // The outcome is emptied so that the next Boot shows only its own callbacks and events. The
  // server is left alone, which is why later assertions on requests include the earlier starts.
  void Restart() {
    outcome = {};
    RestartProcess();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }

  // The fallback text separates a key that was never written from one that holds an empty string.
  // Both occur: data_ab is "<absent>" before any variant and "" after a released test.
  std::string Stored(const char* key) { return store->GetString(key, "<absent>"); }
  // The path must match exactly, so "/v2/test/t-2" does not pick up "/v2/test/t-2/notify-status".
  // Requests of earlier starts are included.
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // This looks at the adapter's own config, which receives payload additions whether or not the
  // SDK could be built.
  bool HasPayload(const std::string& key) const { return sdkAdapter->config.PayloadAdditions.contains(key); }

  LoopbackServer server;
  std::unique_ptr<Platform::ManualClock> clock;
  std::optional<EnumTestImplPolicy> policy;
  std::shared_ptr<AppTests::Db::PersistencyService> store;
  std::shared_ptr<Analytics::TarvellAnalyticsAdapter> sdkAdapter;
  Outcome outcome;
};

// No implementation takes the slug "unknown_slug", so the client answers the offer with REJECTED
// and a reason, and the same reason reaches the error callback under code 906. The flow still
// completes.
TEST_F(ABTestServiceTest, FirstRegistrationRejectsATestWithoutImplementationAndThrottlesTheNextStart) {
  server.Reply("POST", "/v2/register", 200, Offer("t-1", "unknown_slug").dump(), "application/json");
  server.Reply("POST", "/v2/test/t-1/notify-status", 200, R"({"status":"ok","testKey":"t-1","testInstanceStatus":"REJECTED"})",
               "application/json");
  Boot();

  // One register and one notify make two requests. The wait matters because the notify may still
  // be on its way when the boot flow reports its end.
  ASSERT_TRUE(server.WaitForRequests(2));
  const auto registers = RequestsTo("/v2/register");
  ASSERT_EQ(registers.size(), 1u);
  const json body = json::parse(registers[0].body);
  EXPECT_EQ(body["appId"], "sowmerea");
  EXPECT_EQ(body["platform"], "android");
  EXPECT_EQ(body["type"], "NEW_USER");
  EXPECT_EQ(body["userId"].get<std::string>().size(), 32u);
  // The request's key is an internal matter of the client and must not appear in the body in
  // either spelling.
  EXPECT_FALSE(body.contains("RequestKey") || body.contains("requestKey"));
  const auto notifies = RequestsTo("/v2/test/t-1/notify-status");
  ASSERT_EQ(notifies.size(), 1u);
  EXPECT_EQ(json::parse(notifies[0].body)["testInstanceStatus"], "REJECTED");
  EXPECT_EQ(json::parse(notifies[0].body)["reason"], "NO_CLIENT_TEST_INSTANCE_IMPL");
  EXPECT_EQ(outcome.calls, (std::vector<std::string>{"error:906:NO_CLIENT_TEST_INSTANCE_IMPL", "completed"}));
  EXPECT_EQ(outcome.events, (std::vector<std::string>{"ab-register-test-error", "ab-test-boot-flow-completed"}));
  // The time of the register call is stored even though the offer was rejected; the throttle below
  // depends on it.
  EXPECT_EQ(json::parse(Stored("sttg/abservice/config"))["lastRegisterCalledTimestamp"], kStart / 1000);
  EXPECT_EQ(Stored("data_ab"), "<absent>") << "the default data stays";

  // Within the rate limit nothing is asked; one second past it, the player registers again.
  clock->Advance(43199);
  // 43199 of the 43200 seconds have passed, so one second is left, as the log line says. The
  // request count stays at 2 and the flow goes straight to "completed".
  Restart();
  auto second = Boot();
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_TRUE(Logged("AB test register call is throttled (for another 1 seconds)..."));
  EXPECT_EQ(outcome.calls, (std::vector<std::string>{"completed"}));
  EXPECT_FALSE(second->IsABTestLoading());

  // With this second the full 43200 have passed. The start sends a register and a notify again, 2
  // + 2 = 4 requests, and the type changes because the player has registered before.
  clock->Advance(1);
  Restart();
  Boot();
  ASSERT_TRUE(server.WaitForRequests(4));
  EXPECT_EQ(json::parse(RequestsTo("/v2/register").back().body)["type"], "EXISTING_USER");
}

// The slug "data_ab" is one that DataVariantTestImpl takes, so the offer goes from ASSIGNED to
// ACCEPTED and its variant key is written to the store under the key "data_ab".
TEST_F(ABTestServiceTest, AcceptedDataVariantTestIsStoredAndKeptOnTheNextStart) {
  server.Reply("POST", "/v2/register", 200, Offer("t-2", "data_ab").dump(), "application/json");
  server.Reply("POST", "/v2/test/t-2/notify-status", 200,
               R"({"status":"ok","testKey":"t-2","testInstanceStatus":"ACCEPTED"})", "application/json");
  auto service = Boot();

  EXPECT_EQ(outcome.calls, (std::vector<std::string>{"success:t-2", "completed"}));
  EXPECT_EQ(outcome.events, (std::vector<std::string>{"ab-register-test-success", "ab-test-boot-flow-completed"}));
  EXPECT_TRUE(service->IsInABTest());
  EXPECT_EQ(json::parse(RequestsTo("/v2/test/t-2/notify-status").at(0).body)["testInstanceStatus"], "ACCEPTED");
  // An acceptance sends the reason as an explicit null, where a rejection sends a text.
  EXPECT_TRUE(json::parse(RequestsTo("/v2/test/t-2/notify-status").at(0).body)["reason"].is_null());
  // The stored record holds its timestamp and build number as text, "1750000000" and "7", while
  // variantData stays a JSON object.
  const json stored = json::parse(Stored("sttg/abservice/abconfig"));
  EXPECT_EQ(stored["testInstanceStatus"], "ACCEPTED");
  EXPECT_EQ(stored["registerTimestamp"], std::to_string(kStart / 1000));
  EXPECT_EQ(stored["registerBuildNumber"], "7");
  EXPECT_EQ(stored["variantData"], (json{{"ordersEvery", 30}}));
  EXPECT_EQ(Stored("data_ab"), "orders_b") << "the configuration loader reads the variant from here";
  ASSERT_TRUE(HasPayload("test_key") && HasPayload("variant_key"));
  // A payload addition is a function, so the test calls it to see the value an event would carry.
  EXPECT_EQ(sdkAdapter->config.PayloadAdditions.at("variant_key")(), "orders_b");

  // The next start asks for the test's status instead of registering.
  server.Reply("GET", "/v2/test/t-2", 200, R"({"status":"ok","testStatus":"PUBLISHED"})", "application/json");
  Restart();
  service = Boot();
  // The count covers both starts, so 1 means that the second start sent no register request of its
  // own.
  EXPECT_EQ(RequestsTo("/v2/register").size(), 1u);
  EXPECT_EQ(RequestsTo("/v2/test/t-2").size(), 1u);
  EXPECT_EQ(outcome.calls, (std::vector<std::string>{"completed"}));
  // The second process knows the test only from the store. Its adapter is a new object too, so the
  // payload check below shows that the additions were made again and not left over.
  EXPECT_EQ(service->GetRegisteredTest()->TestKey, "t-2");
  EXPECT_EQ(Stored("data_ab"), "orders_b");
  EXPECT_TRUE(HasPayload("test_key"));
}

// The offer arrives already ACCEPTED, and no reply for a notify is prepared. On the next start the
// back end reports the test as released, and the client leaves it.
TEST_F(ABTestServiceTest, ReleasedTestMovesToTheHistoryAndTheDefaultDataReturns) {
  server.Reply("POST", "/v2/register", 200, Offer("t-3", "data_ab", "ACCEPTED").dump(), "application/json");
  Boot();
  ASSERT_EQ(outcome.calls, (std::vector<std::string>{"success:t-3", "completed"}));
  ASSERT_EQ(Stored("data_ab"), "orders_b");

  for (const char* status : {"USERS_RELEASED"}) {
    server.Reply("GET", "/v2/test/t-3", 200, json{{"status", "ok"}, {"testStatus", status}}.dump(),
                 "application/json");
    // 3600 seconds keep the clock within the 43200-second limit for registering. They also make
    // the expected leave time 1750000000 + 3600 = 1750003600.
    clock->Advance(3600);
    Restart();
    auto service = Boot();
    EXPECT_EQ(outcome.calls, (std::vector<std::string>{"exit:t-3", "completed"}));
    EXPECT_EQ(outcome.events, (std::vector<std::string>{"ab-exit-test", "ab-test-boot-flow-completed"}));
    EXPECT_FALSE(service->IsInABTest());
    // Leaving does not remove the keys: the current record becomes the text "null", and "data_ab"
    // becomes an empty string.
    EXPECT_EQ(Stored("sttg/abservice/abconfig"), "null");
    // The history uses its own key spelling, "TestKey" where the current record has "testKey", so
    // the two records cannot be read with the same names.
    const json history = json::parse(Stored("sttg/abservice/abtest_history"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["TestKey"], "t-3");
    EXPECT_EQ(history[0]["VariantKey"], "orders_b");
    EXPECT_EQ(history[0]["LeaveTimestamp"], std::to_string(kStart / 1000 + 3600));
    EXPECT_EQ(history[0]["LeaveBuildNumber"], "7");
    EXPECT_EQ(Stored("data_ab"), "");
    EXPECT_FALSE(HasPayload("test_key"));
  }
}

// A refused connection and an empty base address must end alike: one error with code 10000, then
// "completed", and no variant in the store.
TEST_F(ABTestServiceTest, BackEndDownOrUnsetEndsTheFlowWithAnErrorAndNoVariant) {
  struct Case {
    std::string name;
    std::string baseUrl;
  };
  Platform::Testing::RefusingPort refusing;
  for (const Case& c : std::vector<Case>{{"refused", refusing.url()}, {"unset", ""}}) {
    SCOPED_TRACE(c.name);
    Platform::Settings::Set(TarvellGamesABTestAPIAdapter::SETTING_BASE_URL, c.baseUrl);
    auto service = Boot();
    ASSERT_EQ(outcome.calls.size(), 2u);
    // rfind with position 0 tests for a prefix. The text after the code differs between the two
    // cases, so it is only printed on failure.
    EXPECT_EQ(outcome.calls[0].rfind("error:10000:", 0), 0u) << outcome.calls[0];
    EXPECT_EQ(outcome.calls[1], "completed");
    EXPECT_FALSE(service->IsInABTest());
    EXPECT_EQ(Stored("data_ab"), "<absent>");
    // A full 43200 seconds pass between the cases, so the throttle cannot keep the second one from
    // trying to register.
    clock->Advance(43200);
    Restart();
  }
  // Neither address leads to the loopback server, so any request counted here would come from a
  // wrong address.
  EXPECT_EQ(server.requestCount(), 0u);
}

// Under the WEAK policy an offer with an empty slug is taken without an implementation. It arrives
// already ACCEPTED and causes no notify, so the request sent by the forced exit is the first one
// at that path.
TEST_F(ABTestServiceTest, WeakPolicyAcceptsAnyTestAndForcedExitRejectsItOnce) {
  policy = EnumTestImplPolicy::WEAK;
  server.Reply("POST", "/v2/register", 200, Offer("t-4", "", "ACCEPTED").dump(), "application/json");
  server.Reply("POST", "/v2/test/t-4/notify-status", 200,
               R"({"status":"ok","testKey":"t-4","testInstanceStatus":"REJECTED"})", "application/json");
  auto service = Boot();
  ASSERT_TRUE(service->IsInABTest());
  EXPECT_EQ(Stored("data_ab"), "<absent>") << "only the data variant test writes the variant";

  EXPECT_TRUE(service->ForceToExitCurrentTest());
  EXPECT_FALSE(service->IsInABTest());
  // The exit takes effect locally at once, and the key waits in this list until the server
  // confirms. The record survives in the store in case the process ends before the answer.
  EXPECT_EQ(json::parse(Stored("sttg/abservice/config"))["forcedExitButNotNotifiedTestKeyList"], (json{"t-4"}));
  ASSERT_TRUE(StepUntil([&] { return RequestsTo("/v2/test/t-4/notify-status").size() == 1; }, 300));
  EXPECT_EQ(json::parse(RequestsTo("/v2/test/t-4/notify-status")[0].body)["reason"], "CLIENT_FORCED_TO_REJECT");
  // The request arriving at the server is not enough: the list is emptied only after the reply has
  // been handled, so the test keeps stepping and reads the store again each time.
  ASSERT_TRUE(StepUntil([&] {
    return json::parse(Stored("sttg/abservice/config"))["forcedExitButNotNotifiedTestKeyList"] == json::array();
  }, 300)) << "the server's confirmation empties the list";
  EXPECT_EQ(json::parse(Stored("sttg/abservice/abtest_history")).size(), 1u);

  EXPECT_TRUE(service->ForceToExitCurrentTest()) << "no current test: nothing to do";
  // The condition never holds, so this uses up its whole allowance of steps. A second notify sent
  // by mistake would have time to arrive before the count is checked.
  StepUntil([] { return false; }, 10);
  EXPECT_EQ(RequestsTo("/v2/test/t-4/notify-status").size(), 1u);
  EXPECT_EQ(outcome.calls, (std::vector<std::string>{"success:t-4", "completed"})) << "no callback for a forced exit";
}

// The two records fail in different ways: the first is not JSON at all, the second is valid JSON
// but an array where an object is expected.
TEST_F(ABTestServiceTest, UnreadableStoredRecordsCountAsAbsent) {
  Seed([](IPersistencyService& s) {
    s.SetString("sttg/abservice/config", "{not json", true);
    s.SetString("sttg/abservice/abconfig", "[1,2]", true);
  });
  // The back end's own error code and message, 7 and "x", are passed on unchanged, in contrast to
  // the general code 10000 used when no readable answer exists.
  server.Reply("POST", "/v2/register", 500, R"({"status":"error","errorCode":7,"errorMessage":"x"})",
               "application/json");
  auto service = Boot();
  EXPECT_FALSE(service->IsInABTest());
  EXPECT_EQ(RequestsTo("/v2/register").size(), 1u) << "never registered, so it registers";
  EXPECT_EQ(outcome.calls, (std::vector<std::string>{"error:7:x", "completed"}));
}

// A null success callback is refused in the constructor with code 10004, and the message names the
// service. The other three callbacks are given, so the null one alone causes it.
TEST_F(ABTestServiceTest, MissingCallbackIsAConfigurationError) {
  try {
    ABTestService service(nullptr, [](int, const std::string&) {},
                          [](const std::string&, const std::optional<std::string>&) {}, [] {});
    FAIL() << "constructed";
  } catch (const Core::TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 10004);
    EXPECT_NE(std::string(e.what()).find("ABTestService"), std::string::npos);
  }
}

// The REST adapter alone: what each answer becomes.
class ABTestAdapterTest : public ABTestServiceTest {};

// The environment is STAGING because the adapter puts the base address in front of its paths
// there; under DEVELOPMENT or TEST the URL would have no host and would not reach the server.
TEST_F(ABTestAdapterTest, AnswersBecomeTheSuccessOrTheErrorHandler) {
  Ctx::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__ENVIRONMENT, Core::TGEnvironment::STAGING);
  struct Case {
    std::string name;
    LoopbackReply reply;
    std::string expected;  // "ok:<status>" or "error:<code>:<message>|<raw payload>"
  };
  const std::string serverError = R"({"status":"error","errorCode":7,"errorMessage":"x"})";
  // A 200 with an unusable body gives INVALID_JSON and an empty raw payload. An error status with
  // readable JSON keeps the server's code and message. Without JSON the message is the status
  // line, as in "HTTP/1.1 502 Bad Gateway", with the body as raw payload, or UNKNOWN when the body
  // is empty.
  const std::vector<Case> cases{
      {"null body", {200, "null", "application/json", {}}, "error:10000:INVALID_JSON|"},
      {"empty body", {200, "", "application/json", {}}, "error:10000:INVALID_JSON|"},
      {"not JSON", {200, "<html>", "text/html", {}}, "error:10000:INVALID_JSON|"},
      {"server error", {500, serverError, "application/json", {}}, "error:7:x|" + serverError},
      {"error without body", {503, "", "text/plain", {}}, "error:10000:UNKNOWN|"},
      {"error not JSON", {502, "bad gateway", "text/plain", {}}, "error:10000:HTTP/1.1 502 Bad Gateway|bad gateway"},
      {"reply", {200, R"({"status":"ok","testKey":"k","testInstanceStatus":"ACCEPTED"})", "application/json", {}},
       "ok:ok"},
  };
  TarvellGamesABTestAPIAdapter adapter(15.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler owns a copy of the reply and takes the place of the one set for the previous
    // case at the same path.
    server.On("POST", "/v2/test/k/notify-status", [reply = c.reply](const RecordedRequest&) { return reply; });
    std::optional<std::string> got;
    adapter.NotifyStatus(
        NotifyStatusRequest("sowmerea", "", "android", "u", "k", "ACCEPTED", std::nullopt),
        [&](std::shared_ptr<NotifyStatusResponse> r, const std::string&) { got = "ok:" + r->ResponseStatus; },
        [&](std::shared_ptr<ErrorResponse> e, const std::string& raw) {
          got = "error:" + std::to_string(e->ErrorCode) + ":" + e->ErrorMessage + "|" + raw;
        });
    // The callbacks write to got by reference, so each case waits for its answer before the
    // variable goes out of scope.
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }, 300));
    EXPECT_EQ(*got, c.expected);
  }
}

// The server takes the request but holds its answer back, so only the adapter's own 15-second
// limit can end the call.
TEST_F(ABTestAdapterTest, SilentBackEndTimesOutAfterFifteenSecondsOfFrames) {
  Ctx::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__ENVIRONMENT, Core::TGEnvironment::PRODUCTION);
  server.Reply("GET", "/v2/test/k", 200, R"({"status":"ok","testStatus":"PUBLISHED"})");
  server.Hold();
  TarvellGamesABTestAPIAdapter adapter(15.0f);
  std::optional<std::string> got;
  adapter.GetTestStatus(
      GetTestStatusRequest("sowmerea", "", "android", "u", "k"),
      [&](std::shared_ptr<GetTestStatusResponse>, const std::string&) { got = "ok"; },
      [&](std::shared_ptr<ErrorResponse> e, const std::string& raw) {
        got = std::to_string(e->ErrorCode) + ":" + e->ErrorMessage + "|" + raw;
      });
  // The request must have reached the server first; otherwise the test could pass with a request
  // that was never sent.
  ASSERT_TRUE(StepUntil([&] { return server.requestCount() == 1; }, 100));
  // From here time is counted in frames of one second. With no poll wait the test does not spend
  // real seconds on it.
  Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(0);
  for (int i = 0; i < 14 && !got; ++i) Platform::Engine::Current().Step(1.0f);
  EXPECT_FALSE(got.has_value()) << "still waiting after 14 s";
  // After 14 seconds nothing may have happened. The next few one-second steps pass 15, and the
  // timeout then fills both the message and the raw payload with "Timeout".
  ASSERT_TRUE(StepUntil([&] { return got.has_value(); }, 5, 1.0f));
  EXPECT_EQ(*got, "10000:Timeout|Timeout");
  server.Release();
}

// The base address ends in a slash, and the expected URLs show that it is not doubled before "v2".
TEST_F(ABTestAdapterTest, UrlsFollowTheEnvironmentAndKeepTheKeyInOneSegment) {
  Platform::Settings::Set(TarvellGamesABTestAPIAdapter::SETTING_BASE_URL, "https://ab.example/");
  struct Case {
    Core::TGEnvironment environment;
    std::string key;
    std::string notify;
    std::string status;
  };
  // A key must stay one path segment. In "../register?x=1" the slash, question mark and equals
  // sign become %2F, %3F and %3D while the dots stay; a key of just two dots is escaped itself, to
  // %2E%2E. DEVELOPMENT and TEST give a path without a host.
  for (const Case& c : std::vector<Case>{
           {Core::TGEnvironment::PRODUCTION, "t-1", "https://ab.example/v2/test/t-1/notify-status",
            "https://ab.example/v2/test/t-1"},
           {Core::TGEnvironment::STAGING, "../register?x=1", "https://ab.example/v2/test/..%2Fregister%3Fx%3D1/notify-status",
            "https://ab.example/v2/test/..%2Fregister%3Fx%3D1"},
           {Core::TGEnvironment::PRODUCTION, "..", "https://ab.example/v2/test/%2E%2E/notify-status",
            "https://ab.example/v2/test/%2E%2E"},
           {Core::TGEnvironment::DEVELOPMENT, "t-1", "/v2/test/t-1/notify-status", "/v2/test/t-1"},
           {Core::TGEnvironment::TEST, "t-1", "/v2/test/t-1/notify-status", "/v2/test/t-1"},
       }) {
    // The context is destroyed for each case so that its environment is the only one present.
    Ctx::Context::Destroy();
    Ctx::ContextBuilder::Create().BeginContext(Keys::NAME).PutData(Keys::KEY__ENVIRONMENT, c.environment);
    EXPECT_EQ(TarvellGamesABTestAPIAdapter::getNotifyStatusURL(c.key), c.notify);
    EXPECT_EQ(TarvellGamesABTestAPIAdapter::getGetTestStatusURL(c.key), c.status);
  }
  // The last case left the environment at TEST, so the register URL has no host either.
  EXPECT_EQ(TarvellGamesABTestAPIAdapter::getRegisterURL(), "/v2/register");
}

// A record read from JSON and written out again must read back to the same text, since the store
// keeps it in that form.
TEST(ABTestRecords, InstanceRoundTripsThroughItsJsonAndRefusesOtherShapes) {
  auto instance = ABTestInstanceData::FromJsonText(Offer("t", "s").dump());
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->TestSlug, "s");
  // The variant data is handed out as compact JSON text, with no spaces.
  EXPECT_EQ(instance->VariandDataAsStr(), std::optional<std::string>(R"({"ordersEvery":30})"));
  auto again = ABTestInstanceData::FromJsonText(instance->ToJsonText());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ToJsonText(), instance->ToJsonText());
  // A test that has not been left yet writes an empty leave time and keeps the key.
  EXPECT_EQ(json::parse(instance->ToJsonText())["leaveTimestamp"], "");
  // Null is the answer to empty text, cut-off JSON, values that are not objects, and objects with
  // a field of the wrong type, such as a number for testKey or an array for variantData.
  for (const char* text : {"", "null", "[]", "\"t\"", R"({"testKey":5})", R"({"variantData":[1]})", "{"})
    EXPECT_EQ(ABTestInstanceData::FromJsonText(text), nullptr) << text;
}

}  // namespace
