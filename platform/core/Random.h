#pragma once
// The engine's uniform random source: seedable, so that tests and replays are
// deterministic. Ranges follow engine conventions: Range(int, int) excludes
// the maximum, Range(float, float) includes it.
#include <cstdint>
#include <random>
#include <string>

namespace Platform {

class Random {
 public:
  static void InitState(uint32_t seed);
  // A value in [0, 1].
  static float value();
  // [min, max) for integers; min when max <= min.
  static int Range(int minInclusive, int maxExclusive);
  // [min, max] for floats.
  static float Range(float minInclusive, float maxInclusive);
  // A version-4 GUID text in the 8-4-4-4-12 form, lower case, from the
  // system's cryptographic random source: it neither follows nor shifts the seed.
  static std::string NewGuid();

 private:
  static std::mt19937& Engine();
};

}  // namespace Platform
