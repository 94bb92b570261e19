// The data-policy REST client against a back end on 127.0.0.1.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/datapolicy/rest/TarvellGamesGDPRClientAPIAdapter.h"
#include "framework/datapolicy/tests/DataPolicyFixture.h"

namespace DataPolicyTests {
namespace {

using TarvellGames::Framework::Core::TGRESTBaseResponse;
using TarvellGames::Framework::Core::TGRESTErrorResponse;

// Fixture for the tests that drive the REST client through the app's frame loop. Filled builds a
// request with the shared fields set, and Outcome runs one asynchronous call to its end and folds
// whichever handler ran into a single string that a test can compare.
class RestClientTest : public AppTests::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }

  // Sets the six text fields that go into the signature, but not RequestTimestamp. Fields of a
  // single request type, such as Locale or Email, are left for the test to add.
  template <class Request>
  std::shared_ptr<Request> Filled() {
    auto r = std::make_shared<Request>();
    r->AppID = "sowmerea";
    r->AppVersion = "1.2";
    r->Platform = "android";
    r->SDKVersion = "0.4.0";
    r->UserID = "0123456789abcdef0123456789abcdef";
    r->Language = "German";
    return r;
  }

  // Runs one call to its end: "ok" or "error <code> <message>".
  std::string Outcome(const std::function<void(DP::InternalPostStatusSuccessHandler,
                                               DP::InternalPostStatusErrorHandler)>& call) {
    // Empty means that no handler has run yet. Both handlers write a non-empty prefix, so even a
    // reply with an empty Status ends the wait below.
    std::string outcome;
    call([&](std::shared_ptr<TGRESTBaseResponse> r, const std::string&) { outcome = "ok " + r->Status; },
         [&](std::shared_ptr<TGRESTErrorResponse> e, const std::string&) {
           outcome = "error " + std::to_string(e->ErrorCode) + " " + e->ErrorMessage;
         });
    // The frames have to be stepped for the reply to arrive. After 300 steps without a handler
    // call the wait gives up, and the empty string returned then fails the caller's comparison.
    Platform::Testing::StepUntil([&] { return !outcome.empty(); }, 300);
    return outcome;
  }
};

TEST_F(RestClientTest, TheSignatureIsTheDigestOfTheSevenFieldsAndTheSecret) {
  // Worked out with md5sum and base64.
  DP::TarvellGamesGDPRClientAPIAdapter adapter("http://127.0.0.1:1/v2", "s3cret");
  // Sign is called directly, so this test sends no request. The expected value has 44 characters,
  // the base64 length of 32 bytes: what is encoded is the digest as 32 hex digits, not its 16 raw
  // bytes, which would give 24 characters.
  DP::AcceptToSRESTRequest request;
  request.AppID = "a";
  request.AppVersion = "1";
  request.Language = "English";
  request.Platform = "android";
  // A fixed timestamp is what makes the digest a constant that can be written down here.
  request.RequestTimestamp = 1700000000;
  request.SDKVersion = "0.4.0";
  request.UserID = "u";
  EXPECT_EQ(adapter.Sign(request), "MjNhZTBlMjA1YjE5N2UzOGQ2NWY2MWExOWM5ZjljYTA=");
  // Six fields are empty and only the timestamp and the secret are left to vary the digest. Empty
  // fields must still give a signature, not an error.
  DP::AcceptToSRESTRequest empty;
  empty.AppID = empty.AppVersion = empty.Language = empty.Platform = empty.SDKVersion = empty.UserID = "";
  empty.RequestTimestamp = 1700000000;
  EXPECT_EQ(adapter.Sign(empty), "Mzc5ODhkYjk3NDNmODIyODNmOGRhZjM1YTYwZmE0NGE=");
}

