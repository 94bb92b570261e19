#pragma once
// What the building, animal and decoration rules share: buying an item at a
// random free spot, and finding the item a menu acts on.
#include <functional>
#include <memory>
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

// Pays the sale of an item and takes it off the board: gold, its cells freed,
// flagged for destruction, the "sell" event and the coin flight.
void CompleteSale(Entity& item, const std::string& id, int level, int value);

// Two items of one kind merge when they are alike, built, and below the kind's top level.
template <class Items, class Data>
bool IsMergeable(const Items& items, const Data& a, const Data& b) {
  auto ca = items.find(a.id);
  auto cb = items.find(b.id);
  if (ca == items.end() || cb == items.end()) return false;
  return a.id == b.id && a.level == b.level && !a.isUnderConstruction && !b.isUnderConstruction &&
         a.level < ca->second.maxLevel && b.level < cb->second.maxLevel;
}

// The level up to which the player has seen an item kind: 1 before any.
template <class Entries>
int DiscoveredLevel(const Entries& entries, const std::string& id) {
  auto it = entries.find(id);
  if (it == entries.end() || !it->second) return 1;
  return it->second->discoveredLevel;
}

// Records the discovered level, making the player's entry for the kind when it has none.
template <class Entries>
void SetDiscoveredLevel(Entries& entries, const std::string& id, int level) {
  auto& entry = entries[id];
  if (!entry) {
    entry = std::make_shared<typename std::decay_t<decltype(entry)>::element_type>();
    entry->id = id;
  }
  entry->discoveredLevel = level;
}

// The first configured item (in configuration order) that unlocks at exactly
// `level`, or an empty record when none does.
template <class Items>
auto UnlockedAt(const Items& items, int level) -> std::decay_t<decltype(items.begin()->second)> {
  for (const auto& [id, item] : items)
    if (item.unlockLevel == level) return item;
  return {};
}

// Whether a configured item kind is open at the player's level; false for an unknown id.
template <class Items>
bool IsUnlocked(const Items& items, const std::string& id, int xpLevel) {
  auto it = items.find(id);
  return it != items.end() && xpLevel >= it->second.unlockLevel;
}

}  // namespace TarvellGames::Sowmere::ItemRules
