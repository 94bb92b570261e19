#pragma once
// A real HTTP server on 127.0.0.1 for tests, on a free port and its own thread:
//
//   Platform::Testing::LoopbackServer server;
//   server.Reply("POST", "/v2/register", 200, R"({"status":"ok"})");
//   auto op = Platform::Http::Send({Platform::HttpMethod::Post, server.url("/v2/register")});
//   ...step frames...
//   EXPECT_EQ(server.requests().at(0).body, "...");
//
// Routes match method and path (without the query) exactly; anything else gets
// 404 "no handler". Hold() makes replies wait until Release() (or the server's
// end), to test time-outs and cancels. The destructor lets held replies go,
// stops the server and joins its thread.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace Platform::Testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first header of that name regardless of case; "" when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

struct LoopbackReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
};

class LoopbackServer {
 public:
  using Handler = std::function<LoopbackReply(const RecordedRequest&)>;

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(const std::string& path = "") const;

  // Handlers run on the server's threads.
  void On(const std::string& method, const std::string& path, Handler handler);
  void Reply(const std::string& method, const std::string& path, int status, std::string body,
             std::string contentType = "text/plain");

  // From now on replies wait (after the request was recorded) until Release().
  void Hold();
  void Release();
  // Replies waiting in a hold right now.
  size_t heldCount() const;

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  // Waits on the wall clock, at most `ms`, until `count` requests have arrived:
  // the server's threads run independently of the frames a test steps.
  bool WaitForRequests(size_t count, int ms = 2000) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  std::vector<RecordedRequest> requests_;
  bool holding_ = false;
  bool stopping_ = false;
  size_t held_ = 0;
};

// A port on 127.0.0.1 that is bound but never listens, so connecting to it is
// refused for as long as this object lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }
  std::string url(const std::string& path = "") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace Platform::Testing
