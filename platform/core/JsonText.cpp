#include "platform/core/JsonText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SOWMERE_JSON_SHUFFLE 1
#include <immintrin.h>
#endif

namespace Platform {

// Well-formed UTF-8 only (no overlong forms, no surrogates), which is what the JSON writer accepts.
bool IsUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c == 0xED) len = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else return false;
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

namespace {

// Per byte: how many characters its escape adds (0 for none, 5 for \u00XX)
// and the letter after the backslash of a two-letter escape.
struct EscapeTable {
  unsigned char extra[256];
  char second[256];
  constexpr EscapeTable() : extra(), second() {
    for (int c = 0; c < 0x20; ++c) extra[c] = 5;
    const char pairs[][2] = {{'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {'"', '"'}, {'\\', '\\'}};
    for (const auto& [c, letter] : pairs) {
      extra[static_cast<unsigned char>(c)] = 1;
      second[static_cast<unsigned char>(c)] = letter;
    }
  }
};
constexpr EscapeTable kEscape;
constexpr char kHex[] = "0123456789abcdef";

// The escaped form of n bytes, one at a time; returns the end.
char* FillEscaped(char* d, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    const unsigned char e = kEscape.extra[c];
    if (e == 5) {
      const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      std::memcpy(d, u, sizeof u);
      d += sizeof u;
      continue;
    }
    // The second byte may land on what comes next; the closing quote always follows.
    d[0] = e != 0 ? '\\' : static_cast<char>(c);
    d[1] = kEscape.second[c];
    d += 1 + e;
  }
  return d;
}

#ifdef SOWMERE_JSON_SHUFFLE
// Per mask of the bytes among eight that take a backslash (a quote or a
// backslash): where each of the up to 16 bytes written comes from (0x80 for
// a backslash put in), the backslashes, and how many bytes that is.
struct ShuffleTable {
  alignas(16) unsigned char from[256][16];
  alignas(16) unsigned char slashes[256][16];
  unsigned char length[256];
  constexpr ShuffleTable() : from(), slashes(), length() {
    for (int mask = 0; mask < 256; ++mask) {
      int j = 0;
      for (int b = 0; b < 8; ++b) {
        if ((mask >> b & 1) != 0) {
          from[mask][j] = 0x80;
          slashes[mask][j++] = '\\';
        }
        from[mask][j++] = static_cast<unsigned char>(b);
      }
      length[mask] = static_cast<unsigned char>(j);
      for (; j < 16; ++j) from[mask][j] = 0x80;
    }
  }
};
constexpr ShuffleTable kShuffle;

// Eight bytes at a time: a text of JSON has a quote every few bytes, which one
// shuffle per eight bytes escapes without a branch per byte. Eight that hold a
// control character go one at a time. Stops with fewer than 16 bytes left, so
// that each 16-byte store stays inside the escaped text and its closing quote.
__attribute__((target("ssse3"))) char* FillEscapedByEight(char* d, const unsigned char* p, size_t n, size_t& done) {
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1f);
  size_t i = 0;
  for (; i + 16 <= n; i += 8) {
    const __m128i in = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    const __m128i controls = _mm_cmpeq_epi8(_mm_max_epu8(in, control), control);  // bytes up to 0x1f
    if ((_mm_movemask_epi8(controls) & 0xff) != 0) {
      d = FillEscaped(d, p + i, 8);
      continue;
    }
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(in, quote), _mm_cmpeq_epi8(in, backslash)))) & 0xff;
    const __m128i from = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffle.from[mask]));
    const __m128i slashes = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffle.slashes[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_shuffle_epi8(in, from), slashes));
    d += kShuffle.length[mask];
  }
  done = i;
  return d;
}

bool HasShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

bool AppendJsonString(std::string& out, std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  // First the size of the escaped text, then one fill. The size is counted
  // with comparisons into byte-wide counters per block of 255 bytes, which
  // the compiler turns into vector code; the fill goes eight bytes a step
  // where it can (in a text of JSON the escapes come every few characters).
  size_t size = n + 2;
  unsigned char wide = 0;
  for (size_t i = 0; i < n;) {
    const size_t end = std::min(n, i + 255);
    unsigned char pairs = 0, controls = 0, twoLetter = 0;
    for (; i < end; ++i) {
      const unsigned char c = p[i];
      pairs += (c == '"') | (c == '\\');
      controls += c < 0x20;
      twoLetter += (c == '\b') | (c == '\t') | (c == '\n') | (c == '\f') | (c == '\r');
      wide |= c;
    }
    // A control character adds 5 (\u00XX), one of the two-letter ones 1.
    size += pairs + 5u * controls - 4u * twoLetter;
  }
  wide &= 0x80;
  if (wide != 0 && !IsUtf8(s)) return false;
  const size_t start = out.size();
  out.resize(start + size);
  char* d = out.data() + start;
  *d++ = '"';
  if (size == n + 2) {
    if (n > 0) std::memcpy(d, p, n);
    d += n;
  } else {
    size_t done = 0;
#ifdef SOWMERE_JSON_SHUFFLE
    if (HasShuffle()) d = FillEscapedByEight(d, p, n, done);
#endif
    d = FillEscaped(d, p + done, n - done);
  }
  *d = '"';
  return true;
}

}  // namespace Platform
