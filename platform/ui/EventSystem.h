#pragma once
// The UI event system: the raycast of every UI element under a screen point,
// the over-UI test, and pointer input turned into clicks and drags.
//
// The host (or a test) reports pointers with PointerDown/PointerMove/PointerUp
// in screen pixels. A press and release on the same clickable element is a
// click; moving a pressed pointer by the drag threshold or more starts a drag
// on the nearest drag handler above the pressed element, and from then on the
// pointer is no click, whichever element takes the drag (the pressed one
// included); every later move is a drag step and the release ends the drag.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace Platform::UI {

class Graphic;

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  int sortingOrder = 0;  // of its canvas
  int depth = 0;         // drawing order within its canvas: higher is in front
  Vector2 screenPosition{};
};

struct PointerEventData {
  int pointerId = 0;
  Vector2 position{};
  Vector2 pressPosition{};
  Vector2 delta{};
  bool dragging = false;
  bool eligibleForClick = true;  // false once a drag began
  GameObject* pointerPress = nullptr;  // the element that receives the click
  GameObject* pointerDrag = nullptr;   // the element that receives the drag
  RaycastResult pointerCurrentRaycast;
};

// Handlers are found on the hit element or its nearest ancestor that has one.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

class EventSystem : public Component {
 public:
  // Pixels a pressed pointer must move before a drag begins.
  int pixelDragThreshold = 10;

  // The enabled event system made or enabled last, or null.
  static EventSystem* current();

  // Every UI element under a screen point, front to back.
  static std::vector<RaycastResult> RaycastAll(const Vector2& screenPosition);
  // Whether some UI element lies under the point.
  static bool IsPointerOverGameObject(const Vector2& screenPosition);
  // Whether the pointer with this id went down over a UI element and is still down.
  bool IsPointerOverGameObject(int pointerId) const;

  void PointerDown(int pointerId, const Vector2& screenPosition);
  void PointerMove(int pointerId, const Vector2& screenPosition);
  void PointerUp(int pointerId, const Vector2& screenPosition);
  // A press and release at one point (no drag).
  void Click(const Vector2& screenPosition);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Pointer {
    PointerEventData data;
    Ref<GameObject> press;
    Ref<GameObject> drag;
    bool overUi = false;
  };
  std::map<int, Pointer> pointers_;
};

// The nearest component implementing handler interface H on the object or its
// ancestors (enabled components of active objects only).
template <class H>
H* FindHandler(GameObject* object, GameObject** owner = nullptr) {
  for (GameObject* o = object; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled())
        if (auto* h = dynamic_cast<H*>(c.get())) {
          if (owner) *owner = o;
          return h;
        }
  }
  return nullptr;
}

}  // namespace Platform::UI
