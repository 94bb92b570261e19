#pragma once
#include <string>

namespace TarvellGames::Framework::Core {

class StringUtils {
 public:
  // "^[a-zA-Z]+$", "^[a-zA-Z0-9]+$", "^[a-zA-Z0-9_]+$"
  static bool IsAlpha(const std::string& text);
  static bool IsAlphaNumeric(const std::string& text);
  static bool IsAlphaNumericWithUnderscore(const std::string& text);

  // Base64 of: the UTF-8 length of the text as a 4-byte little-endian signed
  // integer, then the GZIP compression of the text.
  static std::string CompressGZIP(const std::string& text);
  // The reverse. Throws std::invalid_argument for text that is not Base64, a
  // stream that is not GZIP or is cut short, or a length prefix that does not
  // match what the stream holds (nothing is allocated for a false length).
  static std::string DecompressGZIP(const std::string& text);
};

}  // namespace TarvellGames::Framework::Core
