#pragma once
// Shared pieces of the app area's tests: a fixture that resets the framework's
// process-wide state around every test and restarts the process over the same
// data directory, and an in-memory persistency service (whose flushed values
// survive a restart) for what the real one cannot be made to do: fail.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/context/Context.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/AbstractService.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/IPersistencyService.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/network/Http.h"
#include "platform/scene/Resources.h"
#include "platform/testing/EngineFixture.h"

namespace AppTests {

namespace Db = TarvellGames::Framework::Services::Database;
namespace Fw = TarvellGames::Framework;

// What survives a restart of the in-memory store: the flushed values.
using Disk = std::map<std::string, Db::Value>;

struct Write {
  std::string key;
  Db::Value value;
  bool flush;
};

class MemoryPersistency : public Fw::Services::AbstractService, public Db::IPersistencyService {
 public:
  explicit MemoryPersistency(std::shared_ptr<Disk> disk = std::make_shared<Disk>())
      : AbstractService(nullptr), disk_(std::move(disk)), values_(*disk_) {}

  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  EventBroadcaster<std::string>& Broadcaster() override { return broadcaster_; }

  void SetFloat(const std::string& k, float v, bool f) override { Set(k, v, f); }
  void SetLong(const std::string& k, int64_t v, bool f) override { Set(k, v, f); }
  void SetInt(const std::string& k, int32_t v, bool f) override { Set(k, v, f); }
  void SetString(const std::string& k, const std::string& v, bool f) override { Set(k, v, f); }
  void SetBool(const std::string& k, bool v, bool f) override { Set(k, v, f); }
  void Remove(const std::string& k) override { values_.erase(k); }
  void DeleteAll() override { values_.clear(); }
  std::vector<std::string> GetKeys() override {
    std::vector<std::string> keys;
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
  }
  void PersistData() override { *disk_ = values_; }
  bool HasKey(const std::string& k) override {
    Reading();
    return values_.count(k) != 0;
  }
  float GetFloat(const std::string& k, float d) override { return Get(k, d); }
  int64_t GetLong(const std::string& k, int64_t d) override { return Get(k, d); }
  int32_t GetInt(const std::string& k, int32_t d) override { return Get(k, d); }
  std::string GetString(const std::string& k, const std::string& d) override { return Get(k, d); }
  bool GetBool(const std::string& k, bool d) override { return Get(k, d); }

  const std::vector<Write>& writes() const { return writes_; }
  std::vector<Write> writesOf(const std::string& key) const {
    std::vector<Write> out;
    for (const auto& w : writes_)
      if (w.key == key) out.push_back(w);
    return out;
  }
  // Every read throws from now on, as a store that fails.
  void FailReads() { failReads_ = true; }

 private:
  void Reading() const {
    if (failReads_) throw std::runtime_error("store read failed");
  }
  template <class T>
  void Set(const std::string& k, T v, bool flush) {
    values_[k] = v;
    writes_.push_back({k, Db::Value(v), flush});
    if (flush) (*disk_)[k] = Db::Value(v);
    broadcaster_.FireListeners(k, std::any(v));
  }
  template <class T>
  T Get(const std::string& k, const T& d) {
    Reading();
    auto it = values_.find(k);
    if (it == values_.end()) return d;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return d;
  }

  std::shared_ptr<Disk> disk_;
  std::map<std::string, Db::Value> values_;
  std::vector<Write> writes_;
  EventBroadcaster<std::string> broadcaster_;
  bool failReads_ = false;
};

// A fresh engine and framework state for every test; framework log entries
// are recorded by `log`.
class AppFixture : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ResetFramework();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
  }
  void TearDown() override {
    ResetFramework();
    EngineFixture::TearDown();
  }
  void ResetFramework() {
    Fw::Logger::TGLogger::ResetForTests();
    log = std::make_shared<Fw::Logger::Plugin::TestPlugin>();
    Fw::Logger::TGLogger::GetPluginContainer().AddPlugin(log);
    Fw::Core::TGErrorRepository::ResetForTests();
    Fw::Context::Context::Destroy();
    Fw::Core::EventSystem::EventDispatcher::ResetForTests();
    Fw::Services::ServiceLocator::ResetForTests();
  }
  // The persistency service as the bootstrap makes it without the shadow
  // store: over the platform preferences of the test's data directory.
  static std::shared_ptr<Db::PersistencyService> RealPersistency() {
    return std::make_shared<Db::PersistencyService>(
        std::vector<std::shared_ptr<Db::IDataStoreAdapter>>{std::make_shared<Db::PlatformPrefsAdapter>(false, "")});
  }
  // Writes through a real persistency service in a run of its own, which then
  // ends without saving: only what the writes made durable stays.
  void Seed(const std::function<void(Db::IPersistencyService&)>& write) {
    auto store = RealPersistency();
    Fw::Services::ServiceLocator::Instance().LoadServices(
        Fw::Services::ServiceBatch().Add<Db::IPersistencyService>(store));
    write(*store);
    CrashProcess();
  }
  // The process quits: services are torn down and the preferences saved.
  void RestartProcess() {
    const int pollWait = PollWait();
    Platform::Engine::Current().Shutdown();
    ResetFramework();
    Platform::Engine::Reset();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(pollWait);
  }
  // The process ends without saving anything.
  void CrashProcess() {
    const int pollWait = PollWait();
    ResetFramework();
    Platform::Engine::Reset();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(pollWait);
  }
  // How long a frame waits for answers of a test's loopback server: a test's
  // setting, kept for the next process as its settings are.
  static int PollWait() { return Platform::Engine::Current().module<Platform::Http>().pollWaitMilliseconds(); }
  // True when some recorded framework log entry contains the text.
  bool Logged(const std::string& text) const {
    for (const auto& e : log->stack())
      if (e->message().find(text) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<Fw::Logger::Plugin::TestPlugin> log;

 private:
  Platform::ConsoleCapture quiet_;  // keeps the lifecycle lines out of the test output
};

}  // namespace AppTests
