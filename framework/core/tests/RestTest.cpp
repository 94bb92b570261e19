/*
 * Checks the REST layer from its text helpers up to whole posts: header hashes and reply
 * signatures, JSON written and read, error replies, log lines, and then DoRESTPost against a
 * loopback server. NoteRequest and NoteResponse are small messages for these checks, and
 * SignedNoteReply builds replies over the same text that NoteResponse signs. In the end-to-end
 * part a test scripts the server, starts a post with Post and steps the engine, mostly through
 * Finish, until a handler has filled the shared Outcome. The handlers run while the engine is
 * stepped, so an Outcome is read after that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/TaskController.h"
#include "framework/core/http/HttpAdapterEngineImpl.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/rest/TGRESTAdapterHelper.h"
#include "framework/core/rest/TGRESTMessages.h"
#include "framework/core/rest/TGRESTUtils.h"
#include "platform/core/Clock.h"
#include "platform/scene/Engine.h"
#include "platform/network/Http.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/LoopbackServer.h"

using namespace TarvellGames::Framework;
using namespace TarvellGames::Framework::Core;
using Core::TGREST::AdapterConfig;
using Core::TGREST::TGRESTAdapterHelper;
using Http::HttpError;
using nlohmann::json;
using Platform::Testing::LoopbackReply;
using Platform::Testing::LoopbackServer;
using Platform::Testing::RecordedRequest;

namespace {

// A request with one field of its own, as the back-end clients derive them.
class NoteRequest : public TGRESTBaseRequest {
 public:
  // Leaves Note and the texts of the base unset, which produces the nulls that the bare request is
  // checked for.
  NoteRequest() = default;
  // Takes the five texts a caller supplies. SDKVersion and Header are not among them and are set
  // afterwards; without an SDKVersion the request fails Validate.
  NoteRequest(std::string appID, std::string appVersion, std::string userID, std::string platform,
              std::string segments)
      : TGRESTBaseRequest(std::move(appID), std::move(appVersion), std::move(userID), std::move(platform),
                          std::move(segments)) {}
  // The base fields go first because ordered_json keeps the order of insertion, so the derived
  // field ends up last.
  void WriteJson(nlohmann::ordered_json& out) const override {
    TGRESTBaseRequest::WriteJson(out);
    // An unset Note is written as null rather than left out, so the member is present either way.
    out["note"] = JsonText(Note);
  }
  std::optional<std::string> Note;
};

// A reply signed over its value and time stamp.
class NoteResponse : public TGRESTBaseResponse {
 public:
  std::optional<std::string> CreateValidationString(const std::string& sharedS) const override {
    // An empty note leaves nothing to sign. Without a validation string the reply fails
    // validateAPIResponse, whatever its header holds.
    if (Note.empty()) return std::nullopt;
    // For the note hello at 1700000000 this gives "hello-1700000000-" followed by the secret.
    // SignedNoteReply must join the same parts in the same order, or correct replies would be
    // refused.
    return Note + "-" + std::to_string(ResponseTimestamp) + "-" + sharedS;
  }
  // The base reads its own members first; a reply with a note of the wrong kind is refused as a
  // whole and gives a null response.
  void ReadJson(const TGRESTJsonReader& reader) override {
    TGRESTBaseResponse::ReadJson(reader);
    reader.Read("note", Note);
  }
  std::string Note;
};

// Used on both sides of the signature: by SignedNoteReply as the default and by MakeConfig as
// SharedS. It has to stay distinctive text, since SecretLogged searches the log for it as a
// substring.
const std::string kSecret = "s3cr3t";

// Builds a reply as the server would send it. The status is left out of the signed text, so a test
// can change it and keep a matching signature; another secret gives a well-formed reply with a
// wrong one.
std::string SignedNoteReply(const std::string& note, int64_t timestamp, const std::string& status = "ok",
                            const std::string& secret = kSecret) {
  // The header is hashed from the same note and time stamp that are written beside it, so the
  // reply agrees with itself until With changes a member.
  json reply = {{"responseTimestamp", timestamp},
                {"status", status},
                {"note", note},
                {"header", TGRESTUtils::HashText(note + "-" + std::to_string(timestamp) + "-" + secret)}};
  return reply.dump();
}

// The reply with one member replaced.
std::string With(const std::string& reply, const std::string& key, const std::string& value) {
  // The header is copied along unchanged. Replacing a signed member such as the note therefore
  // leaves a stale signature, while replacing the status does not.
  json j = json::parse(reply);
  j[key] = value;
  return j.dump();
}

TEST(RestSignature, HeaderHashJoinsParametersAndSecret) {
  // Without parameters there is nothing to hash, and the result is empty rather than a hash of the
  // secret alone.
  EXPECT_FALSE(TGRESTUtils::createHeaderHash(kSecret, {}).has_value());
  // The expected digests are fixed text, so a change in joining, hashing or encoding shows up even
  // if it is made consistently.
  EXPECT_EQ(TGRESTUtils::createHeaderHash("secret", {"a", "b", "c"}), "ZjmiTkaqDnLzTTM4Jvp5TiNoNDQoBqSrQMX4YmI4T8H=");
  EXPECT_EQ(TGRESTUtils::createHeaderHash("secret", {"p"}), "NTU9VpNiTCNwCKCcD4GyWqNbRjN8UDBmBDwrVLMaLiS=");
  // A parameter without value adds only its "-".
  EXPECT_EQ(TGRESTUtils::createHeaderHash("secret", {"a", std::nullopt}),
            "M2ZjNWFiYzYyM2Q3OWIxMzIzYjQ3M2Y2YTRiZTFlNDc=");
  // A missing value and an empty one hash alike, so the header does not tell them apart.
  EXPECT_EQ(TGRESTUtils::createHeaderHash("secret", {"a", ""}), TGRESTUtils::createHeaderHash("secret", {"a", std::nullopt}));
  EXPECT_EQ(TGRESTUtils::createHeaderHash("secret", {"a"})->size(), 44u);
  // The order of the parameters counts: the same two values swapped give another hash.
  EXPECT_NE(TGRESTUtils::createHeaderHash("secret", {"a", "b"}), TGRESTUtils::createHeaderHash("secret", {"b", "a"}));
}

TEST(RestSignature, ResponseCheckNeedsAValidReplyAndTheExactDigest) {
  // Starts from one good reply. The refusals below each change one thing in a copy of it, so a
  // refusal can be traced to that change.
  auto reply = TGRESTUtils::ReadResponse<NoteResponse>(SignedNoteReply("hello", 1700000000));
  ASSERT_TRUE(reply);
  // Pins the digest to fixed text. The helper and the check share the hash function, so without
  // this a change there could go unnoticed.
  EXPECT_EQ(reply->Header, "MzdkMTM1NGFhOWI2YmZiNTgyODMxZDM4ZjlkNGU3YzQ=");
  EXPECT_TRUE(TGRESTAdapterHelper::validateAPIResponse(reply.get(), kSecret));

  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(nullptr, kSecret));
  // The reply is intact here; a different secret alone yields a different digest.
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(reply.get(), "other secret"));
  auto tampered = *reply;
  // One letter in another case is enough, because the note is signed exactly as it was received.
  tampered.Note = "hellO";
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(&tampered, kSecret));
  auto lowerCaseHeader = *reply;
  // The digest itself is compared with regard to case, so the same letters in lower case do not
  // match.
  lowerCaseHeader.Header = "mzdkmtm1ngfhowi2ymzinti4mjgzmwqzogy5zdrln2m0yzq=";
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(&lowerCaseHeader, kSecret));
  auto noStatus = *reply;
  noStatus.Status.clear();  // fails Validate, and with it the check
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(&noStatus, kSecret));
  auto noHeader = *reply;
  noHeader.Header.clear();
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(&noHeader, kSecret));
  auto nothingSigned = *reply;
  nothingSigned.Note.clear();
  // Header and status are still filled in, but an empty Note makes CreateValidationString return
  // nothing, and that counts as a failure.
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(&nothingSigned, kSecret));
  // An error reply has no validation string, so it never passes.
  TGRESTErrorResponse error("anything", "error", 1, "m", std::nullopt);
  EXPECT_FALSE(TGRESTAdapterHelper::validateAPIResponse(&error, kSecret));
}

TEST(RestMessages, RequestIsWrittenUnderCamelCaseNamesWithNullsForMissingValues) {
  // The clock has to stand before the requests are built, since they take their time stamp from
  // it. It counts milliseconds and the request whole seconds: 1700000123456 becomes 1700000123.
  Platform::ManualClock clock(1700000123456);
  NoteRequest request("sowmerea", "1.0", "u1", "android", "");
  request.SDKVersion = "0.10.0";
  // The header covers the time stamp, so it can be computed only once the request has been
  // constructed.
  request.Header = TGRESTUtils::createHeaderHash(kSecret, {request.AppID, std::to_string(request.RequestTimestamp)});
  EXPECT_EQ(request.RequestTimestamp, 1700000123);
  // Comparing parsed JSON leaves the order of the members out of the check and looks at names,
  // values and nulls.
  const json written = json::parse(request.ToJson());
  EXPECT_EQ(written, json::parse(R"({"requestTimestamp":1700000123,"header":")" + *request.Header +
                                 R"(","appId":"sowmerea","appVersion":"1.0","userId":"u1","platform":"android",)"
                                 R"("segments":"","sdkVersion":"0.10.0","note":null})"));
  EXPECT_TRUE(request.Validate());

  // The default constructor stamps the time as well; the other fields stay unset.
  NoteRequest bare;
  EXPECT_EQ(bare.RequestTimestamp, 1700000123);
  const json bareJson = json::parse(bare.ToJson());
  // at() throws for an absent key, so this shows that the names are written with null and not
  // dropped.
  for (const char* key : {"header", "appId", "appVersion", "userId", "platform", "segments", "sdkVersion"})
    EXPECT_TRUE(bareJson.at(key).is_null()) << key;
  EXPECT_FALSE(bare.Validate());
  // Header and Segments may stay empty; the five others may not.
  NoteRequest partial("a", "v", "u", "p", "");
  EXPECT_FALSE(partial.Validate()) << "no SDK version";
  // An empty SDK version is refused just like an unset one.
  partial.SDKVersion = "";
  EXPECT_FALSE(partial.Validate());
}

TEST(RestMessages, RequestTextWithBrokenUtf8IsWrittenNotThrown) {
  NoteRequest request;
  // The byte 0xff does not occur in valid UTF-8. By default the JSON library throws when it dumps
  // such text, so ToJson has to ask for other handling.
  request.Note = std::string("bad \xff byte");
  // The result must also parse again with note as a string. What stands in for the bad byte is
  // left open.
  EXPECT_NO_THROW({
    const json written = json::parse(request.ToJson());
    EXPECT_TRUE(written.at("note").is_string());
  });
}

TEST(RestMessages, RepliesAreReadRegardlessOfCaseAndRefusedWhenUnreadable) {
  // The names differ in case from the usual ones, and the time stamp arrives as text: "42" is read
  // as the number 42.
  auto reply = TGRESTUtils::ReadResponse<NoteResponse>(R"({"STATUS":"ok","Header":"h","responsetimestamp":"42","NOTE":"n"})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Status, "ok");
  EXPECT_EQ(reply->Header, "h");
  EXPECT_EQ(reply->ResponseTimestamp, 42);
  EXPECT_EQ(reply->Note, "n");
  // An exact match wins over one that differs in case.
  EXPECT_EQ(TGRESTUtils::ReadResponse<NoteResponse>(R"({"Status":"no","status":"ok"})")->Status, "ok");

  // Reading is all or nothing: one unreadable member makes the response null. Digits in quotes
  // pass as a time stamp, but "12x" and 1.5 do not, and a number is not turned into text for the
  // status.
  for (const char* text : {"", "not json", "null", "[1,2]", "\"ok\"", R"({"status":5})", R"({"status":"ok",)",
                           R"({"responseTimestamp":"12x"})", R"({"responseTimestamp":1.5})",
                           R"({"note":{"a":1}})"})
    EXPECT_EQ(TGRESTUtils::ReadResponse<NoteResponse>(text), nullptr) << text;
}

TEST(RestErrors, ErrorRepliesAreParsedOrReplacedByTheGenericError) {
  // The error value decides first. With None there is no error object, although the payload would
  // not parse either.
  EXPECT_EQ(TGRESTUtils::ParseErrorResponse("fine", HttpError::None, "whatever"), nullptr);

  // The payload is readable, so its own code and message are taken and the HTTP text does not
  // replace them. ErrorCode also shows that case is ignored here.
  auto parsed = TGRESTUtils::ParseErrorResponse(
      "HTTP/1.1 500 Internal Server Error", HttpError::Client,
      R"({"status":"error","ErrorCode":7,"errorMessage":"x","additionalPayload":"more","header":"h"})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Status, "error");
  EXPECT_EQ(parsed->ErrorCode, 7);
  EXPECT_EQ(parsed->ErrorMessage, "x");
  EXPECT_EQ(parsed->AdditionalPayload, std::optional<std::string>("more"));
  EXPECT_EQ(parsed->Header, "h");
  // It is taken as it came, not validated.
  auto unvalidated = TGRESTUtils::ParseErrorResponse("e", HttpError::Client, R"({"errorCode":-3})");
  ASSERT_TRUE(unvalidated);
  EXPECT_EQ(unvalidated->ErrorCode, -3);
  // The payload holds nothing but an error code, which is enough to parse but not to pass
  // Validate.
  EXPECT_FALSE(unvalidated->Validate());

  // The first three members are the arguments of ParseErrorResponse, in that order; message is
  // what the generic error should then say.
  struct Case {
    std::string text;
    HttpError error;
    std::optional<std::string> payload;
    std::string message;
  };
  // The payload is missing, empty, plain text, JSON null, markup or has a code of the wrong kind.
  // In these cases the message falls back to the HTTP text, and the last row shows the fixed
  // wording used when that text is empty too.
  for (const Case& c : std::vector<Case>{
           {"HTTP/1.1 502 Bad Gateway", HttpError::Client, std::nullopt, "HTTP/1.1 502 Bad Gateway"},
           {"HTTP/1.1 502 Bad Gateway", HttpError::Client, "", "HTTP/1.1 502 Bad Gateway"},
           {"Timeout", HttpError::Timeout, "Timeout", "Timeout"},
           {"oops", HttpError::Client, "null", "oops"},
           {"oops", HttpError::Client, "<html>", "oops"},
           {"oops", HttpError::Client, R"({"errorCode":"seven"})", "oops"},
           {"", HttpError::Client, "", "Cannot parse error response"},
       }) {
    // The rows repeat their texts, so the payload is added to tell a failing row apart.
    SCOPED_TRACE(c.text + " / " + c.payload.value_or("(none)"));
    auto error = TGRESTUtils::ParseErrorResponse(c.text, c.error, c.payload);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Status, "error");
    // 10000 is the code of the generic error, as opposed to one sent by the server.
    EXPECT_EQ(error->ErrorCode, 10000);
    EXPECT_EQ(error->ErrorMessage, c.message);
    EXPECT_EQ(error->Header, "");
    // The unreadable payload is not carried along; even the markup of one row leaves this empty.
    EXPECT_FALSE(error->AdditionalPayload.has_value());
  }
}

TEST(RestLogs, CallAndResponseLinesArePieceByPiece) {
  // The whole line is compared, so separators, tabs and the colour tag are part of what these
  // helpers promise.
  EXPECT_EQ(TGRESTUtils::CreateCallLogString("ABTest", "POST", "register", "https://h/v2/register", "{\"a\":1}",
                                             "2.3.0"),
            "<color=#ff8c00ff>Calling ABTest service [POST] \"register\"</color> \n\t--EndpointURL: "
            "https://h/v2/register\n\t--RequestData: {\"a\":1}\n\t--SDKVersion: 2.3.0");
  EXPECT_EQ(TGRESTUtils::CreateResponseLogString("ABTest", "register", "https://h/v2/register", "Timeout",
                                                 HttpError::Timeout, "Timeout"),
            "<color=#ff8c00ff>Response to ABTest service \"register\"</color> \n\t--EndpointURL: "
            "https://h/v2/register\n\t--ResponseData: Timeout\n\t--HTTPError: Timeout\n\t--ErrorPayload: Timeout");
  // Without a payload the label is still written, with nothing after it, so the line keeps its
  // shape.
  EXPECT_NE(TGRESTUtils::CreateResponseLogString("S", "e", "u", "d", HttpError::None, std::nullopt)
                .find("--HTTPError: None\n\t--ErrorPayload: "),
            std::string::npos);
}

// DoRESTPost end to end against a real server on 127.0.0.1.
class RestPostTest : public Platform::Testing::EngineFixture {
 protected:
  // The engine fixture comes first because the Http module is looked up in the current engine. The
  // logger is reset before the plugin is added, so the plugin joins a fresh logger.
  void SetUp() override {
    EngineFixture::SetUp();
    Logger::TGLogger::ResetForTests();
    plugin = std::make_shared<Logger::Plugin::TestPlugin>();
    Logger::TGLogger::GetPluginContainer().AddPlugin(plugin);
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    // Built last, as its log writer comes from the logger that was reset above.
    config = MakeConfig(5.0f);
  }
  // Undoes SetUp in reverse, with the logger reset while the engine still exists.
  void TearDown() override {
    Logger::TGLogger::ResetForTests();
    EngineFixture::TearDown();
  }
  // Returns a new config on each call, so a test can blank a field or shorten the timeout without
  // touching the shared one. The timeout goes into the HTTP adapter.
  std::shared_ptr<AdapterConfig> MakeConfig(float timeout) {
    auto c = std::make_shared<AdapterConfig>();
    c->ServiceModuleName = "Notes";
    c->SDKVersion = "1.0.0";
    // The endpoint is appended to this base: "/notes" is requested as "/v2/notes", the path under
    // which replies are scripted.
    c->URL = server.url("/v2");
    c->Logger = Logger::TGLogger::GetLogWriter("Notes");
    c->HttpAdapter = std::make_shared<Http::HttpAdapterEngineImpl>(
        std::make_shared<TaskController::TaskControllerImpl>(), timeout);
    c->SharedS = kSecret;
    return c;
  }
  std::shared_ptr<NoteRequest> Request() {
    auto r = std::make_shared<NoteRequest>("sowmerea", "1.0", "u1", "android", "");
    // Needed for the request to be valid, because the constructor does not take it. Header stays
    // unset and travels as null.
    r->SDKVersion = "1.0.0";
    r->Note = "n";
    return r;
  }

  // Collects what the handlers received. The calls are counted rather than flagged, so a second
  // call or a call of both handlers can be seen.
  struct Outcome {
    int successes = 0, errors = 0;
    std::shared_ptr<NoteResponse> reply;
    std::shared_ptr<TGRESTErrorResponse> error;
    std::string raw;
    bool done() const { return successes + errors > 0; }
  };
  // Returns without waiting for the reply. The handlers hold the outcome by shared pointer, so it
  // stays alive for them even if the test has already ended early.
  std::shared_ptr<Outcome> Post(const std::shared_ptr<AdapterConfig>& c, const std::string& endpoint) {
    auto out = std::make_shared<Outcome>();
    TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(
        c, endpoint, Request(),
        [out](std::shared_ptr<NoteResponse> r, const std::string& raw) {
          ++out->successes;
          out->reply = std::move(r);
          out->raw = raw;
        },
        [out](std::shared_ptr<TGRESTErrorResponse> e, const std::string& raw) {
          ++out->errors;
          out->error = std::move(e);
          out->raw = raw;
        });
    return out;
  }
  // Steps until one handler has run, with a limit of 300 steps, and then three frames more to let
  // a surplus call show itself. One success followed by one error adds up to 2 and gives false.
  bool Finish(const std::shared_ptr<Outcome>& out) {
    if (!Platform::Testing::StepUntil([&] { return out->done(); }, 300)) return false;
    for (int i = 0; i < 3; ++i) Platform::Engine::Current().Step(1.0f / 60);
    return out->successes + out->errors == 1;
  }
  // Looks through the messages the plugin recorded for the secret anywhere inside them.
  bool SecretLogged() const {
    for (const auto& e : plugin->stack())
      if (e->message().find(kSecret) != std::string::npos) return true;
    return false;
  }

  // Declared before config, whose URL comes from it, so it is destroyed after config.
  LoopbackServer server;
  std::shared_ptr<AdapterConfig> config;
  std::shared_ptr<Logger::Plugin::TestPlugin> plugin;
};

TEST_F(RestPostTest, SignedReplyReachesTheSuccessHandler) {
  const std::string body = SignedNoteReply("hello", 1700000000);
  server.Reply("POST", "/v2/notes", 200, body, "application/json");
  auto out = Post(config, "/notes");
  ASSERT_TRUE(Finish(out));
  ASSERT_EQ(out->successes, 1);
  EXPECT_EQ(out->reply->Note, "hello");
  EXPECT_EQ(out->reply->Status, "ok");
  // The raw text is the body as sent, not JSON written anew from the parsed reply.
  EXPECT_EQ(out->raw, body);

  const RecordedRequest sent = server.requests().at(0);
  EXPECT_EQ(sent.path, "/v2/notes");
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  const json request = json::parse(sent.body);
  EXPECT_EQ(request.at("appId"), "sowmerea");
  EXPECT_EQ(request.at("note"), "n");
  // Request sets no header, and DoRESTPost does not add one on the way.
  EXPECT_TRUE(request.at("header").is_null());
  EXPECT_EQ(sent.body.find(kSecret), std::string::npos) << "the secret never travels";
  EXPECT_FALSE(SecretLogged());
}

TEST_F(RestPostTest, RepliesThatFailTheirCheckOrCannotBeReadTakeTheErrorPath) {
  struct Case {
    std::string name;
    std::string body;
  };
  // A reply can fail in two ways. Some are readable but not valid: a wrong or stale signature, no
  // header, or an empty status, whose signature still matches. The others cannot be read into a
  // NoteResponse at all.
  const std::vector<Case> cases = {
      {"wrong signature", SignedNoteReply("hello", 1700000000, "ok", "another secret")},
      {"signature of other content",
       With(SignedNoteReply("hello", 1), "note", "changed")},
      {"no header", json{{"status", "ok"}, {"note", "hello"}, {"responseTimestamp", 1}}.dump()},
      {"no status", With(SignedNoteReply("hello", 1), "status", "")},
      {"not json", "<html>maintenance</html>"},
      {"json null", "null"},
      {"not an object", "[\"ok\"]"},
      {"member of the wrong kind", R"({"status":"ok","note":["hello"],"header":"x"})"},
      {"empty body", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path is scripted again for each case, and the post is finished before the next
    // round, so the bodies do not mix.
    server.Reply("POST", "/v2/notes", 200, c.body, "application/json");
    auto out = Post(config, "/notes");
    ASSERT_TRUE(Finish(out));
    ASSERT_EQ(out->errors, 1);
    EXPECT_EQ(out->error->Status, "error");
    EXPECT_EQ(out->error->ErrorCode, 10000);
    // With HTTP status 200 there is no HTTP error text, so the body itself becomes the message; an
    // empty body gives the fixed wording.
    EXPECT_EQ(out->error->ErrorMessage, c.body.empty() ? "Cannot parse error response" : c.body);
    EXPECT_EQ(out->raw, c.body);
  }
}

// The signed text holds the note, the time stamp and the secret, so the status "error" leaves the
// signature intact, and being non-empty it also passes Validate.
TEST_F(RestPostTest, SignedErrorStatusIsStillASuccess) {
  // The signature, not the status, decides which handler runs.
  server.Reply("POST", "/v2/notes", 200, SignedNoteReply("hello", 5, "error"), "application/json");
  auto out = Post(config, "/notes");
  ASSERT_TRUE(Finish(out));
  ASSERT_EQ(out->successes, 1);
  EXPECT_EQ(out->reply->Status, "error");
}

TEST_F(RestPostTest, HttpErrorWithAnErrorBodyReachesTheErrorHandlerAsSent) {
  const std::string body = R"({"status":"error","errorCode":10007,"errorMessage":"invalid data"})";
  server.Reply("POST", "/v2/notes", 400, body, "application/json");
  server.Reply("POST", "/v2/down", 503, "", "text/plain");
  // Both posts are under way before either is finished. Each has its own Outcome, so their results
  // stay apart.
  auto out = Post(config, "/notes");
  auto down = Post(config, "/down");
  ASSERT_TRUE(Finish(out));
  ASSERT_TRUE(Finish(down));
  ASSERT_EQ(out->errors, 1);
  EXPECT_EQ(out->error->ErrorCode, 10007);
  EXPECT_EQ(out->error->ErrorMessage, "invalid data");
  // After an HTTP error the raw text is the status line, whereas a refused reply with status 200
  // hands over its body.
  EXPECT_EQ(out->raw, "HTTP/1.1 400 Bad Request");
  ASSERT_EQ(down->errors, 1);
  // An empty body has no code to take, so the generic error is built around the status line.
  EXPECT_EQ(down->error->ErrorCode, 10000);
  EXPECT_EQ(down->error->ErrorMessage, "HTTP/1.1 503 Service Unavailable");
}

TEST_F(RestPostTest, TimeOutReachesTheErrorHandlerOnce) {
  // Comes before the post, so the scripted reply is held back until Release.
  server.Hold();
  server.Reply("POST", "/v2/notes", 200, SignedNoteReply("late", 1), "application/json");
  Platform::Engine::Current().setTimeScale(0.0f);  // a paused game still times out
  auto out = Post(MakeConfig(2.0f), "/notes");
  // The request reaches the held server in frames that take no game time, however slow the machine.
  ASSERT_TRUE(Platform::Testing::StepUntil([&] { return server.requestCount() >= 1; }, 600, 0.0f));
  // Four steps of one second allow more than the timeout of 2 seconds. The loop starts once the
  // request has arrived, so the wait above does not use up the timeout.
  for (int i = 0; i < 4 && !out->done(); ++i) Platform::Engine::Current().Step(1.0f);
  // A timeout does not lead to a second attempt.
  EXPECT_EQ(server.requestCount(), 1u);
  ASSERT_EQ(out->errors, 1);
  EXPECT_EQ(out->error->ErrorCode, 10000);
  EXPECT_EQ(out->error->ErrorMessage, "Timeout");
  EXPECT_EQ(out->raw, "Timeout");
  // The held reply may now come in. Five more steps give it time, and it must not reach a handler
  // after the error has been reported.
  server.Release();
  for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(1.0f);
  EXPECT_EQ(out->successes + out->errors, 1);
}

TEST_F(RestPostTest, InvalidArgumentsRaise10006BeforeAnythingIsSent) {
  // Four configs with one unusable member each, so every refusal has a single cause.
  auto noSecret = MakeConfig(5.0f);
  noSecret->SharedS = "";
  auto noLogger = MakeConfig(5.0f);
  // A default-made writer stands for a config without a logger.
  noLogger->Logger = Logger::LogWriter();
  auto noAdapter = MakeConfig(5.0f);
  noAdapter->HttpAdapter = nullptr;
  auto noUrl = MakeConfig(5.0f);
  noUrl->URL = "";
  auto ok = [](std::shared_ptr<NoteResponse>, const std::string&) {};
  auto fail = [](std::shared_ptr<TGRESTErrorResponse>, const std::string&) {};
  // The calls are wrapped so that the loop can catch them one at a time; made directly, the first
  // exception would end the test.
  const std::vector<std::function<void()>> calls = {
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(nullptr, "/n", Request(), ok, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(noSecret, "/n", Request(), ok, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(noLogger, "/n", Request(), ok, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(noAdapter, "/n", Request(), ok, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(noUrl, "/n", Request(), ok, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(config, "/n", nullptr, ok, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(config, "/n", Request(), nullptr, fail); },
      [&] { TGRESTAdapterHelper::DoRESTPost<NoteRequest, NoteResponse>(config, "/n", Request(), ok, nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      // The exception has to come out of the call itself, not through the error handler, which
      // would run later and do nothing here.
      calls[i]();
      ADD_FAILURE() << "no exception";
    } catch (const TGException& e) {
      EXPECT_EQ(e.ErrorCode(), 10006);
      // The text is the same for all eight calls and does not tell which argument was refused.
      EXPECT_EQ(std::string(e.what()),
                "[10006] Cannot validate parameters passed. Details: none "
                "[source:TarvellGames.Framework.Core.TGREST.TGRESTAdapterHelper]");
    }
  }
  // A request sent despite the exception would need some frames to reach the server, so the count
  // is read after these.
  for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(1.0f / 60);
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
