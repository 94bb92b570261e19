#pragma once
// Moves a snapping scroll view's content to the value and makes it the snap position.
#include "game/presentation/binding/ComponentBinding.h"
#include "game/presentation/menus/Widgets.h"

namespace TarvellGames::DataBinding::Components {

class ScrollRectSnapBackPositionBinding : public ComponentBinding<Sowmere::ScrollRectSnapBack, Platform::Vector2> {
 public:
  void OnValueChanged(const Platform::Vector2& value) override {
    if (auto* s = component()) s->SetContentPosition(value);
  }
};

}  // namespace TarvellGames::DataBinding::Components
