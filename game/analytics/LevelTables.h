#pragma once
// Entries of the configuration's per-level tables (index level - 1).
#include <vector>

namespace TarvellGames::Sowmere {

// The entry for a level: levels below 1 read the first entry; null when the
// table has no entry for the level.
template <class T>
const T* LevelEntry(const std::vector<T>& table, int level) {
  const long index = level < 1 ? 0 : static_cast<long>(level) - 1;
  if (index >= static_cast<long>(table.size())) return nullptr;
  return &table[static_cast<size_t>(index)];
}

}  // namespace TarvellGames::Sowmere
