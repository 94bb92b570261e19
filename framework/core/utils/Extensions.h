#pragma once
// Small general helpers: path joining, in-place shuffling, conversion of boxed values.
#include <any>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Joins the paths with the platform's path joining, starting from the empty
// path: an absolute part starts over from itself, an empty part is skipped.
class PathExtension {
 public:
  static std::string Combine(const std::vector<std::string>& paths);
};

namespace TarvellGames::Framework {

class ArrayExtensions {
 public:
  // In-place Fisher-Yates: for i from the length down to 2, swap element i - 1
  // with element j, j uniform in 0 to i - 1. One generator, seeded once from the
  // system, serves every call, so two calls in a row shuffle differently.
  template <class T>
  static void Shuffle(std::vector<T>& array) {
    for (size_t i = array.size(); i >= 2; --i) {
      const size_t j = static_cast<size_t>(Draw(static_cast<uint64_t>(i)));
      std::swap(array[i - 1], array[j]);
    }
  }

 private:
  // Uniform in [0, bound).
  static uint64_t Draw(uint64_t bound);
};

}  // namespace TarvellGames::Framework

namespace TarvellGames::Framework::Core {

class ObjectArrayExtensions {
 public:
  // The boxed value as a T. An empty value throws std::invalid_argument
  // "Can't convert!"; a value of another type throws std::bad_any_cast.
  template <class T>
  static T ConvertTo(const std::any& object) {
    if (!object.has_value()) throw std::invalid_argument("Can't convert!");
    return std::any_cast<T>(object);
  }
  // The values that convert, in their order; the others are left out.
  template <class T>
  static std::vector<T> As(const std::vector<std::any>& objects) {
    std::vector<T> out;
    for (const auto& o : objects)
      if (const T* p = std::any_cast<T>(&o)) out.push_back(*p);
    return out;
  }
};

}  // namespace TarvellGames::Framework::Core
