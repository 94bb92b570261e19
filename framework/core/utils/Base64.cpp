/*
 * Converts bytes to Base64 text and back. Encode turns each three bytes into four 6-bit alphabet
 * indices; Decode strips white space, checks length and padding, then feeds the other characters
 * through ValueOf into a bit accumulator. The CryptoData functions only forward to these two.
 */
#include "framework/core/utils/Base64.h"

#include <cctype>
#include <stdexcept>

namespace TarvellGames::Framework::Core {

namespace {
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

[[noreturn]] void Invalid() {
  throw std::invalid_argument(
      "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
      "characters, or an illegal character among the padding characters.");
}
}  // namespace

// The length is rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, prefilled
// with the padding.
std::string Base64::Encode(std::string_view bytes) {
  // Written into a text of its final size: no growth checks per character.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* to = out.data();
  const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (from[i] << 16) | (from[i + 1] << 8) | from[i + 2];
    *to++ = kAlphabet[(v >> 18) & 63];
    *to++ = kAlphabet[(v >> 12) & 63];
    *to++ = kAlphabet[(v >> 6) & 63];
    *to++ = kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    const unsigned v = (from[i] << 16) | (rest == 2 ? from[i + 1] << 8 : 0u);
    *to++ = kAlphabet[(v >> 18) & 63];
    *to++ = kAlphabet[(v >> 12) & 63];
    if (rest == 2) *to = kAlphabet[(v >> 6) & 63];  // the rest stays "="
  }
  return out;
}

std::string Base64::Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0) {
    throw std::invalid_argument(
        "The input is not a valid Base-64 string as it is not a multiple of four characters long.");
  }
  // Counting stops at three, which is already too many. A "=" further in stays in the body, where
  // ValueOf rejects it.
  size_t padding = 0;
  while (padding < clean.size() && padding < 3 && clean[clean.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) Invalid();
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  const size_t body = clean.size() - padding;
  // Old bits are never cleared; they shift out of the unsigned value, and the mask below keeps one
  // byte. "Zg==" gives 25 and 32, 12 bits: 0x66 is written as "f" and the last four bits are
  // dropped.
  unsigned acc = 0;
  int bits = 0;
  for (size_t i = 0; i < body; ++i) {
    const int v = ValueOf(clean[i]);
    if (v < 0) Invalid();
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

}  // namespace TarvellGames::Framework::Core

std::string CryptoData::EncryptData(const std::string& text) { return TarvellGames::Framework::Core::Base64::Encode(text); }

std::string CryptoData::DecryptData(const std::string& text) { return TarvellGames::Framework::Core::Base64::Decode(text); }
