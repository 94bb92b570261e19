#include "platform/testing/LoopbackServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace Platform::Testing {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsNoCase(key, name)) return value;
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualsNoCase(h.first, name)) return true;
  return false;
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
  // One request per connection: a kept-alive idle connection would hold a
  // worker (and so the destructor) for the server's keep-alive time.
  server_->set_keep_alive_max_count(1);

  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.body = req.body;
    for (const auto& [k, v] : req.headers) rec.headers.emplace_back(k, v);
    // Copied out under the lock and called after it is released, so a handler may itself call On,
    // Hold or requests() without a deadlock.
    Handler handler;
    {
      std::unique_lock lock(mutex_);
      requests_.push_back(rec);
      changed_.notify_all();
      // Looked up before the hold: a route set while this request waits does not apply to it.
      if (auto it = routes_.find({rec.method, rec.path}); it != routes_.end()) handler = it->second;
      if (holding_) {
        ++held_;
        // Waiting releases the mutex, so other requests and Release can proceed. A new request
        // notifies the same variable, and the predicate keeps that from letting held replies go.
        changed_.wait(lock, [&] { return !holding_ || stopping_; });
        // Drops only once this thread has the mutex again, so heldCount() can still be above zero
        // just after Release().
        --held_;
      }
      if (stopping_) {
        res.status = 503;
        res.set_content("stopping", "text/plain");
        return;
      }
    }
    if (!handler) {
      res.status = 404;
      res.set_content("no handler", "text/plain");
      return;
    }
    LoopbackReply reply = handler(rec);
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.contentType);
  };
  // The patterns take any path; the exact match is made in routes_, which is why the 404 comes
  // from dispatch.
  server_->Get(".*", dispatch);
  server_->Post(".*", dispatch);
  server_->Put(".*", dispatch);
  server_->Delete(".*", dispatch);
  server_->Patch(".*", dispatch);

  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  // The socket listens from here on; connections wait in its backlog until the loop runs.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only works once the loop runs.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker cannot test its predicate, miss the notification and then
    // sleep on. Held workers must wake before the join below can finish.
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::url(const std::string& path) const { return Base(port_) + path; }

void LoopbackServer::On(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = std::move(handler);
}

void LoopbackServer::Reply(const std::string& method, const std::string& path, int status,
                           std::string body, std::string contentType) {
  LoopbackReply reply{status, std::move(body), std::move(contentType), {}};
  // The reply is captured by value, so the route owns it and gives the same answer to each
  // request.
  On(method, path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackServer::Hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void LoopbackServer::Release() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  changed_.notify_all();
}

size_t LoopbackServer::heldCount() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool LoopbackServer::WaitForRequests(size_t count, int ms) const {
  std::unique_lock lock(mutex_);
  // Counts from the server's construction, not from this call: after two requests, waiting for one
  // more means passing 3. On a time-out the result is the predicate's last value.
  return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return requests_.size() >= count; });
}

RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; getsockname then reads which.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("refusing port: cannot bind 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RefusingPort::url(const std::string& path) const { return Base(port_) + path; }

}  // namespace Platform::Testing
