/*
 * Sizes and places rectangles from layout groups, fitters and elements, parents before children.
 * Sizes are gathered upwards through LayoutUtility::GetSizes, which may ask nested groups, and are
 * then written downwards by LayoutPass::Run. In LateUpdate only the topmost group or fitter of a
 * tree acts, through its LayoutRecord. The record notes what a pass read and which rectangles it
 * left, and runs the pass again only when something changed or the result has not settled. Both
 * axes are handled with the horizontal one first, because text height depends on width.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include "platform/scene/Engine.h"
#include "platform/core/FrameCaches.h"

#include "platform/ui/Graphic.h"

namespace Platform::UI {

struct LayoutPass {
  // Fits the object, places its children, then does the same below, parents first.
  static void Run(GameObject& object);
};

namespace {

float Along(const Vector2& v, Axis axis) { return axis == Axis::Horizontal ? v.x : v.y; }

bool Drives(const Component* c) { return c && c->isActiveAndEnabled(); }

// Whether something above the object lays it out already in its pass.
bool LaidOutFromAbove(const GameObject& object) {
  // The whole chain of parents counts, not just the nearest: a pass descends through plain objects
  // too, so a group several levels up still reaches this one.
  for (const GameObject* p = object.parent(); p; p = p->parent()) {
    if (Drives(p->GetComponent<LayoutGroup>()) || Drives(p->GetComponent<ContentSizeFitter>())) return true;
  }
  return false;
}

// The kind selects a static cast in LayoutRecord::Fields, so it must match the component's real
// type.
enum InputKind { kGroup, kFitter, kElement, kText, kImage };

void Note(const Component& c, int kind) {
  // Does nothing outside a recorded pass, so the size queries work the same in an immediate
  // rebuild.
  if (auto* r = Detail::LayoutRecord::recording) r->Note(c, kind);
}

}  // namespace

// ---- what a pass depends on ----

namespace Detail {

// Set only while Check runs its pass; the free functions above find the record to fill through it.
LayoutRecord* LayoutRecord::recording = nullptr;

bool LayoutRecord::FindRoot(const Component& self, bool fitter) {
  const GameObject& go = self.gameObject();
  // A fitter beside an active group leaves the work to the group, whose pass applies the fitter as
  // well. Otherwise one object would be laid out by two records.
  root_ = !LaidOutFromAbove(go) && !(fitter && Drives(go.GetComponent<LayoutGroup>()));
  rootVersion_ = SceneChanges::structure;
  return root_;
}

LayoutRecord::Input LayoutRecord::Read(const Component& c, int kind) {
  Input in;
  in.component = &c;
  in.kind = kind;
  Fields(c, kind, in.values, in.pointer);
  // The text is copied, since a later comparison needs the old characters and not just the
  // component they came from.
  if (kind == kText) in.text = static_cast<const Text&>(c).text;
  return in;
}

// Flattens what a layout reads from a component into numbers and one pointer, so one comparison
// serves all kinds. A field left out here could change without triggering a new pass. Groups and
// fitters write only the slots they use, so the caller must supply zeroed values.
void LayoutRecord::Fields(const Component& c, int kind, std::array<float, 16>& v, const void*& pointer) {
  switch (kind) {
    case kGroup: static_cast<const LayoutGroup&>(c).Key(v); break;
    case kFitter: {
      const auto& f = static_cast<const ContentSizeFitter&>(c);
      v[0] = static_cast<float>(f.horizontalFit.get());
      v[1] = static_cast<float>(f.verticalFit.get());
      break;
    }
    case kElement: {
      const auto& e = static_cast<const LayoutElement&>(c);
      v = {e.ignoreLayout ? 1.0f : 0.0f, e.minWidth, e.minHeight, e.preferredWidth, e.preferredHeight,
           e.flexibleWidth, e.flexibleHeight};
      break;
    }
    case kText: {
      const auto& t = static_cast<const Text&>(c);
      v = {static_cast<float>(t.fontSize), static_cast<float>(t.alignment.get()), t.lineSpacing,
           static_cast<float>(t.horizontalOverflow.get()), static_cast<float>(t.verticalOverflow.get()),
           t.resizeTextForBestFit ? 1.0f : 0.0f, static_cast<float>(t.resizeTextMinSize),
           static_cast<float>(t.resizeTextMaxSize)};
      pointer = t.font.get();
      break;
    }
    case kImage: {
      const auto& i = static_cast<const Image&>(c);
      // Both identity and size are kept: the pointer reveals an exchanged sprite, the numbers one
      // that was resized in place.
      pointer = i.sprite.get();
      if (i.sprite) v = {i.sprite->width, i.sprite->height};
      break;
    }
  }
}

// Looks back over at most eight entries, which keeps a note cheap; repeats further apart are
// removed by Check after the pass.
void LayoutRecord::Note(const Component& c, int kind) {
  // The same text is asked for its size along both axes, often more than once.
  for (auto it = inputs_.rbegin(); it != inputs_.rend() && it - inputs_.rbegin() < 8; ++it)
    if (it->component == &c && it->kind == kind) return;
  inputs_.push_back(Read(c, kind));
}

void LayoutRecord::Visit(const GameObject& object) {
  auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return;
  const Vector2 amin = rt->anchorMin(), amax = rt->anchorMax(), pivot = rt->pivot(), size = rt->sizeDelta();
  const Vector3 pos = object.transform().localPosition();
  // Eleven numbers per rectangle, in the order of the walk. Two passes over the same tree can
  // therefore be compared as plain lists.
  next_.insert(next_.end(), {amin.x, amin.y, amax.x, amax.y, pivot.x, pivot.y, size.x, size.y, pos.x, pos.y, pos.z});
}

bool LayoutRecord::InputsChanged() const {
  // The components lie all over the heap: ask for all of them before reading any.
  for (const auto& in : inputs_) {
    // The prefetches at offsets 0, 64 and 128 are only hints to the processor and change no
    // result.
    const char* p = reinterpret_cast<const char*>(in.component);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
  }
  // Read into one scratch record, not a fresh Input (with its text) per input.
  std::array<float, 16> values;
  for (const auto& in : inputs_) {
    if (in.kind == kText) {
      // Compared in place: a copy of the text each frame would cost more than the rest.
      const auto& t = static_cast<const Text&>(*in.component);
      if (t.text != in.text || t.font.get() != in.pointer) return true;
    }
    // Cleared for each input, because a group or fitter leaves its unused slots alone and values
    // from the previous input would look like a change.
    values.fill(0.0f);
    const void* pointer = nullptr;
    Fields(*in.component, in.kind, values, pointer);
    if (values != in.values || (in.kind != kText && pointer != in.pointer)) return true;
  }
  return false;
}

void LayoutRecord::Check(GameObject& root) {
  // A change in the tree, or of an ancestor (its rectangle sizes the tree's).
  bool changed = root.layoutChangedBelow() > seen_;
  // Nothing changed above while nothing changed in the whole tree.
  const bool treeStill = FrameCaches::on && top_ && topStructure_ == SceneChanges::structure &&
                         top_->layoutChangedBelow() <= seen_;
  // The climb goes on to the topmost parent even after a change is found, because top_ is kept for
  // the next check. That pointer is used only while the structure version is the same as when it
  // was stored.
  if (!treeStill) {
    const GameObject* top = &root;
    for (const GameObject* p = root.parent(); p; p = p->parent()) {
      if (!changed) changed = p->layoutChangedHere() > seen_;
      top = p;
    }
    top_ = top;
    topStructure_ = SceneChanges::structure;
  }
  // The fields it read are compared only after some stamped field changed.
  const uint64_t fields = FieldChanges::now();
  // The recorded component pointers are followed only if no change was found in the tree or above
  // it, and only if some stamped field changed since the last check.
  if (!changed && fieldsSeen_ != fields) changed = InputsChanged();
  fieldsSeen_ = fields;
  // An unchanged tree is skipped only once it has settled. After a change one pass runs; the next
  // check runs another, and if that leaves the same rectangles, the checks after it return here.
  if (!changed && settled_ && FrameCaches::on) {
    // Nothing it depends on changed up to now: later changes are the ones to look for,
    // so a change elsewhere under the same top does not send it up the parents again.
    seen_ = SceneChanges::layout;
    return;
  }
  inputs_.clear();
  next_.clear();
  // Undoes both settings when the scope ends, also if the pass throws, so neither the record
  // pointer nor the raised counter outlives the pass.
  struct Recording {
    explicit Recording(LayoutRecord* r) {
      recording = r;
      ++SceneChanges::layoutQuiet;
    }
    ~Recording() {
      --SceneChanges::layoutQuiet;
      recording = nullptr;
    }
  };
  {
    Recording on(this);
    LayoutPass::Run(root);
  }
  // Each is compared every frame: once is enough.
  std::stable_sort(inputs_.begin(), inputs_.end(), [](const Input& x, const Input& y) {
    // std::less gives a dependable order for pointers to unrelated objects, which a plain < does
    // not. Sorting by kind as well puts equal pairs side by side for the unique call below.
    return std::less<const Component*>()(x.component, y.component) || (x.component == y.component && x.kind < y.kind);
  });
  inputs_.erase(std::unique(inputs_.begin(), inputs_.end(),
                            [](const Input& x, const Input& y) { return x.component == y.component && x.kind == y.kind; }),
                inputs_.end());
  // Settled: the pass ran on what the one before left and changed none of it.
  settled_ = !changed && next_ == output_;
  output_.swap(next_);
  // Read after the pass, so that nothing counted up to its end is taken for a new change at the
  // next check.
  seen_ = SceneChanges::layout;
}

}  // namespace Detail

// ---- sizes ----

bool LayoutUtility::InLayout(const GameObject& child) {
  if (!child.activeSelf()) return false;
  auto* le = child.GetComponent<LayoutElement>();
  // Noted before the test: a child that is left out may leave no other trace in the record, and
  // clearing its ignoreLayout flag must still be noticed.
  if (le) Note(*le, kElement);
  if (le && le->enabled() && le->ignoreLayout) return false;
  return child.GetComponent<RectTransform>() != nullptr;
}

LayoutSizes LayoutUtility::GetSizes(const RectTransform& rect, Axis axis) {
  const GameObject& go = rect.gameObject();
  LayoutSizes s;
  // The first active one of group, text and image supplies the sizes; a disabled component is
  // passed over for the next.
  if (auto* group = go.GetComponent<LayoutGroup>(); Drives(group)) {
    Note(*group, kGroup);
    s = group->CalculateSizes(axis);
  } else if (auto* text = go.GetComponent<Text>(); Drives(text)) {
    Note(*text, kText);
    s.preferred = axis == Axis::Horizontal ? text->preferredWidth() : text->preferredHeight();
  } else if (auto* image = go.GetComponent<Image>(); Drives(image)) {
    Note(*image, kImage);
    if (image->sprite) s.preferred = axis == Axis::Horizontal ? image->sprite->width : image->sprite->height;
  }
  auto* le = go.GetComponent<LayoutElement>();
  if (le) Note(*le, kElement);
  if (le && le->enabled()) {
    const bool h = axis == Axis::Horizontal;
    const float mn = h ? le->minWidth : le->minHeight;
    const float pr = h ? le->preferredWidth : le->preferredHeight;
    const float fl = h ? le->flexibleWidth : le->flexibleHeight;
    // A negative value leaves that size as the content gave it. With a text preferring 120, a
    // minimum of 150 and no preferred width set, the result is 150 for both, as the preferred size
    // is raised to the minimum at the end.
    if (mn >= 0.0f) s.min = mn;
    if (pr >= 0.0f) s.preferred = pr;
    if (fl >= 0.0f) s.flexible = fl;
  }
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// ---- groups ----

std::vector<RectTransform*> LayoutGroup::Children() const {
  std::vector<RectTransform*> items;
  for (auto* child : gameObject().children())
    if (LayoutUtility::InLayout(*child)) items.push_back(child->GetComponent<RectTransform>());
  return items;
}

// Slots 0 to 4 belong to the base class. Derived groups call this first and continue from slot 5,
// since reusing a slot would hide changes of the base fields.
void LayoutGroup::Key(std::array<float, 16>& out) const {
  out[0] = padding.left;
  out[1] = padding.right;
  out[2] = padding.top;
  out[3] = padding.bottom;
  out[4] = static_cast<float>(childAlignment.get());
}

void HorizontalOrVerticalLayoutGroup::Key(std::array<float, 16>& out) const {
  LayoutGroup::Key(out);
  out[5] = spacing;
  // The four flags become one number with a distinct value per combination: controlled width plus
  // expanded height is 1 + 8 = 9.
  out[6] = (childControlWidth ? 1.0f : 0.0f) + (childControlHeight ? 2.0f : 0.0f) +
           (childForceExpandWidth ? 4.0f : 0.0f) + (childForceExpandHeight ? 8.0f : 0.0f);
}

void GridLayoutGroup::Key(std::array<float, 16>& out) const {
  LayoutGroup::Key(out);
  out[5] = cellSize.x;
  out[6] = cellSize.y;
  out[7] = spacing.x;
  out[8] = spacing.y;
  out[9] = static_cast<float>(startCorner.get());
  out[10] = static_cast<float>(startAxis.get());
  out[11] = static_cast<float>(constraint.get());
  out[12] = static_cast<float>(constraintCount);
}

float LayoutGroup::Alignment(Axis axis) const {
  const int a = static_cast<int>(childAlignment.get());
  // The nine anchors are read as three rows of three: value 5 gives 1.0 horizontally and 0.5
  // vertically, where 0 is left or top.
  return axis == Axis::Horizontal ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(Axis axis, float required) const {
  const Rect r = RectTransform::Of(gameObject()).rect();
  const bool h = axis == Axis::Horizontal;
  const float size = h ? r.width : r.height;
  // The required size excludes padding. In a width of 300 with 10 on each side, a block of 100
  // leaves 180; centred, it starts at 10 + 90 = 100. If the block is too large the surplus is
  // negative, and a centred block sticks out on both sides.
  const float surplus = size - required - (h ? padding.horizontal() : padding.vertical());
  return (h ? padding.left : padding.top) + surplus * Alignment(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) {
  // Taken before the anchors move, because the size of a stretched child comes partly from its
  // anchors and would be lost.
  const Vector2 current = child.rect().size();
  // Re-anchored to the upper-left corner, a child keeps its size unless given one.
  child.setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
  Vector2 sd = child.sizeDelta();
  sd.x = current.x;
  sd.y = current.y;
  // A negative size means that the child keeps its own.
  if (size >= 0.0f) (axis == Axis::Horizontal ? sd.x : sd.y) = size;
  child.setSizeDelta(sd);
  Vector2 p = child.anchoredPosition();
  const Vector2 pivot = child.pivot();
  // The position runs from the upper-left corner to the child's near edge, while the anchored
  // position refers to its pivot. Vertically the sign flips, as y grows upwards: pos 20, height 40
  // and pivot 0.5 give -(20 + 20) = -40.
  if (axis == Axis::Horizontal)
    p.x = pos + sd.x * pivot.x;
  else
    p.y = -(pos + sd.y * (1.0f - pivot.y));
  child.setAnchoredPosition(p);
}

void LayoutPass::Run(GameObject& object) {
  if (!object.activeInHierarchy()) return;
  auto* record = Detail::LayoutRecord::recording;
  // The fitter goes first because its result is the space the group divides. Children follow their
  // parent, as the group may just have resized them. An inactive object ends the walk for
  // everything below it.
  if (auto* fitter = object.GetComponent<ContentSizeFitter>(); Drives(fitter)) {
    if (record) record->Note(*fitter, kFitter);
    fitter->Apply();
  }
  if (auto* group = object.GetComponent<LayoutGroup>(); Drives(group)) {
    if (record) record->Note(*group, kGroup);
    ++group->passes_;
    group->SetLayout();
  }
  for (auto* child : object.children()) Run(*child);
  if (record) record->Visit(object);
}

void LayoutGroup::Rebuild() {
  if (!isActiveAndEnabled()) return;
  // Runs at once from this object downwards, without asking the record whether anything changed.
  LayoutPass::Run(gameObject());
}

void LayoutGroup::LateUpdate() {
  // Nested groups stop here, since the pass of the root reaches them.
  if (record_.IsRoot(*this, false)) record_.Update(gameObject());
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) { LayoutPass::Run(root.gameObject()); }

// ---- rows and columns ----

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, Axis axis) const {
  const bool h = axis == Axis::Horizontal;
  const bool control = h ? childControlWidth : childControlHeight;
  const bool expand = h ? childForceExpandWidth : childForceExpandHeight;
  LayoutSizes s;
  if (control) {
    s = LayoutUtility::GetSizes(child, axis);
  } else {
    const float size = Along(child.rect().size(), axis);
    // A child whose size is not controlled asks for exactly what it has now, with no range between
    // minimum and preferred.
    s = {size, size, 0.0f};
  }
  // Expansion makes even such a child flexible. Its slot then grows while the child keeps its size
  // and is aligned inside the slot.
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateSizes(Axis axis) const {
  // True for the horizontal axis of a row and the vertical axis of a column.
  const bool alongMain = (axis == Axis::Vertical) == isVertical();
  const float pad = axis == Axis::Horizontal ? padding.horizontal() : padding.vertical();
  LayoutSizes total;
  const auto items = Children();
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutSizes c = ChildSizes(*items[i], axis);
    // Sizes add up along the main axis and the largest counts across it. Children preferring 50
    // and 70, with spacing 10 and total padding 20, give 150 along and 70 + 20 = 90 across.
    if (alongMain) {
      const float gap = i > 0 ? spacing.get() : 0.0f;
      total.min += c.min + gap;
      total.preferred += c.preferred + gap;
      total.flexible += c.flexible;
    } else {
      total.min = std::max(total.min, c.min);
      total.preferred = std::max(total.preferred, c.preferred);
      total.flexible = std::max(total.flexible, c.flexible);
    }
  }
  total.min += pad;
  total.preferred += pad;
  return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  const auto items = Children();
  const Rect r = RectTransform::Of(gameObject()).rect();
  // The horizontal sizes are written before the vertical ones are asked for, so wrapped text
  // reports its height at the new width.
  for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    const bool h = axis == Axis::Horizontal;
    const bool control = h ? childControlWidth : childControlHeight;
    const float size = h ? r.width : r.height;
    const float pad = h ? padding.horizontal() : padding.vertical();
    const float alignment = Alignment(axis);
    if ((axis == Axis::Vertical) != isVertical()) {
      // Across: each child fills what its sizes allow of the inner size.
      const float inner = size - pad;
      for (auto* child : items) {
        const LayoutSizes c = ChildSizes(*child, axis);
        // With an inner size of 200, a child of minimum 20 and preferred 80 gets 80, or 200 if it
        // is flexible. The clamp needs its lower bound to be no larger than the upper, which holds
        // because GetSizes raises preferred to at least the minimum.
        const float required = std::clamp(inner, c.min, c.flexible > 0.0f ? std::max(c.min, size) : c.preferred);
        const float start = StartOffset(axis, required);
        if (control) {
          SetChildAlongAxis(*child, axis, start, required);
        } else {
          const float own = Along(child->rect().size(), axis);
          SetChildAlongAxis(*child, axis, start + (required - own) * alignment);
        }
      }
      continue;
    }
    // Along: from minimum towards preferred sizes, then the surplus by flexibility.
    const LayoutSizes total = CalculateSizes(axis);
    float lerp = 0.0f;
    // Halfway between the totals, children get half of their own range: size 150 between 100 and
    // 200 gives 0.5, so a child of 40 to 80 gets 60. Equal totals are left out to avoid dividing
    // by zero.
    if (total.min != total.preferred) lerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    float perFlexible = 0.0f;
    // A surplus of 90 over a total flexibility of 3 gives 30 per unit, so a child of flexibility 2
    // grows by 60.
    if (size > total.preferred && total.flexible > 0.0f) perFlexible = (size - total.preferred) / total.flexible;
    float pos = h ? padding.left : padding.top;
    // With nothing flexible to absorb a surplus, the row or column is aligned as one block.
    // Padding is taken off because StartOffset accounts for it itself.
    if (total.flexible == 0.0f) pos = StartOffset(axis, total.preferred - pad);
    for (auto* child : items) {
      const LayoutSizes c = ChildSizes(*child, axis);
      const float childSize = c.min + (c.preferred - c.min) * lerp + c.flexible * perFlexible;
      if (control) {
        SetChildAlongAxis(*child, axis, pos, childSize);
      } else {
        const float own = Along(child->rect().size(), axis);
        SetChildAlongAxis(*child, axis, pos + (childSize - own) * alignment);
      }
      // Advances by the slot and not by the child's own size, so a smaller uncontrolled child does
      // not pull the following ones closer.
      pos += childSize + spacing;
    }
  }
}

// ---- grid ----

void GridLayoutGroup::CellCounts(int& columns, int& rows) const {
  const int n = static_cast<int>(Children().size());
  const Rect r = RectTransform::Of(gameObject()).rect();
  const int count = std::max(1, constraintCount.get());
  auto fit = [](float space, float cell, float gap) {
    if (cell + gap <= 0.0f) return 1;
    // n cells have only n - 1 gaps, so one gap is added to the space before dividing: 320 with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing
    // an exact fit.
    return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
  };
  if (constraint == Constraint::FixedColumnCount) {
    columns = count;
    // Rounds up, so a partly filled row counts: 7 children in 3 columns need 3 rows.
    rows = n > 0 ? (n + columns - 1) / columns : 0;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
    columns = n > 0 ? (n + rows - 1) / rows : 0;
  } else if (startAxis == Axis::Horizontal) {
    columns = fit(r.width - padding.horizontal(), cellSize.x, spacing.x);
    rows = n > 0 ? (n + columns - 1) / columns : 0;
  } else {
    rows = fit(r.height - padding.vertical(), cellSize.y, spacing.y);
    columns = n > 0 ? (n + rows - 1) / rows : 0;
  }
  // Two children under a fixed count of five columns make a block two columns wide, so alignment
  // and the right-hand corners work on the columns in use.
  if (n > 0) {
    columns = std::min(columns, n);
    rows = std::min(rows, n);
  }
}

LayoutSizes GridLayoutGroup::CalculateSizes(Axis axis) const {
  int columns = 0, rows = 0;
  CellCounts(columns, rows);
  const bool h = axis == Axis::Horizontal;
  const int cells = h ? columns : rows;
  const float cell = h ? cellSize.x : cellSize.y;
  const float gap = h ? spacing.x : spacing.y;
  const float size = (h ? padding.horizontal() : padding.vertical()) + cells * cell + std::max(0, cells - 1) * gap;
  // Minimum and preferred are equal and nothing is flexible, so a grid does not shrink or stretch
  // its cells. Three cells of 100 with gaps of 10 and padding 20 ask for 340.
  return {size, size, 0.0f};
}

void GridLayoutGroup::SetLayout() {
  const auto items = Children();
  // Also keeps the divisions below valid: with at least one child, both counts are 1 or more.
  if (items.empty()) return;
  int columns = 0, rows = 0;
  CellCounts(columns, rows);
  const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  const float blockW = columns * cellSize.x + std::max(0, columns - 1) * spacing.x;
  const float blockH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  const float startX = StartOffset(Axis::Horizontal, blockW);
  const float startY = StartOffset(Axis::Vertical, blockH);
  for (size_t i = 0; i < items.size(); ++i) {
    const int k = static_cast<int>(i);
    // Filling along rows of 3 columns, child 4 lands in column 1 of row 1. Filling down columns of
    // 2 rows, child 3 lands in column 1 of row 1.
    int col = startAxis == Axis::Horizontal ? k % columns : k / rows;
    int row = startAxis == Axis::Horizontal ? k / columns : k % rows;
    // The other corners mirror the index: from the right, column 0 of 3 becomes 2, so an
    // incomplete row is flush with the right side.
    if (right) col = columns - 1 - col;
    if (lower) row = rows - 1 - row;
    SetChildAlongAxis(*items[i], Axis::Horizontal, startX + col * (cellSize.x + spacing.x), cellSize.x);
    SetChildAlongAxis(*items[i], Axis::Vertical, startY + row * (cellSize.y + spacing.y), cellSize.y);
  }
}

// ---- fitters ----

void ContentSizeFitter::Apply() {
  if (!isActiveAndEnabled()) return;
  auto& rt = RectTransform::Of(gameObject());
  for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    const FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    const LayoutSizes s = LayoutUtility::GetSizes(rt, axis);
    const float size = mode == FitMode::MinSize ? s.min : s.preferred;
    // An axis that already has its size is not written again, so repeated passes over unchanged
    // content leave the rectangle untouched.
    if (std::fabs(Along(rt.rect().size(), axis) - size) > 1e-4f) rt.SetSizeWithCurrentAnchors(axis, size);
  }
}

// Fits immediately, without waiting for the next LateUpdate.
void ContentSizeFitter::OnEnable() { LayoutPass::Run(gameObject()); }

void ContentSizeFitter::LateUpdate() {
  // A group on the object or one above it runs the pass that fits it.
  if (record_.IsRoot(*this, true)) record_.Update(gameObject());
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
      // The ratio is width over height. The first attempt takes the parent's full width and
      // derives the height from it.
      Vector2 size{ps.x, ps.x / ratio_};
      const bool tooTall = size.y > ps.y;
      // Fitting switches to the parent's height when the first attempt is too tall, and enveloping
      // when it is not. For a parent of 200 by 100 and ratio 1 the attempt is 200 by 200: fitting
      // shrinks it to 100 by 100, enveloping keeps it.
      if ((mode_ == AspectMode::FitInParent) == tooTall) size = {ps.y * ratio_, ps.y};
      rt.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
      // With the anchors on the parent's corners, the delta is the difference from the parent's
      // size: 100 by 100 inside 200 by 100 is stored as (-100, 0).
      rt.setSizeDelta({size.x - ps.x, size.y - ps.y});
      rt.setAnchoredPosition({0.0f, 0.0f});
      break;
    }
  }
}

}  // namespace Platform::UI
