/*
 * Gives the persistence tests an analytics double, an in-memory store and a fixture that can
 * imitate a clean quit or a crash. Tests steer the doubles through public fields, such as ready,
 * failReads and failWrites, and then inspect what they recorded. The fixture resets the engine,
 * the service locator and the logger around each test, and collects log entries in a plugin that
 * Logged and LoggedCount search. A restart inside a test resets the engine and the locator but
 * leaves the logger alone, so entries from before it still count.
 */
#pragma once
// Doubles and a fixture for the persistence tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/IDataStoreAdapter.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"

namespace PersistenceTests {

using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Database;
using TarvellGames::Framework::Services::Analytics::AnalyticsParameters;
using TarvellGames::Framework::Services::Analytics::IAnalyticsService;

// Records the events it is given; drops them (as the real service does) while not ready.
class RecordingAnalytics : public IAnalyticsService {
 public:
  struct Event {
    std::string name;
    AnalyticsParameters data;
  };
  explicit RecordingAnalytics(bool ready) : ready(ready) {}

  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  std::any CreateServerRevenueEvent(const std::string&, int, const std::optional<AnalyticsParameters>&) override {
    return {};
  }
  void TrackRevenue(int, const std::optional<AnalyticsParameters>&) override {}
  // The call is counted before the ready check, so a test can tell an event dropped here from one
  // that was not sent at all.
  void TrackEvent(const std::string& eventName, const std::optional<AnalyticsParameters>& eventData) override {
    ++calls;
    if (!ready) return;
    // Absent event data is recorded as an empty parameter set.
    events.push_back({eventName, eventData.value_or(AnalyticsParameters())});
  }
  void PublishEvent(std::shared_ptr<Analytics::AnalyticsImplementationEvent>) override {}
  void DestroyAnalyticsData() override {}
  bool IsReady() const override { return ready; }

  // Open to change, so a test can make a registered service ready halfway through.
  bool ready;
  int calls = 0;
  std::vector<Event> events;
};

// A shadow store in memory, with switches to fail.
class MemoryShadowStore : public IDataStoreAdapterFuture {
 public:
  // Sorted by key, so GetKeys returns the names in alphabetical order, not in the order of
  // writing.
  std::map<std::string, Value> rows;
  bool failReads = false;
  bool failWrites = false;
  // One entry for each successful write, repeats included. Remove and DeleteAll leave this history
  // as it is, and a test that edits rows directly adds nothing to it.
  std::vector<std::string> writes;

  std::string Name() const override { return "Memory"; }
  // Adds this store's own details to a report. The row count is taken at the time of the call, so
  // with just "score" stored memory_rows is "1".
  void FillPayloadForKey(const std::string& forKey, AnalyticsParameters& payload) override {
    payload.insert_or_assign("memory_rows", std::to_string(rows.size()));
    payload.insert_or_assign("memory_key", forKey);
  }
  void SetItem(const std::string& key, const Value& value) override { Write(key, value); }
  // The typed setters ignore the flush flag, as there is no disk behind the map; a flushed and an
  // unflushed write act alike.
  void SetFloat(const std::string& key, float v, bool) override { Write(key, Value(v)); }
  void SetLong(const std::string& key, int64_t v, bool) override { Write(key, Value(v)); }
  void SetInt(const std::string& key, int32_t v, bool) override { Write(key, Value(v)); }
  void SetString(const std::string& key, const std::string& v, bool) override { Write(key, Value(v)); }
  void SetBool(const std::string& key, bool v, bool) override { Write(key, Value(v)); }
  void Remove(const std::string& key) override { rows.erase(key); }
  void DeleteAll() override { rows.clear(); }
  std::vector<std::string> GetKeys() override {
    std::vector<std::string> k;
    for (auto& [key, v] : rows) k.push_back(key);
    return k;
  }
  // Nothing to save, but failWrites makes this step fail just as the writes do.
  void PersistData() override {
    if (failWrites) throw std::runtime_error("disk gone");
  }
  // Returns the row whatever its kind, unlike the typed getters, which give the default when the
  // kind differs.
  std::optional<Value> GetItem(const std::string& key, const std::optional<Value>& def) override {
    Read();
    auto it = rows.find(key);
    return it == rows.end() ? def : std::optional<Value>(it->second);
  }
  // Does not pass through Read, so it keeps answering while failReads is set; GetKeys does too.
  bool HasKey(const std::string& key) override { return rows.count(key) != 0; }
  float GetFloat(const std::string& key, float def) override { return Get<float>(key, def); }
  int64_t GetLong(const std::string& key, int64_t def) override { return Get<int64_t>(key, def); }
  int32_t GetInt(const std::string& key, int32_t def) override { return Get<int32_t>(key, def); }
  std::string GetString(const std::string& key, const std::string& def) override { return Get<std::string>(key, def); }
  bool GetBool(const std::string& key, bool def) override { return Get<bool>(key, def); }
  EventBroadcaster<std::string>& Broadcaster() override { return broadcaster_; }

