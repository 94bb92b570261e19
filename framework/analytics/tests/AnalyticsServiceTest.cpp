/*
 * Puts AnalyticsService and its adapters through loading, event calls and shutdown, with doubles
 * for the services they depend on. A test writes the context, hands the service a list of adapters
 * and lets Load take it through the service locator, which wakes and starts it. RecordingAdapter
 * notes its calls in a shared list and TestPlugin collects the log lines, and the assertions
 * compare both. Context, logger and locator are shared by the whole process, so the fixture resets
 * them around each test, and some tests reset them again between two services.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/analytics/remote/RemoteSdkService.h"
#include "framework/analytics/service/AnalyticsService.h"
#include "framework/analytics/service/AttributionAdIdEvent.h"
#include "framework/analytics/service/AttributionAdapter.h"
#include "framework/analytics/service/MockAnalyticsAdapter.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "framework/core/context/Context.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Framework;
using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Analytics;
using Core::TGEnvironment;
using Keys = AnalyticsServiceConsts::Context;

namespace {

// The persistency service as the analytics service needs it: present. Nothing is stored.
class PersistencyDouble : public Database::IPersistencyService {
 public:
  // The analytics service needs an object of this type to be injected before it can load, so the
  // life cycle calls and the writes can do nothing.
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  EventBroadcaster<std::string>& Broadcaster() override { return broadcaster; }
  void SetFloat(const std::string&, float, bool) override {}
  void SetLong(const std::string&, int64_t, bool) override {}
  void SetInt(const std::string&, int32_t, bool) override {}
  void SetString(const std::string&, const std::string&, bool) override {}
  void SetBool(const std::string&, bool, bool) override {}
  void Remove(const std::string&) override {}
  void DeleteAll() override {}
  std::vector<std::string> GetKeys() override { return {}; }
  void PersistData() override {}
  bool HasKey(const std::string&) override { return false; }
  // Reads give back the caller's default, as a store without keys would; HasKey returns false to
  // match.
  float GetFloat(const std::string&, float def) override { return def; }
  int64_t GetLong(const std::string&, int64_t def) override { return def; }
  int32_t GetInt(const std::string&, int32_t def) override { return def; }
  std::string GetString(const std::string&, const std::string& def) override { return def; }
  bool GetBool(const std::string&, bool def) override { return def; }
  // Broadcaster() returns a reference to this member, so a listener's registration lasts as long
  // as the double.
  EventBroadcaster<std::string> broadcaster;
};

// The user id and the IDFA are fixed texts that the configuration test looks for in the SDK
// adapter's config. The remaining calls return neutral values.
class UserDouble : public User::IUserService {
 public:
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  std::string GetUserID() override { return "user-1"; }
  std::string GetIDFA() override { return "idfa-1"; }
  bool IsFirstInstall() override { return false; }
  std::string GetDeviceID() override { return ""; }
};

// An adapter that records every call it gets, as "<id>.<call>[:args]".
class RecordingAdapter : public AbstractAnalyticsAdapter {
 public:
  // Adapters built with the same log write into one list, which makes the order between adapters
  // visible, for example "A.Start" before "B.Start".
  RecordingAdapter(std::string id, bool readyOnStart, std::shared_ptr<std::vector<std::string>> log)
      : id_(std::move(id)), readyOnStart_(readyOnStart), log_(std::move(log)) {}

  // The overrides do not call the base class, so the list shows what the service asked for and
  // nothing that an adapter does by itself.
  void Awake() override { Note("Awake"); }
  void Start() override {
    Note("Start");
    // Readiness is decided here and not in the constructor, so an adapter that was never started
    // does not count as ready.
    isReady = readyOnStart_;
  }
  void Destroy() override { Note("Destroy"); }
  std::any CreateServerRevenueEvent(int amount, const std::optional<AnalyticsParameters>&) override {
    Note("Revenue record:" + std::to_string(amount));
    // The record names the adapter and the amount, such as "B:3", so a test can tell which adapter
    // made it. It is held as a std::string, and std::any_cast must ask for exactly that type.
    return std::any(id_ + ":" + std::to_string(amount));
  }
  void TrackRevenue(int amount, const std::optional<AnalyticsParameters>& p) override {
    Note("TrackRevenue:" + std::to_string(amount) + Params(p));
  }
  void TrackEvent(const std::string& name, const std::optional<AnalyticsParameters>& p) override {
    Note("TrackEvent:" + name + Params(p));
  }
  void AddConfigFromContext(const std::string& key, std::function<std::string()> f) override {
    // The function is called at once, so the list holds its value and the test sees that the right
    // function was passed on.
    Note("AddConfig:" + key + "=" + f());
  }
  void RemoveConfigFromContext(const std::string& key) override { Note("RemoveConfig:" + key); }
  std::string GetImplementationId() override { return id_; }
  void DestroyAnalyticsData() override { Note("DestroyData"); }

  // The configuration read, opened for tests.
  using AbstractAnalyticsAdapter::SetConfigEnumFromContext;
  using AbstractAnalyticsAdapter::SetConfigFromContext;

 private:
  void Note(const std::string& what) { log_->push_back(id_ + "." + what); }
  static std::string Params(const std::optional<AnalyticsParameters>& p) {
    // "(none)" marks parameters that were not given, as distinct from "()" for a list that is
    // given but empty.
    if (!p) return "(none)";
    std::string out = "(";
    // The pairs are written in the order in which the container yields them. The test with "level"
    // before "crop" therefore also checks that parameters keep the order they were written in.
    for (const auto& [k, v] : *p) out += k + "=" + v + ";";
    return out + ")";
  }
  std::string id_;
  bool readyOnStart_;
  std::shared_ptr<std::vector<std::string>> log_;
};

class AnalyticsServiceTest : public Platform::Testing::EngineFixture {
 protected:
  // The resets come before the plugin and the context are set up, because they would otherwise
  // wipe out what this function adds.
  void SetUp() override {
    EngineFixture::SetUp();
    ServiceLocator::ResetForTests();
    Logger::TGLogger::ResetForTests();
    Core::TGErrorRepository::ResetForTests();
    Context::Context::Destroy();
    plugin = std::make_shared<Logger::Plugin::TestPlugin>();
    Logger::TGLogger::GetPluginContainer().AddPlugin(plugin);
    // The application id is the value the event SDK adapter requires, so by default its
    // configuration can be read. Later builders for the same context add to it.
    Context::ContextBuilder::Create().BeginContext(Keys::NAME).PutData(Keys::KEY__APPLICATION_ID, "sowmerea");
  }
  void TearDown() override {
    ServiceLocator::ResetForTests();
    Logger::TGLogger::ResetForTests();
    Context::Context::Destroy();
    EngineFixture::TearDown();
  }

  // Loads the persistency double and the service, as the bootstrap does.
  void Load(const std::shared_ptr<AnalyticsService>& service) {
    // Both services go into one batch, since loading the analytics service without a persistency
    // service fails with an exception.
    ServiceLocator::Instance().LoadServices(ServiceBatch()
                                                .Add<Database::IPersistencyService>(std::make_shared<PersistencyDouble>())
                                                .Add<IAnalyticsService>(service));
  }
  std::shared_ptr<RecordingAdapter> Recording(const std::string& id, bool ready = true) {
    return std::make_shared<RecordingAdapter>(id, ready, calls);
  }
  // The whole message must be equal, so a line with one more word is not counted. The overload
  // below also demands the level.
  int Count(const std::string& message) const {
    int n = 0;
    for (const auto& e : plugin->stack())
      if (e->message() == message) ++n;
    return n;
  }
  int Count(const std::string& message, Logger::LogLevel level) const {
    int n = 0;
    for (const auto& e : plugin->stack())
      if (e->message() == message && e->logLevel() == level) ++n;
    return n;
  }

  std::shared_ptr<Logger::Plugin::TestPlugin> plugin;
  // The list is shared with the adapters and lives for the whole test; a test clears it to look at
  // one phase alone.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
};

const std::string kNotReady =
    "You cannot use this service, because it is not ready. Please make sure that is properly booted.";

// The application id is in the context, so the configuration can be read, and it is the SDK's own
// construction that fails in this engine. The service is then not ready as a whole, and each event
// call is refused with a log line.
TEST_F(AnalyticsServiceTest, DefaultAdaptersNeverBecomeReadySoEveryEventIsRefused) {
  auto service = std::make_shared<AnalyticsService>();
  ASSERT_EQ(service->implementations().size(), 2u);
  EXPECT_EQ(service->implementations()[0]->GetImplementationId(), "TarvellAnalytics");
  EXPECT_EQ(service->implementations()[1]->GetImplementationId(), "Attribution");
  Load(service);

  auto analytics = ServiceLocator::Instance().GetService<IAnalyticsService>();
  EXPECT_FALSE(analytics->IsReady());
  // The start ends at the first adapter that is not ready, so exactly one such line appears and
  // the second adapter is never asked.
  EXPECT_EQ(Count("'TarvellAnalytics' AnalyticsAdapter is not ready. Please check the Config.",
                  Logger::LogLevel::Critical),
            1);
  EXPECT_EQ(Count("'Attribution' AnalyticsAdapter is not ready. Please check the Config."), 0)
      << "the adapters behind the first one that is not ready are not started";

  int published = 0;
  Platform::Subscription sub =
      service->implementationEventDelegate().Subscribe([&](std::shared_ptr<AnalyticsImplementationEvent>) { ++published; });
  analytics->TrackEvent("ui", AnalyticsParameters{{"control", "play"}, {"screen", "hud"}});
  analytics->TrackEvent("event_day_7", std::nullopt);
  analytics->TrackRevenue(99, std::nullopt);
  analytics->PublishEvent(std::make_shared<AttributionAdIdEvent>("ad"));
  // Two events, one revenue and one published event make four refusals. The subscriber above stays
  // at zero because the refusal comes before the event is handed out.
  EXPECT_EQ(Count(kNotReady, Logger::LogLevel::Critical), 4);
  EXPECT_EQ(published, 0);

  // Payload additions need no readiness: they land in the event SDK's configuration.
  service->AddConfigFromContext("test_key", [] { return std::string("first"); });
  // The same key again replaces the function, so one entry with the value "second" remains.
  // Removing a key that does not exist changes nothing.
  service->AddConfigFromContext("test_key", [] { return std::string("second"); });
  service->RemoveConfigFromContext("absent_key");
  auto sdk = std::dynamic_pointer_cast<TarvellAnalyticsAdapter>(service->GetImplementationById("TarvellAnalytics"));
  ASSERT_TRUE(sdk);
  ASSERT_EQ(sdk->config.PayloadAdditions.size(), 1u);
  EXPECT_EQ(sdk->config.PayloadAdditions.at("test_key")(), "second");
  service->RemoveConfigFromContext("test_key");
  EXPECT_TRUE(sdk->config.PayloadAdditions.empty());
  // The count is still four, so adding and removing payload additions did not go through the
  // readiness check.
  EXPECT_EQ(Count(kNotReady), 4);
}

// Each call reaches A before B, and one call is finished for both adapters before the next begins.
TEST_F(AnalyticsServiceTest, ReadyAdaptersGetEveryCallInListOrder) {
  auto service = std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<IAnalyticsAdapter>>{
      Recording("A"), Recording("B")});
  Load(service);
  ASSERT_TRUE(service->IsReady());
  // Both adapters are woken before either is started, so an adapter can rely on the others having
  // been woken when its start step runs.
  EXPECT_EQ(*calls, (std::vector<std::string>{"A.Awake", "B.Awake", "A.Start", "B.Start"}));
  calls->clear();

  std::vector<std::string> published;
  Platform::Subscription sub = service->implementationEventDelegate().Subscribe(
      [&](std::shared_ptr<AnalyticsImplementationEvent> e) { published.push_back(e->type); });
  service->TrackEvent("merge", AnalyticsParameters{{"level", "2"}, {"crop", "wheat"}});
  service->TrackEvent("event_day_7", std::nullopt);
  service->TrackRevenue(5, AnalyticsParameters{{"isoCurrencyCode", "EUR"}});
  service->PublishEvent(std::make_shared<AttributionAdIdEvent>("ad-7"));
  service->AddConfigFromContext("ab", [] { return std::string("v"); });
  service->RemoveConfigFromContext("ab");
  // The published event is missing from this list: it goes to subscribers of the delegate and not
  // to the adapters' methods. The parameters appear in the order in which they were written.
  EXPECT_EQ(*calls, (std::vector<std::string>{
                        "A.TrackEvent:merge(level=2;crop=wheat;)", "B.TrackEvent:merge(level=2;crop=wheat;)",
                        "A.TrackEvent:event_day_7(none)", "B.TrackEvent:event_day_7(none)",
                        "A.TrackRevenue:5(isoCurrencyCode=EUR;)", "B.TrackRevenue:5(isoCurrencyCode=EUR;)",
                        "A.AddConfig:ab=v", "B.AddConfig:ab=v", "A.RemoveConfig:ab", "B.RemoveConfig:ab"}));
  EXPECT_EQ(published, std::vector<std::string>{"AttributionAdIdEvent"});
  EXPECT_EQ(Count(kNotReady), 0);

  calls->clear();
  // Destroying the locator ends the service, which passes the call to its adapters in list order
  // too.
  ServiceLocator::Instance().Destroy();
  EXPECT_EQ(*calls, (std::vector<std::string>{"A.Destroy", "B.Destroy"}));
}

// A is ready, B is not, and C comes after B. C is woken but never started, so its readiness plays
// no part.
TEST_F(AnalyticsServiceTest, StartStopsAtTheFirstAdapterThatIsNotReady) {
  auto service = std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<IAnalyticsAdapter>>{
      Recording("A"), Recording("B", false), Recording("C")});
  Load(service);
  EXPECT_FALSE(service->IsReady());
  EXPECT_EQ(*calls, (std::vector<std::string>{"A.Awake", "B.Awake", "C.Awake", "A.Start", "B.Start"}));
  EXPECT_EQ(Count("'B' AnalyticsAdapter is not ready. Please check the Config."), 1);
  calls->clear();
  service->TrackEvent("x", std::nullopt);
  // One adapter that is not ready closes the whole service: even A, which did start, gets no
  // event.
  EXPECT_TRUE(calls->empty());
  EXPECT_EQ(Count(kNotReady), 1);
}

// With an empty list no adapter can fail, so the service is ready and an event simply goes
// nowhere, without a log line.
TEST_F(AnalyticsServiceTest, EmptyListIsReadyAtOnceAndOnlyTheMockIsReadyToo) {
  auto empty = std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<IAnalyticsAdapter>>{});
  Load(empty);
  EXPECT_TRUE(empty->IsReady());
  empty->TrackEvent("x", std::nullopt);
  EXPECT_EQ(Count(kNotReady), 0);

  // The locator is reset so that the second service can be loaded in place of the first. The
  // logger keeps its lines, so the counts below run over both halves.
  ServiceLocator::ResetForTests();
  auto mock = std::make_shared<AnalyticsService>(
      std::vector<std::shared_ptr<IAnalyticsAdapter>>{std::make_shared<MockAnalyticsAdapter>()});
  Load(mock);
  EXPECT_TRUE(mock->IsReady());
  mock->TrackEvent("harvest", AnalyticsParameters{{"wheat", "3"}});
  mock->TrackRevenue(7, std::nullopt);
  // The mock logs the request but has no record to give, so the result is an empty std::any.
  EXPECT_FALSE(mock->CreateServerRevenueEvent("Mock", 8, std::nullopt).has_value());
  mock->AddConfigFromContext("k", [] { return std::string("v"); });
  mock->RemoveConfigFromContext("k");
  mock->DestroyAnalyticsData();
  // The service is destroyed before the lines are counted, because the last expected line is
  // written only then.
  ServiceLocator::Instance().Destroy();
  for (const char* line : {"Mock Analytics starting.", "Tracking Event: harvest", "Tracking Revenue: 7",
                           "Creating Server Revenue Event: 8", "Adding config from context: k",
                           "Removing config from context: k", "Destroy Analytics Data called...",
                           "Mock Analytics destroying."}) {
    // Exactly one line for each call, at the Custom level, shows that the mock neither skips nor
    // repeats a call.
    EXPECT_EQ(Count(line, Logger::LogLevel::Custom), 1) << line;
  }
  // The loop looks for the one line whose presence was checked just above, so the checks on colour
  // and category do run.
  for (const auto& e : plugin->stack())
    if (e->message() == "Tracking Event: harvest") {
      EXPECT_EQ(e->color(), Logger::TGLogger::DEFAULT_MOCK_LOG_COLOR);
      EXPECT_EQ(e->category().GetName(), "MockAnalyticsAdapter");
    }
}

// Neither adapter is ready, and B was not even started, yet B still makes the record: this call
// goes by id and does not ask for readiness.
TEST_F(AnalyticsServiceTest, ServerRevenueRecordComesFromTheAdapterWithThatId) {
  auto service = std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<IAnalyticsAdapter>>{
      Recording("A", false), Recording("B", false)});
  Load(service);
  ASSERT_FALSE(service->IsReady());
  const size_t linesBefore = plugin->stack().size();
  // An empty id and an unknown id both give an empty result, and the number of log lines is
  // compared to show that neither is reported.
  EXPECT_FALSE(service->CreateServerRevenueEvent("", 3, std::nullopt).has_value());
  EXPECT_FALSE(service->CreateServerRevenueEvent("nobody", 3, std::nullopt).has_value());
  EXPECT_EQ(plugin->stack().size(), linesBefore) << "no log line for either";
  const std::any record = service->CreateServerRevenueEvent("B", 3, std::nullopt);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(std::any_cast<std::string>(record), "B:3");
  EXPECT_EQ(service->GetImplementationById("A"), service->implementations()[0]);
  EXPECT_EQ(service->GetImplementationById("Z"), nullptr);
}

// The default list deletes the event SDK's files on the device, even when it never ran.
TEST_F(AnalyticsServiceTest, DestroyingAnalyticsDataRemovesTheSdkFilesWithoutReadiness) {
  // The files are created by hand, as if an earlier process had left them. The second file type,
  // preferences.json, belongs to someone else and must survive.
  const std::filesystem::path dir = Platform::Device::dataPath();
  for (const char* name : TarvellAnalyticsAdapter::SDK_FILES) std::ofstream(dir / name) << "data";
  std::ofstream(dir / "preferences.json") << "{}";
  auto service = std::make_shared<AnalyticsService>();
  Load(service);
  // The SDK was not built in this process, so the files have to go through the adapter's static
  // DeleteLocalFiles call and not through an SDK object.
  ASSERT_FALSE(service->IsReady());
  Platform::ConsoleCapture console;
  service->DestroyAnalyticsData();
  std::vector<std::string> lines;
  for (const auto& l : console.lines()) lines.push_back(l.text);
  // The adapter of the event SDK writes the line ending in 002, and its place between the other
  // two shows when it was called.
  EXPECT_EQ(lines, (std::vector<std::string>{"------------------------------- delete 001",
                                             "------------------------------- delete 002",
                                             "------------------------------- delete 001"}));
  for (const char* name : TarvellAnalyticsAdapter::SDK_FILES) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(dir / "preferences.json")) << "only the analytics files go";
  // A second call finds no files and must not throw, so a player can ask for the deletion again.
  EXPECT_NO_THROW(service->DestroyAnalyticsData()) << "files already gone";
}

// The environment is read when the service wakes. An absent value and a value of another type,
// here the int 1, both fall back to PRODUCTION, so a mistake in the context cannot turn on debug
// behaviour.
TEST_F(AnalyticsServiceTest, WakeReadsTheEnvironmentAndNeedsTheContext) {
  struct Case {
    std::string name;
    std::function<void()> write;
    TGEnvironment expected;
  };
  const std::vector<Case> cases = {
      {"absent", [] {}, TGEnvironment::PRODUCTION},
      {"development",
       [] { Context::ContextBuilder::Create().BeginContext(Keys::NAME).PutData(Keys::KEY__ENVIRONMENT, TGEnvironment::DEVELOPMENT); },
       TGEnvironment::DEVELOPMENT},
      {"not an environment",
       [] { Context::ContextBuilder::Create().BeginContext(Keys::NAME).PutData(Keys::KEY__ENVIRONMENT, 1); },
       TGEnvironment::PRODUCTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old service goes before the context it was loaded with, and each case starts from an
    // empty context so that no environment carries over.
    ServiceLocator::ResetForTests();
    Context::Context::Destroy();
    // The context must exist even when it holds nothing, because its absence is a different case,
    // tested below. The adapter list is empty, so the missing application id does not matter.
    Context::ContextBuilder::Create().BeginContext(Keys::NAME);
    c.write();
    auto service = std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<IAnalyticsAdapter>>{});
    Load(service);
    EXPECT_EQ(service->environment(), c.expected);
  }

  ServiceLocator::ResetForTests();
  Context::Context::Destroy();
  calls->clear();
  auto service = std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<IAnalyticsAdapter>>{Recording("A")});
  Load(service);
  EXPECT_EQ(Count("The context 'AnalyticsService' is not defined. Analytics Service will not be initialized.",
                  Logger::LogLevel::Critical),
            1);
  // Without the context the service's wake step stops before it reaches the adapters, but the
  // start step still runs, so an adapter can be started without having been woken.
  EXPECT_EQ(*calls, std::vector<std::string>{"A.Start"}) << "the adapters are not woken";
}

// The persistency service is an injected dependency: without it the load stops
// before the service wakes, and nothing is registered.
TEST_F(AnalyticsServiceTest, PersistencyIsRequired) {
  // The exception has to come from LoadServices itself, so the test fails if that line is passed.
  // Code 10003 separates this from other errors of the same type.
  try {
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IAnalyticsService>(std::make_shared<AnalyticsService>(
        std::vector<std::shared_ptr<IAnalyticsAdapter>>{Recording("A")})));
    ADD_FAILURE() << "no exception";
  } catch (const TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 10003);
  }
  // After the failed load the locator knows no analytics service, and the adapter has seen no
  // call, not even Awake.
  EXPECT_FALSE(ServiceLocator::Instance().HasService<IAnalyticsService>());
  EXPECT_TRUE(calls->empty());
}

TEST_F(AnalyticsServiceTest, ConfigurationValuesAreReadByTheirOptions) {
  // The adapter is used without a service: reading a value needs only the context.
  auto adapter = Recording("A");
  Context::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData("text", "value")
      .PutData("number", 5)
      .PutData("empty", nullptr)
      .PutData("buffer", TGAnalytics::SDK::BufferType::ASYNC);
  const std::string missing = "The context does not contain mandotary property 'absent'. Analytics Service will not be initialized.";
  struct Case {
    std::string key;
    int options;
    bool result;
    std::string target;  // after the read, from "before"
    std::string line;    // the critical line, if any
  };
  // A value of the wrong type or a null fails unless Nullable is set, and then the target becomes
  // empty. An absent key matters only under Required; Nullable does not clear the target for it.
  // Each failed read leaves the target at "before".
  const std::vector<Case> cases = {
      {"text", ConfigOptions::None, true, "value", ""},
      {"text", ConfigOptions::Required, true, "value", ""},
      {"number", ConfigOptions::None, false, "before", "The context does not contain a valid number. It should be type of String."},
      {"number", ConfigOptions::Nullable, true, "", ""},
      {"empty", ConfigOptions::Required, false, "before", "The context does not contain a valid empty. It should be type of String."},
      {"empty", ConfigOptions::Required | ConfigOptions::Nullable, true, "", ""},
      {"absent", ConfigOptions::None, true, "before", ""},
      {"absent", ConfigOptions::Nullable, true, "before", ""},
      {"absent", ConfigOptions::Required, false, "before", missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "/" + std::to_string(c.options));
    // The lines of the previous row are removed, so the size check below counts this read alone:
    // none on success, one on failure.
    plugin->Clear();
    std::string target = "before";
    EXPECT_EQ(adapter->SetConfigFromContext(target, c.key, c.options), c.result);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(plugin->stack().size(), c.line.empty() ? 0u : 1u);
    if (!c.line.empty()) {
      EXPECT_EQ(Count(c.line, Logger::LogLevel::Critical), 1);
    }
  }
  // None holds no bits, so asking whether it is contained in another option is true.
  EXPECT_TRUE(ConfigOptions::CheckOption(ConfigOptions::Required, ConfigOptions::None));
  // The variable starts with the opposite value, so ASYNC afterwards proves that it was written.
  auto buffer = TGAnalytics::SDK::BufferType::SYNC;
  EXPECT_TRUE(adapter->SetConfigEnumFromContext(buffer, "buffer", ConfigOptions::Required));
  EXPECT_EQ(buffer, TGAnalytics::SDK::BufferType::ASYNC);
  // A text is no enum value, and even without Required a value of the wrong type is an error.
  EXPECT_FALSE(adapter->SetConfigEnumFromContext(buffer, "text", ConfigOptions::None));
}

TEST_F(AnalyticsServiceTest, EventSdkAdapterConfiguresItselfFromContextAndUser) {
  // The user service is loaded in a batch of its own before the analytics service, so that the
  // adapter finds it when it reads its configuration.
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<User::IUserService>(std::make_shared<UserDouble>()));
  Context::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__PAYLOAD_EXTRAS,
               TGAnalytics::SDK::TAConfig::PayloadMap{{"game_index", [] { return std::string("4"); }}})
      .PutData(Keys::KEY__BUFFER_TYPE, TGAnalytics::SDK::BufferType::ASYNC)
      .PutData(Keys::KEY__ENVIRONMENT, TGEnvironment::DEVELOPMENT);
  auto service = std::make_shared<AnalyticsService>();
  Load(service);
  auto sdk = std::dynamic_pointer_cast<TarvellAnalyticsAdapter>(service->implementations()[0]);
  // This addition is made after the load and is lost again in the next line: reading the
  // configuration puts the map from the context in place of the old one. The check of the keys
  // below relies on that.
  sdk->AddConfigFromContext("ab_key", [] { return std::string("x"); });
  ASSERT_TRUE(sdk->SetConfigFromContext());
  const auto& config = sdk->config;
  EXPECT_EQ(config.ApplicationId, "sowmerea");
  EXPECT_EQ(config.ApplicationVersion, "");
  // The context has no entry for either value, so what the user service gave stays. The
  // DEVELOPMENT environment is what leads to DEBUG.
  EXPECT_EQ(config.UserUniqueId, "user-1");
  EXPECT_EQ(config.IDFA, "idfa-1");
  EXPECT_EQ(config.bufferType, TGAnalytics::SDK::BufferType::ASYNC);
  EXPECT_EQ(config.Mode, TGAnalytics::SDK::Mode::DEBUG);
  // A map under "PayloadExtras" replaces the whole map.
  ASSERT_EQ(config.PayloadAdditions.keys(), std::vector<std::string>{"game_index"});
  EXPECT_EQ(config.PayloadAdditions.at("game_index")(), "4");

  // Production, no buffer type: PROD and SYNC; no application id: refused.
  ServiceLocator::ResetForTests();
  Context::Context::Destroy();
  Context::ContextBuilder::Create().BeginContext(Keys::NAME).PutData(Keys::KEY__APPLICATION_ID, "sowmerea");
  auto production = std::make_shared<AnalyticsService>();
  Load(production);
  // The second adapter was loaded without a user service and without a buffer type, so this shows
  // the defaults.
  auto prodSdk = std::dynamic_pointer_cast<TarvellAnalyticsAdapter>(production->implementations()[0]);
  ASSERT_TRUE(prodSdk->SetConfigFromContext());
  EXPECT_EQ(prodSdk->config.Mode, TGAnalytics::SDK::Mode::PROD);
  EXPECT_EQ(prodSdk->config.bufferType, TGAnalytics::SDK::BufferType::SYNC);
  Context::Context::GetInstance().RemoveData(Keys::NAME, Keys::KEY__APPLICATION_ID);
  // The id is required, so taking it away makes the read fail although config still holds the id
  // from the read before.
  EXPECT_FALSE(prodSdk->SetConfigFromContext());
  Context::Context::Destroy();
  EXPECT_FALSE(prodSdk->SetConfigFromContext());
  // Of the two refused reads only the last one lacked the whole context; the one before it logs
  // another message, so the count is one.
  EXPECT_EQ(Count("The context 'AnalyticsService' is not defined. Analytics Service will not be initialized."), 1);
}

// The adapter is built without a service and reads the four values straight from the context. An
// empty event token is accepted and stays empty.
TEST_F(AnalyticsServiceTest, AttributionAdapterReadsItsTokensAndTheCurrency) {
  Context::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__ATTRIBUTION_APP_TOKEN, "tq7kd2wvphs5")
      .PutData(Keys::KEY__ATTRIBUTION_REVENUE_EVENT_TOKEN, "zk8fq1")
      .PutData(Keys::KEY__ATTRIBUTION_EVENT_TOKEN, "")
      .PutData(Keys::KEY__ATTRIBUTION_CUSTOM_EVENT_TOKEN_MAP, AttributionTokenMap{{"event_day_7", "w7tbcx"}});
  AttributionAdapter adapter;
  ASSERT_TRUE(adapter.SetConfigFromContext());
  EXPECT_EQ(adapter.AppToken(), "tq7kd2wvphs5");
  EXPECT_EQ(adapter.RevenueEventToken(), "zk8fq1");
  EXPECT_EQ(adapter.AttributionEventToken(), "");
  EXPECT_EQ(adapter.CustomEventTokenMap().at("event_day_7"), "w7tbcx");
  // Reading the configuration does not make the adapter ready; only Start does.
  EXPECT_FALSE(adapter.IsReady());
  adapter.Start();
  EXPECT_TRUE(adapter.IsReady()) << "its tokens were read";

  Context::Context::GetInstance().RemoveData(Keys::NAME, Keys::KEY__ATTRIBUTION_APP_TOKEN);
  // A new adapter is used, so no token from the first read can hide that the app token is gone.
  EXPECT_FALSE(AttributionAdapter().SetConfigFromContext());

  // The currency falls back to "USD" both without parameters and with parameters that lack the key
  // "isoCurrencyCode".
  EXPECT_EQ(AttributionAdapter::getIsoCurrencyCode(std::nullopt), "USD");
  EXPECT_EQ(AttributionAdapter::getIsoCurrencyCode(AnalyticsParameters{{"amount", "1"}}), "USD");
  EXPECT_EQ(AttributionAdapter::getIsoCurrencyCode(AnalyticsParameters{{"isoCurrencyCode", "EUR"}}), "EUR");
}

// Adapters detach from a service that goes away, and the event SDK adapter's
// subscription ends with it: nothing calls into a dead object.
TEST_F(AnalyticsServiceTest, AdaptersNeverPointAtAGoneService) {
  // The adapter is held outside the block so that it outlives the service and can be asked
  // afterwards.
  std::shared_ptr<IAnalyticsAdapter> sdk;
  {
    auto service = std::make_shared<AnalyticsService>();
    sdk = service->implementations()[0];
    EXPECT_EQ(sdk->GetService(), service.get());
    // The default list has two adapters but the delegate counts one subscription, the one made in
    // the event SDK adapter's SetService.
    EXPECT_EQ(service->implementationEventDelegate().count(), 1u);
    sdk->Destroy();
    EXPECT_EQ(sdk->GetService(), nullptr);
    EXPECT_EQ(service->implementationEventDelegate().count(), 0u);
    // After Destroy had detached it, the adapter is attached again, so the end of the block tests
    // the other way out: there the service goes first and has to clear the adapter's pointer.
    sdk->SetService(service.get());
  }
  EXPECT_EQ(sdk->GetService(), nullptr);
}

// The service brings only its broadcaster; the test registers a listener for one event type and
// checks that other types do not reach it.
TEST_F(AnalyticsServiceTest, RemoteSdkServiceIsAnEmptyShellWithABroadcaster) {
  auto remote = std::make_shared<RemoteSdk::RemoteSdkService>();
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<RemoteSdk::IRemoteSdkService>(remote));
  auto found = ServiceLocator::Instance().GetService<RemoteSdk::IRemoteSdkService>();
  std::vector<std::string> seen;
  found->Broadcaster().AddListener(RemoteSdk::RemoteSdkEventType::InitializationError,
                                   [&](const RemoteSdk::RemoteSdkEventType&, const std::any& data) {
                                     // The data arrives as std::any, and the cast must name the
                                     // exact type that was put in, a shared pointer to the base
                                     // event. Only then is it turned into the derived event.
                                     auto e = std::any_cast<std::shared_ptr<RemoteSdk::RemoteSdkEvent>>(data);
                                     seen.push_back(
                                         std::static_pointer_cast<RemoteSdk::RemoteSdkInitializationErrorEvent>(e)
                                             ->DependencyStatus);
                                   });
  // The pointer is declared with the base type on purpose: with the derived type inside the
  // std::any, the listener's cast would throw.
  std::shared_ptr<RemoteSdk::RemoteSdkEvent> error =
      std::make_shared<RemoteSdk::RemoteSdkInitializationErrorEvent>("missing");
  EXPECT_EQ(error->EventType, RemoteSdk::RemoteSdkEventType::InitializationError);
  // The same object is sent under Initialized first. The listener must stay silent, so the list
  // ends with one entry and not two.
  found->Broadcaster().FireListeners(RemoteSdk::RemoteSdkEventType::Initialized, error);
  found->Broadcaster().FireListeners(RemoteSdk::RemoteSdkEventType::InitializationError, error);
  EXPECT_EQ(seen, std::vector<std::string>{"missing"});
}

}  // namespace
