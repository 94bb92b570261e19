#pragma once
// Tweens: values that change over time, stepped by the engine once per frame
// (after tasks, before LateUpdate).
//
//   Tweens::Scale(go, 1.2f, 0.1f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   Tweens::Value(&host, 0.0f, 1.0f, 1.0f, [](float v) { ... });
//   Tweens::Kill(host);   // every tween of that host, without completion
//
// Rules every tween follows:
// - Time is read from the frame clock (scaled, or unscaled when asked), so a
//   time scale of 0 holds a scaled tween. A tween made during frame N counts
//   time from frame N's clock and is first stepped in frame N + 1; one made by
//   a tween callback therefore also waits for the next tween phase.
// - After the delay the tween starts: it reads its start value from the target
//   then (not when it was made), runs OnStart, and writes its first value.
// - When the time is up it writes the exact end value, then runs OnComplete.
//   A zero duration completes on its first step.
// - Targets are held through Ref: a tween whose object (or component) was
//   destroyed ends silently, without further writes or callbacks. An inactive
//   object is still tweened.
// - Each tween has a host object: the object it moves, scales, rotates or
//   fades, or the host given to a value tween or delayed call (which may have
//   none). Kill(host) ends all of them.
// - Killing never runs OnComplete unless asked; with complete = true the end
//   value is written and OnComplete runs (OnStart does not, for a tween still
//   in its delay). Killing from inside any callback is safe.
// - An exception from a callback is logged to the console and ends that tween.
// Loops are made by starting the next leg from OnComplete.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace Platform {

// Easing curves: progress in [0, 1] to eased progress (OutBack overshoots 1).
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InOutSine, OutBack };

// The ease a tween has unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

// Something with an opacity that a fade can drive: sprites, images and canvas
// groups implement it.
class IFadeable {
 public:
  virtual ~IFadeable() = default;
  virtual float alpha() const = 0;
  virtual void setAlpha(float alpha) = 0;
};

// Which position a move drives.
enum class Space { World, Local };

// A cubic Bezier curve: start, two control points, end.
using BezierPath = std::array<Vector3, 4>;
Vector3 EvaluateBezier(const BezierPath& path, float t);

namespace detail {
struct TweenState;
struct TweenHandles;
}  // namespace detail

// A handle to one tween. Options may be set until the tween's first step.
// A handle outlives its tween safely: it then does nothing (the tween's storage
// is reused, and the handle knows its tween by a number no other tween gets).
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // Runs on unscaled time: a time scale of 0 does not hold it.
  Tween& SetIgnoreTimeScale(bool ignore = true);
  Tween& OnStart(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);

  void Kill(bool complete = false);
  // Neither completed, killed, nor left without its target.
  bool IsActive() const;

 private:
  friend struct detail::TweenHandles;
  Tween(uint32_t slot, uint64_t id) : slot_(slot), id_(id) {}
  // The tween while its storage still holds it, else null.
  detail::TweenState* state() const;

  uint32_t slot_ = 0;
  uint64_t id_ = 0;  // 0: no tween
};

namespace Tweens {

// Reserves room for this many simultaneous tweens (more still fit).
void Init(size_t capacity);

// Position: the whole vector, or one axis (the other axes are left to whatever
// else moves them, so an x tween and a y tween can run side by side).
Tween Move(GameObject& target, const Vector3& to, float duration, Space space = Space::World);
Tween MoveX(GameObject& target, float x, float duration, Space space = Space::World);
Tween MoveY(GameObject& target, float y, float duration, Space space = Space::World);
// Along a cubic Bezier curve from its first point to its last.
Tween MovePath(GameObject& target, const BezierPath& path, float duration, Space space = Space::World);

// Local scale.
Tween Scale(GameObject& target, const Vector3& to, float duration);
Tween Scale(GameObject& target, float to, float duration);

// World rotation about z, in degrees, interpolated as a plain angle.
Tween Rotate(GameObject& target, float degrees, float duration);

// Opacity of a component that implements IFadeable (std::invalid_argument otherwise).
Tween Fade(Component& target, float to, float duration);

// Plain values from `from` to `to`, handed to `onUpdate` at every step.
Tween Value(GameObject* host, float from, float to, float duration, std::function<void(float)> onUpdate);
Tween Value(GameObject* host, const Vector3& from, const Vector3& to, float duration,
            std::function<void(const Vector3&)> onUpdate);

// Runs `callback` once after `delay` seconds.
Tween DelayedCall(float delay, std::function<void()> callback, GameObject* host = nullptr);

// Ends every tween of the host; returns how many.
int Kill(const GameObject& host, bool complete = false);
// Ends every tween that exists now (tweens started by their callbacks go on).
int KillAll(bool complete = false);
bool IsTweening(const GameObject& host);

}  // namespace Tweens

}  // namespace Platform
