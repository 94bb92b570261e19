#pragma once
// Text files read and written line by line, plain or with each line encrypted
// by a Crypter. A reader creates an empty file when there is none; a writer
// empties the file and every line reaches the file at once. Both close when
// they go. Stores that must survive a crash write through
// EncryptedLineFile::WriteAll, which replaces the file in one rename, or
// append whole synced lines with EncryptedLineFile::AppendEncrypted.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/crypto/Crypter.h"

namespace TarvellGames::Framework::Services::Database {

class LocalFileReader {
 public:
  explicit LocalFileReader(const std::filesystem::path& path);
  virtual ~LocalFileReader() = default;
  // The next line, or nothing at the end of the file.
  virtual std::optional<std::string> ReadLine();
  // The rest of the file, or nothing at its end.
  std::optional<std::string> ReadToEnd();
  void Close();
  bool isOpen() const { return stream_.is_open(); }

 protected:
  std::optional<std::string> ReadRawLine();

 private:
  std::ifstream stream_;
};

class LocalFileWriter {
 public:
  explicit LocalFileWriter(const std::filesystem::path& path);
  virtual ~LocalFileWriter() = default;
  virtual void WriteLine(const std::string& line);
  void Close();
  bool good() const { return stream_.good(); }

 protected:
  void WriteRawLine(const std::string& line);

 private:
  std::ofstream stream_;
};

class EncryptedLocalReader : public LocalFileReader {
 public:
  EncryptedLocalReader(const std::filesystem::path& path, const std::string& keyHex, const Crypter::Iv& iv)
      : LocalFileReader(path), crypter_(keyHex, iv) {}
  EncryptedLocalReader(const std::filesystem::path& path, Crypter crypter)
      : LocalFileReader(path), crypter_(std::move(crypter)) {}
  // The next line deciphered; throws CrypterError for a damaged line.
  std::optional<std::string> ReadLine() override;

 private:
  Crypter crypter_;
};

class EncryptedLocalWriter : public LocalFileWriter {
 public:
  EncryptedLocalWriter(const std::filesystem::path& path, const std::string& keyHex, const Crypter::Iv& iv)
      : LocalFileWriter(path), crypter_(keyHex, iv) {}
  EncryptedLocalWriter(const std::filesystem::path& path, Crypter crypter)
      : LocalFileWriter(path), crypter_(std::move(crypter)) {}
  void WriteLine(const std::string& line) override;

 private:
  Crypter crypter_;
};

struct EncryptedLineFile {
  // Every line encrypted, written to a temporary file that is flushed and
  // renamed over `path`; false with the reason when it could not be done
  // (the old file then stays as it was).
  [[nodiscard]] static bool WriteAll(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                     const Crypter& crypter, std::string& error);

  // Already encrypted lines, each ending with a line end, written as one
  // replacement of `path` (flushed and renamed, as WriteAll).
  [[nodiscard]] static bool ReplaceWithEncrypted(const std::filesystem::path& path, const std::string& encryptedLines,
                                                 std::string& error);
  // Already encrypted lines, each ending with a line end, appended to `path`
  // (made when missing) and flushed to the disk before it returns. A kill
  // during the append tears at most the last line, which a reader counts as
  // damaged; the lines before it stay whole.
  [[nodiscard]] static bool AppendEncrypted(const std::filesystem::path& path, const std::string& encryptedLines,
                                            std::string& error);

  struct ReadResult {
    std::vector<std::string> lines;      // the deciphered lines, in file order
    std::vector<std::string> encrypted;  // the same lines as they stand in the file
    size_t damaged = 0;                  // lines that could not be deciphered, left out
    bool torn = false;                   // the file does not end with a line end
  };
  // A missing file reads as no lines (it is not created).
  static ReadResult ReadAll(const std::filesystem::path& path, const Crypter& crypter);
};

}  // namespace TarvellGames::Framework::Services::Database

namespace TGAnalytics::SDK {
using LocalFileReader = TarvellGames::Framework::Services::Database::LocalFileReader;
using LocalFileWriter = TarvellGames::Framework::Services::Database::LocalFileWriter;
using EncryptedLocalReader = TarvellGames::Framework::Services::Database::EncryptedLocalReader;
using EncryptedLocalWriter = TarvellGames::Framework::Services::Database::EncryptedLocalWriter;
}  // namespace TGAnalytics::SDK
