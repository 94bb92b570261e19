/*
 * Turns the finger reports queued between frames into this frame's touch list, and that list into
 * fingers and their events. Touches::Down, Move and Up only queue a report and wake the module. In
 * the Poll phase Apply updates the touches and passes them to the UI, then RaiseFingerEvents reads
 * the result. The order matters: the over-UI check asks the event system about a pointer that
 * Apply has just handed to it. An ended touch stays listed for its own frame and is dropped in the
 * next.
 */
#include "platform/input/Touch.h"

#include <algorithm>
#include <deque>

#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EventSystem.h"

namespace Platform {

namespace {

enum class Report { Down, Move, Up };

struct Pending {
  Report kind;
  int fingerId;
  Vector2 position;
};

// The public lists and events are the storage behind the static functions below, which return
// references to them. A list held by reference therefore changes when a later frame is applied.
class TouchModule : public EngineModule {
 public:
  unsigned framePhases() const override { return PhaseBit(FramePhase::Poll); }
  void OnFrame(FramePhase phase) override {
    if (phase != FramePhase::Poll) return;
    // All three must be empty: after a release, one more frame has to run so that the ended touch
    // and its finger are dropped.
    if (pending.empty() && touches.empty() && fingers.empty()) {
      SetIdle(true);  // nothing to apply or raise until a finger reports
      return;
    }
    Apply();
    RaiseFingerEvents();
  }
  void Queue(Pending p) {
    pending.push_back(p);
    SetIdle(false);
  }

  std::deque<Pending> pending;
  std::vector<Touch> touches;
  std::vector<Finger> fingers;
  Event<const Finger&> down, set, up;
  Event<const Vector2&> soloDrag;

 private:
  // The pointer goes into the vector, so it holds only until touches grows or shrinks.
  Touch* Find(int id) {
    for (auto& t : touches)
      if (t.fingerId == id) return &t;
    return nullptr;
  }

  // Applies the queued reports in order, at most one phase edge per finger.
  void Apply() {
    // Last frame's ended touches are gone; the others stand still unless moved.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                  touches.end());
    for (auto& t : touches) {
      t.phase = TouchPhase::Stationary;
      t.deltaPosition = {};
    }
    std::vector<int> edged;  // fingers that began or ended in this frame
    std::vector<int> held;   // fingers whose later reports wait for the next frame
    std::deque<Pending> later;
    auto* ui = UI::EventSystem::current();
    for (const auto& p : pending) {
      const bool waits = std::find(held.begin(), held.end(), p.fingerId) != held.end();
      const bool hasEdge = std::find(edged.begin(), edged.end(), p.fingerId) != edged.end();
      Touch* t = Find(p.fingerId);
      // An Up for a finger that is not down needs no edge, so it reaches the switch and is dropped
      // there instead of being held.
      const bool needsEdge = p.kind == Report::Down || (p.kind == Report::Up && t);
      // Once one report of a finger waits, its later ones wait too, which keeps them in order.
      // Down, Move, Up, Down queued together give Began (with the move applied) in the first
      // frame, Ended in the second and Began again in the third.
      if (waits || (hasEdge && needsEdge)) {
        held.push_back(p.fingerId);
        later.push_back(p);
        continue;
      }
      switch (p.kind) {
        case Report::Down:
          if (t) break;  // already down: a second press means nothing
          touches.push_back({p.fingerId, p.position, {}, TouchPhase::Began});
          edged.push_back(p.fingerId);
          if (ui) ui->PointerDown(p.fingerId, p.position);
          break;
        case Report::Move:
          if (!t) break;
          // Several moves in one frame add up: from x = 10, reports of 14 and 20 give 4 + 6 = 10.
          t->deltaPosition = t->deltaPosition + (p.position - t->position);
          t->position = p.position;
          // Only Stationary changes, so a finger that moves in its first frame still reads as
          // Began.
          if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
          if (ui) ui->PointerMove(p.fingerId, p.position);
          break;
        case Report::Up:
          if (!t) break;
          t->deltaPosition = t->deltaPosition + (p.position - t->position);
          t->position = p.position;
          t->phase = TouchPhase::Ended;
          edged.push_back(p.fingerId);
          if (ui) ui->PointerUp(p.fingerId, p.position);
          break;
      }
    }
    pending = std::move(later);
  }

