/*
 * Checks connectivity by opening a non-blocking TCP connection and looking at it once per frame.
 * CheckConnection reads the settings and starts a coroutine, which owns the socket and polls it
 * until it is accepted or the time runs out. Both endings go through Finish, which logs, stores
 * the result in the file's variables and then calls back.
 */
#include "framework/core/net/NetUtils.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "framework/core/logger/TGLogger.h"
#include "framework/core/utils/TimeUtils.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Core::Net {

namespace {

// Stays false until a first check has finished; until then, a false g_connected only means that
// nothing is known yet.
bool g_initialized = false;
bool g_connected = false;
int64_t g_lastCheckTimestamp = 0;

// One non-blocking connection attempt; the socket closes with the object.
class Ping {
 public:
  Ping(const std::string& host, int port) {
    // Without the range check the cast to uint16_t would wrap: 65537 would become port 1.
    if (port <= 0 || port > 65535) return;
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // inet_pton accepts numeric addresses only, so no name lookup can block the frame; a host name
    // ends in the last branch and leaves the object invalid.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(static_cast<uint16_t>(port));
      length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(static_cast<uint16_t>(port));
      length = sizeof(sockaddr_in6);
    } else {
      return;
    }
    // ss_family overlays the family field written through v4 or v6 above, so it selects the
    // matching socket kind.
    fd_ = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      answered_ = true;
    } else if (errno != EINPROGRESS) {
      Close();  // no route, refused at once: no answer will come
    }
  }
  ~Ping() { Close(); }
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  bool valid() const { return fd_ >= 0 || answered_; }

  // Whether the connection was accepted by now; never waits.
  bool Answered() {
    if (answered_ || fd_ < 0) return answered_;
    // A connecting socket becomes writable when the attempt ends, in success or failure; SO_ERROR
    // tells which. Zero timeout makes poll return at once.
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
      answered_ = true;
    else
      Close();
    return answered_;
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  bool answered_ = false;
};

void Finish(bool connected, const std::function<void(bool)>& statusCallback) {
  Logger::TGLogger::GetLogWriter("NetUtils")
      .Info(connected ? "Client connection status: CONNECTED!" : "Client connection status: DISCONNECTED!");
  // The state first, so that the callback reads the new result.
  g_initialized = true;
  g_connected = connected;
  g_lastCheckTimestamp = TimeUtils::GetEpochTimestamp();
  if (statusCallback) statusCallback(connected);
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension.
Platform::Task PingTask(std::string host, int port, std::function<void(bool)> statusCallback) {
  const double start = Platform::Engine::Current().time().unscaledTime;
  Ping ping(host, port);
  if (!ping.valid() && host.empty()) Platform::Console::LogWarning("NetUtils: no ping address is set.");
  for (;;) {
    co_await Platform::EndOfFrame();
    // Looked at before the timeout, so an answer found in a late frame still counts. An invalid or
    // refused ping keeps returning false here and is reported only once the time is up: with a
    // start at 5.0, in the first frame past 15.0.
    if (ping.Answered()) {
      Finish(true, statusCallback);
      co_return;
    }
    if (Platform::Engine::Current().time().unscaledTime - start > NetUtils::PING_TIMEOUT_SECONDS) {
      Finish(false, statusCallback);
      co_return;
    }
  }
}

}  // namespace

void NetUtils::CheckConnection(TaskController::ITaskController& taskController,
                               std::function<void(bool)> statusCallback) {
  const std::string host = Platform::Settings::GetString(PING_HOST_SETTING, "");
  // A missing port becomes 0, which Ping rejects, so the check ends as disconnected.
  const int port = static_cast<int>(Platform::Settings::GetNumber(PING_PORT_SETTING, 0));
  taskController.Start(PingTask(host, port, std::move(statusCallback)));
}

bool NetUtils::Initialized() { return g_initialized; }
bool NetUtils::Connected() { return g_connected; }
int64_t NetUtils::LastCheckTimestamp() { return g_lastCheckTimestamp; }

void NetUtils::ResetForTests() {
  g_initialized = false;
  g_connected = false;
  g_lastCheckTimestamp = 0;
}

}  // namespace TarvellGames::Framework::Core::Net