// Only a readable reply whose digest matches and whose status is "ok" is a success.
TEST_F(RestClientTest, RepliesThatAreNotSignedOkReachTheErrorHandler) {
  // One back-end behaviour and the outcome it must lead to. The body is made from the parsed
  // request, so a signed reply can depend on what was sent, and expected is only the start of the
  // outcome string.
  struct ReplyCase {
    const char* name;
    int status;
    std::function<std::string(const nlohmann::json&)> body;
    std::string expected;
  };
  // Removes one key after the reply has been signed, either inside "userdata" or at the top level.
  // The rest stays as it was, so a failure can only come from the missing key.
  auto without = [](std::string reply, const char* key, bool inUserData) {
    auto j = nlohmann::json::parse(reply);
    if (inUserData) j["userdata"].erase(key);
    else j.erase(key);
    return j.dump();
  };
  // The first case is the control: the same reply unaltered is accepted. The cases marked 10000
  // are replies the client itself rejects although the HTTP status is 200, while the 400 reply
  // keeps the code and message the server gave.
  const std::vector<ReplyCase> cases{
      {"signed ok", 200, [](const nlohmann::json& r) { return SignedUserDataReply(r); }, "ok ok"},
      {"signed error status", 200, [](const nlohmann::json& r) { return SignedUserDataReply(r, "error"); },
       "error 10000 "},
      {"no header", 200, [&](const nlohmann::json& r) { return without(SignedUserDataReply(r), "header", false); },
       "error 10000 "},
      {"no sdkVersion", 200,
       [&](const nlohmann::json& r) { return without(SignedUserDataReply(r), "sdkVersion", true); }, "error 10000 "},
      {"other secret", 200, [](const nlohmann::json& r) { return SignedUserDataReply(r, "ok", "other"); },
       "error 10000 "},
      {"not json", 200, [](const nlohmann::json&) { return std::string("<html>"); }, "error 10000 <html>"},
      {"error reply", 400,
       [](const nlohmann::json&) {
         return std::string(R"({"status":"error","errorCode":4711,"errorMessage":"bad user"})");
       },
       "error 4711 bad user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case keeps the request count at one and stops replies from leaking
    // between cases.
    Platform::Testing::LoopbackServer server;
    server.On("POST", "/v2/consent/accept", [&c](const Platform::Testing::RecordedRequest& r) {
      return Platform::Testing::LoopbackReply{c.status, c.body(nlohmann::json::parse(r.body)), "application/json", {}};
    });
    DP::TarvellGamesGDPRClientAPIAdapter adapter(server.url("/v2"), kSecret);
    auto request = Filled<DP::AcceptConsentRESTRequest>();
    request->Locale = "de_DE";
    const std::string outcome = Outcome([&](auto ok, auto fail) { adapter.AcceptConsent(request, ok, fail); });
    // Only the prefix is compared, because after "error 10000 " comes the whole reply body, which
    // differs with each signature.
    EXPECT_EQ(outcome.substr(0, c.expected.size()), c.expected);
    // Picks the cases whose expected text ends right after the code. "error 10000 <html>" is a
    // different string and is skipped, as that body has no "userdata" to find.
    if (c.expected == "error 10000 ") {
      EXPECT_NE(outcome.find("\"userdata\""), std::string::npos) << "the body is the message";
    }
    // Must be an ASSERT, since the next line reads the first request and would run past the end if
    // none had come in.
    ASSERT_EQ(server.requestCount(), 1u);
    const auto sent = nlohmann::json::parse(server.requests()[0].body);
    EXPECT_EQ(sent["locale"], "de_DE");
    // Filled sets no timestamp, so this only holds if the request object still carries the very
    // timestamp that was sent. Signing a copy with another time would break it.
    EXPECT_EQ(sent["header"], adapter.Sign(*request));
  }
}

// Each Outcome waits for its call to finish before the next begins, so the recorded paths come in
// call order and can be compared as one list, which also catches extra or repeated requests.
TEST_F(RestClientTest, EveryCallGoesToItsPath) {
  FakeBackEnd backEnd;
  DP::TarvellGamesGDPRClientAPIAdapter adapter(backEnd.server.url("/v2"), kSecret);
  EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.AcceptToS(Filled<DP::AcceptToSRESTRequest>(), ok, fail); }),
            "ok ok");
  EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.DenyConsent(Filled<DP::DenyConsentRESTRequest>(), ok, fail); }),
            "ok ok");
  auto show = Filled<DP::ShowPersonalDataRequestRESTRequest>();
  show->Email = "player@example.org";
  EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.ShowPersonalDataRequest(show, ok, fail); }), "ok ok");
  auto verify = Filled<DP::VerifyEmailForShowPersonalDataRESTRequest>();
  verify->Email = "player@example.org";
  verify->EmailVerificationCode = "1234";
  EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.VerifyEmailForShowPersonalData(verify, ok, fail); }), "ok ok");
  EXPECT_EQ(Outcome([&](auto ok, auto fail) {
              adapter.DeletePersonalDataRequest(Filled<DP::DeletePersonalDataRequestRESTRequest>(), ok, fail);
            }),
            "ok ok");
  EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.GetUserData(Filled<DP::GetUserDataRESTRequest>(), ok, fail); }),
            "ok ok");
  EXPECT_EQ(backEnd.paths(), (std::vector<std::string>{"/v2/accept", "/v2/consent/deny", "/v2/personal-data/show",
                                                       "/v2/personal-data/verify-email", "/v2/personal-data/delete",
                                                       "/v2/get-user-data"}));
  // The indexes follow the call order above: 2 is the show request, 3 the e-mail check and 4 the
  // deletion.
  const auto requests = backEnd.server.requests();
  EXPECT_EQ(nlohmann::json::parse(requests[2].body)["email"], "player@example.org");
  EXPECT_EQ(nlohmann::json::parse(requests[3].body)["emailVerificationCode"], "1234");
  // The deletion request has no Email set. Indexing a parsed temporary yields null for a missing
  // key too, so both an absent and an explicit null "email" pass.
  EXPECT_TRUE(nlohmann::json::parse(requests[4].body)["email"].is_null());
}

