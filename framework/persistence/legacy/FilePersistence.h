#pragma once
// The prototype utilities' key/value store: texts in memory, restored at wake
// from two encrypted line files in the data directory ("persist" and its
// signature "persign"), accepted only when the signature over salt, content
// and salt matches. Every persist mirrors the whole map into the platform
// preferences (one entry per key, the key list, a flag), and that backup is
// laid over the map at the next wake. The store never writes its files.
// Key, IV and salt are settings ("FilePersistence.EncryptionKey", ".EncryptionIV",
// ".Salt"). Nothing in the game makes one.
//
//   auto store = std::make_shared<FilePersistence>();
//   store->Awake();
//   store->SetInt("a", 3, true);   // backup: "a" = "3", "keys-Persistence" = "a", flag 1
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/services/IService.h"

// The store interface of the prototype utilities (outside any namespace).
class DB : public virtual TarvellGames::Framework::Services::IProvider {
 public:
  using KeyListener = std::function<void()>;
  using ListenerId = uint64_t;

  virtual bool HasKey(const std::string& key) = 0;
  virtual void SetFloat(const std::string& key, float value, bool flush) = 0;
  virtual float GetFloat(const std::string& key, float def) = 0;
  virtual void SetLong(const std::string& key, int64_t value, bool flush) = 0;
  virtual int64_t GetLong(const std::string& key, int64_t def) = 0;
  virtual void SetInt(const std::string& key, int32_t value, bool flush) = 0;
  virtual int32_t GetInt(const std::string& key, int32_t def) = 0;
  virtual void SetString(const std::string& key, const std::string& value, bool flush) = 0;
  virtual std::string GetString(const std::string& key, const std::string& def) = 0;
  virtual void SetBool(const std::string& key, bool value, bool flush) = 0;
  virtual bool GetBool(const std::string& key, bool def) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual void Flush() = 0;
  // Calls the listener once at once, then after every change of the key; the id removes it.
  virtual ListenerId AddKeyListener(const std::string& key, KeyListener onChange) = 0;
  virtual void RemoveKeyListener(const std::string& key, ListenerId id) = 0;
};

namespace TarvellGames::Prototype::Util {

class FilePersistence : public DB {
 public:
  static constexpr const char* DATA_FILE = "persist";
  static constexpr const char* SIGNATURE_FILE = "persign";
  static constexpr const char* BACKUP_KEYSTORAGE = "keys-Persistence";
  static constexpr const char* USING_BACKUP_KEY = "usingBackup-Persistence";
  static constexpr const char* SETTING__KEY = "FilePersistence.EncryptionKey";
  static constexpr const char* SETTING__IV = "FilePersistence.EncryptionIV";
  static constexpr const char* SETTING__SALT = "FilePersistence.Salt";

  static std::string filePath();
  static std::string signaturePath();

  void Awake() override;
  void Start() override {}
  void Destroy() override { Flush(); }

  bool HasKey(const std::string& key) override;
  void SetFloat(const std::string& key, float value, bool flush) override;
  float GetFloat(const std::string& key, float def) override;
  void SetLong(const std::string& key, int64_t value, bool flush) override;
  int64_t GetLong(const std::string& key, int64_t def) override;
  void SetInt(const std::string& key, int32_t value, bool flush) override;
  int32_t GetInt(const std::string& key, int32_t def) override;
  void SetString(const std::string& key, const std::string& value, bool flush) override;
  std::string GetString(const std::string& key, const std::string& def) override;
  void SetBool(const std::string& key, bool value, bool flush) override;
  bool GetBool(const std::string& key, bool def) override;
  void Remove(const std::string& key) override;
  void Flush() override;
  ListenerId AddKeyListener(const std::string& key, KeyListener onChange) override;
  void RemoveKeyListener(const std::string& key, ListenerId id) override;

  // Deletes the backup from the preferences (the map stays).
  void ClearBackup();
  // Whether the last wake found the files valid.
  bool restored() const { return restored_; }

 private:
  void Restore();
  void RecoverFromBackupLocked();
  void Persist();

  std::map<std::string, std::string> _dataDict;
  std::map<std::string, std::vector<std::pair<ListenerId, KeyListener>>> _listeners;
  std::mutex threadPool;
  bool usingBackup = true;
  bool restored_ = false;
  ListenerId nextListener_ = 1;
};

// JSON text of a map of texts and back (the store's line format).
struct Json {
  static std::string Serialize(const std::map<std::string, std::string>& value);
  // Throws std::invalid_argument for a text that is not a JSON object of texts.
  static std::map<std::string, std::string> Deserialize(const std::string& text);
};

}  // namespace TarvellGames::Prototype::Util