  void RaiseFingerEvents() {
    // Fingers that came up last frame are gone.
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [](const Finger& f) { return f.up; }),
                  fingers.end());
    for (const auto& t : touches) {
      auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.index == t.fingerId; });
      if (it == fingers.end()) {
        Finger f;
        f.index = t.fingerId;
        // All three positions start equal, so screenDelta() is zero in the down frame.
        f.screenPosition = f.lastScreenPosition = f.startScreenPosition = t.position;
        // Over the UI as the event system found it when the finger went down,
        // before what the touch did there (a panel that closed) changed the screen.
        auto* ui = UI::EventSystem::current();
        f.isOverGui = ui ? ui->IsPointerOverGameObject(t.fingerId) : UI::EventSystem::IsPointerOverGameObject(t.position);
        fingers.push_back(f);
        // push_back may have moved the vector's storage, so the iterator is taken afresh.
        it = fingers.end() - 1;
      } else {
        it->lastScreenPosition = it->screenPosition;
        it->screenPosition = t.position;
        it->age += 1;
      }
      it->up = t.phase == TouchPhase::Ended;
      // Measured in a straight line from the start, not along the path. Once set it stays set,
      // even if the finger returns to where it began.
      if (!it->swiped && Vector2::Distance(it->startScreenPosition, it->screenPosition) >= Fingers::dragThresholdPixels())
        it->swiped = true;
    }
    // Listeners may change the list's owner state; walk copies.
    const auto snapshot = fingers;
    for (const auto& f : snapshot)
      if (f.age == 0) down.Invoke(f);
    for (const auto& f : snapshot)
      if (!f.up) set.Invoke(f);
    for (const auto& f : snapshot)
      if (f.up) up.Invoke(f);
    std::vector<const Finger*> held;
    for (const auto& f : snapshot)
      if (!f.up) held.push_back(&f);
    // A finger coming up in this frame no longer counts, so when one of two lifts, the other can
    // drag alone at once.
    if (held.size() == 1 && held.front()->swiped) {
      const Vector2 delta = held.front()->screenDelta();
      if (delta.x != 0.0f || delta.y != 0.0f) soloDrag.Invoke(delta);
    }
  }
};

TouchModule& Module() { return Engine::Current().module<TouchModule>(); }

}  // namespace

const std::vector<Touch>& Touches::touches() { return Module().touches; }

// An index out of range gives a default Touch, with finger id 0 and phase Began, which looks like
// a real one; check touchCount() first.
Touch Touches::GetTouch(int index) {
  const auto& all = Module().touches;
  if (index < 0 || static_cast<size_t>(index) >= all.size()) return {};
  return all[static_cast<size_t>(index)];
}

void Touches::Down(int fingerId, const Vector2& p) { Module().Queue({Report::Down, fingerId, p}); }
void Touches::Move(int fingerId, const Vector2& p) { Module().Queue({Report::Move, fingerId, p}); }
void Touches::Up(int fingerId, const Vector2& p) { Module().Queue({Report::Up, fingerId, p}); }
size_t Touches::pendingCount() { return Module().pending.size(); }

// Scales linearly with density: 10 pixels at 200 dpi, 20 at 400.
float Fingers::dragThresholdPixels() {
  float dpi = Device::dpi();
  if (dpi <= 0.0f) dpi = Device::kDefaultDpi;
  return kDragThresholdReference * dpi / kReferenceDpi;
}

Event<const Finger&>& Fingers::OnFingerDown() { return Module().down; }
Event<const Finger&>& Fingers::OnFingerSet() { return Module().set; }
Event<const Finger&>& Fingers::OnFingerUp() { return Module().up; }
Event<const Vector2&>& Fingers::OnSoloDrag() { return Module().soloDrag; }
const std::vector<Finger>& Fingers::fingers() { return Module().fingers; }

}  // namespace Platform
