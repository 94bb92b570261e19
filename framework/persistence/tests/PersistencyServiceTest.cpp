/*
 * Tests PersistencyService as a cache in front of several stores: the first store is the primary
 * one, and later ones are shadow stores that receive the same writes and are compared on reads.
 * Boot builds the service over the platform preferences and loads it into the locator, which runs
 * the wake step that copies stored keys to the shadow. Tests then write, restart or crash, and
 * check the cache, each store, the listeners, the log and the analytics events. Shadow rows are
 * edited behind the service's back to create divergences, and a file size limit stands in for a
 * full disk.
 */
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/tests/PersistenceTestSupport.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/ResourceLimits.h"

namespace PersistenceTests {
namespace {

// A primary store that fails on the writes it is told to.
class FailingStore : public MemoryShadowStore {
 public:
  // Both switches start off, so the service can be loaded normally before a test turns one on.
  bool failBool = false;
  bool failItem = false;
  void SetBool(const std::string& key, bool v, bool flush) override {
    // Fails before the base class is reached, so the refused value leaves no row and no entry in
    // writes.
    if (failBool) throw std::runtime_error("no bools today");
    MemoryShadowStore::SetBool(key, v, flush);
  }
  void SetItem(const std::string& key, const Value& v) override {
    if (failItem) throw std::runtime_error("item refused");
    MemoryShadowStore::SetItem(key, v);
  }
};

// As a primary store, the memory store must not count as a shadow store.
class MemoryPrimary : public IDataStoreAdapter {
 public:
  // Hides the inner store's shadow interface, since this class derives from IDataStoreAdapter
  // alone. Every call is forwarded, so the failure switches of the inner store still work and the
  // test can keep steering it through its own pointer.
  explicit MemoryPrimary(std::shared_ptr<MemoryShadowStore> inner) : inner_(std::move(inner)) {}
  void SetItem(const std::string& k, const Value& v) override { inner_->SetItem(k, v); }
  void SetFloat(const std::string& k, float v, bool f) override { inner_->SetFloat(k, v, f); }
  void SetLong(const std::string& k, int64_t v, bool f) override { inner_->SetLong(k, v, f); }
  void SetInt(const std::string& k, int32_t v, bool f) override { inner_->SetInt(k, v, f); }
  void SetString(const std::string& k, const std::string& v, bool f) override { inner_->SetString(k, v, f); }
  void SetBool(const std::string& k, bool v, bool f) override { inner_->SetBool(k, v, f); }
  void Remove(const std::string& k) override { inner_->Remove(k); }
  void DeleteAll() override { inner_->DeleteAll(); }
  std::vector<std::string> GetKeys() override { return inner_->GetKeys(); }
  void PersistData() override { inner_->PersistData(); }
  std::optional<Value> GetItem(const std::string& k, const std::optional<Value>& d) override { return inner_->GetItem(k, d); }
  bool HasKey(const std::string& k) override { return inner_->HasKey(k); }
  float GetFloat(const std::string& k, float d) override { return inner_->GetFloat(k, d); }
  int64_t GetLong(const std::string& k, int64_t d) override { return inner_->GetLong(k, d); }
  int32_t GetInt(const std::string& k, int32_t d) override { return inner_->GetInt(k, d); }
  std::string GetString(const std::string& k, const std::string& d) override { return inner_->GetString(k, d); }
  bool GetBool(const std::string& k, bool d) override { return inner_->GetBool(k, d); }
  // Listeners added here land on the inner store's broadcaster; the wrapper has none of its own.
  EventBroadcaster<std::string>& Broadcaster() override { return inner_->Broadcaster(); }