// Three ways to be unconfigured: no address, no secret, and a secret that is present but empty.
// The last shows that an empty secret counts as none.
TEST_F(RestClientTest, WithoutAnAddressOrASecretNothingIsSentAndTheErrorHandlerRuns) {
  Platform::Testing::LoopbackServer server;
  for (auto [url, secret] : std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
           {std::nullopt, kSecret}, {server.url("/v2"), std::nullopt}, {server.url("/v2"), ""}}) {
    DP::TarvellGamesGDPRClientAPIAdapter adapter(url, secret);
    EXPECT_FALSE(adapter.IsConfigured());
    // The first 11 characters are exactly "error 10000", so the message text is left open.
    EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.AcceptToS(Filled<DP::AcceptToSRESTRequest>(), ok, fail); })
                  .substr(0, 11),
              "error 10000");
  }
  // The server outlives the loop and its address was given in the last two cases, so a count of
  // zero shows that the error came without a request being made.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RestClientTest, TheLanguageContentReplyIsNotCheckedAndAnEmptyStatusReadsOk) {
  Platform::Testing::LoopbackServer server;
  // This reply carries neither a signature nor a status. Other calls would reject it, but here the
  // outcome "ok ok" means that the success handler ran and that Status read "ok".
  server.Reply("POST", "/v2/get-language-content", 200, R"({"language":"DE","languageText":{"a":"b"}})",
               "application/json");
  DP::TarvellGamesGDPRClientAPIAdapter adapter(server.url("/v2"), kSecret);
  auto request = Filled<DP::GetLanguageContentRESTRequest>();
  EXPECT_EQ(Outcome([&](auto ok, auto fail) { adapter.GetLanguageContentRequest(request, ok, fail); }), "ok ok");
  // This request carries its signature under "hash", where the others use "header".
  EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body)["hash"], adapter.Sign(*request));
}

