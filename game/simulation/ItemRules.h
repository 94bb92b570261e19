#pragma once
// What the building, animal and decoration rules share: buying an item at a
// random free spot, and finding the item a menu acts on.
#include <functional>
#include <string>

#include "game/simulation/components/GameComponents.h"

namespace TarvellGames::Sowmere::ItemRules {

inline const std::string NO_SPACE = "Cannot place new item on to grid. There is no empty space.";

// The gold check, the creation through `create` (none when there is no
// room), the payment, the "buy" event and the sound; false with the popup
// for too little gold or no room.
bool Buy(const std::string& id, int price, const std::function<Entity()>& create);

// `given` when it names a live item, else `current` (the item open in its
// menu); none, logged, when that item is gone or already flagged for
// destruction, so that nothing is sold or fed twice.
Entity Target(const Entity& given, const Entity& current, bool (Entity::*has)() const, const std::string& what);

}  // namespace TarvellGames::Sowmere::ItemRules
