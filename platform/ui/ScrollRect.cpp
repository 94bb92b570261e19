/*
 * Moves a content rectangle inside a view rectangle by drag, by inertia and by a spring back to
 * the edges. Drag events place the content from the pointer, while LateUpdate measures velocity
 * during the drag and uses it after release to glide or spring. Both ask CalculateOffset how far
 * the content would leave the view, which rests on the bounds kept by ContentBounds. LateUpdate
 * then reports movement and notes whether the view has settled, so that later frames can return
 * early.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/core/FrameCaches.h"
#include "platform/ui/Canvas.h"

namespace Platform::UI {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x). With smoothTime 0.1 and deltaTime 0.02, x is 0.4 and decay about 0.67,
  // so a resting value 100 away from its target ends the step about 93.8 away.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = deltaTime > 0.0f ? (result - target) / deltaTime : 0.0f;
  }
  return result;
}

void ScrollRect::Awake() { RectTransform::Of(gameObject()); }

RectTransform* ScrollRect::OwnRect() const {
  const GameObject& go = gameObject();
  if (ownRectStamp_ != go.componentsStamp() || ownRectStamp_ == 0 || !FrameCaches::on) {
    ownRect_ = go.GetComponent<RectTransform>();
    ownRectStamp_ = go.componentsStamp();
  }
  return ownRect_;
}

float ScrollRect::PixelScale() const {
  float scale = transform().lossyScale().x;
  if (auto* c = content.get()) {
    // Anchored positions are in the units of the content's parent, so its scale is the one to
    // invert: at scale 2, 10 pixels become 5 units.
    if (auto* p = c->gameObject().parent()) scale = p->transform().lossyScale().x;
  }
  return scale != 0.0f ? 1.0f / scale : 1.0f;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
  if (viewSize == 0.0f) return 0.0f;
  const float a = std::fabs(overStretching);
  // Resistance grows with distance: in a view 100 units wide, an overstretch of 100 gives about
  // 35.5, and a longer pull approaches the view's size without passing it. The sign of the input
  // is kept.
  return (1.0f - 1.0f / (a * 0.55f / viewSize + 1.0f)) * viewSize * (overStretching < 0.0f ? -1.0f : 1.0f);
}

bool ScrollRect::ContentBounds(Vector2& cmin, Vector2& cmax) const {
  auto* c = content.get();
  auto* view = viewRect();
  if (!c || !view) return false;
  // The bounds follow from the two rectangles' transforms up to the root and their extents.
  auto& m = bounds_;
  const Seen& s = m.seen;
  // Structure and rectangle counts must match exactly, but for transforms only these two are asked
  // whether they stayed still, so movement elsewhere in the scene need not discard the result.
  if (FrameCaches::on && s.valid && s.content == c && s.view == view && s.structure == SceneChanges::structure &&
      s.rects == SceneChanges::rects && c->transform().StillSince(s.transforms) &&
      view->transform().StillSince(s.transforms)) {
    cmin = m.min;
    cmax = m.max;
    return true;
  }
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  cmin = {1e30f, 1e30f};
  cmax = {-1e30f, -1e30f};
  for (auto& w : corners) {
    const Vector3 l = view->transform().InverseTransformPoint(w);
    cmin = {std::min(cmin.x, l.x), std::min(cmin.y, l.y)};
    cmax = {std::max(cmax.x, l.x), std::max(cmax.y, l.y)};
  }
  m = {{true, c, view, SceneChanges::structure, SceneChanges::rects, SceneChanges::transforms}, cmin, cmax};
  return true;
}

float ScrollRect::NormalizedPosition(int axis) const {
  Vector2 cmin, cmax;
  auto* view = viewRect();
  if (!view || !ContentBounds(cmin, cmax)) return 0.0f;
  const Rect vr = view->rect();
  const float contentMin = axis == 0 ? cmin.x : cmin.y;
  const float contentSize = axis == 0 ? cmax.x - cmin.x : cmax.y - cmin.y;
  const float viewMin = axis == 0 ? vr.x : vr.y;
  const float viewSize = axis == 0 ? vr.width : vr.height;
  // The division below would hit zero or flip its sign here, so the answer is only 0 or 1,
  // depending on whether the content begins before the view does.
  if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
  return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
  Vector2 cmin, cmax;
  auto* view = viewRect();
  auto* c = content.get();
  if (!view || !c || !ContentBounds(cmin, cmax)) return;
  const Rect vr = view->rect();
  const float contentMin = axis == 0 ? cmin.x : cmin.y;
  const float contentSize = axis == 0 ? cmax.x - cmin.x : cmax.y - cmin.y;
  const float viewMin = axis == 0 ? vr.x : vr.y;
  const float viewSize = axis == 0 ? vr.width : vr.height;
  // The inverse of the reading above: 0.25 with content 300 and view 100 makes the content start
  // 50 before the view. The value is not clamped.
  const float wanted = viewMin - value * (contentSize - viewSize);
  Vector2 p = c->anchoredPosition();
  (axis == 0 ? p.x : p.y) += wanted - contentMin;
  c->setAnchoredPosition(p);
  // Any glide is dropped, or the next LateUpdate could carry the content away from the place just
  // set.
  velocity_ = {};
}

void ScrollRect::setNormalizedPosition(const Vector2& v) {
  SetNormalizedPosition(0, v.x);
  SetNormalizedPosition(1, v.y);
}

void ScrollRect::ReportMove() {
  auto* c = content.get();
  if (!c) return;
  const Vector2 now = c->anchoredPosition();
  if (reported_ && now == reportedPosition_) return;
  const bool first = !reported_;
  reported_ = true;
  reportedPosition_ = now;
  if (!first && onValueChanged.hasListeners()) onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset{};
  auto* c = content.get();
  auto* view = viewRect();
  if (!c || !view || movementType == MovementType::Unrestricted) return offset;
  // Both rectangles in the view's local coordinates.
  const Rect vr = view->rect();
  Vector2 cmin, cmax;
  ContentBounds(cmin, cmax);
  // Content smaller than the view is treated as filling it around its pivot.
  const Vector2 pivot = c->pivot();
  auto expand = [](float& lo, float& hi, float viewSize, float p) {
    const float size = hi - lo;
    if (size < viewSize) {
      // The missing size is split by the pivot: content from 50 to 90 in a view from 0 to 100 with
      // pivot 1 becomes -10 to 90, so the offset is 10 and its high edge is what gets aligned.
      const float extra = viewSize - size;
      lo -= extra * p;
      hi += extra * (1.0f - p);
    }
  };
  expand(cmin.x, cmax.x, vr.width, pivot.x);
  expand(cmin.y, cmax.y, vr.height, pivot.y);
  // The content's parent is the view (or shares its scale), so a delta in its
  // anchored position is a delta in view units.
  if (horizontal) {
    const float lo = cmin.x + delta.x, hi = cmax.x + delta.x;
    // A negative minOffset is a gap at the low edge, a positive maxOffset one at the high edge:
    // content from 20 to 320 in a view from 0 to 100 gives -20. The tolerance absorbs rounding
    // noise.
    const float minOffset = vr.x - lo, maxOffset = vr.x + vr.width - hi;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    const float lo = cmin.y + delta.y, hi = cmax.y + delta.y;
    const float maxOffset = vr.y + vr.height - hi, minOffset = vr.y - lo;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  auto* c = content.get();
  if (!c) return;
  const Vector2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (!(position == now)) c->setAnchoredPosition(position);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (!isActiveAndEnabled() || !content) return;
  velocity_ = {};
  dragging_ = true;
  pointerStart_ = data.pressPosition;  // the content follows the finger from where it went down
  // Each drag event works from this fixed pair of starting points, so corrections made in one
  // event do not add up in the next.
  contentStart_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || !isActiveAndEnabled()) return;
  auto* c = content.get();
  if (!c) return;
  const float k = PixelScale();
  const Vector2 moved = (data.position - pointerStart_) * k;
  Vector2 position = contentStart_ + moved;
  const Vector2 offset = CalculateOffset(position - c->anchoredPosition());
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    auto* view = viewRect();
    const Rect vr = view ? view->rect() : Rect{};
    // Adding the offset put the content on the edge; subtracting its damped size lets it stretch
    // past again, by less than the pointer moved.
    if (offset.x != 0.0f) position.x = position.x - RubberDelta(offset.x, vr.width);
    if (offset.y != 0.0f) position.y = position.y - RubberDelta(offset.y, vr.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

bool ScrollRect::AtRest(const RectTransform& c) const {
  const Rest& r = rest_;
  const Seen& s = r.seen;
  if (!FrameCaches::on || !s.valid || dragging_ || velocity_.x != 0.0f || velocity_.y != 0.0f || s.content != &c ||
      s.structure != SceneChanges::structure || s.rects != SceneChanges::rects || r.movementType != movementType ||
      r.horizontal != horizontal || r.vertical != vertical)
    return false;
  auto* view = viewRect();
  if (view != s.view || !view) return false;
  if (s.transforms == SceneChanges::transforms) return true;
  return c.transform().StillSince(s.transforms) && view->transform().StillSince(s.transforms);
}

void ScrollRect::LateUpdate() {
  auto* c = content.get();
  if (!c) return;
  // Nothing it reads changed since it came to rest: the content stays, and was reported.
  if (AtRest(*c)) return;
  rest_.seen.valid = false;
  const float dt = Time::unscaledDeltaTime();
  const Vector2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0.0f && (offset.x != 0.0f || offset.y != 0.0f || velocity_.x != 0.0f || velocity_.y != 0.0f)) {
    Vector2 position = c->anchoredPosition();
    float* pos[2] = {&position.x, &position.y};
    float* vel[2] = {&velocity_.x, &velocity_.y};
    const float off[2] = {offset.x, offset.y};
    const float now[2] = {position.x, position.y};
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && off[axis] != 0.0f) {
        float speed = *vel[axis];
        *pos[axis] = SmoothDamp(now[axis], now[axis] + off[axis], speed, elasticity, dt);
        // Speeds under 1 unit per second are cut to zero, as decay alone would only creep towards
        // it and delay the state of rest.
        if (std::fabs(speed) < 1.0f) speed = 0.0f;
        *vel[axis] = speed;
      } else if (inertia) {
        *vel[axis] *= std::pow(decelerationRate, dt);
        // The power ties decay to time and not to frame count: at 0.135, a speed of 1000 is about
        // 367 after half a second, in one step or in many.
        if (std::fabs(*vel[axis]) < 1.0f) *vel[axis] = 0.0f;
        *pos[axis] += *vel[axis] * dt;
      } else {
        *vel[axis] = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0.0f) {
    const Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
    // Blending evens out jerky movement: a 0.02 second frame takes in a fifth of the new speed,
    // and the cap keeps frames longer than 0.1 seconds from overshooting it.
    const float t = std::min(1.0f, dt * 10.0f);
    velocity_ = velocity_ + (fresh - velocity_) * t;
  }
  prevPosition_ = c->anchoredPosition();
  ReportMove();
  if (!dragging_ && velocity_.x == 0.0f && velocity_.y == 0.0f && reported_) {
    // Checked again after the move, since content still outside the view must keep running the
    // steps above.
    const Vector2 settled = CalculateOffset({});
    if (settled.x == 0.0f && settled.y == 0.0f)
      rest_ = {{true, c, viewRect(), SceneChanges::structure, SceneChanges::rects, SceneChanges::transforms},
               movementType, horizontal, vertical};
  }
}

}  // namespace Platform::UI
