/*
 * Runs the HTTP adapter against a loopback server and checks what its response handler receives on
 * success, failure, time-out, a stopped task and an engine reset. A test scripts the server,
 * starts a request with a recording handler and then steps the engine by hand, since replies are
 * delivered during a step and not inside the call. Tests that need an unanswered request put the
 * server on hold before sending, wait until it has seen the request, and release it later. The
 * server counts requests over a whole test, so loops expect growing totals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/events/SceneAttachment.h"
#include "framework/core/events/TaskController.h"
#include "framework/core/http/HttpAdapterEngineImpl.h"
#include "platform/scene/Engine.h"
#include "platform/network/Http.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/LoopbackServer.h"

using namespace TarvellGames::Framework::Http;
using TarvellGames::Framework::TaskController::ITaskController;
using TarvellGames::Framework::TaskController::TaskControllerImpl;
using Platform::Engine;
using Platform::Testing::LoopbackReply;
using Platform::Testing::LoopbackServer;
using Platform::Testing::RecordedRequest;

namespace {

// One handler call, copied argument by argument. An absent optional and a present but empty one
// differ here: a timed-out POST has no bytes at all, while a refused connection has an empty error
// payload.
struct Call {
  std::string text;
  HttpError error;
  std::optional<HttpBytes> bytes;
  std::optional<std::string> errorPayload;
  std::optional<HttpHeaders> headers;
};

// Records every handler call; the adapter must call it exactly once per request.
struct Recorder {
  // Shared, because the handler copies this pointer and not the recorder, so a late call still has
  // a vector to write to. Copies of a recorder would share one list, so each request needs a
  // recorder constructed on its own.
  std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
  HttpResponseHandler handler() const {
    return [calls = calls](const std::string& text, HttpError error, const std::optional<HttpBytes>& bytes,
                           const std::optional<std::string>& errorPayload, const std::optional<HttpHeaders>& headers) {
      calls->push_back({text, error, bytes, errorPayload, headers});
    };
  }
  size_t count() const { return calls->size(); }
  const Call& at(size_t i) const { return calls->at(i); }
};

// Starts tasks on the attachment and keeps their handles, so a test can stop them.
struct KeepingController : ITaskController {
  Platform::TaskHandle Start(Platform::Task task) override {
    handles.push_back(inner.Start(std::move(task)));
    return handles.back();
  }
  void Stop(Platform::TaskHandle handle) override { inner.Stop(handle); }
  TaskControllerImpl inner;
  std::vector<Platform::TaskHandle> handles;
};

class HttpAdapterTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A poll may wait up to this long for network traffic, so stepping in a tight loop still gives
    // the server real time to answer.
    transport().setPollWaitMilliseconds(20);
  }
  static Platform::Http& transport() { return Engine::Current().module<Platform::Http>(); }
  // Compares with >= so that a surplus call ends the wait too; the caller checks the exact count
  // afterwards. The result is false if the calls do not come within the limit.
  static bool Finish(const Recorder& r, size_t count = 1) {
    return Platform::Testing::StepUntil([&] { return r.count() >= count; }, 300);
  }
  // Several tests drop the returned pointer at the end of the calling statement, so a request has
  // to finish without the test keeping the adapter alive.
  std::shared_ptr<HttpAdapterEngineImpl> Adapter(float timeout = HttpAdapterEngineImpl::DEFAULT_REQUEST_TIMEOUT) {
    return std::make_shared<HttpAdapterEngineImpl>(std::make_shared<TaskControllerImpl>(), timeout);
  }

  LoopbackServer server;
};

TEST_F(HttpAdapterTest, SuccessCarriesTextBytesAndHeadersOnlyWhenAsked) {
  server.On("GET", "/get", [](const RecordedRequest& r) {
    return LoopbackReply{200, "got " + r.header("X-Trace"), "text/plain", {{"X-Reply", "get"}}};
  });
  server.On("POST", "/post", [](const RecordedRequest& r) {
    return LoopbackReply{200, "posted " + r.body + " as " + r.header("Content-Type"), "text/plain", {{"X-Reply", "post"}}};
  });
  server.On("PUT", "/put", [](const RecordedRequest& r) {
    return LoopbackReply{200, "put " + r.body + " " + r.header("X-Key"), "text/plain", {{"X-Reply", "put"}}};
  });
  auto http = Adapter();
  struct Case {
    std::string name;
    std::function<void(const HttpResponseHandler&)> send;
    std::string method, path, body, text;
    bool headersWanted;
  };
  // Get takes the bytes-only flag and then the headers-wanted flag; Post and Put take only
  // headers-wanted, followed by optional caller headers. The replies echo what the server saw, so
  // the expected text also proves what was sent.
  const std::vector<Case> cases = {
      {"get with headers", [&](auto& h) { http->Get(server.url("/get"), h, false, true); }, "GET", "/get", "",
       "got ", true},
      {"post, form content type by default",
       [&](auto& h) { http->Post(server.url("/post"), HttpBytes("a=1"), h, false, std::nullopt); }, "POST", "/post",
       "a=1", "posted a=1 as application/x-www-form-urlencoded", false},
      {"post, caller's content type",
       [&](auto& h) {
         http->Post(server.url("/post"), HttpBytes("{}"), h, true, HttpHeaders{{"Content-Type", "application/json"}});
       },
       "POST", "/post", "{}", "posted {} as application/json", true},
      {"post without payload goes out as a get",
       [&](auto& h) { http->Post(server.url("/get"), std::nullopt, h, false, HttpHeaders{{"X-Trace", "t1"}}); },
       "GET", "/get", "", "got t1", false},
      {"put with caller headers",
       [&](auto& h) { http->Put(server.url("/put"), HttpBytes("blob"), h, true, HttpHeaders{{"X-Key", "k"}}); },
       "PUT", "/put", "blob", "put blob k", true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Recorder rec;
    c.send(rec.handler());
    EXPECT_EQ(rec.count(), 0u) << "the call returns before the reply";
    ASSERT_TRUE(Finish(rec));
    // Three more frames give a repeated callback the chance to show up before the exact count is
    // checked.
    for (int f = 0; f < 3; ++f) Engine::Current().Step(1.0f / 60);
    ASSERT_EQ(rec.count(), 1u);
    const Call& call = rec.at(0);
    EXPECT_EQ(call.error, HttpError::None);
    EXPECT_EQ(call.text, c.text);
    EXPECT_EQ(call.bytes, std::optional<HttpBytes>(c.text));
    EXPECT_FALSE(call.errorPayload.has_value());
    ASSERT_EQ(call.headers.has_value(), c.headersWanted);
    if (c.headersWanted) {
      EXPECT_EQ(call.headers->count("X-Reply"), 1u);
      EXPECT_EQ(call.headers->at("STATUS"), "HTTP/1.1 200 OK");
    }
    // Case i must be request i in the server's record, which works only while a case sends exactly
    // one request; a retry would shift the later rows.
    const RecordedRequest seen = server.requests().at(i);
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.path, c.path);
    EXPECT_EQ(seen.body, c.body);
  }
}

TEST_F(HttpAdapterTest, OnlyBytesGivesEmptyTextAndTheWholeBody) {
  // The length is given because the first byte is zero: built from the pointer alone, the string
  // would be empty. The bytes ff and fe are not valid UTF-8, so they would not survive a
  // conversion to text.
  const std::string binary("\x00\x01\xff\xfe{", 5);
  server.Reply("GET", "/bin", 200, binary, "application/octet-stream");
  Recorder rec;
  Adapter()->Get(server.url("/bin"), rec.handler(), true, false);
  ASSERT_TRUE(Finish(rec));
  EXPECT_EQ(rec.at(0).error, HttpError::None);
  EXPECT_EQ(rec.at(0).text, "");
  EXPECT_EQ(rec.at(0).bytes, std::optional<HttpBytes>(binary));
  EXPECT_FALSE(rec.at(0).headers.has_value());
}

TEST_F(HttpAdapterTest, BodyInLatin1IsHandedOverAsUtf8) {
  // The single byte e9 has to become the two bytes c3 a9 in the text, while the bytes argument
  // keeps the four bytes as they were received.
  server.Reply("GET", "/latin", 200, "caf\xe9", "text/plain; charset=ISO-8859-1");
  Recorder rec;
  Adapter()->Get(server.url("/latin"), rec.handler(), false, false);
  ASSERT_TRUE(Finish(rec));
  EXPECT_EQ(rec.at(0).text, "caf\xc3\xa9");
  EXPECT_EQ(rec.at(0).bytes, std::optional<HttpBytes>("caf\xe9"));
}

// Three failures run side by side: a 500, a 404 and a refused connection. A 4xx and a 5xx both
// count as Client errors, the status line becomes the text, and the body arrives unparsed as the
// payload.
TEST_F(HttpAdapterTest, FailedRequestsReportTheErrorTextAndTheBodyAsPayload) {
  server.Reply("POST", "/fail", 500, R"({"status":"error","errorCode":7,"errorMessage":"x"})", "application/json");
  server.Reply("PUT", "/missing-put", 404, "no such thing");
  Platform::Testing::RefusingPort refusing;
  auto http = Adapter();
  Recorder post, put, refused;
  http->Post(server.url("/fail"), HttpBytes("{}"), post.handler(), true, std::nullopt);
  http->Put(server.url("/missing-put"), HttpBytes("x"), put.handler(), false, std::nullopt);
  http->Get(refusing.url("/x"), refused.handler(), false, false);
  ASSERT_TRUE(Platform::Testing::StepUntil([&] { return post.count() && put.count() && refused.count(); }, 300));

  EXPECT_EQ(post.at(0).error, HttpError::Client);
  EXPECT_EQ(post.at(0).text, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(post.at(0).errorPayload, std::optional<std::string>(R"({"status":"error","errorCode":7,"errorMessage":"x"})"));
  EXPECT_EQ(post.at(0).bytes, post.at(0).errorPayload);
  ASSERT_TRUE(post.at(0).headers.has_value());
  EXPECT_EQ(post.at(0).headers->at("STATUS"), "HTTP/1.1 500 Internal Server Error");

  EXPECT_EQ(put.at(0).error, HttpError::Client);
  EXPECT_EQ(put.at(0).text, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(put.at(0).errorPayload, std::optional<std::string>("no such thing"));
  // The caller's header flag decides on failures too: the POST asked for headers and got them,
  // this PUT did not.
  EXPECT_FALSE(put.at(0).headers.has_value());

  EXPECT_EQ(refused.at(0).error, HttpError::Client);
  EXPECT_FALSE(refused.at(0).text.empty());
  EXPECT_EQ(refused.at(0).errorPayload, std::optional<std::string>(""));
  for (auto* r : {&post, &put, &refused}) EXPECT_EQ(r->count(), 1u);
}

// An address with a NUL is refused through the error path, never sent cut short.
TEST_F(HttpAdapterTest, AnAddressWithANulFailsWithoutARequest) {
  // The path before the NUL is registered, so an address cut at the NUL would be answered with a
  // 200 and the checks below would notice.
  server.Reply("POST", "/x", 200, "ok");
  auto http = Adapter();
  Recorder post;
  http->Post(server.url("/x") + std::string("\0?y=1", 5), HttpBytes("{}"), post.handler(), false, std::nullopt);
  ASSERT_TRUE(Platform::Testing::StepUntil([&] { return post.count() > 0; }, 300));
  EXPECT_EQ(post.at(0).error, HttpError::Client);
  EXPECT_EQ(post.at(0).text, "Invalid request address");
  EXPECT_EQ(server.requestCount(), 0u);
}

// With 5 s and 1 s frames the clock reads 1 after the first frame waited, and
// the request gives up at the seventh step (the first runs at the call), when it
// reads 6. The frame the call is made in does not count, however long it was.
// The clock is unscaled time: a paused game still times out.
TEST_F(HttpAdapterTest, TimeOutAtTheFirstStepBeyondTheLimitAndTheTransferIsCancelled) {
  // A calling frame of 6 or 600 seconds is already beyond the 5-second limit, so those rows fail
  // if that frame is counted. Time scale 0 fails if the clock follows game time.
  const struct {
    float timeScale;
    float callingFrame;  // the frame the call is made in
  } rows[] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 6.0f}, {0.0f, 600.0f}};
  size_t sent = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE("time scale " + std::to_string(row.timeScale) + ", calling frame " +
                 std::to_string(row.callingFrame));
    Engine::Current().setTimeScale(row.timeScale);
    Engine::Current().Step(row.callingFrame);
    server.Hold();
    server.Reply("POST", "/slow", 200, "late");
    Recorder rec;
    Adapter(5.0f)->Post(server.url("/slow"), HttpBytes("p"), rec.handler(), true, std::nullopt);
    // After steps 2 to 6 the clock reads 1, 2, 3, 4 and 5. The last value equals the limit and
    // must not fire yet; only a greater one does.
    for (int step = 2; step <= 6; ++step) {
      Engine::Current().Step(1.0f);
      ASSERT_EQ(rec.count(), 0u) << "step " << step;
    }
    ASSERT_TRUE(server.WaitForRequests(++sent));  // it really is the server that holds it
    Engine::Current().Step(1.0f);  // step 7
    ASSERT_EQ(rec.count(), 1u);
    const Call& call = rec.at(0);
    EXPECT_EQ(call.text, "Timeout");
    EXPECT_EQ(call.error, HttpError::Timeout);
    // Nothing of a response is passed on: bytes and headers are absent although headers were asked
    // for, and the payload repeats the text.
    EXPECT_FALSE(call.bytes.has_value());
    EXPECT_EQ(call.errorPayload, std::optional<std::string>("Timeout"));
    EXPECT_FALSE(call.headers.has_value());
    EXPECT_EQ(transport().pendingCount(), 0u) << "a timed-out request is cancelled";

    server.Release();
    for (int i = 0; i < 3; ++i) Engine::Current().Step(1.0f);
    EXPECT_EQ(rec.count(), 1u);
  }
}

// Completion is looked at before the clock: a reply that is in by the step at
// which the time-out would fire is delivered as a success.
TEST_F(HttpAdapterTest, ReplyArrivingAtTheTimeOutStepWins) {
  Engine::Current().Step(1.0f);
  server.Hold();
  server.Reply("GET", "/edge", 200, "just in time");
  Recorder rec;
  Adapter(5.0f)->Get(server.url("/edge"), rec.handler(), false, false);
  for (int step = 2; step <= 6; ++step) Engine::Current().Step(1.0f);
  ASSERT_TRUE(server.WaitForRequests(1));
  ASSERT_EQ(rec.count(), 0u);
  // The poll of the next frame waits until the released reply is complete.
  server.Release();
  // The fixture's 20 ms could end the poll before the reply is in, and then the time-out would
  // win.
  transport().setPollWaitMilliseconds(5000);
  Engine::Current().Step(1.0f);  // step 7: the clock reads 6 > 5, but the reply is in
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.at(0).error, HttpError::None);
  EXPECT_EQ(rec.at(0).text, "just in time");
}

// PUT hands the time-out to the transport in whole seconds (2.5 s gives 3 s)
// and reports its expiry as a failed request. The transport would wait for ever
// without one, so 0 or less takes the default of 5 s.
TEST_F(HttpAdapterTest, PutUsesTheTimeOutRoundedUpToWholeSecondsAndReportsItAsClient) {
  // The frame after the quiet ones reports the error: with 2.5 s, frames 1 to 3 are silent and
  // frame 4 brings it; with 0 or -1 it is frame 6.
  const struct {
    float timeout;
    int quietFrames;  // 1 s frames without an answer
  } rows[] = {{2.5f, 3}, {0.0f, 5}, {-1.0f, 5}};
  size_t sent = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE("time-out " + std::to_string(row.timeout));
    server.Hold();
    server.Reply("PUT", "/slow", 200, "late");
    Recorder rec;
    Adapter(row.timeout)->Put(server.url("/slow"), HttpBytes("b"), rec.handler(), true, std::nullopt);
    for (int frame = 1; frame <= row.quietFrames; ++frame) {
      Engine::Current().Step(1.0f);
      ASSERT_EQ(rec.count(), 0u) << "frame " << frame;
    }
    ASSERT_TRUE(server.WaitForRequests(++sent));
    Engine::Current().Step(1.0f);
    ASSERT_EQ(rec.count(), 1u);
    // Differs from the POST time-out: the error is Client, the payload is empty instead of
    // repeating the text, and the requested headers are present.
    EXPECT_EQ(rec.at(0).error, HttpError::Client);
    EXPECT_EQ(rec.at(0).text, "Request timeout");
    EXPECT_EQ(rec.at(0).errorPayload, std::optional<std::string>(""));
    EXPECT_TRUE(rec.at(0).headers.has_value());
    EXPECT_EQ(transport().pendingCount(), 0u);
    server.Release();
  }
}

TEST_F(HttpAdapterTest, StoppedTaskCancelsItsTransferWithoutCallback) {
  server.Hold();
  server.Reply("GET", "/held", 200, "x");
  server.Reply("PUT", "/held", 200, "x");
  auto controller = std::make_shared<KeepingController>();
  HttpAdapterEngineImpl http(controller, 30.0f);
  Recorder get, put;
  http.Get(server.url("/held"), get.handler(), false, false);
  http.Put(server.url("/held"), HttpBytes("b"), put.handler(), false, std::nullopt);
  Engine::Current().Step(1.0f / 60);
  ASSERT_TRUE(server.WaitForRequests(2));
  EXPECT_EQ(transport().pendingCount(), 2u);
  ASSERT_EQ(controller->handles.size(), 2u);
  for (auto h : controller->handles) controller->Stop(h);
  // Checked without a step in between: stopping a task has to cancel its transfer at once, for GET
  // and PUT alike.
  EXPECT_EQ(transport().pendingCount(), 0u);
  server.Release();
  for (int i = 0; i < 5; ++i) Engine::Current().Step(1.0f / 60);
  EXPECT_EQ(get.count() + put.count(), 0u);
}

TEST_F(HttpAdapterTest, RequestsStillRunningAtEngineResetEndQuietly) {
  server.Hold();
  server.Reply("GET", "/held", 200, "x");
  server.Reply("PUT", "/held", 200, "x");
  auto http = Adapter(30.0f);
  Recorder get, put;
  http->Get(server.url("/held"), get.handler(), false, false);
  http->Put(server.url("/held"), HttpBytes("b"), put.handler(), false, std::nullopt);
  Engine::Current().Step(1.0f / 60);
  // Both requests must have reached the server before the reset, otherwise the test could pass
  // without a transfer being open.
  ASSERT_TRUE(server.WaitForRequests(2));
  Engine::Reset();
  server.Release();
  for (int i = 0; i < 5; ++i) Engine::Current().Step(1.0f / 60);
  EXPECT_EQ(get.count() + put.count(), 0u);
}

TEST_F(HttpAdapterTest, OverlappingRequestsEachGetTheirOwnAnswer) {
  // Registered for GET although the test calls Post, because a Post without a payload goes out as
  // a GET.
  server.On("GET", "/echo", [](const RecordedRequest& r) { return LoopbackReply{200, r.header("X-N"), "text/plain", {}}; });
  auto http = Adapter();
  // Each element builds its own list; filling the vector with copies of one recorder would make
  // them share it and mix up the answers.
  std::vector<Recorder> recs(4);
  for (size_t i = 0; i < recs.size(); ++i)
    http->Post(server.url("/echo"), std::nullopt, recs[i].handler(), false, HttpHeaders{{"X-N", std::to_string(i)}});
  ASSERT_TRUE(Platform::Testing::StepUntil([&] {
    for (auto& r : recs)
      if (!r.count()) return false;
    return true;
  }));
  for (size_t i = 0; i < recs.size(); ++i) {
    ASSERT_EQ(recs[i].count(), 1u);
    EXPECT_EQ(recs[i].at(0).text, std::to_string(i));
  }
}

}  // namespace
