/*
 * Turns reported mouse presses and releases into per-frame button state. Reports collect in
 * pending flags, and the poll phase moves them into the down, up and held flags that the getters
 * read, so a report shows no effect before the next poll. The state is a module of the current
 * engine. The pointer position skips this queue and changes at once.
 */
#include "platform/input/Input.h"

#include <array>

#include "platform/scene/Engine.h"

namespace Platform {

namespace {

constexpr int kButtons = 3;

// Reports wait until the next frame's poll phase, where they become that
// frame's edges.
class InputState : public EngineModule {
 public:
  unsigned framePhases() const override { return PhaseBit(FramePhase::Poll); }
  void OnFrame(FramePhase phase) override {
    if (phase != FramePhase::Poll) return;
    down = pendingDown;
    up = pendingUp;
    // The release is applied after the press, so press and release within one frame give down and
    // up but not held. Press, release, press leaves the button held, because the last report came
    // after the release.
    for (int b = 0; b < kButtons; ++b) {
      if (pendingDown[b]) held[b] = true;
      if (pendingUp[b]) held[b] = pendingDownAfterUp[b];
    }
    // Cleared so that an edge lasts for one frame only.
    pendingDown = {};
    pendingUp = {};
    pendingDownAfterUp = {};
  }

  Vector3 position{};
  std::array<bool, kButtons> held{};
  std::array<bool, kButtons> down{};
  std::array<bool, kButtons> up{};
  std::array<bool, kButtons> pendingDown{};
  std::array<bool, kButtons> pendingUp{};
  std::array<bool, kButtons> pendingDownAfterUp{};
};

InputState& State() { return Engine::Current().module<InputState>(); }
bool Valid(int button) { return button >= 0 && button < kButtons; }

}  // namespace

Vector3 Input::mousePosition() { return State().position; }
bool Input::GetMouseButton(int button) { return Valid(button) && State().held[static_cast<size_t>(button)]; }
bool Input::GetMouseButtonDown(int button) { return Valid(button) && State().down[static_cast<size_t>(button)]; }
bool Input::GetMouseButtonUp(int button) { return Valid(button) && State().up[static_cast<size_t>(button)]; }

void Input::SetMousePosition(const Vector2& screenPosition) {
  State().position = Vector3(screenPosition.x, screenPosition.y, 0.0f);
}

void Input::PressMouseButton(int button) {
  if (!Valid(button)) return;
  auto& s = State();
  s.pendingDown[static_cast<size_t>(button)] = true;
  // Two flags alone would not tell which report came last, so a press that follows a release is
  // noted here.
  if (s.pendingUp[static_cast<size_t>(button)]) s.pendingDownAfterUp[static_cast<size_t>(button)] = true;
}

void Input::ReleaseMouseButton(int button) {
  if (!Valid(button)) return;
  auto& s = State();
  s.pendingUp[static_cast<size_t>(button)] = true;
  // A newer release cancels a press noted after an earlier one, so the button ends up not held.
  s.pendingDownAfterUp[static_cast<size_t>(button)] = false;
}

}  // namespace Platform
