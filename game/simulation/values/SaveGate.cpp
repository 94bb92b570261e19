/*
 * Holds one process-wide atomic flag that starts open and that Close sets.
 */
#include "game/simulation/values/SaveGate.h"

#include <atomic>

#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {
std::atomic<bool> gClosed{false};
}

void SaveGate::Close(const std::string& reason) {
  // exchange returns the previous value, so of several callers, even on different threads, only
  // the first logs.
  if (gClosed.exchange(true)) return;
  Platform::Console::LogWarning("[SaveGate] " + reason + ": the player and the world are not saved any more.");
}

bool SaveGate::closed() { return gClosed.load(); }

void SaveGate::ResetForTests() { gClosed = false; }

}  // namespace TarvellGames::Sowmere
