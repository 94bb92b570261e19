#pragma once
// Entries of the configuration's per-level tables for the facade's writers.
#include <stdexcept>
#include <string>
#include <vector>

namespace TarvellGames::Sowmere {

// Entry level - 1 of a per-level table; levels below 1 read the first entry.
// A table without that entry is a configuration the writer cannot show:
// std::out_of_range naming `what` and the level.
template <class T>
const T& LevelAt(const std::vector<T>& table, int level, const std::string& what) {
  const size_t index = level < 1 ? 0 : static_cast<size_t>(level) - 1;
  if (index >= table.size())
    throw std::out_of_range(what + " has no entry for level " + std::to_string(level) + " (" +
                            std::to_string(table.size()) + " entries)");
  return table[index];
}

}  // namespace TarvellGames::Sowmere
