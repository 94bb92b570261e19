/*
 * Runs the preferences adapter against Platform::Preferences and checks both what it returns and
 * the raw entries it leaves in the store. Beside the values, the adapter keeps one text entry per
 * kind that lists its keys joined by "||", and the tests revolve around keeping these lists and
 * the values in step. A typical test writes through one adapter, ends the process with Crash
 * (unsaved changes are lost) or CleanRestart (they are kept), and then builds a second adapter to
 * see what survived. ConsoleCapture shows whether damaged or refused data was reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/sqlite/SqliteTypes.h"
#include "framework/persistence/tests/PersistenceTestSupport.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

using Platform::ConsoleCapture;
using Platform::LogType;
using Platform::Preferences;

namespace PersistenceTests {
namespace {

using Prefs = PlatformPrefsAdapter;
using PlatformPrefsAdapterTest = PersistenceFixture;

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened yields an empty
// string, so the caller's find() checks fail instead of this helper.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Nothing is flushed here, yet values and lists can be read from Preferences straight away: each
// setter updates both in memory, and a save is a separate step.
TEST_F(PlatformPrefsAdapterTest, StoredLayoutPerKind) {
  Prefs prefs(false, "");
  prefs.SetInt("i", -7, false);
  prefs.SetFloat("f", 0.25f, false);
  prefs.SetBool("yes", true, false);
  prefs.SetBool("no", false, false);
  prefs.SetString("s", "text", false);
  prefs.SetLong("l", 42, false);

  EXPECT_EQ(Preferences::GetInt("i", 0), -7);
  EXPECT_EQ(Preferences::GetFloat("f", 0), 0.25f);
  // The fallback 5 is neither 0 nor 1, so an absent entry cannot pass for a stored bool.
  EXPECT_EQ(Preferences::GetInt("yes", 5), 1);
  EXPECT_EQ(Preferences::GetInt("no", 5), 0);
  EXPECT_EQ(Preferences::GetString("s", ""), "text");
  // A long is stored as value, type name and library name joined by "#T#"; the middle part is what
  // lets GetItem give back an int64_t below.
  EXPECT_EQ(Preferences::GetString("l", ""), std::string("42#T#System.Int64#T#") + Prefs::LIBRARY_NAME);
  EXPECT_EQ(Preferences::GetString("database_int_Keys", ""), "i");
  EXPECT_EQ(Preferences::GetString("database_float_Keys", ""), "f");
  EXPECT_EQ(Preferences::GetString("database_bool_Keys", ""), "yes||no");
  EXPECT_EQ(Preferences::GetString("database_string_Keys", ""), "s||l");  // a long is listed as a text
  EXPECT_FALSE(Preferences::HasKey("database_long_Keys"));

  // Keys come grouped by list, not in writing order: ints, floats, texts, then bools. "yes" was
  // set before "s" but comes after it.
  EXPECT_EQ(prefs.GetKeys(), (std::vector<std::string>{"i", "f", "s", "l", "yes", "no"}));
  EXPECT_EQ(prefs.GetLong("l", 0), 42);
  // GetString does not decode: for a long it returns the whole tagged text.
  EXPECT_EQ(prefs.GetString("l", ""), Preferences::GetString("l", ""));
  EXPECT_EQ(std::get<int64_t>(*prefs.GetItem("l", std::nullopt)), 42);
  EXPECT_EQ(std::get<bool>(*prefs.GetItem("yes", std::nullopt)), true);
  EXPECT_EQ(std::get<float>(*prefs.GetItem("f", std::nullopt)), 0.25f);
  EXPECT_EQ(std::get<std::string>(*prefs.GetItem("s", std::nullopt)), "text");
  EXPECT_EQ(prefs.GetItem("missing", Value(3)), Value(3));
  EXPECT_EQ(prefs.GetItem("missing", std::nullopt), std::nullopt);

  // The entry exists, so the default of true is not used, although the key was never set through
  // the adapter.
  Preferences::SetInt("two", 2);
  EXPECT_FALSE(prefs.GetBool("two", true));  // only 1 is true
  // A default covers only a missing key. An entry that is there but holds something else throws,
  // as a plain text does when read as a long.
  EXPECT_THROW(prefs.GetLong("s", 0), InvalidCastError);
  // The default also fixes the expected type, so an int entry asked for with a text default
  // throws.
  EXPECT_THROW(prefs.GetItem("i", Value(std::string("x"))), InvalidCastError);
  EXPECT_EQ(prefs.GetLong("missing", 9), 9);
}

TEST_F(PlatformPrefsAdapterTest, FlushSavesValuesAndListsAtOnce) {
  Prefs prefs(false, "");
  prefs.SetString("saved", "now", true);
  // Read before the simulated crash, so the file must have been written by SetString itself and
  // not by any shutdown step.
  const std::string file = ReadFile(Preferences::filePath());
  EXPECT_NE(file.find("\"saved\""), std::string::npos);
  EXPECT_NE(file.find("database_string_Keys"), std::string::npos);
  Crash();
  Prefs after(false, "");
  EXPECT_EQ(after.GetKeys(), std::vector<std::string>{"saved"});
  EXPECT_EQ(after.GetString("saved", ""), "now");
}

TEST_F(PlatformPrefsAdapterTest, AKeyWrittenWithoutFlushIsStillListedAfterACleanRestart) {
  {
    // The inner scope destroys this adapter before the restart, so the next one can learn about
    // "quiet" only from the store.
    Prefs prefs(false, "");
    prefs.SetInt("quiet", 3, false);
  }
  CleanRestart();
  Prefs after(false, "");
  EXPECT_EQ(after.GetKeys(), std::vector<std::string>{"quiet"});
  EXPECT_EQ(after.GetInt("quiet", 0), 3);
  // Without any save the process loses both the value and its listing, never one of them.
  after.SetInt("lost", 1, false);
  Crash();
  Prefs third(false, "");
  EXPECT_EQ(third.GetKeys(), std::vector<std::string>{"quiet"});
  EXPECT_FALSE(third.HasKey("lost"));
}

TEST_F(PlatformPrefsAdapterTest, KeyListsOnReading) {
  // Lists as an earlier run left them: one key lost its entry, one is listed twice.
  Preferences::SetString("database_int_Keys", "a||gone||||a");
  Preferences::SetString("database_string_Keys", "a||t");
  Preferences::SetInt("a", 1);
  Preferences::SetString("t", "x");
  Prefs prefs(false, "");
  // The int list splits into "a", "gone", an empty name and "a". The name without an entry, the
  // empty one and the repeat are dropped, but "a" is reported once for each list that names it.
  EXPECT_EQ(prefs.GetKeys(), (std::vector<std::string>{"a", "a", "t"}));
  EXPECT_EQ(std::get<int32_t>(*prefs.GetItem("a", std::nullopt)), 1);  // the first list that names it
  // Persisting writes the cleaned lists back. The overlap between the int and text lists is not
  // resolved, so "a" stays in both.
  prefs.PersistData();
  EXPECT_EQ(Preferences::GetString("database_int_Keys", ""), "a");
  EXPECT_EQ(Preferences::GetString("database_string_Keys", ""), "a||t");

  // Only text keys: only the text list remains.
  prefs.Remove("a");
  // Remove takes the key out of both lists. A list left with no names loses its entry instead of
  // being stored empty.
  EXPECT_FALSE(Preferences::HasKey("database_int_Keys"));
  EXPECT_EQ(Preferences::GetString("database_string_Keys", ""), "t");
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_EQ(prefs.GetKeys(), std::vector<std::string>{"t"});
}

// Writing a key as another kind does not take it off its first list, so the value has to be found
// by what was written last, or by the stored entry after a restart.
TEST_F(PlatformPrefsAdapterTest, AKeyWrittenAsIntThenTextIsReadAsText) {
  Prefs prefs(false, "");
  prefs.SetInt("k", 1, false);
  prefs.SetString("k", "later", false);
  EXPECT_EQ(prefs.GetKeys(), (std::vector<std::string>{"k", "k"}));
  EXPECT_EQ(std::get<std::string>(*prefs.GetItem("k", std::nullopt)), "later");
  prefs.PersistData();
  CleanRestart();
  // The int list comes first when read back, but the entry holds a text: it is read as stored.
  ConsoleCapture console;
  Prefs after(false, "");
  EXPECT_EQ(std::get<std::string>(*after.GetItem("k", std::nullopt)), "later");
  EXPECT_TRUE(console.Contains("[PlatformPrefsDB] Key 'k' is listed as System.Int32 but its entry holds a text",
                               LogType::Warning));
}

TEST_F(PlatformPrefsAdapterTest, TaggedTexts) {
  Prefs prefs(false, "");
  // `stored` is written as a plain text, and `error` tells whether reading it back must log a
  // console error.
  struct Case {
    std::string stored;
    std::optional<Value> expected;
    bool error;
  };
  const std::string lib = Prefs::LIBRARY_NAME;
  // Decoding needs three parts and a known type name, while the library part may be anything. The
  // failing rows have too few parts, a type that is not decoded, a value with a stray letter, and
  // a number of 20 digits, which is beyond the int64_t maximum of 9223372036854775807.
  const std::vector<Case> cases = {
      {"-5#T#System.Int64#T#" + lib, Value(int64_t{-5}), false},
      {"7#T#System.Int64#T#any library", Value(int64_t{7}), false},
      {"7#T#System.Int32#T#x", Value(int32_t{7}), false},
      {"True#T#System.Boolean#T#x", Value(true), false},
      {"1.5#T#System.Single#T#x", Value(1.5f), false},
      // Not decodable: kept as the text it is, with the console error.
      {"a#T#b", Value(std::string("a#T#b")), true},
      {"1#T#System.DateTime#T#x", Value(std::string("1#T#System.DateTime#T#x")), true},
      {"1#T#Evil.Type, Evil#T#x", Value(std::string("1#T#Evil.Type, Evil#T#x")), true},
      {"x1#T#System.Int64#T#lib", Value(std::string("x1#T#System.Int64#T#lib")), true},
      {"99999999999999999999#T#System.Int64#T#lib", Value(std::string("99999999999999999999#T#System.Int64#T#lib")), true},
  };
  for (const auto& c : cases) {
    // The same key is overwritten each round and the capture starts after the write, so only
    // messages from this round's GetItem are counted.
    prefs.SetString("t", c.stored, false);
    ConsoleCapture console;
    EXPECT_EQ(prefs.GetItem("t", std::nullopt), c.expected) << c.stored;
    EXPECT_EQ(console.Contains("[PlatformPrefsDB] Something went wrong rebuilding our object! Error: '", LogType::Error),
              c.error)
        << c.stored;
  }
  // A stored text equal to the default's text gives the default itself.
  prefs.SetString("t", "1#T#x", false);
  EXPECT_EQ(prefs.GetItem("t", Value(std::string("1#T#x"))), Value(std::string("1#T#x")));
  EXPECT_EQ(Prefs::SerializeObject(Value(int64_t{42})), "42#T#System.Int64#T#" + lib);
}

TEST_F(PlatformPrefsAdapterTest, KeysTheListsCannotHoldAreRefusedAndHarmNoOtherKey) {
  Prefs prefs(false, "");
  prefs.SetInt("safe", 1, true);
  ConsoleCapture console;
  // "a||b" would read back as two keys. A bar at either end would run into the delimiter: "trail|"
  // followed by "x" gives "trail|||x", which splits as "trail" and "|x". An empty name is dropped
  // on reading, and a list's own name would overwrite that list.
  for (const std::string bad : {"a||b", "|lead", "trail|", "", "database_int_Keys", "database_long_Keys"}) {
    prefs.SetString(bad, "x", true);
    // Compared by value rather than with HasKey, because "database_int_Keys" does exist here and
    // holds the list with "safe".
    EXPECT_NE(Preferences::GetString(bad, ""), "x") << bad;
  }
  EXPECT_EQ(console.Count(LogType::Error), 6u);
  EXPECT_TRUE(console.Contains("[PlatformPrefsDB] Key 'a||b' is not stored: ", LogType::Error));
  // Separators elsewhere in a key are fine.
  prefs.SetString("a|b", "pipe", true);
  prefs.SetString("x#T#y", "tag", true);
  prefs.SetString("new\nline \"quoted\"", "odd", true);
  Crash();
  Prefs after(false, "");
  EXPECT_EQ(after.GetKeys(), (std::vector<std::string>{"safe", "a|b", "x#T#y", "new\nline \"quoted\""}));
  EXPECT_EQ(after.GetInt("safe", 0), 1);
  EXPECT_EQ(after.GetString("x#T#y", ""), "tag");
  EXPECT_EQ(Preferences::GetInt("database_int_Keys", 5), 5);  // the list entry stayed a list
}

TEST_F(PlatformPrefsAdapterTest, ListenersAndDeleteAll) {
  Prefs prefs(false, "");
  std::vector<std::string> seen;
  // The listener receives the stored form. A long therefore arrives as its tagged text, and
  // any_cast to std::string would throw if the int64_t itself were sent.
  prefs.Broadcaster().AddListener(std::string("l"), [&](const std::string& key, const std::any& value) {
    seen.push_back(key + "=" + std::any_cast<std::string>(value));
  });
  prefs.SetLong("l", 3, false);
  EXPECT_EQ(seen, std::vector<std::string>{"l=3#T#System.Int64#T#" + std::string(Prefs::LIBRARY_NAME)});

  Preferences::SetString("game_index", "written directly");
  prefs.SetInt("i", 1, true);
  // DeleteAll empties the whole platform store, including entries such as "game_index" that never
  // went through the adapter.
  prefs.DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("game_index"));
  EXPECT_TRUE(prefs.GetKeys().empty());
  EXPECT_FALSE(Preferences::HasKey("database_int_Keys"));
}

TEST_F(PlatformPrefsAdapterTest, PrefixAndUnsupportedMode) {
  // The prefix goes in front of values and key lists alike, and GetKeys strips it again, so
  // callers never see it.
  Prefs prefs(false, "p/");
  prefs.SetInt("i", 4, true);
  EXPECT_EQ(Preferences::GetInt("p/i", 0), 4);
  EXPECT_EQ(Preferences::GetString("p/database_int_Keys", ""), "i");
  EXPECT_EQ(prefs.GetKeys(), std::vector<std::string>{"i"});
  Prefs again(false, "p/");
  EXPECT_EQ(again.GetInt("i", 0), 4);
  EXPECT_THROW(Prefs(true, ""), std::invalid_argument);
}

TEST_F(PlatformPrefsAdapterTest, ADamagedPreferencesFileStartsEmpty) {
  {
    Prefs prefs(false, "");
    prefs.SetInt("i", 1, true);
  }
  Crash();
  {
    std::ofstream out(Preferences::filePath(), std::ios::binary | std::ios::trunc);
    // The text breaks off inside a member name. The entry for "i" before it is complete, but
    // nothing is salvaged from a file that does not parse.
    out << "{\"i\": {\"int\": 1}, \"database_int_Keys\": {\"str";
  }
  ConsoleCapture console;
  Prefs prefs(false, "");
  EXPECT_TRUE(prefs.GetKeys().empty());
  EXPECT_TRUE(console.Contains(Preferences::kFileName, LogType::Error));
  prefs.SetInt("j", 2, true);
  EXPECT_EQ(prefs.GetInt("j", 0), 2);
}

TEST_F(PlatformPrefsAdapterTest, EntriesNoListNamesAreStillFound) {
  // Each damage is done directly in Preferences. In "level||co" the name "co" has no entry and
  // "coins" is no longer listed; "level|" does not even hold one whole delimiter.
  const std::vector<std::pair<std::string, std::function<void()>>> damages = {
      {"every list gone", [] {
         for (const char* list : {"database_int_Keys", "database_float_Keys", "database_string_Keys",
                                  "database_bool_Keys", "database_long_Keys"})
           Preferences::DeleteKey(list);
       }},
      {"the text list of another kind", [] { Preferences::SetInt("database_string_Keys", 3); }},
      {"the int list cut inside a name", [] { Preferences::SetString("database_int_Keys", "level||co"); }},
      {"the int list cut inside a delimiter", [] { Preferences::SetString("database_int_Keys", "level|"); }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    // Removing the file and then dropping the memory state gives each round an empty store, so no
    // keys carry over from the previous damage.
    std::filesystem::remove(Preferences::filePath());
    Crash();
    {
      Prefs prefs(false, "");
      prefs.SetInt("level", 4, false);
      prefs.SetInt("coins", 90, false);
      prefs.SetFloat("volume", 0.5f, false);
      prefs.SetString("player", "{\"softCurrency\": 95}", false);
      prefs.SetLong("since", 1700000000000, false);
      prefs.PersistData();
    }
    // The writing adapter is already destroyed, so it cannot put its intact lists back over the
    // damage.
    damage();
    // If this save failed, Crash would discard the damage and the round would pass on healthy
    // lists.
    ASSERT_TRUE(Preferences::Save());
    Crash();
    ConsoleCapture console;
    Prefs prefs(false, "");
    auto keys = prefs.GetKeys();
    // Where a recovered key lands depends on which list was damaged, so the order is taken out of
    // the comparison.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"coins", "level", "player", "since", "volume"}));
    EXPECT_EQ(std::get<int32_t>(*prefs.GetItem("coins", std::nullopt)), 90);
    EXPECT_EQ(std::get<float>(*prefs.GetItem("volume", std::nullopt)), 0.5f);
    EXPECT_EQ(std::get<std::string>(*prefs.GetItem("player", std::nullopt)), "{\"softCurrency\": 95}");
    // Recovery goes by what the entry holds: the tagged text still reads as a long, while the
    // JSON-like text of "player" stays a text.
    EXPECT_EQ(prefs.GetLong("since", 0), 1700000000000);
    EXPECT_TRUE(console.Contains("in no key list", LogType::Warning));
  }
}

// The counterpart of the previous test: unlisted entries are adopted only when the lists show
// damage. With intact lists they belong to someone else and are neither listed nor reported.
TEST_F(PlatformPrefsAdapterTest, AnEntryAnotherWriterKeepsBesideSoundListsIsNotTakenOver) {
  {
    Prefs prefs(false, "");
    prefs.SetInt("level", 4, false);
    prefs.SetString("player", "{}", false);
    prefs.PersistData();
  }
  // Written straight into the platform store, as the analytics counters are.
  Preferences::SetInt("OpenGameCount", 1);
  Preferences::SetString("LastDate", "2026-12-27");
  ASSERT_TRUE(Preferences::Save());
  Crash();
  ConsoleCapture console;
  Prefs prefs(false, "");
  auto keys = prefs.GetKeys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"level", "player"}));
  EXPECT_FALSE(console.Contains("in no key list", LogType::Warning));
  // The lists it writes leave the other writer's entries as they are.
  prefs.SetInt("coins", 3, true);
  EXPECT_EQ(Preferences::GetInt("OpenGameCount"), 1);
  EXPECT_EQ(Preferences::GetString("LastDate"), "2026-12-27");
}

}  // namespace
}  // namespace PersistenceTests
