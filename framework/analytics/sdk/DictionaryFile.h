#pragma once
// The event SDK's small key/value store: one encrypted line holding the JSON
// object of its texts, and a signature file holding the encrypted MD5 of salt,
// content and salt. A missing, altered or undecipherable file loads as an
// empty map. A write replaces each file by a rename, the new signature put
// down first beside the old one, so a write cut short by a crash leaves the
// old or the new content readable, never neither.
//
//   DictionaryFile store("tarvell_analytics_store", "", "");
//   store.SetBool("installSent", true, true);
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "framework/core/crypto/Crypter.h"
#include "framework/core/logger/LogWriter.h"

namespace TGAnalytics::SDK {

class DictionaryFile {
 public:
  // Paths under the persistent data directory; an empty signature name is the
  // data file's name + ".signature"; an empty salt is derived from the file name.
  // Throws std::invalid_argument when the key or IV setting cannot be read.
  DictionaryFile(const std::string& fileName, const std::string& signatureFileName, const std::string& fileSalt);

  bool HasKey(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& def) const;
  int32_t GetInt(const std::string& key, int32_t def) const;
  int64_t GetLong(const std::string& key, int64_t def) const;
  float GetFloat(const std::string& key, float def) const;
  bool GetBool(const std::string& key, bool def) const;

  void SetString(const std::string& key, const std::string& value, bool flush);
  void SetInt(const std::string& key, int32_t value, bool flush);
  void SetLong(const std::string& key, int64_t value, bool flush);
  void SetFloat(const std::string& key, float value, bool flush);
  void SetBool(const std::string& key, bool value, bool flush);
  void PutData(const std::string& key, const std::string& text, bool flush);
  void Remove(const std::string& key);
  void Write();
  // Reads the files again (the map is replaced).
  void Load();

  const std::filesystem::path& filePath() const { return _filePath; }
  const std::filesystem::path& signaturePath() const { return _fileSignaturePath; }
  // The new signature while a write is under way.
  std::filesystem::path pendingSignaturePath() const { return _fileSignaturePath.string() + ".next"; }
  const std::string& salt() const { return _fileSalt; }
  // Whether the last load found a valid store.
  bool loaded() const { return loaded_; }

  // 32 upper-case hex digits derived from the file name, the same in every run.
  static std::string DeriveSalt(const std::string& fileName);

 private:
  std::string Signature(const std::string& content) const;
  std::optional<std::string> FirstLine(const std::filesystem::path& path) const;

  std::filesystem::path _filePath;
  std::string _fileSalt;
  std::filesystem::path _fileSignaturePath;
  std::map<std::string, std::string> _dataDict;
  mutable std::mutex threadPool;
  Crypter crypter_;
  TarvellGames::Framework::Logger::LogWriter logger;
  bool loaded_ = false;
};

}  // namespace TGAnalytics::SDK
