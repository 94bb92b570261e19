#include "platform/core/Random.h"

#include <openssl/rand.h>

#include <cstdio>
#include <mutex>

namespace Platform {

namespace {
std::mutex& RandomMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

std::mt19937& Random::Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

void Random::InitState(uint32_t seed) {
  std::lock_guard<std::mutex> lock(RandomMutex());
  Engine().seed(seed);
}

float Random::value() {
  std::lock_guard<std::mutex> lock(RandomMutex());
  // 24 random bits give every float step of [0, 1] evenly, 1 included.
  const uint32_t bits = Engine()() >> 8;
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::lock_guard<std::mutex> lock(RandomMutex());
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  std::uniform_int_distribution<uint64_t> dist(0, span - 1);
  return static_cast<int>(minInclusive + static_cast<int64_t>(dist(Engine())));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const float t = value();
  return minInclusive + (maxInclusive - minInclusive) * t;
}

std::string Random::NewGuid() {
  // Ids come from the system's cryptographic source: they must not collide
  // across installs (a generator seeded with a few bits would), and a seeded
  // game must replay the same draws however many ids it made.
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) {
    // Only when OpenSSL cannot seed itself; the OS device is the next best source.
    std::random_device device;
    for (int i = 0; i < 16; i += 4) {
      const uint32_t v = device();
      for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

}  // namespace Platform