 private:
  std::shared_ptr<MemoryShadowStore> inner_;
};

// Adds the service's start to the fixture. Calling Boot again after Crash or CleanRestart acts as
// the next run over the same data directory.
class PersistencyServiceTest : public PersistenceFixture {
 protected:
  // The bootstrap's wiring: platform preferences first, then the shadow store.
  std::shared_ptr<PersistencyService> Boot(std::shared_ptr<IDataStoreAdapter> shadow = nullptr) {
    // The order matters: the first store is the primary one, whose keys are copied to the others
    // at the start.
    std::vector<std::shared_ptr<IDataStoreAdapter>> stores = {std::make_shared<PlatformPrefsAdapter>(false, "")};
    if (shadow) stores.push_back(shadow);
    auto service = std::make_shared<PersistencyService>(stores);
    // Loading runs the service's start, including the sync, so its effects can be checked as soon
    // as Boot returns.
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(service));
    return service;
  }
};

TEST_F(PersistencyServiceTest, EveryKindIsWrittenToEveryStoreAndSurvivesARestart) {
  auto shadow = std::make_shared<MemoryShadowStore>();
  {
    auto db = Boot(shadow);
    EXPECT_TRUE(Logged("Syncing databases!"));
    EXPECT_TRUE(Logged("Databases set up and ready!"));
    db->SetInt("i", -3, true);
    db->SetLong("l", int64_t{1} << 40, true);
    db->SetFloat("f", 0.1f, true);
    db->SetBool("b", true, true);
    db->SetString("s", "hello \"world\"", true);
    // Five writes and no more: the data directory was empty at the start, so the sync had nothing
    // to copy, and each setter reached the shadow once.
    EXPECT_EQ(shadow->writes, (std::vector<std::string>{"i", "l", "f", "b", "s"}));
    EXPECT_EQ(std::get<int64_t>(shadow->rows.at("l")), int64_t{1} << 40);
    EXPECT_EQ(Platform::Preferences::GetInt("i", 0), -3);
  }
  Crash();  // every write was flushed
  auto shadowAfter = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadowAfter);
  EXPECT_EQ(db->GetInt("i", 0), -3);
  EXPECT_EQ(db->GetLong("l", 0), int64_t{1} << 40);
  EXPECT_EQ(db->GetFloat("f", 0), 0.1f);
  EXPECT_TRUE(db->GetBool("b", false));
  EXPECT_EQ(db->GetString("s", ""), "hello \"world\"");
  // The wake step copied every key into the shadow store, in the primary store's order.
  EXPECT_EQ(shadowAfter->writes, (std::vector<std::string>{"i", "f", "l", "s", "b"}));
  // The service lists its keys by kind (int, long, float, string, bool), which differs both from
  // the order of writing and from the primary store's order above.
  EXPECT_EQ(db->GetKeys(), (std::vector<std::string>{"i", "l", "f", "s", "b"}));
}

TEST_F(PersistencyServiceTest, WithoutFlushAValueSurvivesOnlyACleanQuit) {
  {
    auto db = Boot();
    db->SetInt("quiet", 5, false);
  }
  // The quit saves the value although it was written without a flush.
  CleanRestart();
  {
    auto db = Boot();
    EXPECT_EQ(db->GetInt("quiet", 0), 5);
    db->SetInt("unsaved", 1, false);
  }
  Crash();
  auto db = Boot();
  EXPECT_EQ(db->GetInt("quiet", 0), 5);
  // The crash loses just what was written after the last save; "quiet" was already on the disk
  // from the earlier quit.
  EXPECT_FALSE(db->HasKey("unsaved"));
}

