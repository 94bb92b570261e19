#pragma once
#include <string>
#include <string_view>

namespace TarvellGames::Framework::Core {

// The standard Base64 alphabet with "=" padding. Decoding skips white space
// and refuses anything else that is not Base64 (std::invalid_argument).
class Base64 {
 public:
  static std::string Encode(std::string_view bytes);
  static std::string Decode(std::string_view text);
};

}  // namespace TarvellGames::Framework::Core

// Base64 of the UTF-8 text and back. No key is involved: this protects nothing.
class CryptoData {
 public:
  static std::string EncryptData(const std::string& text);
  // Throws std::invalid_argument for a text that is not Base64.
  static std::string DecryptData(const std::string& text);
};
