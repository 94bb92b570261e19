/*
 * Turns the pointers a host reports into calls on the handlers of the UI objects under them. A
 * press takes the front hit of a raycast, resolves who gets the click and who gets the drag, and
 * keeps both in a record per pointer id. Moves and the release work from that record, so without a
 * press before them they do nothing. Enabled systems register in a list held by the current
 * engine, and the last one still active serves as the current system.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Platform::UI {

namespace {
struct EventSystemState : EngineModule {
  std::vector<Ref<EventSystem>> enabled;  // in the order enabled; the last one is current
  void OnFrame(FramePhase) override {}
  unsigned framePhases() const override { return 0; }  // it keeps a list, nothing per frame
};
EventSystemState& State() { return Engine::Current().module<EventSystemState>(); }

// Every handler on the receiving object hears the event, as an engine sends an
// event to each component of the object it picked.
template <class H, class F>
void Send(GameObject* target, const char* what, F f) {
  GameObject* owner = nullptr;
  if (!target || !FindHandler<H>(target, &owner)) return;
  // Receivers are collected as refs before the first handler runs, because a handler may destroy
  // or disable its siblings. Each is looked up and tested again just before its own call.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : owner->components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) receivers.push_back(c->ref<Component>());
  for (auto& r : receivers)
    if (auto* c = r.get(); c && c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<H*>(c)) Engine::Guard(what, [&] { f(*h); });
}
}  // namespace

EventSystem* EventSystem::current() {
  auto& list = State().enabled;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (auto* e = it->get(); e && e->isActiveAndEnabled()) return e;
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& list = State().enabled;
  // Dropping its own entry first keeps the list free of duplicates and moves a re-enabled system
  // to the back, where current() looks first. Dead entries go in the same sweep.
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& r) { return !r || r.get() == this; }), list.end());
  list.push_back(ref<EventSystem>());
}

void EventSystem::OnDisable() {
  auto& list = State().enabled;
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& r) { return !r || r.get() == this; }), list.end());
  // Pressed pointers are forgotten without an up or end-drag event; their later release finds no
  // record and returns.
  pointers_.clear();
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPosition) {
  std::vector<RaycastResult> hits;
  for (auto* canvas : Engine::Current().scene().FindObjectsOfType<Canvas>()) {
    if (!canvas->isRootCanvas()) continue;
    int depth = 0;
    for (auto* g : canvas->gameObject().GetComponentsInChildren<Graphic>(false)) {
      // Counted before the filters, so depth is the place in the walk: the third graphic has depth
      // 3 even when the second ignores raycasts.
      ++depth;
      if (!g->enabled() || !g->raycastTarget) continue;
      if (!CanvasGroup::AllowsRaycasts(g->gameObject())) continue;
      if (!g->Raycast(screenPosition)) continue;
      hits.push_back({&g->gameObject(), g, canvas->sortingOrder, depth, screenPosition});
    }
  }
  // The canvas order outranks depth: a hit of order 5 and depth 1 comes before one of order 0 and
  // depth 9.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
  return hits;
}

bool EventSystem::IsPointerOverGameObject(const Vector2& screenPosition) {
  return !RaycastAll(screenPosition).empty();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.overUi;
}

void EventSystem::PointerDown(int pointerId, const Vector2& screenPosition) {
  Pointer& p = pointers_[pointerId];
  p = Pointer();
  p.data.pointerId = pointerId;
  p.data.position = p.data.pressPosition = screenPosition;
  const auto hits = RaycastAll(screenPosition);
  p.overUi = !hits.empty();
  // A press over nothing keeps its record, with overUi false and no targets, so later moves update
  // the position but send no event.
  if (hits.empty()) return;
  p.data.pointerCurrentRaycast = hits.front();
  GameObject* top = hits.front().gameObject;

  GameObject* downOwner = nullptr;
  GameObject* clickOwner = nullptr;
  GameObject* dragOwner = nullptr;
  FindHandler<IPointerDownHandler>(top, &downOwner);
  FindHandler<IPointerClickHandler>(top, &clickOwner);
  FindHandler<IDragHandler>(top, &dragOwner);
  // With a down handler on a label inside a clickable button, the label hears the down while the
  // button gets the up and the click.
  GameObject* press = clickOwner ? clickOwner : downOwner;
  if (press) p.press = press->ref();
  if (dragOwner) p.drag = dragOwner->ref();
  p.data.pointerPress = press;
  p.data.pointerDrag = dragOwner;
  Send<IPointerDownHandler>(downOwner, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(p.data); });
}

void EventSystem::PointerMove(int pointerId, const Vector2& screenPosition) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  p.data.delta = screenPosition - p.data.position;
  p.data.position = screenPosition;
  GameObject* drag = p.drag.get();
  if (drag && !p.data.dragging) {
    const Vector2 moved = screenPosition - p.data.pressPosition;
    const float t = static_cast<float>(pixelDragThreshold);
    // Squared lengths spare a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100
    // and starts the drag. The distance runs from the press point, so small moves add up.
    if (moved.x * moved.x + moved.y * moved.y >= t * t) {
      p.data.dragging = true;
      // A drag is never a click, even when the pressed element takes the drag
      // itself and is still under the finger at the release.
      p.data.eligibleForClick = false;
      // Something else takes the pointer over: the press is let go at once.
      GameObject* press = p.press.get();
      if (press && press != drag) {
        Send<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
        p.press.reset();
        p.data.pointerPress = nullptr;
      }
      if (GameObject* d = p.drag.get())
        Send<IBeginDragHandler>(d, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(p.data); });
    }
  }
  // Tested separately from the start above, so the move that begins a drag also delivers its first
  // OnDrag step.
  if (p.data.dragging)
    if (GameObject* d = p.drag.get())
      Send<IDragHandler>(d, "OnDrag", [&](IDragHandler& h) { h.OnDrag(p.data); });
}

void EventSystem::PointerUp(int pointerId, const Vector2& screenPosition) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  // Taken out of the map before any handler runs, so a handler can press the same id again or
  // disable this system without disturbing the record in use.
  Pointer p = std::move(it->second);
  pointers_.erase(it);
  p.data.delta = screenPosition - p.data.position;
  p.data.position = screenPosition;
  if (GameObject* press = p.press.get()) {
    Send<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
    const auto hits = RaycastAll(screenPosition);
    GameObject* releaseOwner = nullptr;
    if (!hits.empty()) FindHandler<IPointerClickHandler>(hits.front().gameObject, &releaseOwner);
    // The release is resolved to its click owner as the press was, so pressing a button's icon and
    // releasing on its label still clicks the button. The press ref is read again because the up
    // handler may have destroyed it.
    if (p.data.eligibleForClick && releaseOwner == p.press.get())
      Send<IPointerClickHandler>(releaseOwner, "OnPointerClick",
                                 [&](IPointerClickHandler& h) { h.OnPointerClick(p.data); });
  }
  if (p.data.dragging)
    if (GameObject* d = p.drag.get())
      Send<IEndDragHandler>(d, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(p.data); });
}

void EventSystem::Click(const Vector2& screenPosition) {
  PointerDown(-1, screenPosition);
  PointerUp(-1, screenPosition);
}

}  // namespace Platform::UI