TEST_F(PersistencyServiceTest, ListenersPerKeyAreToldOfEachWrite) {
  auto db = Boot();
  std::vector<std::string> seen;
  // The returned key is kept because removing the listener later takes both the name and this key.
  // The any_cast throws on another type, so the test also proves that a bool arrives as a bool.
  auto key = db->Broadcaster().AddListener(std::string("sfx_enabled"), [&](const std::string& k, const std::any& v) {
    seen.push_back(k + "=" + (std::any_cast<bool>(v) ? "on" : "off"));
  });
  db->Broadcaster().AddListener(std::string("volume"), [&](const std::string& k, const std::any& v) {
    seen.push_back(k + "=" + std::to_string(std::any_cast<float>(v)));
  });
  db->SetBool("sfx_enabled", false, true);
  // Nobody listens to this name, so it must not appear in the list.
  db->SetBool("music_enabled", true, true);
  db->SetBool("sfx_enabled", true, false);
  db->SetFloat("volume", 0.5f, false);
  // Removing a key and clearing the store tell the listeners nothing: the expected list holds the
  // three writes and no more.
  db->Remove("sfx_enabled");
  db->DeleteAll();
  EXPECT_EQ(seen, (std::vector<std::string>{"sfx_enabled=off", "sfx_enabled=on", "volume=0.500000"}));
  db->Broadcaster().RemoveListener(std::string("sfx_enabled"), key);
  db->SetBool("sfx_enabled", false, false);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(PersistencyServiceTest, KindsAndTheCache) {
  auto db = Boot();
  db->SetString("s", "1", false);
  EXPECT_EQ(db->GetInt("s", 7), 7);  // another kind: the default, no conversion
  EXPECT_TRUE(Logged("Key Type verification failed for s. Actual Type: System.String Wanted Type: System.Int32"));

  db->SetInt("two", 1, false);
  // A write of another kind does not replace the first one. The name now sits in two tables, which
  // is why GetKeys lists it twice.
  db->SetString("two", "later", false);
  EXPECT_TRUE(db->HasKey("two"));
  EXPECT_EQ(db->GetInt("two", 0), 1);  // the int table comes first
  // The typed read finds the int first and treats the string request as a mismatch, so "later"
  // stays out of reach while the int exists.
  EXPECT_EQ(db->GetString("two", "def"), "def");
  EXPECT_EQ(db->GetItem("two", std::nullopt), Value(int32_t{1}));
  const auto keys = db->GetKeys();
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "two"), 2);

  db->SetFloat("f", 0.1234567891f, false);
  EXPECT_EQ(db->GetFloat("f", 0), 0.1234568f);  // through the 7-digit text form
  db->SetFloat("nan", std::numeric_limits<float>::quiet_NaN(), false);
  EXPECT_TRUE(std::isnan(db->GetFloat("nan", 0)));

  // An untyped write is filed under the kind the value holds, so GetLong finds it.
  db->SetItem("item", Value(int64_t{5}));
  EXPECT_EQ(db->GetLong("item", 0), 5);
  // Removes the name from every kind at once. Were the string entry left behind, HasKey would
  // still be true.
  db->Remove("two");
  EXPECT_FALSE(db->HasKey("two"));
  EXPECT_EQ(db->GetInt("two", -1), -1);
  EXPECT_EQ(db->GetItem("two", Value(false)), Value(false));
}

TEST_F(PersistencyServiceTest, AFailingStoreDoesNotStopTheOthers) {
  auto failing = std::make_shared<FailingStore>();
  auto second = std::make_shared<MemoryShadowStore>();
  // The failing store is wrapped to act as the primary one; the plain memory store after it is the
  // shadow.
  auto db = std::make_shared<PersistencyService>(std::vector<std::shared_ptr<IDataStoreAdapter>>{
      std::make_shared<MemoryPrimary>(failing), second});
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(db));
  int told = 0;
  db->Broadcaster().AddListener(std::string("b"), [&](const std::string&, const std::any&) { ++told; });
  failing->failBool = true;
  // The primary store throws, yet the call returns normally: the failure is logged, and the cache,
  // the second store and the listener all get the value.
  db->SetBool("b", true, true);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(std::get<bool>(second->rows.at("b")));
  EXPECT_TRUE(db->GetBool("b", false));
  EXPECT_TRUE(Logged("Future adapter got exception while writing: 'no bools today' when execution a command. Adapter: "));

  // The untyped write is not guarded for a primary store: the failure reaches the caller.
  failing->failItem = true;
  int toldItem = 0;
  db->Broadcaster().AddListener(std::string("x"), [&](const std::string&, const std::any&) { ++toldItem; });
  // The primary store comes first and its exception ends the call, so neither the listener nor the
  // second store sees "x".
  EXPECT_THROW(db->SetItem("x", Value(1)), std::runtime_error);
  EXPECT_EQ(toldItem, 0);
  EXPECT_EQ(second->rows.count("x"), 0u);
}

