/*
 * Tests text against small ASCII character classes, and packs text into a Base64 form or unpacks
 * it again. Compression writes the length prefix, appends the deflate output chunk by chunk and
 * encodes the whole. Decompression walks the same layout backwards and holds the stream against
 * the prefix while it inflates.
 */
#include "framework/core/utils/StringUtils.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

#include "framework/core/utils/Base64.h"

namespace TarvellGames::Framework::Core {

namespace {

// Empty text fails, as the + in the patterns demands. Characters are read as unsigned bytes, so
// the bytes of a multi-byte UTF-8 letter are 128 or more and match none of the ASCII classes.
template <class Pred>
bool All(const std::string& text, Pred ok) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!ok(c)) return false;
  return true;
}
bool Letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Releases the zlib stream on every path.
struct Inflater {
  z_stream z{};
  // Set once the init call has succeeded; before that there is no state for inflateEnd to release.
  bool open = false;
  ~Inflater() {
    if (open) inflateEnd(&z);
  }
};
struct Deflater {
  z_stream z{};
  bool open = false;
  ~Deflater() {
    if (open) deflateEnd(&z);
  }
};

[[noreturn]] void Malformed(const std::string& why) { throw std::invalid_argument("Malformed GZIP text: " + why); }

}  // namespace

bool StringUtils::IsAlpha(const std::string& text) { return All(text, Letter); }
bool StringUtils::IsAlphaNumeric(const std::string& text) {
  return All(text, [](unsigned char c) { return Letter(c) || Digit(c); });
}
bool StringUtils::IsAlphaNumericWithUnderscore(const std::string& text) {
  return All(text, [](unsigned char c) { return Letter(c) || Digit(c) || c == '_'; });
}

std::string StringUtils::CompressGZIP(const std::string& text) {
  // The prefix is a signed 32-bit count, so this is the longest text it can state.
  if (text.size() > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument("Text too long to compress.");
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::string out;
  // Low byte first: a length of 300 (0x12c) is written as 2c 01 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xff);

  Deflater d;
  // windowBits 15 + 16: a GZIP wrapper.
  if (deflateInit2(&d.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("GZIP compressor could not start.");
  d.open = true;
  d.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  d.z.avail_in = static_cast<uInt>(text.size());
  char buffer[16384];
  int rc;
  // Each round offers the whole buffer again and appends the part that deflate filled. All input
  // is in place from the start, so Z_FINISH is passed right away and the loop runs until the
  // stream reports its end.
  do {
    d.z.next_out = reinterpret_cast<Bytef*>(buffer);
    d.z.avail_out = sizeof buffer;
    rc = deflate(&d.z, Z_FINISH);
    if (rc == Z_STREAM_ERROR) throw std::runtime_error("GZIP compression failed.");
    out.append(buffer, sizeof buffer - d.z.avail_out);
  } while (rc != Z_STREAM_END);
  return Base64::Encode(out);
}

std::string StringUtils::DecompressGZIP(const std::string& text) {
  const std::string bytes = Base64::Decode(text);
  if (bytes.size() < 4) Malformed("the length prefix is missing");
  // The cast to unsigned char comes before the widening; where char is signed, a byte such as 0xff
  // would otherwise spread its sign over the higher bytes.
  const uint32_t raw = static_cast<uint32_t>(static_cast<unsigned char>(bytes[0])) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(bytes[1])) << 8) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2])) << 16) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(bytes[3])) << 24);
  if (raw > static_cast<uint32_t>(INT32_MAX)) Malformed("the length prefix is negative");
  const size_t length = raw;
  // An empty text may also come as its prefix alone.
  if (bytes.size() == 4) {
    if (length == 0) return {};
    Malformed("the stream is missing");
  }

  Inflater inf;
  if (inflateInit2(&inf.z, 15 + 16) != Z_OK) throw std::runtime_error("GZIP decompressor could not start.");
  inf.open = true;
  inf.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + 4));
  inf.z.avail_in = static_cast<uInt>(bytes.size() - 4);
  // The output grows with what the stream really holds, never beyond the prefix.
  std::string out;
  char buffer[16384];
  for (;;) {
    inf.z.next_out = reinterpret_cast<Bytef*>(buffer);
    inf.z.avail_out = sizeof buffer;
    const int rc = inflate(&inf.z, Z_NO_FLUSH);
    const size_t produced = sizeof buffer - inf.z.avail_out;
    if (out.size() + produced > length) Malformed("the stream holds more than its length prefix says");
    out.append(buffer, produced);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) Malformed("the stream is not valid GZIP");
    // With the input used up, a round that yields nothing cannot get further; without this test a
    // truncated stream could keep the loop running.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && inf.z.avail_in == 0 && produced == 0)) Malformed("the stream is cut short");
  }
  // inflate stops at the end of one GZIP stream, so input left over here is trailing data.
  if (inf.z.avail_in != 0) Malformed("data follows the stream");
  if (out.size() != length) Malformed("the stream holds less than its length prefix says");
  return out;
}

}  // namespace TarvellGames::Framework::Core
