#pragma once
// The engine's pointer input, as a game reads it each frame: where the pointer
// is (screen pixels, origin lower-left) and which buttons are held, went down
// or came up in this frame. The host (or a test) reports the pointer between
// frames; a press or release it reports shows as "down"/"up" during the next
// frame only. Button 0 is the primary button (a touch).
#include "platform/core/Math.h"

namespace Platform {

class Input {
 public:
  static Vector3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // Reported by the host.
  static void SetMousePosition(const Vector2& screenPosition);
  static void PressMouseButton(int button);
  static void ReleaseMouseButton(int button);
};

}  // namespace Platform