TEST_F(PersistencyServiceTest, AFailingShadowStoreNeverStopsStartUpOrAWrite) {
  {
    auto db = Boot();
    db->SetInt("kept", 1, true);
  }
  Crash();
  auto shadow = std::make_shared<MemoryShadowStore>();
  // Both switches are set before Boot, because the sync itself has to meet the failure. There must
  // also be a stored key, "kept", or the sync would have nothing to write.
  shadow->failWrites = true;
  shadow->failReads = true;
  auto db = Boot(shadow);  // the wake step's sync writes into the failing shadow store
  ASSERT_TRUE(ServiceLocator::Instance().HasService<IPersistencyService>());
  // The comparison with the shadow fails and is logged, but the answer comes from the cache.
  EXPECT_EQ(db->GetInt("kept", 0), 1);
  db->SetString("more", "x", true);
  EXPECT_EQ(db->GetString("more", ""), "x");
  EXPECT_TRUE(Logged("Future adapter got exception while writing: 'disk gone'"));
  EXPECT_TRUE(Logged("Future adapter got exception while reading: 'database is locked'"));
  Crash();
  // The flushed write reached the preferences despite the failing shadow, so a start without any
  // shadow still finds it.
  EXPECT_EQ(Boot()->GetString("more", ""), "x");
}

TEST_F(PersistencyServiceTest, DisagreementsAreReportedOncePerKeyToAReadyAnalyticsService) {
  auto shadow = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadow);
  auto analytics = LoadAnalytics(true);
  db->SetInt("agreed", 10, false);
  EXPECT_EQ(db->GetInt("agreed", 0), 10);
  // Shows that a comparison alone sends nothing; an event needs a difference.
  EXPECT_TRUE(analytics->events.empty());  // they agree
  db->Remove("agreed");

  // The shadow store kept another value than the write gave it (a divergence
  // the next read after the write finds).
  db->SetInt("score", 10, false);
  // Edited directly in the map, past the service, so the service still holds 10 and has no notice
  // of the change.
  shadow->rows["score"] = Value(int32_t{11});
  EXPECT_EQ(db->GetInt("score", 0), 10);  // the cache still decides what is read
  ASSERT_EQ(analytics->events.size(), 1u);
  const auto& e = analytics->events[0];
  EXPECT_EQ(e.name, "data_adapter_inconsistency");
  const std::vector<std::pair<std::string, std::string>> payload(e.data.begin(), e.data.end());
  // The four general fields come first, then what the store adds in FillPayloadForKey. The row
  // count is 1 because "agreed" was removed before; without that it would be 2.
  EXPECT_EQ(payload, (std::vector<std::pair<std::string, std::string>>{{"adapter", "Memory"},
                                                                        {"storage_key", "score"},
                                                                        {"actual_data", "10"},
                                                                        {"actual_data_type", "System.Int32"},
                                                                        {"memory_rows", "1"},
                                                                        {"memory_key", "score"}}));
  // Once per key, whatever kind is read next; DeleteAll keeps the reported keys.
  db->GetInt("score", 0);
  db->GetLong("score", 0);
  db->DeleteAll();
  // After DeleteAll the cache is empty and the read gives 0 against the shadow's 12. That is a
  // difference, but the key was already reported, so the count stays at 1.
  shadow->rows["score"] = Value(int32_t{12});
  db->GetInt("score", 0);
  EXPECT_EQ(analytics->events.size(), 1u);

  // A key only the shadow store holds: reported with the caller's default.
  shadow->rows["orphan"] = Value(std::string("old"));
  // The cache has no such key, so the caller's default is both the answer and the value compared
  // with the shadow's "old".
  EXPECT_EQ(db->GetString("orphan", "none yet"), "none yet");
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(analytics->events[1].data.at("actual_data"), "none yet");
  EXPECT_EQ(analytics->events[1].data.at("actual_data_type"), "System.String");

  // Nothing anywhere: the default agrees with itself.
  db->GetBool("nowhere", true);
  // Another kind than cached: the default at once, without comparing.
  db->SetString("typed", "t", false);
  // The shadow row differs from the cached string, so a comparison would report it. The kind check
  // returns first, and the count stays at 2.
  shadow->rows["typed"] = Value(int32_t{1});
  db->GetInt("typed", 0);
  EXPECT_EQ(analytics->events.size(), 2u);
}

