#pragma once
// The entry a level reads in a configuration's per-level table (entry
// level - 1), for the rules and for the layers that show or count what the
// rules do.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace TarvellGames::Sowmere {

// Levels below 1 read the first entry and levels past the table the last one,
// as the rules go on with the highest level a table names, so a screen shows
// what the rule does. Null for an empty table.
template <class T>
const T* LevelTableEntry(const std::vector<T>& table, int level) {
  if (table.empty()) return nullptr;
  const size_t index = level < 1 ? 0 : std::min(static_cast<size_t>(level), table.size()) - 1;
  return &table[index];
}

// Whether the level lies past the table's last entry.
template <class T>
bool PastLevelTable(const std::vector<T>& table, int level) {
  return level > 0 && static_cast<size_t>(level) > table.size();
}

}  // namespace TarvellGames::Sowmere
