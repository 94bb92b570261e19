#pragma once
// A connectivity check: one "ping" (a TCP connection attempt) to the address
// in the settings "NetUtils.PingHost" (a numeric IPv4 or IPv6 address) and
// "NetUtils.PingPort", run as a frame-stepped task. An answer within 10 seconds
// of unscaled time means connected; no answer (a refusal or an unreachable
// address included) means disconnected.
#include <cstdint>
#include <functional>

#include "framework/core/events/TaskController.h"

namespace TarvellGames::Framework::Core::Net {

class NetUtils {
 public:
  static constexpr const char* PING_HOST_SETTING = "NetUtils.PingHost";
  static constexpr const char* PING_PORT_SETTING = "NetUtils.PingPort";
  static constexpr double PING_TIMEOUT_SECONDS = 10.0;

  // Starts the check on the task controller; the callback gets the result once,
  // after the state below has been updated.
  static void CheckConnection(TaskController::ITaskController& taskController,
                              std::function<void(bool)> statusCallback);

  static bool Initialized();
  static bool Connected();
  // Unix seconds of the last finished check.
  static int64_t LastCheckTimestamp();

  // Forgets the last result. Only for test isolation.
  static void ResetForTests();
};

}  // namespace TarvellGames::Framework::Core::Net