TEST_F(PersistencyServiceTest, FloatsAgreeWithinTheTolerance) {
  auto shadow = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadow);
  auto analytics = LoadAnalytics(true);
  db->SetFloat("near", 1000.0f, false);
  // The difference is 0.0005 on 1000, or five parts in ten million, which lies inside the
  // tolerance.
  shadow->rows["near"] = Value(1000.0005f);  // within a millionth
  db->GetFloat("near", 0);
  db->SetFloat("zero", 0.0f, false);
  // Next to zero a purely relative tolerance would fail, since any nonzero value is wholly
  // different from 0. A few of the smallest float steps must pass as equal all the same.
  shadow->rows["zero"] = Value(std::numeric_limits<float>::denorm_min() * 7);
  db->GetFloat("zero", 0);
  EXPECT_TRUE(analytics->events.empty());
  db->SetFloat("far", 1000.0f, false);
  // Here the difference is 0.01 on 1000, about one part in a hundred thousand and ten times too
  // much.
  shadow->rows["far"] = Value(1000.01f);
  db->GetFloat("far", 0);
  ASSERT_EQ(analytics->events.size(), 1u);
  // The report carries the cached value in its text form, not the shadow's 1000.01.
  EXPECT_EQ(analytics->events[0].data.at("actual_data"), "1000");
  EXPECT_EQ(analytics->events[0].data.at("actual_data_type"), "System.Single");
}

TEST_F(PersistencyServiceTest, AReportThatReachedNoReadyServiceIsSentLater) {
  auto shadow = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadow);
  // Present in the shadow alone, so each read of the default 0 disagrees with 1 until the report
  // has gone out.
  shadow->rows["k"] = Value(int32_t{1});
  db->GetInt("k", 0);  // no analytics service yet
  auto analytics = LoadAnalytics(false);
  db->GetInt("k", 0);  // registered but not ready
  // The service asks IsReady before sending. Had it called TrackEvent anyway, the double would
  // have dropped the event but counted the call.
  EXPECT_EQ(analytics->calls, 0);
  analytics->ready = true;
  // The first read after the service becomes ready sends the waiting report; the second must not
  // send it again.
  db->GetInt("k", 0);
  db->GetInt("k", 0);
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].data.at("storage_key"), "k");
}

TEST_F(PersistencyServiceTest, WithoutAShadowStoreNothingIsCompared) {
  auto db = Boot();
  auto analytics = LoadAnalytics(true);
  db->GetInt("a", 1);
  db->SetInt("a", 2, false);
  db->GetInt("a", 1);
  // Counts calls rather than events, so even an event without effect would show up.
  EXPECT_EQ(analytics->calls, 0);
}

TEST_F(PersistencyServiceTest, AddingAndRemovingStoresSyncs) {
  auto db = Boot();
  db->SetInt("a", 1, false);
  auto late = std::make_shared<MemoryShadowStore>();
  // Adding a store to a running service copies the existing keys into it, although "a" was written
  // before the store was known and without a flush.
  db->AddDatabase(late);
  db->AddDatabase(late);  // the same store once
  EXPECT_EQ(std::get<int32_t>(late->rows.at("a")), 1);
  db->SetInt("b", 2, false);
  EXPECT_EQ(late->rows.count("b"), 1u);
  // One removal is enough to stop the writes, even though the store was added twice. The rows it
  // already received are not checked here.
  db->RemoveDatabase(late);
  db->SetInt("c", 3, false);
  EXPECT_EQ(late->rows.count("c"), 0u);
}

