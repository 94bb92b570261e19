/*
 * Derives a rectangle from its anchors, pivot, size delta and parent rectangle, and converts
 * between anchored and local positions. rect() recurses upwards until an object has no parent
 * rectangle; AnchorOffset builds on it, and the anchored position on that. Changes to anchors,
 * pivot or size go through KeepLayout, which raises the SceneChanges::rects counter that the
 * cached rectangles are compared with. A write to these fields that skips it would leave stale
 * rectangles here and below.
 */
#include "platform/ui/RectTransform.h"
#include "platform/core/FrameCaches.h"

#include <utility>
#include <vector>

namespace Platform::UI {

RectTransform& RectTransform::Of(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  // Rectangles ask for their parent's all the time; which it is changes only with the structure.
  if (parentVersion_ != SceneChanges::structure || !FrameCaches::on) {
    GameObject* p = gameObject().parent();
    // Looks one level up only: a parent object without a RectTransform gives null, even if an
    // object higher up has one.
    parent_ = p ? p->GetComponent<RectTransform>() : nullptr;
    parentVersion_ = SceneChanges::structure;
  }
  return parent_;
}

Rect RectTransform::rect() const {
  // Worked out through every parent: kept until a rectangle or the structure changes.
  if (rectVersion_ == SceneChanges::rects && rectStructure_ == SceneChanges::structure && FrameCaches::on)
    return rect_;
  Vector2 size = sizeDelta_;
  if (auto* p = parentRect()) {
    const Vector2 ps = p->rect().size();
    // With a parent 200 wide, anchors 0 and 1 and a delta of -20 give 180; with equal anchors the
    // span is 0 and the delta alone is the size.
    size = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  }
  // The pivot is the local origin: a width of 100 with pivot 0.5 puts x at -50.
  rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  rectVersion_ = SceneChanges::rects;
  rectStructure_ = SceneChanges::structure;
  return rect_;
}

Vector2 RectTransform::AnchorOffset() const {
  auto* p = parentRect();
  if (!p) return {};
  const Rect pr = p->rect();
  // The pivot's fraction picks a point between the anchors: anchors 0.2 and 0.6 with pivot 0.5
  // give 0.4 of the parent's width.
  const Vector2 ref{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                    anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pr.x + pr.width * ref.x, pr.y + pr.height * ref.y};
}

Vector2 RectTransform::anchoredPosition() const {
  const Vector3 lp = transform().localPosition();
  const Vector2 off = AnchorOffset();
  return {lp.x - off.x, lp.y - off.y};
}

void RectTransform::setAnchoredPosition(const Vector2& v) {
  const Vector2 off = AnchorOffset();
  const Vector3 lp = transform().localPosition();
  transform().setLocalPosition({v.x + off.x, v.y + off.y, lp.z});
}

void RectTransform::Awake() { transform().TrackForLayout(); }

template <class F>
void RectTransform::KeepLayout(F change) {
  gameObject().MarkLayoutChanged();
  // Remember every anchored position below (and of) this rectangle, parents first.
  std::vector<std::pair<RectTransform*, Vector2>> kept;
  for (auto* rt : gameObject().GetComponentsInChildren<RectTransform>(true)) kept.emplace_back(rt, rt->anchoredPosition());
  change();
  // Must come after the change and before the loop: setAnchoredPosition reads parent rectangles,
  // which would otherwise come from the cache with their old size.
  ++SceneChanges::rects;
  for (auto& [rt, pos] : kept) rt->setAnchoredPosition(pos);
}

void RectTransform::setAnchorMin(const Vector2& v) {
  if (v == anchorMin_) return;
  KeepLayout([&] { anchorMin_ = v; });
}
void RectTransform::setAnchorMax(const Vector2& v) {
  if (v == anchorMax_) return;
  KeepLayout([&] { anchorMax_ = v; });
}
void RectTransform::setAnchors(const Vector2& min, const Vector2& max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  // Both anchors change in one step, so the rectangles below are walked once.
  KeepLayout([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::setPivot(const Vector2& v) {
  if (v == pivot_) return;
  KeepLayout([&] { pivot_ = v; });
}
void RectTransform::setSizeDelta(const Vector2& v) {
  if (v == sizeDelta_) return;
  KeepLayout([&] { sizeDelta_ = v; });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Vector2 parentSize{};
  if (auto* p = parentRect()) parentSize = p->rect().size();
  Vector2 sd = sizeDelta_;
  // Solves rect() for the delta: a size of 150 in a parent 200 wide with anchors 0 and 1 gives
  // -50. Without a parent rectangle the delta is the size itself.
  if (axis == Axis::Horizontal)
    sd.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
  else
    sd.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
  setSizeDelta(sd);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Rect r = rect();
  const Transform& t = transform();
  corners[0] = t.TransformPoint({r.x, r.y, 0.0f});
  corners[1] = t.TransformPoint({r.x, r.y + r.height, 0.0f});
  corners[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0.0f});
  corners[3] = t.TransformPoint({r.x + r.width, r.y, 0.0f});
}

bool RectTransform::ContainsWorldPoint(const Vector2& world) const {
  const Vector3 scale = transform().lossyScale();
  if (scale.x == 0.0f || scale.y == 0.0f) return false;  // a collapsed element covers nothing
  // Takes the object's own z, so that for an unrotated element the point lies in its plane.
  const Vector3 local = transform().InverseTransformPoint({world.x, world.y, transform().position().z});
  return rect().Contains({local.x, local.y});
}

}  // namespace Platform::UI
