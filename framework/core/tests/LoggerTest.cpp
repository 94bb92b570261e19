/*
 * Checks the logger from category and filter rule to finished line, mostly through a plugin that
 * records entries instead of printing them. A writer is fetched by category, the category decides
 * by level whether an entry passes on to the plugins, and the line is built from the entry and the
 * configuration. Plugins, rules, categories and configuration are global state, so the fixture
 * resets the logger around each of its tests and uses a clock that stands still. The rule
 * processor is tested without the fixture, as its result depends only on the rule and the category
 * name.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/LoggerRuleProcessor.h"
#include "framework/core/logger/Plugin/PlatformNativeLogger.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"

using namespace TarvellGames::Framework::Logger;
using namespace TarvellGames::Framework::Logger::Plugin;

namespace {

class PersistencyService {};

// 2024-03-05 14:07:09 UTC, read in the UTC zone.
constexpr int64_t kMarch5 = 1709647629000;

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset before as well as after the test, so state left by other tests in the process cannot
    // leak in. The fixed zone makes the expected times independent of the machine.
    TGLogger::ResetForTests();
    Platform::Clock::SetTimeZone("UTC");
  }
  void TearDown() override {
    TGLogger::ResetForTests();
    Platform::Clock::SetTimeZone("");
  }
  // A recording plugin beside the default one.
  std::shared_ptr<TestPlugin> Record() {
    // The default plugin goes only into an empty container. With the recorder added first it would
    // be missing, and the tests would run with a different set of plugins.
    TGLogger::GetLogWriter("Setup");  // installs the default plugin first
    auto plugin = std::make_shared<TestPlugin>();
    TGLogger::GetPluginContainer().AddPlugin(plugin);
    return plugin;
  }
  Platform::ManualClock clock_{kMarch5};
};

TEST_F(LoggerTest, LinesAreBuiltAsTheTableShows) {
  auto plugin = Record();
  auto log = TGLogger::GetLogWriter<PersistencyService>();
  log.Info("Databases set up and ready!");
  ASSERT_NE(plugin->Pop(), nullptr);
  EXPECT_EQ(plugin->Pop()->BuildMessage(),
            "[TG] [2024-03-05 14:07:09] [Info] [PersistencyService] Databases set up and ready!");
  log.Log(LogLevel::Custom, "Databases set up and ready!", TGLogger::COLOR__GREEN);
  EXPECT_EQ(plugin->Pop()->BuildMessage(),
            "<color=#00ff00ff>[TG] [2024-03-05 14:07:09] [Debug] [PersistencyService] Databases set up and "
            "ready!</color>");
}

TEST_F(LoggerTest, EveryLevelPrintsItsNameAndShorthandsWriteTheirLevel) {
  auto plugin = Record();
  // A new category drops Verbose by default; without this rule six entries would be recorded
  // instead of seven. It is set before the category exists and takes effect when that is created.
  TGLogger::SetFilterRule("*.verbose=1");
  auto log = TGLogger::GetLogWriter("Cat");
  log.Verbose("m");
  log.Debug("m");
  log.Info("m");
  log.Warning("m");
  log.Critical("m");
  log.Fatal("m");
  log.Log(LogLevel::Custom, "m");
  const std::vector<std::pair<LogLevel, std::string>> expected = {
      {LogLevel::Verbose, "Verbose"}, {LogLevel::Debug, "Debug"},       {LogLevel::Info, "Info"},
      {LogLevel::Warning, "Warning"}, {LogLevel::Critical, "Critical"}, {LogLevel::Fatal, "Fatal"},
      {LogLevel::Custom, "Debug"}};
  // The stack keeps the order of logging, so entry i belongs to row i. A Custom entry keeps its
  // level, and only the printed name becomes Debug.
  auto entries = plugin->stack();
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i]->logLevel(), expected[i].first);
    EXPECT_EQ(entries[i]->BuildMessage(), "[TG] [2024-03-05 14:07:09] [" + expected[i].second + "] [Cat] m");
  }
}

TEST_F(LoggerTest, ConfigurationShapesTheLine) {
  auto plugin = Record();
  auto log = TGLogger::GetLogWriter("Cat");
  struct Case {
    bool timestamp;
    bool manual;
    std::string color;
    std::string line;
  };
  const std::vector<Case> cases = {
      {false, false, "", "[TG] [Warning] [Cat] hi"},
      {true, true, "", "[TG] [2024-03-05 14:07:09] [Warning] hi"},
      {false, true, "#ff0000ff", "<color=#ff0000ff>[TG] [Warning] hi</color>"},
      {true, false, "", "[TG] [2024-03-05 14:07:09] [Warning] [Cat] hi"},
  };
  for (const auto& c : cases) {
    // The writer was fetched before the loop, so a changed configuration has to reach writers that
    // already exist. With manual category formatting on, the line leaves the category out.
    TGLogger::GetConfiguration().timestamp = c.timestamp;
    TGLogger::GetConfiguration().formatCategoryManually = c.manual;
    log.Log(LogLevel::Warning, "hi", c.color);
    EXPECT_EQ(plugin->Pop()->BuildMessage(), c.line);
  }
}

TEST_F(LoggerTest, TimestampFollowsTheLocalZoneAndTheFormat) {
  auto plugin = Record();
  Platform::Clock::SetTimeZone("Europe/Berlin");  // UTC+1 in March
  // The text around the braces belongs to the result, so the angle brackets replace the usual
  // square ones. The clock moves on by 45 ms, which fff pads to 045, and 14:07 UTC becomes 15:07
  // in Berlin.
  TGLogger::GetConfiguration().timestampFormat = "<{0:dd.MM.yy H:mm:ss.fff}>";
  clock_.Set(kMarch5 + 45);
  TGLogger::GetLogWriter("Cat").Info("x");
  EXPECT_EQ(plugin->Pop()->BuildMessage(), "[TG] <05.03.24 15:07:09.045> [Info] [Cat] x");
}

TEST_F(LoggerTest, NewCategoryLogsDebugButNotVerboseAndMasterSwitchSilencesAll) {
  auto plugin = Record();
  auto log = TGLogger::GetLogWriter("Fresh");
  log.Verbose("v");
  EXPECT_EQ(plugin->Pop(), nullptr);
  log.Debug("d");
  ASSERT_NE(plugin->Pop(), nullptr);
  EXPECT_EQ(plugin->Pop()->message(), "d");
  plugin->Clear();
  TGLogger::GetConfiguration().enabled = false;
  // One category exists before the switch is turned off and one is created after it; both must
  // stay silent even at the Fatal level.
  for (auto* name : {"Fresh", "Other"}) TGLogger::GetLogWriter(name).Fatal("f");
  EXPECT_EQ(plugin->Pop(), nullptr);
}

TEST_F(LoggerTest, PopReturnsTheSameEntryUntilClearedAndNullWhenEmpty) {
  auto plugin = Record();
  EXPECT_EQ(plugin->Pop(), nullptr);
  TGLogger::GetLogWriter("Cat").Info("one");
  TGLogger::GetLogWriter("Cat").Info("two");
  // Pop leaves the entry on the stack: both calls give the same pointer, to the newest entry and
  // not the first.
  auto first = plugin->Pop();
  EXPECT_EQ(first, plugin->Pop());
  EXPECT_EQ(first->message(), "two");
  plugin->Clear();
  EXPECT_EQ(plugin->Pop(), nullptr);
}

TEST_F(LoggerTest, WritersOfOneNameShareACategory) {
  auto a = TGLogger::GetLogWriter("Shared");
  auto b = TGLogger::GetLogWriter("Shared");
  EXPECT_EQ(a.category(), b.category());
  TGLogger::SetFilterRule("Shared.info=0");
  EXPECT_FALSE(b.category()->IsEnabled(LogLevel::Info));
  EXPECT_EQ(TGLogger::GetLogWriter<PersistencyService>().category()->GetName(), "PersistencyService");
  // The flag asks for the full name, with namespaces joined by dots. A type in an unnamed
  // namespace has no namespace name to add, so both forms agree for it.
  EXPECT_EQ(TGLogger::GetLogWriter<PersistencyService>(true).category()->GetName(), "PersistencyService");
  EXPECT_EQ(TGLogger::GetLogWriter<Plugin::TestPlugin>(true).category()->GetName(),
            "TarvellGames.Framework.Logger.Plugin.TestPlugin");
  EXPECT_EQ(TGLogger::GetLogWriter<Plugin::TestPlugin>().category()->GetName(), "TestPlugin");
}

TEST_F(LoggerTest, EmptyCategoryIsRefusedAndStoresNothing) {
  try {
    TGLogger::GetLogWriter("");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Category cannot be empty or null.");
  }
  EXPECT_THROW(Category(""), std::invalid_argument);
}

TEST_F(LoggerTest, DefaultPluginIsAddedOnceAndItsBackendIsSilent) {
  auto& container = TGLogger::GetPluginContainer();
  EXPECT_FALSE(container.HasPlugin());
  TGLogger::GetLogWriter("A");
  // The second writer finds the default plugin in place; an attempt to add it again would raise
  // the duplicate error.
  TGLogger::GetLogWriter("B");
  EXPECT_TRUE(container.HasPlugin<PlatformNativeLoggerPlugin>());
  auto plugin = container.GetPlugin<PlatformNativeLoggerPlugin>();
  ASSERT_NE(plugin, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<PlatformNativeLoggerMock>(plugin->platformBackend()), nullptr);
  // The silent backend writes nothing anywhere.
  Platform::ConsoleCapture console;
  TGLogger::GetLogWriter("A").Fatal("nobody sees this");
  EXPECT_TRUE(console.lines().empty());
  // A container that is not empty gets no second default plugin.
  container.ClearPlugins();
  container.AddPlugin(std::make_shared<TestPlugin>());
  TGLogger::GetLogWriter("C");
  EXPECT_FALSE(container.HasPlugin<PlatformNativeLoggerPlugin>());
}

TEST_F(LoggerTest, DuplicatePluginIsRefusedAndTheListIsUnchanged) {
  auto& container = TGLogger::GetPluginContainer();
  auto first = std::make_shared<TestPlugin>();
  container.AddPlugin(first);
  try {
    container.AddPlugin(std::make_shared<TestPlugin>());
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The plugin of TarvellGames.Framework.Logger.Plugin.TestPlugin is already added.");
  }
  EXPECT_EQ(container.GetPlugin<TestPlugin>(), first);
  EXPECT_THROW(container.AddPlugin(nullptr), std::invalid_argument);
  // Removal goes by instance where adding goes by type, so another plugin of the same class leaves
  // the stored one alone.
  container.RemovePlugin(std::make_shared<TestPlugin>());  // not present: nothing
  EXPECT_TRUE(container.HasPlugin<TestPlugin>());
  container.RemovePlugin(first);
  EXPECT_FALSE(container.HasPlugin());
  EXPECT_EQ(container.GetPlugin<TestPlugin>(), nullptr);
}

// The rule examples and their edges, seen from several categories.
TEST(LoggerRuleTest, RulesAffectTheLevelsTheyName) {
  using M = std::map<LogLevel, bool>;
  const M allOn = {{LogLevel::Verbose, true}, {LogLevel::Debug, true},    {LogLevel::Info, true},
                   {LogLevel::Warning, true}, {LogLevel::Critical, true}, {LogLevel::Fatal, true},
                   {LogLevel::Custom, true}};
  // The affected map holds only the levels the rule addresses, with the value they are to get; an
  // empty map means the rule passes this category by.
  struct Case {
    std::string rule, category;
    M affected;
  };
  // A rule is a name, a dot, levels separated by bars, and a value. "Persist*.debug|info=false"
  // switches two levels off for PersistencyService, because that name starts with "Persist" and
  // goes on. An empty level list after "*." means all seven levels. Outer spaces are dropped, and
  // level names must match in case, so "Info" is skipped like "bogus".
  const std::vector<Case> cases = {
      {"*.=true", "PersistencyService", allOn},
      {"*.verbose=1", "PersistencyService", {{LogLevel::Verbose, true}}},
      {"Persist*.debug|info=false", "PersistencyService", {{LogLevel::Debug, false}, {LogLevel::Info, false}}},
      {"Persist*.debug|info=false", "Persist", {}},   // must be longer than the prefix
      {"Persist*.debug|info=false", "UserService", {}},
      {"PersistencyService.warning=0", "PersistencyService", {{LogLevel::Warning, false}}},
      {"PersistencyService.warning=0", "PersistencyServiceX", {}},
      {"PersistencyService.warning=0", "Persistency", {}},  // "." must follow the name
      {"PersistencyService=0", "PersistencyService", {}},
      {"  Cat.fatal|custom|bogus|Info=1 ", "Cat", {{LogLevel::Fatal, true}, {LogLevel::Custom, true}}},
      {"Cat.debug|debug=1", "Cat", {{LogLevel::Debug, true}}},  // a repeated level counts once
      {"Cat.*.critical=0", "Cat.Sub", {{LogLevel::Critical, false}}},  // a prefix rule: "Cat."
      {"Cat.*.critical=0", "Cat", {}},
      {"a.b.info=1", "a.b", {{LogLevel::Info, true}}},
      {"a.b.info=1", "a", {}},  // "b.info" is no level
  };
  for (const auto& c : cases)
    EXPECT_EQ(LoggerRuleProcessor::GetAffectedLogLevelsByRule(c.rule, c.category), c.affected)
        << c.rule << " for " << c.category;
}

TEST(LoggerRuleTest, InvalidRulesRaiseTheirMessages) {
  const std::string invalid = "Invalid Rule. For example: category.subcategory=true";
  const std::string noLevel =
      "Invalid rule for Logger. You should also enter a log level at the end of rule. For Example: "
      "logcategory.debug|info|verbose";
  // The first message covers the form: no equals sign, nothing before it, two of them, or a value
  // other than true, false, 1 and 0 in lower case. The second is for a missing level list:
  // "Cat.=1" fails, while "Pre*.=0" below is valid because the list may be empty after a star and
  // a dot.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Cat.info", invalid}, {"=1", invalid},          {"Cat.info=yes", invalid}, {"Cat.info=1=1", invalid},
      {"Cat.info=TRUE", invalid}, {"", invalid},       {"Cat.=1", noLevel},       {"Cat.*=0", noLevel},
  };
  for (const auto& [rule, message] : cases) {
    try {
      LoggerRuleProcessor::GetAffectedLogLevelsByRule(rule, "Cat");
      ADD_FAILURE() << rule << ": no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), message) << rule;
    }
    EXPECT_THROW(LoggerRuleProcessor::ValidateRule(rule), std::invalid_argument) << rule;
  }
  // Valid everywhere: no category can make them fail.
  for (const char* rule : {"*.=1", "Pre*.=0", "Cat.info=1", "Cat=1", "a.b.info=true"})
    EXPECT_NO_THROW(LoggerRuleProcessor::ValidateRule(rule)) << rule;
}

TEST_F(LoggerTest, RuleSetBeforeACategoryExistsReachesItAtCreation) {
  TGLogger::SetFilterRule("Late.verbose=1");
  TGLogger::SetFilterRule("La*.info=0");
  // Earlier rules are applied when the category is created, both the one that names it and the one
  // that matches its prefix. Debug is named by neither and keeps its default.
  auto log = TGLogger::GetLogWriter("Late");
  EXPECT_TRUE(log.category()->IsEnabled(LogLevel::Verbose));
  EXPECT_FALSE(log.category()->IsEnabled(LogLevel::Info));
  EXPECT_TRUE(log.category()->IsEnabled(LogLevel::Debug));
}

TEST_F(LoggerTest, RulesApplyInTheOrderTheyWereSet) {
  auto log = TGLogger::GetLogWriter("Order");
  TGLogger::SetFilterRule("*.=0");
  // The later rule wins for the level it names: everything goes off, then Info comes back on. In
  // the opposite order Info would end up off.
  TGLogger::SetFilterRule("Order.info=1");
  EXPECT_TRUE(log.category()->IsEnabled(LogLevel::Info));
  EXPECT_FALSE(log.category()->IsEnabled(LogLevel::Debug));
  // Order2 is matched by the star rule alone, as Order.info needs the exact name.
  auto later = TGLogger::GetLogWriter("Order2");
  EXPECT_FALSE(later.category()->IsEnabled(LogLevel::Info));
}

TEST_F(LoggerTest, InvalidRuleIsRefusedChangesNothingAndNeverBreaksLaterWriters) {
  auto log = TGLogger::GetLogWriter("Cat");
  EXPECT_THROW(TGLogger::SetFilterRule("Cat.=0"), std::invalid_argument);
  // If this rule were stored despite the error, creating "New" below would apply it and raise the
  // error from an unrelated call.
  EXPECT_THROW(TGLogger::SetFilterRule("New.=0"), std::invalid_argument);  // before "New" exists
  EXPECT_THROW(TGLogger::SetFilterRule("garbage"), std::invalid_argument);
  EXPECT_TRUE(log.category()->IsEnabled(LogLevel::Debug));
  LogWriter created;
  EXPECT_NO_THROW(created = TGLogger::GetLogWriter("New"));
  EXPECT_TRUE(created.category()->IsEnabled(LogLevel::Info));
}

TEST_F(LoggerTest, RuleWritesOneConsoleLinePerAffectedLevel) {
  TGLogger::GetLogWriter("Cat");
  Platform::ConsoleCapture console;
  TGLogger::SetFilterRule("Cat.verbose|warning=1");
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "[Category] Setting Log Level: Verbose -> YES");
  EXPECT_EQ(lines[1].text, "[Category] Setting Log Level: Warning -> YES");
  console.Clear();
  Category c("Other");
  // The result says whether the rule affected this category; a rule for another name returns
  // false.
  EXPECT_FALSE(c.SetFilterRule("Cat.info=0"));
  EXPECT_TRUE(c.SetFilterRule("*.custom=false"));
  EXPECT_EQ(console.lines().back().text, "[Category] Setting Log Level: Custom -> NO");
}

TEST_F(LoggerTest, DeviceConsoleBackendTagsByCategoryAndRestoresTheConfiguration) {
  // The device-console backend writes whatever it gets, with the category as tag
  // and the category in the line even when the configuration leaves it out.
  std::vector<std::string> calls;
  PlatformNativeLoggerAndroid android([&](const std::string& method, const std::string& tag, const std::string& msg) {
    calls.push_back(method + "|" + tag + "|" + msg);
  });
  TGLogger::GetConfiguration().timestamp = false;
  TGLogger::GetConfiguration().formatCategoryManually = true;
  auto category = TGLogger::GetLogWriter("Droid").category();
  // Verbose is off for a new category, yet it is written here: filtering happens before the
  // backend. The level picks the device method, for example Fatal goes to wtf, and Custom goes to
  // d with Debug as its printed name.
  for (auto level : {LogLevel::Verbose, LogLevel::Fatal, LogLevel::Custom, LogLevel::Critical})
    android.Write(std::make_shared<LogFormatter>(TGLogger::GetConfiguration(), 0, level, category, "m", ""));
  EXPECT_EQ(calls, (std::vector<std::string>{"v|Droid|[TG] [Verbose] [Droid] m", "wtf|Droid|[TG] [Fatal] [Droid] m",
                                             "d|Droid|[TG] [Debug] [Droid] m", "e|Droid|[TG] [Critical] [Droid] m"}));
  EXPECT_TRUE(TGLogger::GetConfiguration().formatCategoryManually);  // restored
}

}  // namespace