TEST_F(PersistencyServiceTest, ASaveThatFailsReachesTheCallerAndTheValuesGoOutWithTheNextSave) {
  auto db = Boot();
  db->SetInt("level", 1, true);
  int told = 0;
  db->Broadcaster().AddListener(std::string("story"), [&](const std::string&, const std::any&) { ++told; });
  // Set up before the first failing save, so that the platform's error line is caught.
  Platform::ConsoleCapture console;
  {
    // The limit ends with this block. The 2000 characters cannot fit into 256 bytes, so any save
    // that includes them fails.
    Platform::Testing::FileSizeLimit fullDisk(256);
    // Each durable step reports the failure; the value is in the cache all the same.
    EXPECT_THROW(db->SetString("story", std::string(2000, 's'), true), PersistenceError);
    // The exception comes after the cache and the listeners have been updated, so a caller that
    // catches it must not assume the write was undone.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(db->GetString("story", "").size(), 2000u);
    EXPECT_THROW(db->PersistData(), PersistenceError);
    // A small value fails too, because the save still has to carry the long string that is
    // waiting.
    EXPECT_THROW(db->SetInt("level", 2, true), PersistenceError);
    db->SetInt("unflushed", 3, false);  // asks for nothing durable
  }
  EXPECT_TRUE(console.Contains("could not save", Platform::LogType::Error));
  EXPECT_TRUE(Logged("A write was not saved"));
  // Three saves were tried: the string, PersistData and the second level. The unflushed write
  // tried none.
  EXPECT_EQ(Platform::Preferences::failedSaves(), 3);
  // The limit is already gone, but a crash makes no further save, so the waiting values are lost
  // and the disk keeps level 1.
  Crash();
  EXPECT_EQ(Boot()->GetInt("level", 0), 1) << "nothing of the failed saves is on the disk";
  EXPECT_FALSE(Boot()->HasKey("story"));
}

TEST_F(PersistencyServiceTest, TheValuesOfAFailedSaveAreWrittenByTheNextOne) {
  auto db = Boot();
  {
    Platform::Testing::FileSizeLimit fullDisk(64);
    EXPECT_THROW(db->SetString("story", std::string(500, 's'), true), PersistenceError);
  }
  // Flushes a different key with the limit lifted; this save also takes along the string that
  // failed before. The crash that follows proves that it was written.
  db->SetInt("later", 1, true);
  Crash();
  auto after = Boot();
  EXPECT_EQ(after->GetString("story", "").size(), 500u);
  EXPECT_EQ(after->GetInt("later", 0), 1);
}

TEST_F(PersistencyServiceTest, StartingOnAFullDiskStillLoadsTheService) {
  {
    auto db = Boot();
    db->SetInt("kept", 4, true);
  }
  Crash();
  Platform::Preferences::SetInt("written beside the service", 1);  // so that the start has something to save
  // Stays in force until the test body ends, so it covers the whole start. The value on the disk
  // can still be read, since just the size of written files is limited.
  Platform::Testing::FileSizeLimit fullDisk(16);
  auto db = Boot();
  ASSERT_TRUE(ServiceLocator::Instance().HasService<IPersistencyService>());
  EXPECT_EQ(db->GetInt("kept", 0), 4);
  // The failed save is logged instead of thrown, which is why the service is still registered.
  EXPECT_TRUE(Logged("could not be saved while syncing"));
}

TEST_F(PersistencyServiceTest, DeleteAllIsOnTheDiskWhenItReturns) {
  auto db = Boot();
  for (int i = 0; i < 5; ++i) db->SetInt("k" + std::to_string(i), i, true);
  // Left unflushed, so the test covers a value waiting in memory as well as the five already on
  // the disk.
  db->SetString("name", "Ann", false);
  db->DeleteAll();
  Crash();  // no quit, no save
  auto after = Boot();
  EXPECT_TRUE(after->GetKeys().empty());
  EXPECT_FALSE(after->HasKey("k1"));
  EXPECT_FALSE(after->HasKey("name"));
  // Nor does an earlier version of the file bring them back.
  EXPECT_FALSE(std::filesystem::exists(Platform::Preferences::filePath().string() +
                                       Platform::Preferences::kPreviousSuffix));
}