 private:
  void Read() const {
    if (failReads) throw std::runtime_error("database is locked");
  }
  void Write(const std::string& key, Value v) {
    // Thrown before anything changes, so a failed write leaves both the history and the rows
    // untouched.
    if (failWrites) throw std::runtime_error("disk gone");
    writes.push_back(key);
    rows.insert_or_assign(key, std::move(v));
  }
  // Both a missing key and a row of another kind give the default. An int row "a" read as a string
  // yields the caller's string, without conversion.
  template <class T>
  T Get(const std::string& key, const T& def) const {
    Read();
    auto it = rows.find(key);
    if (it == rows.end()) return def;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return def;
  }
  EventBroadcaster<std::string> broadcaster_;
};

// A fresh engine, locator and logger per test, with the logger's entries recorded.
class PersistenceFixture : public Platform::Testing::EngineFixture {
 protected:
  // The engine comes up first, then the locator and logger are cleared of what an earlier test
  // left. The recording plugin is added last, because a logger reset after it would undo this
  // setup.
  void SetUp() override {
    EngineFixture::SetUp();
    ServiceLocator::ResetForTests();
    TarvellGames::Framework::Logger::TGLogger::ResetForTests();
    TarvellGames::Framework::Logger::TGLogger::SetFilterRule("*.verbose=1");
    TarvellGames::Framework::Logger::TGLogger::GetLogWriter("Setup");
    log = std::make_shared<TarvellGames::Framework::Logger::Plugin::TestPlugin>();
    TarvellGames::Framework::Logger::TGLogger::GetPluginContainer().AddPlugin(log);
  }
  // The locator and the logger are reset while the engine is still up; the base class takes that
  // down last.
  void TearDown() override {
    ServiceLocator::ResetForTests();
    TarvellGames::Framework::Logger::TGLogger::ResetForTests();
    EngineFixture::TearDown();
  }
  // A quit and a new process over the same data directory.
  void CleanRestart() {
    // Shutdown is the one step that Crash leaves out, and it is what lets unflushed values reach
    // the disk. It has to run before Reset discards the engine.
    Platform::Engine::Current().Shutdown();
    Platform::Engine::Reset();
    ServiceLocator::ResetForTests();
  }
  // The process ends without saving anything.
  void Crash() {
    Platform::Engine::Reset();
    ServiceLocator::ResetForTests();
  }
  // The test keeps the returned pointer to change ready and read events, while the locator serves
  // the same object to the code under test.
  std::shared_ptr<RecordingAnalytics> LoadAnalytics(bool ready) {
    auto analytics = std::make_shared<RecordingAnalytics>(ready);
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IAnalyticsService>(analytics));
    return analytics;
  }
  // True when some logger entry's message contains the text.
  bool Logged(const std::string& text) const {
    for (const auto& e : log->stack())
      if (e->BuildMessage().find(text) != std::string::npos) return true;
    return false;
  }
  int LoggedCount(const std::string& text) const {
    int n = 0;
    for (const auto& e : log->stack())
      if (e->BuildMessage().find(text) != std::string::npos) ++n;
    return n;
  }
  // Shared with the logger's plugin container, so entries can be read here while logging goes on.
  std::shared_ptr<TarvellGames::Framework::Logger::Plugin::TestPlugin> log;
};

}  // namespace PersistenceTests
