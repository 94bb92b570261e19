/*
 * Grid arithmetic in which out-of-range cases still have a defined result. Sums, differences and
 * products are computed on unsigned 32-bit values and turned back, and both float constructors go
 * through one checked conversion.
 */
#include "game/simulation/values/IntVector2.h"

#include <cmath>
#include <stdexcept>

namespace TarvellGames::Sowmere {

namespace {
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
}  // namespace

int32_t TruncateToInt(float v) {
  // The test comes before the cast because casting NaN or a float outside the range is undefined
  // in C++. 2147483648.0f is 2^31, one past INT32_MAX, while -2^31 itself still fits.
  if (std::isnan(v) || v >= 2147483648.0f || v < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

IntVector2::IntVector2(const Platform::Vector2& v) : x(TruncateToInt(v.x)), y(TruncateToInt(v.y)) {}
IntVector2::IntVector2(const Platform::Vector3& v) : x(TruncateToInt(v.x)), y(TruncateToInt(v.y)) {}

std::string IntVector2::ToString() const {
  return "[IntVector2: x=" + std::to_string(x) + ", y=" + std::to_string(y) + "]";
}

IntVector2 IntVector2::operator+(const IntVector2& o) const { return {Wrap(U(x) + U(o.x)), Wrap(U(y) + U(o.y))}; }
IntVector2 IntVector2::operator-(const IntVector2& o) const { return {Wrap(U(x) - U(o.x)), Wrap(U(y) - U(o.y))}; }
IntVector2 IntVector2::operator*(int32_t k) const { return {Wrap(U(x) * U(k)), Wrap(U(y) * U(k))}; }

IntVector2 IntVector2::operator/(int32_t k) const {
  if (k == 0) throw std::domain_error("Attempted to divide by zero.");
  // INT32_MIN / -1 does not fit in 32 bits, so -1 negates in unsigned arithmetic and gives
  // INT32_MIN back.
  auto div = [k](int32_t v) { return (k == -1) ? Wrap(0u - U(v)) : v / k; };
  return {div(x), div(y)};
}

bool IntVector2::IsImmediateNeighborOf(const IntVector2& o) const {
  // Taken in 64 bits so that far-apart cells cannot overflow. (2, 3) and (2, 4) give 1; a diagonal
  // gives 2 and the same cell 0.
  int64_t dx = static_cast<int64_t>(x) - o.x;
  int64_t dy = static_cast<int64_t>(y) - o.y;
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) == 1;
}

}  // namespace TarvellGames::Sowmere
