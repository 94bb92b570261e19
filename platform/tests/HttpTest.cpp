/*
 * Runs the HTTP client end to end against a server on the loopback interface, stepping the engine
 * frame by frame. A test scripts replies on the server, passes a request to Http::Send and then
 * steps until the operation is done, because Send only queues the work and the per-frame poll
 * carries it out and reports it. Holding the server's replies keeps a request in flight, so that
 * time-outs, aborts and an engine reset can be tried at a known moment. Checks of the server's
 * request count and of the callback count show that nothing was sent or reported twice. The
 * escaping test at the end needs neither engine nor server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/network/Http.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/LoopbackServer.h"

using namespace Platform;
using Testing::LoopbackReply;
using Testing::LoopbackServer;
using Testing::RecordedRequest;

namespace {

// gtest builds a new fixture for each test, so the server starts without routes and with a request
// count of zero, which the exact counts below rely on.
class HttpTest : public Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The base set-up comes first because the module is looked up on the current engine.
    Engine::Current().module<Http>().setPollWaitMilliseconds(20);
  }
  // Looked up on each call instead of being kept, because Engine::Reset() puts a new transport in
  // place and a stored reference would still name the old one.
  Http& http() { return Engine::Current().module<Http>(); }
  // Steps 60 Hz frames until the request ends; the poll wait gives the server time to answer.
  static bool Finish(const std::shared_ptr<HttpOperation>& op) {
    // 300 frames are 5 s of engine time and, at up to 20 ms of poll wait each, about 6 s of real
    // time, so a request that never ends fails the test instead of hanging it.
    return Testing::StepUntil([&] { return op->isDone(); }, 300);
  }

  LoopbackServer server;
};

// Has no behaviour; it only gives a task a component to be started on.
struct Host : Component {};

TEST_F(HttpTest, MethodsCarryHeadersAndBodyBothWays) {
  server.On("GET", "/items", [](const RecordedRequest&) {
    return LoopbackReply{200, "[1,2]", "application/json", {{"X-Reply", "get"}}};
  });
  // The reply repeats the body it received, so one round trip checks the bytes in both directions.
  server.On("POST", "/form", [](const RecordedRequest& r) {
    return LoopbackReply{201, "posted:" + r.body, "text/plain", {{"X-Reply", "post"}}};
  });
  server.On("PUT", "/blob", [](const RecordedRequest& r) {
    return LoopbackReply{200, "put:" + r.body, "text/plain", {{"X-Reply", "put"}}};
  });
  // Escaped once here and expected back unchanged, which shows that the transport does not encode
  // a body itself: the blank in "a b" travels as %20 and must not become %2520.
  const std::string escapedJson = EscapeFormData(R"({"user_id":"a b","reward":0.5})");
  struct Case {
    HttpMethod method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentTypeSeen;  // "" = none sent
    long status;
    std::string statusLine;
    std::string reply;
    std::string replyTag;
  };
  // The rows cover how the content type is chosen: a GET without a body sends none, a POST
  // defaults to the form type, a PUT to octet-stream, and a header given by the caller replaces
  // the default. The PUT body is built with an explicit length of 4 because it starts with a NUL,
  // where a plain C string would end.
  const std::vector<Case> cases = {
      {HttpMethod::Get, "/items", {{"X-Token", "t1"}}, "", "", 200,
       "HTTP/1.1 200 OK", "[1,2]", "get"},
      {HttpMethod::Post, "/form", {{"X-Token", "t2"}}, "a=1&b=2",
       "application/x-www-form-urlencoded", 201, "HTTP/1.1 201 Created", "posted:a=1&b=2", "post"},
      {HttpMethod::Post, "/form", {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
       escapedJson, "application/json", 201, "HTTP/1.1 201 Created", "posted:" + escapedJson, "post"},
      {HttpMethod::Put, "/blob", {{"X-Token", "t3"}}, std::string("\x00\x01zz", 4),
       "application/octet-stream", 200, "HTTP/1.1 200 OK", "put:" + std::string("\x00\x01zz", 4),
       "put"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The index is part of the trace because two rows share the same method and path.
    SCOPED_TRACE(std::string(HttpMethodName(c.method)) + " " + c.path + " #" + std::to_string(i));
    int calls = 0;
    auto op = Http::Send({c.method, server.url(c.path), c.headers, c.body, 5.0f},
                         [&](const HttpOperation& done) {
                           ++calls;
                           EXPECT_TRUE(done.isDone());
                         });
    EXPECT_FALSE(op->isDone());  // nothing happens inside Send
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(op->result(), HttpResult::Success) << op->error();
    EXPECT_TRUE(op->error().empty());
    EXPECT_EQ(op->statusCode(), c.status);
    EXPECT_EQ(op->body(), c.reply);
    EXPECT_EQ(op->responseHeader("x-reply"), c.replyTag);  // looked up regardless of case
    // The status line is kept among the reply headers under the key "STATUS", beside the parsed
    // number.
    EXPECT_EQ(op->responseHeaders().at("STATUS"), c.statusLine);
    EXPECT_GT(op->elapsed(), 0.0f);
    EXPECT_EQ(calls, 1);

    // Requests are sent one after another, so the last one recorded belongs to this row.
    auto seen = server.requests().back();
    EXPECT_EQ(seen.method, HttpMethodName(c.method));
    EXPECT_EQ(seen.path, c.path);
    EXPECT_EQ(seen.body, c.body);
    // The lookup yields an empty text for a header that was not sent, which is what the GET row
    // expects.
    EXPECT_EQ(seen.header("Content-Type"), c.contentTypeSeen);
    // With "Expect: 100-continue" a client may hold its body back until an interim reply arrives,
    // so the header must not be added.
    EXPECT_FALSE(seen.hasHeader("Expect"));
    for (const auto& [name, value] : c.headers) {
      EXPECT_TRUE(seen.hasHeader(name)) << name;
      EXPECT_EQ(seen.header(name), value) << name;
    }
  }
  // One request per row, four in all: no request was repeated.
  EXPECT_EQ(server.requestCount(), cases.size());
  EXPECT_EQ(http().pendingCount(), 0u);
}

TEST_F(HttpTest, ErrorStatusKeepsItsBodyAndRedirectsAreNotFollowed) {
  // A second server, so that a followed redirect would show up in a request count of its own.
  LoopbackServer elsewhere;
  elsewhere.Reply("GET", "/stolen", 200, "should not be reached");
  server.Reply("POST", "/fail", 500, R"({"status":"error","errorCode":7,"errorMessage":"x"})",
               "application/json");
  server.Reply("GET", "/missing", 404, "nothing here");
  server.On("GET", "/moved", [&](const RecordedRequest&) {
    return LoopbackReply{302, "", "text/plain", {{"Location", elsewhere.url("/stolen")}}};
  });
  struct Case {
    HttpMethod method;
    std::string path;
    HttpResult result;
    long status;
    std::string error;
    std::string body;
  };
  // For the 404 and the 500 the error text is the status line and the body stays readable. A 302
  // counts as a success with an empty error, and it is left to the caller to act on its Location
  // header.
  const std::vector<Case> cases = {
      {HttpMethod::Post, "/fail", HttpResult::HttpError, 500, "HTTP/1.1 500 Internal Server Error",
       R"({"status":"error","errorCode":7,"errorMessage":"x"})"},
      {HttpMethod::Get, "/missing", HttpResult::HttpError, 404, "HTTP/1.1 404 Not Found", "nothing here"},
      {HttpMethod::Get, "/moved", HttpResult::Success, 302, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int calls = 0;
    auto op = Http::Send({c.method, server.url(c.path), {}, "{}", 5.0f},
                         [&](const HttpOperation&) { ++calls; });
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(op->result(), c.result);
    EXPECT_EQ(op->statusCode(), c.status);
    EXPECT_EQ(op->error(), c.error);
    EXPECT_EQ(op->body(), c.body);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_EQ(elsewhere.requestCount(), 0u);
}

// The time-out counts unscaled frame time and fires at the first frame at which it is
// strictly exceeded: for 5 s and 1 s frames, the sixth frame (elapsed 6).
TEST_F(HttpTest, TimeOutCountsUnscaledFrameTimeAndCancels) {
  // The server's count runs on across both passes, so the first waits for 1 request and the second
  // for 2.
  size_t sent = 0;
  // At scale 0 scaled time stands still; the request must time out at the same frame all the same.
  for (float timeScale : {1.0f, 0.0f}) {
    SCOPED_TRACE("time scale " + std::to_string(timeScale));
    Engine::Current().setTimeScale(timeScale);
    // Held before the request goes out, so no reply can end it during the five frames.
    server.Hold();
    server.Reply("GET", "/slow", 200, "late");
    std::vector<HttpResult> seen;
    auto op = Http::Send({HttpMethod::Get, server.url("/slow"), {}, "", 5.0f},
                         [&](const HttpOperation& done) { seen.push_back(done.result()); });
    for (int frame = 1; frame <= 5; ++frame) {
      Engine::Current().Step(1.0f);
      ASSERT_FALSE(op->isDone()) << "frame " << frame;
    }
    // Whole seconds are exact in a float, so equality is sound here: 5 > 5 is false and the
    // request still runs, while 6 > 5 ends it one frame later.
    EXPECT_EQ(op->elapsed(), 5.0f);
    ASSERT_TRUE(server.WaitForRequests(++sent));  // it really is the server that holds it
    Engine::Current().Step(1.0f);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->result(), HttpResult::Timeout);
    EXPECT_EQ(op->error(), "Request timeout");
    EXPECT_EQ(op->elapsed(), 6.0f);
    EXPECT_EQ(seen, std::vector<HttpResult>{HttpResult::Timeout});
    EXPECT_EQ(http().pendingCount(), 0u);  // the transfer is gone, not left running

    server.Release();  // the late reply finds nobody
    // These frames give the late reply its chance to change the result or to call back a second
    // time.
    for (int i = 0; i < 5; ++i) Engine::Current().Step(1.0f);
    EXPECT_EQ(op->result(), HttpResult::Timeout);
    EXPECT_EQ(seen.size(), 1u);
  }
}

TEST_F(HttpTest, AbortEndsTheRequestAtOnceWithoutCallback) {
  server.Hold();
  server.Reply("PUT", "/put", 200, "ok");
  int calls = 0;
  auto op = Http::Send({HttpMethod::Put, server.url("/put"), {}, "data", 0.0f},
                       [&](const HttpOperation&) { ++calls; });
  // Waits until the server holds the request, so that the abort meets a transfer under way and not
  // one still to be sent.
  ASSERT_TRUE(Testing::StepUntil([&] { return server.heldCount() == 1; }, 300));
  op->Abort();
  // No frame is stepped between the abort and these checks: the state changes inside Abort itself.
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->result(), HttpResult::Aborted);
  EXPECT_EQ(op->error(), "Request aborted");
  EXPECT_EQ(http().pendingCount(), 0u);
  server.Release();
  for (int i = 0; i < 10; ++i) Engine::Current().Step(1.0f / 60.0f);
  op->Abort();  // a second abort changes nothing
  EXPECT_EQ(op->result(), HttpResult::Aborted);
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, FailuresWithoutReplyAreNetworkErrors) {
  Testing::RefusingPort refusing;
  struct Case {
    std::string what;
    HttpRequest request;
    std::string error;  // "" = any non-empty text
  };
  // A line break in a header value would end that header and begin another, here "X-Injected: 2",
  // so the whole request is refused. The address with the NUL is built with a length of 3 for its
  // tail, since the literal would otherwise count as empty.
  const std::vector<Case> cases = {
      {"connection refused", {HttpMethod::Get, refusing.url("/x"), {}, "", 5.0f}, ""},
      {"not a web protocol", {HttpMethod::Get, "file:///etc/passwd", {}, "", 5.0f}, ""},
      {"malformed address", {HttpMethod::Get, "http://[::1/x", {}, "", 5.0f}, ""},
      {"header injection",
       {HttpMethod::Post, server.url("/x"), {{"X-A", "1\r\nX-Injected: 2"}}, "b", 5.0f},
       "Invalid request header"},
      // Sent, it would reach "/x" with the rest of the address cut off.
      {"NUL in the address",
       {HttpMethod::Get, server.url("/x") + std::string("\0/y", 3), {}, "", 5.0f},
       "Invalid request address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int calls = 0;
    auto op = Http::Send(c.request, [&](const HttpOperation&) { ++calls; });
    EXPECT_FALSE(op->isDone());  // reported from the poll, never inside Send
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(op->result(), HttpResult::NetworkError);
    // Status 0 stands for no reply at all, which sets these failures apart from an HttpError.
    EXPECT_EQ(op->statusCode(), 0);
    if (c.error.empty())
      EXPECT_FALSE(op->error().empty());
    else
      EXPECT_EQ(op->error(), c.error);
    EXPECT_EQ(calls, 1);
  }
  // The last two rows point at this running server, so a count of zero proves they were refused
  // before anything was sent.
  EXPECT_EQ(server.requestCount(), 0u);
}

// A reply body is kept only up to the transport's limit: a larger one, success
// or error, fails the request and is not kept, so a server cannot grow the
// process without end.
TEST_F(HttpTest, ReplyBodiesLargerThanTheLimitFailTheRequest) {
  // The limit is inclusive: 65536 bytes fit and 65537 do not. The oversized 500 reply ends as a
  // NetworkError, not an HttpError, so the size outranks the status.
  server.Reply("GET", "/fits", 200, std::string(64 * 1024, 'a'));
  server.Reply("GET", "/big", 200, std::string(64 * 1024 + 1, 'b'));
  server.Reply("GET", "/huge", 200, std::string(8 * 1024 * 1024, 'c'));
  server.Reply("GET", "/big-error", 500, std::string(200 * 1024, 'd'));
  const struct {
    const char* path;
    HttpResult result;
  } rows[] = {
      {"/fits", HttpResult::Success},
      {"/big", HttpResult::NetworkError},
      {"/huge", HttpResult::NetworkError},
      {"/big-error", HttpResult::NetworkError},
  };
  // The order matters: the setting must be in place before the reset builds the transport that
  // reads it, and may be reloaded only afterwards.
  Settings::Set("Http.MaxBodyBytes", "65536");
  Engine::Reset();  // a new transport reads the setting
  // The wait chosen in SetUp belonged to the previous transport and has to be set again.
  http().setPollWaitMilliseconds(20);
  Settings::Reload();  // the override ends with this test
  ASSERT_EQ(http().maxBodyBytes(), 65536u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    int calls = 0;
    auto op = Http::Send({HttpMethod::Get, server.url(row.path), {}, "", 5.0f}, [&](const HttpOperation&) { ++calls; });
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(op->result(), row.result);
    EXPECT_EQ(calls, 1);
    if (row.result == HttpResult::Success) {
      EXPECT_EQ(op->body().size(), 65536u);
    } else {
      EXPECT_EQ(op->error(), "Reply body larger than the limit of 65536 bytes");
      EXPECT_TRUE(op->body().empty());
    }
  }
  // The limit is the module's own setting too; the default takes a few megabytes.
  http().setMaxBodyBytes(Http::kDefaultMaxBodyBytes);
  // The same 65537 bytes that failed above now arrive whole.
  auto op = Http::Send({HttpMethod::Get, server.url("/big"), {}, "", 5.0f});
  ASSERT_TRUE(Finish(op));
  EXPECT_EQ(op->result(), HttpResult::Success);
  EXPECT_EQ(op->body().size(), 64u * 1024u + 1u);
}

TEST_F(HttpTest, FramesRunOnWhileARequestIsInFlight) {
  // With the fixture's 20 ms wait, 200 frames could take 4 s and break the 2 s bound below; at 0 a
  // poll returns at once.
  http().setPollWaitMilliseconds(0);
  server.Hold();
  server.Reply("GET", "/wait", 200, "done");
  // A time-out of 0 means no limit: the 200 frames add up to about 3.3 s and the request is still
  // pending after them.
  auto op = Http::Send({HttpMethod::Get, server.url("/wait"), {}, "", 0.0f});
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) Engine::Current().Step(1.0f / 60.0f);
  const auto spent = std::chrono::steady_clock::now() - begin;
  EXPECT_LT(spent, std::chrono::seconds(2));  // 200 polls, none of them waiting
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(Time::frameCount(), 200);
  ASSERT_TRUE(server.WaitForRequests(1));
  server.Release();
  // Waiting again, since unwaited polls could use up the 300 frames of Finish before the reply
  // arrives.
  http().setPollWaitMilliseconds(20);
  ASSERT_TRUE(Finish(op));
  EXPECT_EQ(op->result(), HttpResult::Success);
  EXPECT_EQ(op->body(), "done");
}

// The transport rests in frames without a request; one sent after such frames
// is carried out as the first was.
TEST_F(HttpTest, ARequestSentAfterFramesWithoutOneIsServed) {
  server.Reply("GET", "/a", 200, "one");
  server.Reply("GET", "/b", 200, "two");
  for (const char* path : {"/a", "/b"}) {
    // Idle frames come before both sends, so "/a" meets a transport that has had no request yet
    // and "/b" one that has finished its first.
    for (int i = 0; i < 5; ++i) Engine::Current().Step(1.0f / 60.0f);
    auto op = Http::Send({HttpMethod::Get, server.url(path)});
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(op->result(), HttpResult::Success);
    EXPECT_EQ(op->body(), std::string(path) == "/a" ? "one" : "two");
  }
}

// The operation is taken by value so that the suspended coroutine shares its ownership; the log is
// a bare pointer and must outlive the task.
Task AwaitReply(std::shared_ptr<HttpOperation> op, std::vector<std::string>* log) {
  co_await WaitForHttp(op);
  log->push_back("resumed@" + std::to_string(Time::frameCount()) + ":" + op->body());
}

TEST_F(HttpTest, TaskAwaitsTheReplyAndCallbacksMaySendAgain) {
  server.Reply("GET", "/first", 200, "one");
  server.Reply("GET", "/second", 200, "two");
  std::vector<std::string> log;
  std::shared_ptr<HttpOperation> second;
  // The callback sends from within the transport's own completion step and then throws, so the
  // transport must cope with a new request and an exception while it is still reporting this one.
  auto first = Http::Send({HttpMethod::Get, server.url("/first")}, [&](const HttpOperation& done) {
    log.push_back("callback@" + std::to_string(Time::frameCount()) + ":" + done.body());
    second = Http::Send({HttpMethod::Get, server.url("/second")});
    throw std::runtime_error("careless caller");  // logged; the transport goes on
  });
  // Created before any frame is stepped, because the error is logged during the frame that runs
  // the callback.
  ConsoleCapture console;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  host.StartTask(AwaitReply(first, &log));
  ASSERT_TRUE(Finish(first));
  ASSERT_EQ(log.size(), 2u);
  // Finish stops at the frame in which the request ended, so the count still names that frame.
  const std::string frame = std::to_string(Time::frameCount());
  // The task resumes in the very frame the request ended in, after its callback.
  EXPECT_EQ(log[0], "callback@" + frame + ":one");
  EXPECT_EQ(log[1], "resumed@" + frame + ":one");
  EXPECT_TRUE(console.Contains("careless caller", LogType::Error));
  // Assigned before the throw, so the new request stands despite the exception.
  ASSERT_TRUE(second);
  ASSERT_TRUE(Finish(second));
  EXPECT_EQ(second->body(), "two");
}

TEST_F(HttpTest, EngineResetAbortsWhatStillRuns) {
  server.Hold();
  server.Reply("GET", "/held", 200, "x");
  int calls = 0;
  auto op = Http::Send({HttpMethod::Get, server.url("/held")}, [&](const HttpOperation&) { ++calls; });
  // One frame lets the transport take the request up before the reset.
  Engine::Current().Step(1.0f / 60.0f);
  Engine::Reset();
  // The shared pointer keeps the operation readable after its transport is gone.
  EXPECT_EQ(op->result(), HttpResult::Aborted);
  op->Abort();  // safe after the transport is gone
  EXPECT_EQ(calls, 0);
}

TEST(HttpFormData, EscapesAsTheEngineEncodesFormData) {
  struct Case {
    std::string in, out;
  };
  // Hex digits are lower case and a blank becomes %20, not "+". Escaping goes byte by byte, so the
  // two bytes of a UTF-8 character give two escapes: C3 A9 becomes %c3%a9.
  const std::vector<Case> cases = {
      {"", ""},
      {"AZaz09-_.~*()", "AZaz09-_.~*()"},
      {" ", "%20"},
      {R"({"a":1})", "%7b%22a%22%3a1%7d"},
      {"@\"`&;:<>=?'/\\!#%+$,{}|^[]",
       "%40%22%60%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d"},
      {std::string("\x00\x01\x1f\x7f", 4), "%00%01%1f%7f"},
      {"\xc3\xa9", "%c3%a9"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeFormData(c.in), c.out) << c.in;
}

}  // namespace
