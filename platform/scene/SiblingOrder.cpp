#include <algorithm>
#include <climits>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace Platform {

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : Engine::Current().scene().roots_;
  int index = 0;
  for (const auto& c : list) {
    if (c.get() == this) return index;
    if (!c->destroyed_) ++index;
  }
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  if (destroyed_) return;
  auto& list = parent_ ? parent_->children_ : Engine::Current().scene().roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
  if (it == list.end()) return;
  auto self = *it;
  const auto was = it - list.begin();
  list.erase(it);
  // The index counts live siblings only.
  int live = 0;
  auto at = list.begin();
  for (; at != list.end() && live < std::max(index, 0); ++at)
    if (!(*at)->destroyed_) ++live;
  // Put back where it was, the order is the same: nothing derived from it changes.
  if (list.insert(at, self) - list.begin() != was) {
    SceneChanges::Structure();
    MarkLayoutChanged();
  }
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(INT_MAX); }

}  // namespace Platform
