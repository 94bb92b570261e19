/*
 * Reads and writes files of lines ended by '\n', through streams for step-by-step use or as
 * whole-file operations with atomic replacement and synced appends. The encrypting reader and
 * writer reuse the raw-line methods of their base classes and put the cipher between those and the
 * caller. Each line is encrypted on its own, so one damaged line does not stop the others from
 * being read.
 */
#include "framework/core/crypto/LineFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/AtomicFile.h"

namespace TarvellGames::Framework::Services::Database {

namespace fs = std::filesystem;

LocalFileReader::LocalFileReader(const fs::path& path) {
  std::error_code ec;
  // Append mode creates the file without emptying one that appears after the check. The temporary
  // stream closes at once, before the file is opened for reading.
  if (!fs::exists(path, ec)) std::ofstream(path, std::ios::binary | std::ios::app);
  stream_.open(path, std::ios::binary);
}

std::optional<std::string> LocalFileReader::ReadRawLine() {
  std::string line;
  // std::getline fails only when nothing is left to read, so a last line without a line end is
  // still returned.
  if (!stream_.is_open() || !std::getline(stream_, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> LocalFileReader::ReadLine() { return ReadRawLine(); }

std::optional<std::string> LocalFileReader::ReadToEnd() {
  // Peeking first makes an empty file or a finished one give nothing rather than an empty string.
  if (!stream_.is_open() || stream_.peek() == std::char_traits<char>::eof()) return std::nullopt;
  std::string rest((std::istreambuf_iterator<char>(stream_)), std::istreambuf_iterator<char>());
  return rest;
}

void LocalFileReader::Close() {
  if (stream_.is_open()) stream_.close();
}

LocalFileWriter::LocalFileWriter(const fs::path& path) : stream_(path, std::ios::binary | std::ios::trunc) {}

void LocalFileWriter::WriteRawLine(const std::string& line) {
  stream_ << line << '\n';
  // This hands the line to the operating system but does not force it to the disk, as
  // AppendEncrypted does.
  stream_.flush();
}

void LocalFileWriter::WriteLine(const std::string& line) { WriteRawLine(line); }

void LocalFileWriter::Close() {
  if (stream_.is_open()) stream_.close();
}

std::optional<std::string> EncryptedLocalReader::ReadLine() {
  auto line = ReadRawLine();
  if (!line) return std::nullopt;
  // The raw line is already consumed when decrypt throws, so a further call goes on with the line
  // after it.
  return crypter_.decrypt(*line);
}

void EncryptedLocalWriter::WriteLine(const std::string& line) { WriteRawLine(crypter_.encrypt(line)); }

bool EncryptedLineFile::WriteAll(const fs::path& path, const std::vector<std::string>& lines, const Crypter& crypter,
                                 std::string& error) {
  // The whole content is built in memory first, so a failing encryption returns before the file is
  // touched.
  std::string content;
  try {
    for (const auto& line : lines) {
      content += crypter.encrypt(line);
      content += '\n';
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return Platform::WriteFileAtomically(path, content, error);
}

bool EncryptedLineFile::ReplaceWithEncrypted(const fs::path& path, const std::string& encryptedLines,
                                             std::string& error) {
  return Platform::WriteFileAtomically(path, encryptedLines, error);
}

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool EncryptedLineFile::AppendEncrypted(const fs::path& path, const std::string& encryptedLines, std::string& error) {
  if (encryptedLines.empty()) return true;
  bool made = false;
  // Tried without O_CREAT first, to learn whether the file is made here; only then does its folder
  // need syncing at the end.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    made = fd >= 0;
  }
  if (fd < 0) {
    error = Reason("cannot open for appending");
    return false;
  }
  size_t done = 0;
  // A write may take only part of the data: if 60 of 100 bytes go out, the next pass sends the
  // other 40.
  while (done < encryptedLines.size()) {
    const ssize_t n = ::write(fd, encryptedLines.data() + done, encryptedLines.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The reason is built before the close, which could change errno.
      error = Reason("cannot append");
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fdatasync(fd) != 0) {
    error = Reason("cannot flush the appended lines");
    ::close(fd);
    return false;
  }
  ::close(fd);
  // The new file's entry reaches the disk too.
  return !made || Platform::SyncFolder(path, error);
}

EncryptedLineFile::ReadResult EncryptedLineFile::ReadAll(const fs::path& path, const Crypter& crypter) {
  ReadResult result;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    // Set anew for each line, so the last one decides: "a\nb" ends torn, "a\nb\n" does not.
    result.torn = in.eof();  // the last line had no line end
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line is what encrypt gives for a blank text; it counts neither as read nor as
    // damaged.
    if (line.empty()) continue;
    try {
      result.lines.push_back(crypter.decrypt(line));
      // Added only after decrypt has succeeded, which keeps both lists the same length with
      // matching indexes.
      result.encrypted.push_back(line);
    } catch (const CrypterError&) {
      ++result.damaged;
    }
  }
  return result;
}

}  // namespace TarvellGames::Framework::Services::Database
