#pragma once
// Touches, as a device reports them, and the finger gestures made from them.
//
// The host (or a test) reports touches between frames in screen pixels
// (origin lower-left) with Touches::Down/Move/Up. At the start of the next
// frame (the poll phase) the reports become that frame's touches, are handed
// to the UI event system (the same finger id as pointer id) and then raise the
// finger events. A finger changes phase at most once per frame: a release
// reported in the frame it went down (or a press in the frame it came up)
// waits for the next frame, as on a device.
//
// Raw touches (Touches::touches()) carry a phase per frame: Began, Moved,
// Stationary, Ended. Fingers (Fingers) raise, in this order per frame:
// OnFingerDown when a finger goes down, OnFingerSet every frame it is down
// (its down frame included), OnFingerUp in the frame it comes up; and
// OnSoloDrag with the frame's movement in screen pixels while exactly one
// finger is down and has moved past the drag threshold.
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vector2 position{};
  Vector2 deltaPosition{};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Touches {
 public:
  // This frame's touches, in the order their fingers went down.
  static const std::vector<Touch>& touches();
  static int touchCount() { return static_cast<int>(touches().size()); }
  static Touch GetTouch(int index);

  // Reported by the host, applied at the next frame.
  static void Down(int fingerId, const Vector2& screenPosition);
  static void Move(int fingerId, const Vector2& screenPosition);
  static void Up(int fingerId, const Vector2& screenPosition);
  // Reports not yet applied (the host steps frames until none are left).
  static size_t pendingCount();
};

// One finger on the screen, as the gesture layer keeps it.
struct Finger {
  int index = 0;  // the touch's finger id
  Vector2 screenPosition{};
  Vector2 lastScreenPosition{};  // in the previous frame
  Vector2 startScreenPosition{};
  bool isOverGui = false;  // a UI element lay under it when it went down
  bool up = false;         // it comes up in this frame
  int age = 0;             // frames since it went down
  bool swiped = false;     // it moved past the drag threshold
  Vector2 screenDelta() const { return screenPosition - lastScreenPosition; }
};

class Fingers {
 public:
  // Pixels at the reference density a finger must move before it drags; the
  // threshold on the screen scales with its dpi (an unknown dpi of 0 uses the
  // default dpi).
  static constexpr float kReferenceDpi = 200.0f;
  static constexpr float kDragThresholdReference = 10.0f;
  static float dragThresholdPixels();

  static Event<const Finger&>& OnFingerDown();
  static Event<const Finger&>& OnFingerSet();
  static Event<const Finger&>& OnFingerUp();
  static Event<const Vector2&>& OnSoloDrag();

  // The fingers down in this frame (also the ones coming up in it).
  static const std::vector<Finger>& fingers();
};

}  // namespace Platform
