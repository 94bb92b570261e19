/*
 * Joins path parts through std::filesystem and draws the random indices that the header's shuffle
 * template asks for, one for each swap.
 */
#include "framework/core/utils/Extensions.h"

#include <filesystem>
#include <mutex>

std::string PathExtension::Combine(const std::vector<std::string>& paths) {
  std::filesystem::path joined;
  for (const auto& p : paths)
    if (!p.empty()) joined /= p;
  return joined.string();
}

namespace TarvellGames::Framework {

uint64_t ArrayExtensions::Draw(uint64_t bound) {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  // Every draw changes the generator's state, so concurrent callers must take turns.
  std::lock_guard<std::mutex> lock(mutex);
  // Both ends are inclusive, hence bound - 1; bound must be at least 1, and Shuffle passes 2 or
  // more.
  return std::uniform_int_distribution<uint64_t>(0, bound - 1)(generator);
}

}  // namespace TarvellGames::Framework
