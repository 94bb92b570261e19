#pragma once
// The clock that the engine's frames move: a headless host's wall clock, so
// that the game's clock and its frames are one time.

namespace Platform {

class ManualClock;

namespace FrameClock {
// Every Engine::Step moves the clock on by the frame's unscaled length, before
// anything of the frame runs. It is the process's, kept across engines
// (Engine::Reset); null for none.
void Set(ManualClock* clock);
}  // namespace FrameClock

}  // namespace Platform