// Needs no engine or server: it reads LanguageTextDict from a reply object filled by hand. An
// empty optional in the dict column means that the value cannot be read as a dictionary, which
// differs from an empty dictionary.
TEST(LanguageContentReplyTest, TheLanguageTextReadsAsADictionaryOfTextsOnlyWhenItIsOne) {
  using Dict = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::optional<nlohmann::json> languageText;
    std::optional<Dict> dict;
  };
  const Case cases[] = {
      // The text form of a JSON object has its keys sorted; a text keeps its own order.
      {"an object of texts", nlohmann::json::parse(R"({"b":"1","a":"2"})"), Dict{{"a", "2"}, {"b", "1"}}},
      {"a text holding such an object", nlohmann::json(R"({"z":"y","x":"w"})"), Dict{{"z", "y"}, {"x", "w"}}},
      {"an empty object", nlohmann::json::object(), Dict{}},
      {"a value that is no text", nlohmann::json::parse(R"({"a":"b","n":1})"), std::nullopt},
      {"an array", nlohmann::json::parse(R"(["a","b"])"), std::nullopt},
      {"a text that is no JSON", nlohmann::json("Hallo"), std::nullopt},
      {"no language text", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    DP::GetLanguageContentRESTResponse reply;
    reply.LanguageText = c.languageText;
    // Kept as a reference, not a copy, because its address is compared below with that of a second
    // call.
    const auto& dict = reply.LanguageTextDict();
    // Stops the test on a mismatch, since the comparison below dereferences both optionals.
    ASSERT_EQ(dict.has_value(), c.dict.has_value()) << c.what;
    if (!dict) continue;
    // Copying into a vector of pairs makes the comparison depend on order, so it also checks the
    // key order and not just the contents.
    EXPECT_EQ(Dict(dict->begin(), dict->end()), *c.dict) << c.what;
    EXPECT_EQ(&reply.LanguageTextDict(), &dict) << "made once";
  }
}

}  // namespace
}  // namespace DataPolicyTests

namespace DataPolicyTests {
namespace {

TEST_F(RestClientTest, AReplyThatTakesLongerThanTwentySecondsOfFrameTimeIsATimeout) {
  Platform::Testing::LoopbackServer server;
  server.Reply("POST", "/v2/accept", 200, "{}", "application/json");
  // With the server on hold the request is received and counted but its reply is withheld, so only
  // the client's own time limit can end the call.
  server.Hold();
  DP::TarvellGamesGDPRClientAPIAdapter adapter(server.url("/v2"), kSecret);
  std::string outcome;
  adapter.AcceptToS(
      Filled<DP::AcceptToSRESTRequest>(), [&](auto, const std::string&) { outcome = "ok"; },
      [&](std::shared_ptr<TGRESTErrorResponse> e, const std::string&) {
        outcome = std::to_string(e->ErrorCode) + " " + e->ErrorMessage;
      });
  // Waits until the request has reached the server, so that the long frames below measure waiting
  // for a reply and not connecting.
  ASSERT_TRUE(Platform::Testing::StepUntil([&] { return server.requestCount() >= 1; }, 100));
  // Each step counts as one second of frame time: 19 steps stay below the limit of 20, and the
  // three after them bring the total to 22 and past it. No real 20 seconds need to pass.
  Platform::Testing::StepUntil([&] { return !outcome.empty(); }, 19, 1.0f);
  EXPECT_EQ(outcome, "") << "still waiting at 19 s";
  Platform::Testing::StepUntil([&] { return !outcome.empty(); }, 3, 1.0f);
  EXPECT_EQ(outcome, "10000 Timeout");
  server.Release();
}

TEST_F(RestClientTest, WithoutTheBootstrapsEnvironmentTheConfiguredAddressIsNotUsed) {
  // The setting is filled before the adapter is built, so the false result cannot be put down to a
  // missing address setting.
  Platform::Settings::Set("GDPRClientService.Url", "http://127.0.0.1:1/v2");
  DP::TarvellGamesGDPRClientAPIAdapter adapter;
  EXPECT_FALSE(adapter.IsConfigured());
  Platform::Settings::Reload();
}

}  // namespace
}  // namespace DataPolicyTests
