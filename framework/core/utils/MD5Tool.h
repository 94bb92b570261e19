#pragma once
#include <string>

namespace TarvellGames::Framework::Core {

// The framework's digest (user ids, device ids, the REST header hash): MD5 of
// the text's UTF-8 bytes as 32 lower-case hex digits. (The analytics event SDK
// has its own, upper-case helper.)
class MD5Tool {
 public:
  static std::string CalculateMD5Hash(const std::string& input);
  // Throws std::invalid_argument for a null text.
  static std::string CalculateMD5Hash(const char* input);
};

}  // namespace TarvellGames::Framework::Core
