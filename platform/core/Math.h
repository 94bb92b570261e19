/*
 * Does component-wise arithmetic on plain values that share no state and check no input. The
 * operators return new values and leave their operands alone, except Vector3's +=, which changes
 * its left side. Both Distance functions subtract and then take the magnitude of the difference.
 * Interpolation comes in two kinds: Mathf::Lerp holds t within [0, 1] through Clamp01, while
 * LerpUnclamped and Vector3::Lerp follow the line past its ends.
 */
#pragma once
// Small value types of the engine layer: 2D/3D vectors, colours and the float
// helpers that game code expects from an engine.
#include <cmath>
#include <string>

namespace Platform {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  // Exact comparison with no tolerance: results of different calculations may differ in the last
  // bit, and a NaN component makes a vector unequal even to itself.
  bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
  float magnitude() const { return std::sqrt(x * x + y * y); }
  static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Left implicit so that a Vector2 can be given where a Vector3 is expected, with z = 0; the way
  // back is the explicit xy(), which drops z.
  constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: engine-style widening

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }

  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  Vector2 xy() const { return {x, y}; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // t is not clamped: from x = 10 to x = 20, t = 1.5 gives 25.
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
};

// Starts as opaque white, unlike Color32, which starts as opaque black. Channels are stored as
// given, also outside [0, 1].
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A colour of four 8-bit channels.
struct Color32 {
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  unsigned char a = 255;

  constexpr Color32() = default;
  constexpr Color32(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

namespace Mathf {
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged, as it does from
// Clamp01.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// With a = 10 and b = 20, t = 1.5 is cut to 1 and gives 20, where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Rounds halves to the even neighbour, as the balance formulas require.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Rounds towards positive infinity, so -1.5 gives -1 where FloorToInt gives -2. The result must
// fit an int, or the cast is undefined.
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
}  // namespace Mathf

}  // namespace Platform
