#pragma once
// The system-wide typed key/value store: everything that must survive a
// restart is read and written through it. Registered in the service locator
// under this interface.
//
//   auto db = ServiceLocator::Instance().GetService<IPersistencyService>();
//   db->SetInt("game_level", 3, true);        // true: durable at once
//   int level = db->GetInt("game_level", 1);  // the default when absent
//   auto k = db->Broadcaster().AddListener(std::string("sfx_enabled"),
//       [](const std::string& key, const std::any& value) { /* std::any_cast<bool>(value) */ });
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/events/EventBroadcaster.h"
#include "framework/core/services/IService.h"
#include "framework/persistence/Value.h"

namespace TarvellGames::Framework::Services::Database {

class IPersistencyService : public virtual IService, public IListenable<std::string> {
 public:
  // Listeners of the key are told (key, value) after every store was written.
  virtual void SetFloat(const std::string& key, float valueToSet, bool flush) = 0;
  virtual void SetLong(const std::string& key, int64_t valueToSet, bool flush) = 0;
  virtual void SetInt(const std::string& key, int32_t valueToSet, bool flush) = 0;
  virtual void SetString(const std::string& key, const std::string& valueToSet, bool flush) = 0;
  virtual void SetBool(const std::string& key, bool valueToSet, bool flush) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  virtual std::vector<std::string> GetKeys() = 0;
  virtual void PersistData() = 0;
  virtual bool HasKey(const std::string& key) = 0;
  // The value when the key holds one of that kind, else the default.
  virtual float GetFloat(const std::string& key, float def) = 0;
  virtual int64_t GetLong(const std::string& key, int64_t def) = 0;
  virtual int32_t GetInt(const std::string& key, int32_t def) = 0;
  virtual std::string GetString(const std::string& key, const std::string& def) = 0;
  virtual bool GetBool(const std::string& key, bool def) = 0;
  // Runs `writes` as one change of the stores where the service can make it
  // one (PersistencyService: one commit of the shadow store, see there); by
  // default they simply run, each write on its own. Calls may nest.
  virtual void WriteTogether(const std::function<void()>& writes) { writes(); }
};

// Runs a durable write for a caller that can do nothing better than report a
// failed save: a PersistenceError is logged as a console error naming `what`
// and goes no further (the value stays in the store and goes out with the
// next save). False when the write was not saved.
bool WriteDurably(const std::string& what, const std::function<void()>& write);

}  // namespace TarvellGames::Framework::Services::Database
