/*
 * Drives ServiceLocator through the life of its services: loading batches, injecting dependencies,
 * looking services up, failing at different stages, and tearing down. The small services below
 * write their Awake, Start and Destroy calls to the shared list g_steps, so a test can compare the
 * exact order, while a TestPlugin records log messages and a console capture the lines printed
 * around the steps. SetUp resets the locator, logger, error repository and context, because these
 * are reached statically and would carry state from one test to the next. Several tests clear
 * g_steps halfway to look at the later steps alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/context/Context.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "platform/core/Console.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Framework;
using namespace TarvellGames::Framework::Services;
using TarvellGames::Framework::Common::Type;

// Interfaces and services of the global namespace, so their system names are short.
class IA : public virtual IService {
 public:
  // Lets a dependent service or a test see which instance it was given.
  virtual std::string Name() const = 0;
};
// IService is a virtual base, so a class that reaches it along several virtual paths holds it once
// and converts to it without ambiguity.
class IB : public virtual IService {};
class IC : public virtual IService {};
// No service is loaded under this interface; it serves the lookups that have to fail.
class IMissing : public virtual IService {};
// Built on IProvider instead of IService, which makes its services V1 services: they have steps
// but no status of their own.
class ILegacy : public virtual IProvider {};

namespace {

// Common to all services here, so calls on different objects appear in one sequence. It outlives a
// test and is cleared in SetUp.
std::vector<std::string> g_steps;

class Recording {
 protected:
  // Joins name and step with a dot, as in "A.Awake", the form the expected lists use.
  void Step(const std::string& who, const std::string& step) { g_steps.push_back(who + "." + step); }
};

// The name tells instances apart in the recorded steps and through the interface. The null passed
// to AbstractService means there is no context definition.
class ServiceA : public AbstractService, public IA, Recording {
 public:
  explicit ServiceA(std::string name = "A") : AbstractService(nullptr), name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  void Awake() override { Step(name_, "Awake"); }
  void Start() override { Step(name_, "Start"); }
  void Destroy() override { Step(name_, "Destroy"); }

 private:
  std::string name_;
};

class ServiceB : public AbstractService, public IB, Recording {
 public:
  // Registers the member as a dependency. The pointer stays empty here and is filled during boot,
  // from the services loaded by then.
  ServiceB() : AbstractService(nullptr) { ServiceDependency(a); }
  void Awake() override {
    // The injected name becomes part of the step, so "B.Awake:A" proves that injection came before
    // Awake.
    Step("B", "Awake:" + (a ? a->Name() : std::string("none")));
    // Taken here because the status has moved on by the time loading returns.
    statusInAwake = Status();
  }
  void Start() override { Step("B", "Start"); }
  void Destroy() override { Step("B", "Destroy"); }
  std::shared_ptr<IA> a;
  EnumServiceStatus statusInAwake = EnumServiceStatus::NOT_STARTED;
};

// Looks itself up while it wakes.
class SelfSeeking : public AbstractService, public IC {
 public:
  SelfSeeking() : AbstractService(nullptr) {}
  // The service is not registered until its boot has succeeded, so this lookup raises 10002, which
  // passes through LoadServices to the caller.
  void Awake() override { ServiceLocator::Instance().GetService<IC>(); }
  void Start() override {}
  void Destroy() override {}
};

// The flag picks the step that throws, and so how far the boot gets before it fails.
class Failing : public AbstractService, public IC, Recording {
 public:
  explicit Failing(bool inStart) : AbstractService(nullptr), inStart_(inStart) {}
  void Awake() override {
    if (!inStart_) throw std::runtime_error("awake failed");
  }
  void Start() override {
    if (inStart_) throw std::runtime_error("start failed");
  }
  void Destroy() override { throw std::runtime_error("destroy failed"); }

 private:
  bool inStart_;
};

// Does not derive from AbstractService, so the locator can run its steps but has no status to ask
// it for.
class Legacy : public ILegacy, Recording {
 public:
  void Awake() override { Step("Legacy", "Awake"); }
  void Start() override { Step("Legacy", "Start"); }
  void Destroy() override { Step("Legacy", "Destroy"); }
};

// A V2 service whose dependency is a V1 interface; it shows that injection works across the two
// kinds.
class NeedsLegacy : public AbstractService, public IC {
 public:
  NeedsLegacy() : AbstractService(nullptr) { ServiceDependency(legacy); }
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  std::shared_ptr<ILegacy> legacy;
};

// Stands in for the context part of a service. The flag settles the result of Validate, so both
// outcomes can be tried with the same service.
class ContextDef : public Context::ISubContextDef {
 public:
  explicit ContextDef(bool valid) : valid_(valid) {}
  void Init() override {
    Context::ContextBuilder::Create().BeginContext("ServiceWithContext").PutData("default", 1);
  }
  bool Validate(std::string& reason) override {
    // Looks for the data written by Init. The flag becomes true only if Init ran first.
    initialisedBeforeValidate = Context::Context::GetInstance().ContainsData("ServiceWithContext", "default");
    // The "{0}" is deliberate text: it must come out unchanged in the error message, so the reason
    // may not be treated as a format of its own.
    if (!valid_) reason = "missing key \"x\" {0}";
    return valid_;
  }
  bool initialisedBeforeValidate = false;

 private:
  bool valid_;
};

class ServiceWithContext : public AbstractService, public IC {
 public:
  // Hands the definition to AbstractService, which makes Init and Validate part of the boot.
  explicit ServiceWithContext(std::shared_ptr<ContextDef> def) : AbstractService(def) {}
  // Recorded so that a test can tell that an invalid context stops the boot before this step.
  void Awake() override { g_steps.push_back("ServiceWithContext.Awake"); }
  void Start() override {}
  void Destroy() override {}
};

class ServicesTest : public Platform::Testing::EngineFixture {
 protected:
  // The engine comes first, then the statics are reset, and the plugin is added last, so it starts
  // with an empty record in each test.
  void SetUp() override {
    EngineFixture::SetUp();
    g_steps.clear();
    ServiceLocator::ResetForTests();
    Logger::TGLogger::ResetForTests();
    Core::TGErrorRepository::ResetForTests();
    Context::Context::Destroy();
    // Uses the logger once before the plugin is there. Whatever this first use logs stays out of
    // the lists the tests compare exactly.
    Logger::TGLogger::GetLogWriter("Setup");
    plugin = std::make_shared<Logger::Plugin::TestPlugin>();
    Logger::TGLogger::GetPluginContainer().AddPlugin(plugin);
  }
  // The locator goes first, while the logger, the context and the engine still exist for services
  // that are destroyed by it.
  void TearDown() override {
    ServiceLocator::ResetForTests();
    Logger::TGLogger::ResetForTests();
    Context::Context::Destroy();
    EngineFixture::TearDown();
  }
  // Asks for the instance on each use instead of keeping a reference across resets.
  ServiceLocator& locator() { return ServiceLocator::Instance(); }
  // The recorded texts, oldest first, so they can be compared with a list in the order of events.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : plugin->stack()) out.push_back(e->message());
    return out;
  }
  // Matches the whole text of a message, not a part of it.
  bool Logged(const std::string& text) const {
    for (const auto& m : Messages())
      if (m == text) return true;
    return false;
  }
  std::shared_ptr<Logger::Plugin::TestPlugin> plugin;
};

TEST_F(ServicesTest, BatchBootsInOrderAndInjectsEarlierServices) {
  auto a = std::make_shared<ServiceA>();
  auto b = std::make_shared<ServiceB>();
  // Has to exist before the batch is loaded, because the lines around the steps are printed during
  // the load.
  Platform::ConsoleCapture console;
  EXPECT_FALSE(locator().isBooted());
  EXPECT_TRUE(locator().LoadServices(ServiceBatch().Add<IA>(a).Add<IB>(b)));
  EXPECT_TRUE(locator().isBooted());
  // A is awake and started before B begins. The batch is not woken as a whole and then started,
  // which is why B can already use A in its Awake.
  EXPECT_EQ(g_steps, (std::vector<std::string>{"A.Awake", "A.Start", "B.Awake:A", "B.Start"}));
  EXPECT_EQ(b->a, a);
  EXPECT_EQ(b->statusInAwake, EnumServiceStatus::AWAKING);
  EXPECT_EQ(locator().GetService<IA>(), a);
  EXPECT_EQ(locator().GetService(Type::Of<IB>()), b);

  std::vector<std::string> lines;
  for (const auto& l : console.lines()) lines.push_back(l.text);
  const std::string bar = "----------------------------> ";
  // The lines around the steps name the class, such as ServiceA, and go to the console. The log
  // messages below name the service by its interface key, such as IA.
  EXPECT_EQ(lines, (std::vector<std::string>{bar + "preAwake ServiceA", bar + "postAwake ServiceA",
                                             bar + "preStart ServiceA", bar + "postStart ServiceA",
                                             bar + "preAwake ServiceB", bar + "postAwake ServiceB",
                                             bar + "preStart ServiceB", bar + "postStart ServiceB"}));
  const auto messages = Messages();
  // The injection line stands before "IB is awake", in keeping with dependencies being filled
  // before Awake.
  const std::vector<std::string> expected = {
      "Service \"IA\" is awake!", "Service \"IA\" is started!",
      "Injecting service \"ServiceA\" as dependency to \"ServiceB\"",
      "Service \"IB\" is awake!", "Service \"IB\" is started!", "Loading services completed successfully!"};
  EXPECT_EQ(messages, expected);
  // The service's own writer is of its class.
  EXPECT_EQ(plugin->stack()[2]->category().GetName(), "ServiceB");
}

TEST_F(ServicesTest, DependencyOnALaterServiceFailsWith10003AndStopsTheBatch) {
  auto a = std::make_shared<ServiceA>();
  auto b = std::make_shared<ServiceB>();
  try {
    // B comes first here. A is in the same batch, but dependencies are looked up among services
    // already booted, not among those still waiting.
    locator().LoadServices(ServiceBatch().Add<IB>(b).Add<IA>(a));
    FAIL() << "no error";
  } catch (const TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 10003);
    EXPECT_EQ(std::string(e.what()),
              "[10003] Service has dependency to \"IA\" but cannot dependent service is null or not initialized. "
              "[source:ServiceB]");
  }
  EXPECT_TRUE(g_steps.empty());  // B's own wake step never ran, A was never booted
  EXPECT_FALSE(locator().HasService<IA>());
  EXPECT_FALSE(locator().HasService<IB>());
  // The status is set before the dependencies are filled and is not taken back on failure, so the
  // object stays at AWAKING although it is not registered.
  EXPECT_EQ(b->Status(), EnumServiceStatus::AWAKING);
  EXPECT_FALSE(locator().isBooted());
  // The batch can be loaded in the right order afterwards.
  EXPECT_TRUE(locator().LoadServices(ServiceBatch().Add<IA>(a).Add<IB>(std::make_shared<ServiceB>())));
  // The locator is usable after the failed load. A failed batch leaves isBooted false, and a later
  // complete one sets it.
  EXPECT_TRUE(locator().isBooted());
}

TEST_F(ServicesTest, DuplicateNullAndKeylessEntriesAreSkippedWithARedLine) {
  auto first = std::make_shared<ServiceA>("first");
  locator().LoadServices(ServiceBatch().Add<IA>(first));
  g_steps.clear();
  // Drops the messages of the first load, so the entries counted below belong to the second.
  plugin->Clear();
  auto second = std::make_shared<ServiceA>("second");
  // Three entries that cannot be loaded: a key already taken, a null service and an empty key.
  const bool result = locator().LoadServices(ServiceBatch()
                                                 .Add<IA>(second)
                                                 .Add(Type::Of<IB>(), nullptr)
                                                 .Add(Type(), std::make_shared<ServiceA>("keyless")));
  // Skipped entries do not count as failure, so the result does not reveal that nothing was
  // loaded; the log does.
  EXPECT_TRUE(result);
  EXPECT_TRUE(g_steps.empty());  // none of them was woken
  EXPECT_EQ(locator().GetService<IA>(), first);
  EXPECT_FALSE(locator().HasService<IB>());
  auto entries = plugin->stack();
  // One line per refusal and one for the completed load.
  ASSERT_EQ(entries.size(), 4u);
  const std::vector<std::string> refusals = {
      "Service already loaded with service key \"IA\". Skipping in this load operation.",
      "Service object is null with service key \"IB\". Skipping in this load operation.",
      "Service key is null! Skipping in this load operation."};
  for (size_t i = 0; i < refusals.size(); ++i) {
    EXPECT_EQ(entries[i]->message(), refusals[i]);
    // The refusals are logged with a custom level and their own colour, so a filter on the error
    // levels would not find them.
    EXPECT_EQ(entries[i]->logLevel(), Logger::LogLevel::Custom);
    EXPECT_EQ(entries[i]->color(), "#ff0000");
  }
  EXPECT_EQ(entries[3]->message(), "Loading services completed successfully!");
  // The single-service call refuses a taken key too, with false as its answer.
  EXPECT_FALSE(locator().BootService(Type::Of<IA>(), second));
}

TEST_F(ServicesTest, MissingServiceRaises10002AndTheNonThrowingLookupGivesNull) {
  struct Case {
    Type type;
    std::string message;
  };
  // One key that nobody registered and one empty key. The empty one has no name to show, so the
  // message says UNKNOWN and the source is undefined_source.
  const std::vector<Case> cases = {
      {Type::Of<IMissing>(),
       "[10002] Somebody is trying to access \"IMissing\" but service key not found or service is not ready yet. "
       "[source:IMissing]"},
      {Type(),
       "[10002] Somebody is trying to access \"UNKNOWN\" but service key not found or service is not ready yet. "
       "[source:undefined_source]"},
  };
  for (const auto& c : cases) {
    // The newest entry has to come from this round, or the message of the previous case could
    // satisfy the checks.
    plugin->Clear();
    try {
      locator().GetService(c.type);
      ADD_FAILURE() << "no error";
    } catch (const TGException& e) {
      EXPECT_EQ(e.ErrorCode(), 10002);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The following lines call Pop again and expect the same entry, so Pop has to leave it in
    // place. The error is logged as critical with the text that the exception carries.
    ASSERT_NE(plugin->Pop(), nullptr);
    EXPECT_EQ(plugin->Pop()->logLevel(), Logger::LogLevel::Critical);
    EXPECT_EQ(plugin->Pop()->message(), c.message);
    EXPECT_EQ(locator().TryGetService(c.type), nullptr);
    EXPECT_FALSE(locator().HasService(c.type));
  }
  EXPECT_THROW(locator().GetService<IMissing>(), TGException);
  EXPECT_EQ(locator().TryGetService<IMissing>(), nullptr);
}

TEST_F(ServicesTest, ServiceCannotFindItselfWhileItWakes) {
  try {
    // The exception is raised inside Awake of the service and leaves LoadServices unchanged, so
    // the caller sees 10002 and not a boot error.
    locator().LoadServices(ServiceBatch().Add<IC>(std::make_shared<SelfSeeking>()));
    FAIL() << "no error";
  } catch (const TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 10002);
  }
  // A service that fails while waking is not registered.
  EXPECT_FALSE(locator().HasService<IC>());
}

TEST_F(ServicesTest, ServiceOfAnotherTypeUnderAKeyIsAnInvalidCast) {
  // This form of Add takes key and object separately, so a ServiceA can be filed under IB. The
  // mismatch does not stop the load and shows at the first typed lookup.
  locator().LoadServices(ServiceBatch().Add(Type::Of<IB>(), std::make_shared<ServiceA>()));
  // The typed lookup throws, its Try form gives null for the same mismatch, and the lookup by Type
  // returns the object since it casts nothing.
  EXPECT_THROW(locator().GetService<IB>(), std::bad_cast);
  EXPECT_EQ(locator().TryGetService<IB>(), nullptr);
  EXPECT_NE(locator().GetService(Type::Of<IB>()), nullptr);
}

TEST_F(ServicesTest, StatusOfV2AndV1Services) {
  // Asking for the state of an unknown key is allowed: it gives false and NOT_STARTED instead of
  // an error.
  EXPECT_FALSE(locator().IsServiceStarted(Type::Of<IA>()));
  EXPECT_EQ(locator().GetServiceStatus(Type::Of<IA>()), EnumServiceStatus::NOT_STARTED);
  auto a = std::make_shared<ServiceA>();
  EXPECT_EQ(a->Status(), EnumServiceStatus::NOT_STARTED);
  locator().LoadServices(ServiceBatch().Add<IA>(a).Add<ILegacy>(std::make_shared<Legacy>()));
  EXPECT_EQ(locator().GetServiceStatus(Type::Of<IA>()), EnumServiceStatus::STARTED);
  EXPECT_TRUE(locator().IsServiceStarted(Type::Of<IA>()));
  // A V1 service counts as started once it is loaded, although its status below reads NOT_STARTED.
  // For such services this is the query to use.
  EXPECT_TRUE(locator().IsServiceStarted(Type::Of<ILegacy>()));
  plugin->Clear();
  EXPECT_EQ(locator().GetServiceStatus(Type::Of<ILegacy>()), EnumServiceStatus::NOT_STARTED);
  // The status query does not throw for a V1 service; it logs a critical message and returns a
  // default.
  ASSERT_NE(plugin->Pop(), nullptr);
  EXPECT_EQ(plugin->Pop()->logLevel(), Logger::LogLevel::Critical);
  EXPECT_EQ(plugin->Pop()->message(),
            "Trying to check status of a service which is implemented with Service API V1 from a V2 API method. "
            "\"ServiceLocator.Instance.GetServiceStatus(Type)\" method only works with services implemnented V2. "
            "Please update your service implementation.");
  // V1 services get only their own steps, and can be injected.
  EXPECT_EQ(g_steps, (std::vector<std::string>{"A.Awake", "A.Start", "Legacy.Awake", "Legacy.Start"}));
  // The dependency is resolved from an earlier load, so it need not be part of the same batch.
  auto needs = std::make_shared<NeedsLegacy>();
  locator().LoadServices(ServiceBatch().Add<IC>(needs));
  EXPECT_EQ(needs->legacy, locator().GetService<ILegacy>());
}

TEST_F(ServicesTest, ContextDefinitionIsInitialisedThenValidated) {
  auto def = std::make_shared<ContextDef>(true);
  locator().LoadServices(ServiceBatch().Add<IC>(std::make_shared<ServiceWithContext>(def)));
  // Init ran before Validate during the boot, and its data was already visible in the context.
  EXPECT_TRUE(def->initialisedBeforeValidate);
  EXPECT_TRUE(locator().IsServiceStarted(Type::Of<IC>()));
}

TEST_F(ServicesTest, InvalidContextRaises10005WithTheReason) {
  auto service = std::make_shared<ServiceWithContext>(std::make_shared<ContextDef>(false));
  try {
    locator().LoadServices(ServiceBatch().Add<IC>(service));
    FAIL() << "no error";
  } catch (const TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 10005);
    EXPECT_EQ(std::string(e.what()),
              "[10005] Service SDK sub context cannot be validated. Details: missing key \"x\" {0} "
              "[source:ServiceWithContext]");
  }
  // Awake did not run: the context is validated before it, so a service can rely on valid data
  // there.
  EXPECT_TRUE(g_steps.empty());
  // As with a missing dependency, the failed service keeps the status it had when the boot
  // stopped.
  EXPECT_EQ(service->Status(), EnumServiceStatus::AWAKING);
  EXPECT_FALSE(locator().HasService<IC>());
}

TEST_F(ServicesTest, CallbackResultIsTheResultAndServicesStayLoaded) {
  int calls = 0;
  // The callback runs after the services are booted, and its answer becomes the result. A false
  // reports failure but does not undo the load.
  EXPECT_FALSE(locator().LoadServices(ServiceBatch().Add<IA>(std::make_shared<ServiceA>()), [&] {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Logged("Loading services failed!"));
  EXPECT_TRUE(locator().HasService<IA>());
  // An empty batch is accepted, and the callback alone decides the result.
  EXPECT_TRUE(locator().LoadServices(ServiceBatch(), [] { return true; }));
}

// The failing service stands in the middle, which separates what was booted before it, itself, and
// what comes after.
TEST_F(ServicesTest, FailureWhileStartingLeavesTheBatchAndReachesTheCaller) {
  auto a = std::make_shared<ServiceA>();
  EXPECT_THROW(locator().LoadServices(ServiceBatch()
                                          .Add<IA>(a)
                                          .Add<IC>(std::make_shared<Failing>(true))
                                          .Add<IB>(std::make_shared<ServiceB>())),
               std::runtime_error);
  // There is no rollback: services booted before the failure stay registered, while the failing
  // one, although already awake, and the one behind it do not.
  EXPECT_TRUE(locator().HasService<IA>());
  EXPECT_FALSE(locator().HasService<IC>());
  EXPECT_FALSE(locator().HasService<IB>());
  EXPECT_FALSE(locator().isBooted());
}

TEST_F(ServicesTest, TeardownDestroysInReverseLoadOrderAndUnregisters) {
  auto a = std::make_shared<ServiceA>();
  auto b = std::make_shared<ServiceB>();
  auto legacy = std::make_shared<Legacy>();
  // Spread over two loads to show that the reverse order spans batches, not just the services
  // within one.
  locator().LoadServices(ServiceBatch().Add<IA>(a).Add<ILegacy>(legacy));
  locator().LoadServices(ServiceBatch().Add<IB>(b));
  g_steps.clear();
  Platform::ConsoleCapture console;
  locator().Destroy();
  // B depends on A and is destroyed before it, so a service can still use its dependencies in its
  // own Destroy.
  EXPECT_EQ(g_steps, (std::vector<std::string>{"B.Destroy", "Legacy.Destroy", "A.Destroy"}));
  EXPECT_EQ(a->Status(), EnumServiceStatus::DESTROYED);
  EXPECT_EQ(b->Status(), EnumServiceStatus::DESTROYED);
  EXPECT_TRUE(console.Contains("----------------------------> preDestroy ServiceB"));
  EXPECT_TRUE(console.Contains("----------------------------> postDestroy ServiceA"));
  EXPECT_FALSE(locator().HasService<IA>());
  EXPECT_FALSE(locator().isBooted());
  locator().Destroy();  // nothing left: nothing happens
  EXPECT_EQ(g_steps.size(), 3u);
}

class FailsOnDestroy : public AbstractService, public IC {
 public:
  FailsOnDestroy() : AbstractService(nullptr) {}
  void Awake() override {}
  void Start() override {}
  // Throws a plain standard exception, whose text the locator has to bring into its log line.
  void Destroy() override { throw std::runtime_error("destroy failed"); }
};

TEST_F(ServicesTest, ADestroyStepThatThrowsIsLoggedAndTeardownGoesOn) {
  // The failing service is loaded last and so destroyed first; A after it shows that the teardown
  // continues.
  locator().LoadServices(ServiceBatch().Add<IA>(std::make_shared<ServiceA>()).Add<IC>(std::make_shared<FailsOnDestroy>()));
  g_steps.clear();
  Platform::ConsoleCapture console;
  locator().Destroy();
  // The failure goes to the console as an error, and the exception does not come out of Destroy.
  EXPECT_TRUE(console.Contains("Service \"IC\" failed to destroy: destroy failed", Platform::LogType::Error));
  EXPECT_EQ(g_steps, (std::vector<std::string>{"A.Destroy"}));
  // The service is unregistered even though its Destroy did not finish.
  EXPECT_FALSE(locator().HasService<IC>());
}

TEST_F(ServicesTest, RemovingAServiceDestroysItAlone) {
  auto a = std::make_shared<ServiceA>();
  locator().LoadServices(ServiceBatch().Add<IA>(a).Add<ILegacy>(std::make_shared<Legacy>()));
  g_steps.clear();
  EXPECT_TRUE(locator().RemoveService<IA>());
  // Nothing is registered under the key any more, so the second call reports false and destroys
  // nothing; one Destroy step is recorded below.
  EXPECT_FALSE(locator().RemoveService<IA>());
  EXPECT_EQ(g_steps, (std::vector<std::string>{"A.Destroy"}));
  EXPECT_EQ(a->Status(), EnumServiceStatus::DESTROYED);
  EXPECT_FALSE(locator().HasService<IA>());
  EXPECT_TRUE(locator().HasService<ILegacy>());
  // The interface is free again.
  EXPECT_TRUE(locator().LoadServices(ServiceBatch().Add<IA>(std::make_shared<ServiceA>("again"))));
  // The name shows that the lookup gives the new instance and not the removed one.
  EXPECT_EQ(locator().GetService<IA>()->Name(), "again");
}

TEST_F(ServicesTest, QuittingTheApplicationTearsTheLocatorDown) {
  locator().LoadServices(ServiceBatch().Add<IA>(std::make_shared<ServiceA>()).Add<ILegacy>(std::make_shared<Legacy>()));
  locator().LoadServices(ServiceBatch().Add<IB>(std::make_shared<ServiceB>()));
  Platform::Engine::Current().Step(0.1f);
  g_steps.clear();
  // The test does not call Destroy on the locator itself. Shutting the engine down has to bring
  // about the same reverse teardown across both batches.
  Platform::Engine::Current().Shutdown();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"B.Destroy", "Legacy.Destroy", "A.Destroy"}));
  EXPECT_FALSE(locator().HasService<IA>());
}

}  // namespace