TEST_F(PersistencyServiceTest, ReadsAfterTheFirstComparisonTouchOnlyTheCache) {
  auto shadow = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadow);
  auto analytics = LoadAnalytics(true);
  db->SetString("player", "{}", false);
  EXPECT_EQ(db->GetString("player", ""), "{}");  // compared once: they agree
  // From here on a read that touched the shadow would leave a log entry, which makes an unwanted
  // access visible.
  shadow->failReads = true;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(db->GetString("player", ""), "{}");
  EXPECT_FALSE(Logged("Future adapter got exception while reading"));
  // A write makes the next read compare again.
  db->SetString("player", "{\"a\":1}", false);
  db->GetString("player", "");
  EXPECT_TRUE(Logged("Future adapter got exception while reading"));
  // A comparison that could not be made does not count as a divergence, so nothing is reported.
  EXPECT_TRUE(analytics->events.empty());
}

// Writes over a cached value, of every kind, each read twice (the first read
// compares with the shadow store, the second comes from the cache alone): both
// give the newest value, a float through its 7-digit text.
TEST_F(PersistencyServiceTest, EveryReadOfARewrittenKeyGivesItsNewestValue) {
  auto db = Boot(std::make_shared<MemoryShadowStore>());
  const std::string longText(3000, 'w');
  // Each pair holds what is written and what a typed read must return. They differ for floats:
  // 12345678 has eight digits, becomes "1.234568E+07" and reads back as 12345680.
  const std::vector<std::pair<Value, Value>> writes = {
      {Value(1.0f), Value(1.0f)},
      {Value(0.1234567891f), Value(0.1234568f)},
      {Value(12345678.0f), Value(12345680.0f)},
      {Value(std::string("short")), Value(std::string("short"))},
      {Value(longText), Value(longText)},
      {Value(std::string("s")), Value(std::string("s"))},
      {Value(int32_t{7}), Value(int32_t{7})},
      {Value(int32_t{-7}), Value(int32_t{-7})},
      {Value(int64_t{1} << 40), Value(int64_t{1} << 40)},
      {Value(true), Value(true)},
      {Value(false), Value(false)},
  };
  for (const auto& [written, read] : writes) {
    // The key is made from the kind, so values of one kind overwrite each other: the key for ints
    // goes from 7 to -7. A stale cache entry would then show as the older value.
    const std::string key = std::string("k") + TypeName(KindOf(written));
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The second pass writes the same value again, so a rewrite without a change is covered
          // too.
          for (int pass = 0; pass < 2; ++pass) {
            if constexpr (std::is_same_v<T, float>) {
              db->SetFloat(key, v, false);
              EXPECT_EQ(db->GetFloat(key, -1.0f), std::get<float>(read));
              EXPECT_EQ(db->GetFloat(key, -1.0f), std::get<float>(read));
            } else if constexpr (std::is_same_v<T, std::string>) {
              db->SetString(key, v, false);
              EXPECT_EQ(db->GetString(key, "def"), std::get<std::string>(read));
              EXPECT_EQ(db->GetString(key, "def"), std::get<std::string>(read));
            } else if constexpr (std::is_same_v<T, int32_t>) {
              db->SetInt(key, v, false);
              EXPECT_EQ(db->GetInt(key, 0), std::get<int32_t>(read));
              EXPECT_EQ(db->GetInt(key, 0), std::get<int32_t>(read));
            } else if constexpr (std::is_same_v<T, int64_t>) {
              db->SetLong(key, v, false);
              EXPECT_EQ(db->GetLong(key, 0), std::get<int64_t>(read));
              EXPECT_EQ(db->GetLong(key, 0), std::get<int64_t>(read));
            } else {
              db->SetBool(key, v, false);
              // The default is the opposite of the written value, so falling back to it cannot
              // pass as a correct read.
              EXPECT_EQ(db->GetBool(key, !v), std::get<bool>(read));
              EXPECT_EQ(db->GetBool(key, !v), std::get<bool>(read));
            }
          }
          // The untyped read is expected to give the float exactly as written, 12345678 and not
          // the rounded 12345680 of GetFloat.
          EXPECT_EQ(db->GetItem(key, std::nullopt), written) << key;
        },
        written);
  }
  // A read of another kind than the key holds stays the default, also from the cache.
  EXPECT_EQ(db->GetInt(std::string("k") + TypeName(ValueKind::Float), 5), 5);
  EXPECT_EQ(db->GetFloat(std::string("k") + TypeName(ValueKind::Text), 0.5f), 0.5f);
  // The shadow received every write as well, so no read may have logged a difference.
  EXPECT_FALSE(Logged("disagree"));
}

