#pragma once
// Small shared value types: a pair with value equality (the key of the order
// balance's range table) and float vectors in a form the records store.
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "platform/core/Math.h"

namespace TarvellGames::Sowmere {

namespace Detail {
template <class T>
int32_t ItemHash(const T& v) {
  if constexpr (std::is_integral_v<T>)
    return static_cast<int32_t>(v);
  else if constexpr (requires { v == nullptr; })
    return v == nullptr ? 0 : static_cast<int32_t>(std::hash<T>()(v));
  else
    return static_cast<int32_t>(std::hash<T>()(v));
}
template <class T>
std::string ItemText(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    return v;
  } else if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_arithmetic_v<T>) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
  } else if constexpr (requires { v.ToString(); }) {
    return v.ToString();
  } else {
    std::ostringstream s;
    s << v;
    return s.str();
  }
}
}  // namespace Detail

template <class T1, class T2>
class Tuple {
 public:
  T1 item1{};
  T2 item2{};

  Tuple() = default;
  Tuple(T1 a, T2 b) : item1(std::move(a)), item2(std::move(b)) {}

  const T1& Item1() const { return item1; }
  const T2& Item2() const { return item2; }

  bool Equals(const Tuple& o) const { return *this == o; }
  bool operator==(const Tuple& o) const { return item1 == o.item1 && item2 == o.item2; }
  bool operator!=(const Tuple& o) const { return !(*this == o); }
  // 8993 + 23 × hash(item1) + hash(item2), wrapping in 32 bits.
  int32_t GetHashCode() const {
    uint32_t h = 8993u + 23u * static_cast<uint32_t>(Detail::ItemHash(item1)) +
                 static_cast<uint32_t>(Detail::ItemHash(item2));
    return static_cast<int32_t>(h);
  }
  std::string ToString() const { return "Tuple(" + Detail::ItemText(item1) + ", " + Detail::ItemText(item2) + ")"; }
  template <class F>
  void Unpack(F&& action) const {
    action(item1, item2);
  }
};

// Equality of tuples that may be absent: an absent tuple equals only an absent one.
template <class T1, class T2>
bool TupleEquals(const std::shared_ptr<Tuple<T1, T2>>& a, const std::shared_ptr<Tuple<T1, T2>>& b) {
  if (!a) return !b;
  return b && *a == *b;
}

class CustomVector3 {
 public:
  float x = 1.0f;
  float y = 1.0f;
  float z = 1.0f;

  // (1, 1, 1), not (0, 0, 0).
  CustomVector3() = default;
  CustomVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  explicit CustomVector3(const Platform::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  // Red, green and blue; alpha is dropped.
  explicit CustomVector3(const Platform::Color& c) : x(c.r), y(c.g), z(c.b) {}

  static const CustomVector3& One();
  static const CustomVector3& Zero();

  Platform::Vector3 ToVector3() const { return {x, y, z}; }
  Platform::Color ToColor() const { return {x, y, z, 1.0f}; }
  CustomVector3 operator+(const CustomVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  CustomVector3 operator-(const CustomVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  bool operator==(const CustomVector3& o) const { return x == o.x && y == o.y && z == o.z; }

  // JSON members "x", "y", "z".
  template <class V, class S>
  static void Fields(V& v, S& s) {
    v("x", s.x, false);
    v("y", s.y, false);
    v("z", s.z, false);
  }
};

// A 2D position written as a JSON object with exactly "x" and "y".
class SimplifiedVector2 {
 public:
  float x = 0.0f;
  float y = 0.0f;

  SimplifiedVector2() = default;
  SimplifiedVector2(float x_, float y_) : x(x_), y(y_) {}
  static SimplifiedVector2 Parse(const Platform::Vector2& v) { return {v.x, v.y}; }
  bool operator==(const SimplifiedVector2& o) const { return x == o.x && y == o.y; }

  template <class V, class S>
  static void Fields(V& v, S& s) {
    v("x", s.x, false);
    v("y", s.y, false);
  }
};

}  // namespace TarvellGames::Sowmere

template <class T1, class T2>
struct std::hash<TarvellGames::Sowmere::Tuple<T1, T2>> {
  size_t operator()(const TarvellGames::Sowmere::Tuple<T1, T2>& t) const {
    return static_cast<size_t>(static_cast<uint32_t>(t.GetHashCode()));
  }
};
