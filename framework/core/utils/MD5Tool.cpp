/*
 * Hashes text with OpenSSL's one-shot EVP digest and spells the bytes as hex; the C-string
 * overload checks for null and then hands over to the string one.
 */
#include "framework/core/utils/MD5Tool.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace TarvellGames::Framework::Core {

std::string MD5Tool::CalculateMD5Hash(const std::string& input) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // An MD5 digest has 16 bytes, so any other size counts as a failure too.
  if (EVP_Digest(input.data(), input.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16)
    throw std::runtime_error("MD5 digest failed");
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned int i = 0; i < size; ++i) {
    // The high four bits come first: byte 0x3a becomes "3a".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0x0f];
  }
  return out;
}

std::string MD5Tool::CalculateMD5Hash(const char* input) {
  if (!input) throw std::invalid_argument("Value cannot be null. (Parameter 'input')");
  return CalculateMD5Hash(std::string(input));
}

}  // namespace TarvellGames::Framework::Core
