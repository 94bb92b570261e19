#pragma once
// The line cipher shared by the legacy encrypted file store and the analytics
// event SDK's local store: AES-128 in CBC mode with ISO 10126 padding (random
// pad bytes, the last byte the pad length), each line written as standard
// Base64. Key and IV come from settings; neither is ever logged.
//
//   Crypter crypter(Crypter::KeyFromSetting("TAnalytics.EncryptionKey"), Crypter::IvFromSetting("TAnalytics.EncryptionIV"));
//   std::string line = crypter.encrypt(R"({"installSent":"True"})");
//   std::string back = crypter.decrypt(line);   // throws CrypterError for a damaged line
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarvellGames::Framework::Services::Database {

class CrypterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Crypter {
 public:
  using Iv = std::array<uint8_t, 16>;

  // Throws std::invalid_argument unless the key is 32 hex digits.
  Crypter(const std::string& keyHex, const Iv& iv);

  // One byte per pair of hex digits; empty for a text that is blank. Throws
  // std::invalid_argument for an odd length or a character that is not hex.
  static std::vector<uint8_t> fromHexString(const std::string& hex);

  // "" for a blank text; else the Base64 of the cipher text of its bytes.
  std::string encrypt(const std::string& text) const;
  // "" for a blank text; else the deciphered text. Throws CrypterError for a
  // line that is not Base64, not whole blocks, or whose padding is wrong.
  std::string decrypt(const std::string& text) const;

  // The key text of a setting (32 hex digits); throws std::invalid_argument
  // naming the setting when it is missing or malformed, never its value.
  static std::string KeyFromSetting(const std::string& settingKey);
  // The IV of a setting written as 32 hex digits.
  static Iv IvFromSetting(const std::string& settingKey);

 private:
  std::array<uint8_t, 16> key_{};
  Iv iv_{};
};

}  // namespace TarvellGames::Framework::Services::Database

namespace TGAnalytics::SDK {

using Crypter = TarvellGames::Framework::Services::Database::Crypter;

// The event SDK's digest (also the legacy store's signature): MD5 of the
// text's ASCII bytes, a character outside ASCII counting as "?", as 32
// upper-case hex digits: the framework core's MD5Tool over the folded text.
class MD5Tool {
 public:
  static std::string CalculateMD5Hash(const std::string& input);
};

}  // namespace TGAnalytics::SDK
