/*
 * Encrypts and deciphers single text lines with AES-128-CBC and parses key material written as hex
 * digits. Encrypting pads the text to whole 16-byte blocks, runs the cipher and encodes the result
 * as Base64; decrypting undoes these steps in reverse, checking the block count and the pad length
 * on the way. Both directions share one cipher routine that leaves padding to its callers.
 * Malformed hex surfaces as std::invalid_argument and a failed cipher step as CrypterError. A
 * separate digest at the end folds text to ASCII before hashing it.
 */
#include "framework/core/crypto/Crypter.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <memory>

#include "framework/core/utils/Base64.h"
#include "framework/core/utils/MD5Tool.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Services::Database {

namespace {

// An empty text counts as blank too, since the loop then finds nothing to reject.
bool Blank(const std::string& text) {
  // The bytes are taken as unsigned because std::isspace is undefined for negative values other
  // than EOF.
  for (unsigned char c : text)
    if (!std::isspace(c)) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Ties the OpenSSL context to a scope, so it is freed even when Run throws halfway. It must not be
// copied, as both copies would free the same pointer.
struct CipherContext {
  CipherContext() : ctx(EVP_CIPHER_CTX_new()) {
    if (!ctx) throw CrypterError("cipher context cannot be made");
  }
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  EVP_CIPHER_CTX* ctx;
};

// One pass of AES-128-CBC over whole blocks, padding done by the caller.
std::string Run(bool encrypt, const uint8_t* key, const uint8_t* iv, const std::string& in) {
  CipherContext c;
  // Padding is switched off because OpenSSL would otherwise add its own PKCS#7 pad when encrypting
  // and reject the random pad bytes when decrypting. In return the input must be whole blocks, or
  // the final step fails.
  if (EVP_CipherInit_ex(c.ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(c.ctx, 0) != 1)
    throw CrypterError("cipher cannot be set up");
  // One block of spare room beyond the input; the resize below cuts the result to the bytes really
  // written.
  std::string out(in.size() + 16, '\0');
  int n = 0;
  int tail = 0;
  if (EVP_CipherUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                       reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
    throw CrypterError("cipher failed");
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

}  // namespace

std::vector<uint8_t> Crypter::fromHexString(const std::string& hex) {
  if (Blank(hex)) return {};
  std::string digits;
  // Whitespace is dropped before the digits are counted, so "0A 1b" is four digits and gives the
  // bytes 10 and 27.
  for (char c : hex)
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2 != 0) throw std::invalid_argument("hex text of odd length");
  std::vector<uint8_t> out;
  out.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int hi = HexValue(digits[i]);
    const int lo = HexValue(digits[i + 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("not a hex digit");
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

Crypter::Crypter(const std::string& keyHex, const Iv& iv) : iv_(iv) {
  const auto key = fromHexString(keyHex);
  // The size is checked before the copy because key_ holds exactly 16 bytes. A blank key text
  // parses to no bytes and is refused here.
  if (key.size() != 16) throw std::invalid_argument("the key must be 32 hex digits");
  std::copy(key.begin(), key.end(), key_.begin());
}

std::string Crypter::encrypt(const std::string& text) const {
  if (Blank(text)) return "";
  // A text of 5 bytes gets 11 pad bytes; one of 16 bytes gets 16 and grows to 32, so there is
  // always a length byte to read back.
  const size_t pad = 16 - text.size() % 16;  // 1..16: a whole block when aligned
  std::string padded = text;
  padded.resize(text.size() + pad);
  // Fills all pad bytes but the last; with a pad of 1 there are none to fill.
  if (pad > 1 && RAND_bytes(reinterpret_cast<unsigned char*>(padded.data()) + text.size(), static_cast<int>(pad - 1)) != 1)
    throw CrypterError("no random bytes for the padding");
  padded.back() = static_cast<char>(pad);
  return Core::Base64::Encode(Run(true, key_.data(), iv_.data(), padded));
}

std::string Crypter::decrypt(const std::string& text) const {
  if (Blank(text)) return "";
  std::string bytes;
  // Turned into CrypterError so that callers such as EncryptedLineFile::ReadAll can treat every
  // kind of damaged line alike.
  try {
    bytes = Core::Base64::Decode(text);
  } catch (const std::invalid_argument&) {
    throw CrypterError("the line is not Base64");
  }
  // The empty case must be refused as well, because the pad length is read from the last byte
  // below.
  if (bytes.empty() || bytes.size() % 16 != 0) throw CrypterError("the line is not whole cipher blocks");
  std::string plain = Run(false, key_.data(), iv_.data(), bytes);
  const auto pad = static_cast<unsigned char>(plain.back());
  // Only the length byte can be checked, as the other pad bytes are random. The upper limit also
  // keeps the subtraction below from wrapping, since the text has at least 16 bytes.
  if (pad < 1 || pad > 16) throw CrypterError("padding is wrong");
  plain.resize(plain.size() - pad);
  return plain;
}

std::string Crypter::KeyFromSetting(const std::string& settingKey) {
  const auto value = Platform::Settings::GetString(settingKey);
  bool ok = value.has_value();
  if (ok) {
    try {
      // A blank setting parses to no bytes, so it fails here just like a missing or malformed one.
      ok = fromHexString(*value).size() == 16;
    } catch (const std::invalid_argument&) {
      ok = false;
    }
  }
  if (!ok) throw std::invalid_argument("the setting " + settingKey + " is not a key of 32 hex digits");
  return *value;
}

Crypter::Iv Crypter::IvFromSetting(const std::string& settingKey) {
  // KeyFromSetting has already made sure of 16 bytes, so the copy fills the IV exactly.
  const auto bytes = fromHexString(KeyFromSetting(settingKey));
  Iv iv{};
  std::copy(bytes.begin(), bytes.end(), iv.begin());
  return iv;
}

}  // namespace TarvellGames::Framework::Services::Database

namespace TGAnalytics::SDK {

std::string MD5Tool::CalculateMD5Hash(const std::string& input) {
  // ASCII bytes: each UTF-8 sequence of a character outside ASCII becomes one "?".
  std::string ascii;
  ascii.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c < 0x80) {
      ascii += static_cast<char>(c);
      continue;
    }
    ascii += '?';
    // The lead byte tells how many continuation bytes to skip: "é" is C3 A9, so one byte is
    // skipped and a single "?" remains. The skipping stops early at the end of the text or at a
    // byte that is no continuation, and a stray continuation byte gets its own "?".
    size_t extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    while (extra-- > 0 && i + 1 < input.size() && (static_cast<unsigned char>(input[i + 1]) & 0xC0) == 0x80) ++i;
  }
  // The framework's digest, in upper-case hexadecimal.
  std::string out = TarvellGames::Framework::Core::MD5Tool::CalculateMD5Hash(ascii);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace TGAnalytics::SDK
