#pragma once
// Integer grid coordinates and footprint sizes. (-1, -1) marks "not on the
// grid" and "no free cell". Arithmetic wraps around in 32 bits as the
// original integer type does.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace TarvellGames::Sowmere {

struct IntVector2 {
  int32_t x = 0;
  int32_t y = 0;

  constexpr IntVector2() = default;
  constexpr IntVector2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  // Each component truncated toward zero; a third component is ignored.
  explicit IntVector2(const Platform::Vector2& v);
  explicit IntVector2(const Platform::Vector3& v);

  static constexpr IntVector2 zero() { return {0, 0}; }
  static constexpr IntVector2 one() { return {1, 1}; }
  // The no-position marker, one × −1.
  static constexpr IntVector2 none() { return {-1, -1}; }

  bool operator==(const IntVector2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const IntVector2& o) const { return !(*this == o); }
  bool Equals(const IntVector2& o) const { return *this == o; }
  int32_t GetHashCode() const { return x ^ y; }
  std::string ToString() const;

  IntVector2 operator+(const IntVector2& o) const;
  IntVector2 operator-(const IntVector2& o) const;
  IntVector2 operator*(int32_t k) const;
  // Truncates toward zero; std::domain_error for a divisor of 0.
  IntVector2 operator/(int32_t k) const;

  bool IsImmediateNeighborOf(const IntVector2& other) const;
  Platform::Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  Platform::Vector3 ToVector3(float z) const { return {static_cast<float>(x), static_cast<float>(y), z}; }
};

// A float truncated toward zero as a 32-bit integer; NaN and values outside the
// range give INT32_MIN, as the platform's unchecked conversion does.
int32_t TruncateToInt(float v);

}  // namespace TarvellGames::Sowmere

template <>
struct std::hash<TarvellGames::Sowmere::IntVector2> {
  size_t operator()(const TarvellGames::Sowmere::IntVector2& v) const {
    return static_cast<size_t>(static_cast<uint32_t>(v.GetHashCode()));
  }
};
