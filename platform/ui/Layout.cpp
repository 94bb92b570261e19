#include "platform/ui/Layout.h"

#include <vector>

namespace Platform::UI {

void LayoutGroup::Rebuild() {
  if (!isActiveAndEnabled()) return;
  ++passes_;
  auto& self = RectTransform::Of(gameObject());
  std::vector<RectTransform*> items;
  for (auto* child : gameObject().children()) {
    if (!child->activeSelf()) continue;
    if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
    if (auto* rt = child->GetComponent<RectTransform>()) items.push_back(rt);
  }
  const Rect r = self.rect();
  const bool vertical = isVertical();
  float total = 0.0f;
  for (size_t i = 0; i < items.size(); ++i) {
    const Vector2 s = items[i]->rect().size();
    total += vertical ? s.y : s.x;
    if (i > 0) total += spacing;
  }
  const int a = static_cast<int>(childAlignment);
  const float hAlign = static_cast<float>(a % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
  const float vAlign = static_cast<float>(a / 3) * 0.5f;  // 0 upper, 0.5 middle, 1 lower
  const float innerW = r.width - padding.left - padding.right;
  const float innerH = r.height - padding.top - padding.bottom;
  // Offsets from the upper-left corner of the rectangle, growing right and down.
  float along = vertical ? padding.top + (innerH - total) * vAlign : padding.left + (innerW - total) * hAlign;
  for (auto* rt : items) {
    const Vector2 s = rt->rect().size();
    float x, y;
    if (vertical) {
      x = padding.left + (innerW - s.x) * hAlign;
      y = along;
      along += s.y + spacing;
    } else {
      x = along;
      y = padding.top + (innerH - s.y) * vAlign;
      along += s.x + spacing;
    }
    // A stretched child keeps the size it had: re-anchored to a corner, its
    // size delta becomes its whole size.
    rt->setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    rt->setSizeDelta(s);
    const Vector2 p = rt->pivot();
    rt->setAnchoredPosition({x + s.x * p.x, -(y + s.y * (1.0f - p.y))});
  }
}

void AspectRatioFitter::setAspectMode(AspectMode m) {
  mode_ = m;
  Apply();
}

void AspectRatioFitter::setAspectRatio(float r) {
  ratio_ = r;
  Apply();
}

void AspectRatioFitter::Apply() {
  if (!isActiveAndEnabled() || ratio_ <= 0.0f) return;
  auto& rt = RectTransform::Of(gameObject());
  const Rect r = rt.rect();
  switch (mode_) {
    case AspectMode::None: break;
    case AspectMode::WidthControlsHeight: rt.SetSizeWithCurrentAnchors(Axis::Vertical, r.width / ratio_); break;
    case AspectMode::HeightControlsWidth: rt.SetSizeWithCurrentAnchors(Axis::Horizontal, r.height * ratio_); break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      auto* parent = rt.parentRect();
      if (!parent) break;
      const Vector2 ps = parent->rect().size();
      Vector2 size{ps.x, ps.x / ratio_};
      const bool tooTall = size.y > ps.y;
      if ((mode_ == AspectMode::FitInParent) == tooTall) size = {ps.y * ratio_, ps.y};
      rt.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
      rt.setSizeDelta({size.x - ps.x, size.y - ps.y});
      rt.setAnchoredPosition({0.0f, 0.0f});
      break;
    }
  }
}

}  // namespace Platform::UI
