/*
 * Keeps a dictionary of text values in memory and mirrors it to an encrypted file, with a salted
 * MD5 signature in a second file. The constructor loads both and accepts the data only when the
 * signature matches; otherwise the dictionary starts empty. Typed setters turn their value into
 * text and go through one store step, which rewrites the whole file only when asked to flush.
 * Typed getters parse the text again and fall back to the caller's default. The dictionary and
 * both files are guarded by threadPool, which each basic operation takes for itself.
 */
#include "framework/analytics/sdk/DictionaryFile.h"

#include <charconv>
#include <fstream>

#include <nlohmann/json.hpp>

#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/core/crypto/LineFiles.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/device/Device.h"

namespace TGAnalytics::SDK {

namespace fs = std::filesystem;
using TarvellGames::Framework::Services::Database::CrypterError;
using TarvellGames::Framework::Services::Database::EncryptedLineFile;
using TarvellGames::Framework::Services::Database::EncryptedLocalReader;

namespace {

// The whole text must be the number: "42" gives 42, while "42x", " 42" and "+42" give nothing. A
// value outside T's range gives nothing too, such as "3000000000" for int32_t.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Gives the shortest text that reads back as the same float, so 0.1f becomes "0.1", whatever the
// locale. to_chars writes no terminating zero, hence the string is built up to ptr.
std::string FloatText(float value) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace

std::string DictionaryFile::DeriveSalt(const std::string& fileName) { return MD5Tool::CalculateMD5Hash(fileName); }

// Without a signature name the signature goes beside the data, so "a.dat" gets "a.dat.signature".
// The default salt comes from the bare file name, not the full path, so the signature stays valid
// when the data folder moves.
DictionaryFile::DictionaryFile(const std::string& fileName, const std::string& signatureFileName,
                               const std::string& fileSalt)
    : _filePath(fs::path(Platform::Device::dataPath()) / fileName),
      _fileSalt(fileSalt.empty() ? DeriveSalt(fileName) : fileSalt),
      _fileSignaturePath(signatureFileName.empty() ? fs::path(_filePath.string() + ".signature")
                                                   : fs::path(Platform::Device::dataPath()) / signatureFileName),
      crypter_(SdkSettings::MakeCrypter()),
      logger(TarvellGames::Framework::Logger::TGLogger::GetLogWriter("DictionaryFile")) {
  Load();
}

std::string DictionaryFile::Signature(const std::string& content) const {
  return MD5Tool::CalculateMD5Hash(_fileSalt + content + _fileSalt);
}

// A missing file gives nullopt before a reader is opened. A file system error during the check
// counts as missing.
std::optional<std::string> DictionaryFile::FirstLine(const fs::path& path) const {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  EncryptedLocalReader reader(path, crypter_);
  return reader.ReadLine();
}

void DictionaryFile::Load() {
  std::lock_guard lock(threadPool);
  bool valid = false;
  std::string content;
  // Filled locally and moved into _dataDict only once the signature matches, so a half-read file
  // never shows through.
  std::map<std::string, std::string> data;
  std::optional<std::string> signature;
  try {
    EncryptedLocalReader signatureReader(_fileSignaturePath, crypter_);
    EncryptedLocalReader dataReader(_filePath, crypter_);
    signature = signatureReader.ReadLine();
    while (auto line = dataReader.ReadLine()) {
      const auto object = nlohmann::json::parse(*line);
      if (!object.is_object()) throw std::runtime_error("the content is not a JSON object");
      std::map<std::string, std::string> next;
      // A value that is not a string throws here, and the whole file is then rejected.
      for (auto it = object.begin(); it != object.end(); ++it) next[it.key()] = it.value().get<std::string>();
      data = std::move(next);
      // The signature covers all lines joined, while the dictionary comes from the last one alone.
      // Write produces a single line, so both are the same text.
      content += *line;
    }
    const std::string expected = Signature(content);
    valid = signature && *signature == expected;
    if (!valid) {
      // A write that stopped after the data file was replaced left its signature beside the old one.
      const auto pending = FirstLine(pendingSignaturePath());
      if (pending && *pending == expected) {
        valid = true;
        std::error_code ec;
        // The result is ignored because the data is already accepted. If the rename fails, the
        // pending signature stays and can match again at the next load.
        fs::rename(pendingSignaturePath(), _fileSignaturePath, ec);
      }
    }
  } catch (const std::exception& e) {
    logger.Critical("[Analytics] Error reading analytics \"" + _filePath.string() + "\" file. First launch? [Exception: " +
                    e.what() + "]");
    valid = false;
  }
  if (valid) {
    logger.Info("[Analytics] Successfully restored analytics file \"" + _filePath.string() + "\" .");
    _dataDict = std::move(data);
  } else {
    logger.Info("[Analytics] Loading file " + _filePath.string() + " failed.");
    _dataDict.clear();
  }
  // False after a first launch too, when there is nothing to read.
  loaded_ = valid;
}

void DictionaryFile::Write() {
  std::lock_guard lock(threadPool);
  // The dump has no line breaks, which keeps the JSON on one line of the file. Invalid UTF-8 is
  // replaced in the output instead of throwing; the signature is taken from that output, so it
  // still matches on load.
  const std::string json = nlohmann::json(_dataDict).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string signature = Signature(json);
  std::string error;
  // The new signature first (beside the old one), then the data, then the
  // signature itself: a crash at any point leaves a pair that matches.
  const bool ok = EncryptedLineFile::WriteAll(pendingSignaturePath(), {signature}, crypter_, error) &&
                  EncryptedLineFile::WriteAll(_filePath, {json}, crypter_, error) &&
                  EncryptedLineFile::WriteAll(_fileSignaturePath, {signature}, crypter_, error);
  std::error_code ec;
  fs::remove(pendingSignaturePath(), ec);
  if (!ok) {
    logger.Critical("[Analytics] Error writing to file \"" + _filePath.string() + "\"");
    logger.Critical("[Analytics] " + error);
  }
}

bool DictionaryFile::HasKey(const std::string& key) const {
  std::lock_guard lock(threadPool);
  return _dataDict.count(key) != 0;
}

std::string DictionaryFile::GetString(const std::string& key, const std::string& def) const {
  std::lock_guard lock(threadPool);
  auto it = _dataDict.find(key);
  return it == _dataDict.end() ? def : it->second;
}

int32_t DictionaryFile::GetInt(const std::string& key, int32_t def) const {
  if (!HasKey(key)) return def;
  // Text that is present but not an integer also gives the default, for instance the "True" that
  // SetBool stores.
  return ParseNumber<int32_t>(GetString(key, "")).value_or(def);
}

int64_t DictionaryFile::GetLong(const std::string& key, int64_t def) const {
  if (!HasKey(key)) return def;
  return ParseNumber<int64_t>(GetString(key, "")).value_or(def);
}

float DictionaryFile::GetFloat(const std::string& key, float def) const {
  if (!HasKey(key)) return def;
  return ParseNumber<float>(GetString(key, "")).value_or(def);
}

bool DictionaryFile::GetBool(const std::string& key, bool def) const {
  if (!HasKey(key)) return def;
  const std::string text = GetString(key, "");
  if (text == "True" || text == "true") return true;
  if (text == "False" || text == "false") return false;
  return def;
}

void DictionaryFile::SetString(const std::string& key, const std::string& value, bool flush) {
  PutData(key, value, flush);
}
void DictionaryFile::SetInt(const std::string& key, int32_t value, bool flush) {
  PutData(key, std::to_string(value), flush);
}
void DictionaryFile::SetLong(const std::string& key, int64_t value, bool flush) {
  PutData(key, std::to_string(value), flush);
}
void DictionaryFile::SetFloat(const std::string& key, float value, bool flush) { PutData(key, FloatText(value), flush); }
void DictionaryFile::SetBool(const std::string& key, bool value, bool flush) {
  PutData(key, value ? "True" : "False", flush);
}

void DictionaryFile::PutData(const std::string& key, const std::string& text, bool flush) {
  {
    std::lock_guard lock(threadPool);
    _dataDict[key] = text;
  }
  // Write takes threadPool itself, so the lock above ends first. Without a flush the change lives
  // only in memory until a later Write, which saves the whole dictionary, earlier unflushed
  // changes included.
  if (flush) Write();
}

void DictionaryFile::Remove(const std::string& key) {
  {
    std::lock_guard lock(threadPool);
    _dataDict.erase(key);
  }
  // Removal has no flush choice: the file is rewritten even when the key was absent.
  Write();
}

}  // namespace TGAnalytics::SDK