TEST_F(PersistencyServiceTest, ADivergenceFoundAtTheStartIsReported) {
  {
    auto db = Boot();
    db->SetInt("gold", 5, true);
  }
  Crash();
  auto shadow = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadow);  // the wake step mirrors the stored keys
  auto analytics = LoadAnalytics(true);
  // Set after Boot, because the sync has just written 5 into this row and would have replaced an
  // earlier 6.
  shadow->rows["gold"] = Value(int32_t{6});  // what an older shadow file held
  // No write happened in this run, so a key loaded from the disk must also be compared on its
  // first read.
  EXPECT_EQ(db->GetInt("gold", 0), 5);
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].data.at("storage_key"), "gold");
}

TEST_F(PersistencyServiceTest, AKeyThePrimaryStoreCannotHoldIsRefusedBeforeAnythingIsKept) {
  auto shadow = std::make_shared<MemoryShadowStore>();
  auto db = Boot(shadow);
  int told = 0;
  db->Broadcaster().AddListener(std::string("a||b"), [&](const std::string&, const std::any&) { ++told; });
  // Both flush settings are tried, because the refusal must not wait for a save: an unflushed
  // write has to throw just as a flushed one does.
  for (const bool flush : {false, true}) {
    EXPECT_THROW(db->SetString("a||b", "kept?", flush), std::invalid_argument);
    EXPECT_THROW(db->SetInt("a||b", 1, flush), std::invalid_argument);
  }
  EXPECT_THROW(db->SetItem("a||b", Value(true)), std::invalid_argument);
  // The refusal comes before the cache, the shadow store and the listeners are touched. Otherwise
  // the value could be read during this run and be gone in the next.
  EXPECT_FALSE(db->HasKey("a||b"));
  EXPECT_EQ(db->GetString("a||b", "<def>"), "<def>");
  EXPECT_EQ(shadow->rows.count("a||b"), 0u);
  EXPECT_EQ(told, 0);
}

TEST_F(PersistencyServiceTest, TheEndOfTheServiceKeepsWhatWasWrittenBesideIt) {
  Platform::Preferences::SetInt("OpenGameCount", 1);
  // Puts the first count on the disk, so that the final check can tell a newly saved 2 from the
  // old 1.
  ASSERT_TRUE(Platform::Preferences::Save());
  auto db = Boot(std::make_shared<MemoryShadowStore>());
  db->SetInt("level", 1, true);
  // During the run: one value straight into the platform store, one of the service's own changed there too.
  Platform::Preferences::SetInt("OpenGameCount", 2);
  Platform::Preferences::SetInt("level", 7);
  // Ending the service must not write its cache back: its cached level is still 1 and would
  // overwrite the 7 set beside it.
  db->Destroy();
  EXPECT_EQ(Platform::Preferences::GetInt("OpenGameCount"), 2);
  EXPECT_EQ(Platform::Preferences::GetInt("level"), 7);
  Crash();
  // A crash saves nothing, so finding 2 here means that Destroy had already put the preferences on
  // the disk.
  EXPECT_EQ(Platform::Preferences::GetInt("OpenGameCount"), 2);
}

}  // namespace
}  // namespace PersistenceTests
