/*
 * Exercises the single Context store behind GetInstance and the ContextBuilder that fills it. Most
 * tests write through a builder chain, which opens a context by name and puts keys into it, and
 * then read back through store(), so both ends must reach the same instance. A typed read gives an
 * optional that is empty for a missing entry and for a value of another type, while the untyped
 * read hands out the std::any. The store is static state shared between tests, so the fixture
 * destroys it around each one.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>

#include "framework/core/context/Context.h"

using TarvellGames::Framework::Context::Context;
using TarvellGames::Framework::Context::ContextBuilder;

namespace {

class ContextTest : public ::testing::Test {
 protected:
  // Destroying before the test as well as after it keeps the result independent of whatever other
  // code in the process left in the store.
  void SetUp() override { Context::Destroy(); }
  void TearDown() override { Context::Destroy(); }
  // Asks for the instance at each use, because a reference kept across Destroy reports itself as
  // not initialized and refuses writes.
  Context& store() { return Context::GetInstance(); }
};

// A type known only to this test shows that the store needs no knowledge of the types put into it.
enum class Environment { Unknown = 0, Production = 4 };

TEST_F(ContextTest, BuilderWritesValuesOfAnyKindAndReadersGetThem) {
  std::function<int()> extras = [] { return 7; };
  ContextBuilder::Create()
      .BeginContext("ctx/coreapp")
      .PutData("SDKVersion", "0.10.0")
      .PutData("bundlebuildnumber", 0)
      .PutData("environment", Environment::Production)
      .PutData("flag", true)
      .PutData("ratio", 1.5f)
      .PutData("extras", extras)
      .EndContext()
      .BeginContext("game_context")
      .PutData("game_data", std::string("record"));
  // The literal was put as a C string and reads back as std::string, so callers need not wrap it
  // themselves.
  EXPECT_EQ(store().GetData<std::string>("ctx/coreapp", "SDKVersion"), "0.10.0");
  // A stored 0 has to differ from a missing key: an empty optional would not compare equal to 0.
  EXPECT_EQ(store().GetData<int>("ctx/coreapp", "bundlebuildnumber"), 0);
  EXPECT_EQ(store().GetData<Environment>("ctx/coreapp", "environment"), Environment::Production);
  EXPECT_EQ(store().GetData<bool>("ctx/coreapp", "flag"), true);
  EXPECT_EQ(store().GetData<float>("ctx/coreapp", "ratio"), 1.5f);
  auto fn = store().GetData<std::function<int()>>("ctx/coreapp", "extras");
  // Must stop the test here, since the next check dereferences the optional.
  ASSERT_TRUE(fn.has_value());
  EXPECT_EQ((*fn)(), 7);
  EXPECT_EQ(std::any_cast<std::string>(store().GetData("game_context", "game_data")), "record");
}

TEST_F(ContextTest, FirstWriteWinsUnlessOverwriteIsAsked) {
  auto ctx = ContextBuilder::Create().BeginContext("c");
  // The chain returns the builder and not a result, so a dropped second write shows only in the
  // value read back. The store's own PutData reports the refusal by returning false.
  ctx.PutData("k", 1).PutData("k", 2);
  EXPECT_EQ(store().GetData<int>("c", "k"), 1);
  EXPECT_FALSE(store().PutData("c", "k", 3, false));
  EXPECT_EQ(store().GetData<int>("c", "k"), 1);
  ctx.PutData("k", 4, true);
  EXPECT_EQ(store().GetData<int>("c", "k"), 4);
  // A new value may change its type when overwritten.
  EXPECT_TRUE(store().PutData("c", "k", "text", true));
  EXPECT_EQ(store().GetData<std::string>("c", "k"), "text");
}

TEST_F(ContextTest, WrongTypeReadsAsMissingAndChangesNothing) {
  ContextBuilder::Create().BeginContext("c").PutData("count", 5).PutData("name", "x");
  // Reads of another type (even a close one) take the "missing" path.
  EXPECT_EQ(store().GetData<long>("c", "count"), std::nullopt);
  EXPECT_EQ(store().GetData<std::string>("c", "count"), std::nullopt);
  EXPECT_EQ(store().GetData<int>("c", "name"), std::nullopt);
  // The untyped read succeeds whatever the type is; the mismatch only shows at the cast, because
  // an int is held and any_cast does not convert.
  EXPECT_THROW(std::any_cast<long>(store().GetData("c", "count")), std::bad_any_cast);
  EXPECT_EQ(store().GetData<int>("c", "count"), 5);
  EXPECT_EQ(store().GetData<std::string>("c", "name"), "x");
}

TEST_F(ContextTest, MissingNamesContextsAndKeysReadAsNothing) {
  ContextBuilder::Create().BeginContext("c").PutData("k", 1);
  struct Case {
    std::string context, key;
  };
  // Only c/k exists. Each row spoils one half of that pair, by an empty or an unknown name, so the
  // spoiled half is the reason for the miss.
  for (const auto& c : {Case{"", "k"}, Case{"c", ""}, Case{"nope", "k"}, Case{"c", "nope"}}) {
    EXPECT_FALSE(store().GetData(c.context, c.key).has_value()) << c.context << "/" << c.key;
    EXPECT_FALSE(store().ContainsData(c.context, c.key)) << c.context << "/" << c.key;
    EXPECT_EQ(store().GetData<int>(c.context, c.key), std::nullopt);
  }
  EXPECT_FALSE(store().HasContext(""));
  EXPECT_FALSE(store().HasContext("nope"));
  EXPECT_TRUE(store().HasContext("c"));
}

TEST_F(ContextTest, WritesIntoAContextNeverBegunAreDropped) {
  // Overwriting is asked for, so the refusal can only come from the missing context and not from
  // the rule that the first write wins.
  EXPECT_FALSE(store().PutData("never", "k", 1, true));
  EXPECT_FALSE(store().HasContext("never"));
  EXPECT_FALSE(store().GetData("never", "k").has_value());
  EXPECT_FALSE(store().PutData("", "k", 1, true));
  store().CreateContext("c");
  EXPECT_FALSE(store().PutData("c", "", 1, true));
  EXPECT_FALSE(store().ContainsData("c", ""));
}

TEST_F(ContextTest, EmptyValueCountsAsPresent) {
  ContextBuilder::Create().BeginContext("c").PutData("none", nullptr).PutData("empty", std::any());
  for (const char* key : {"none", "empty"}) {
    EXPECT_TRUE(store().ContainsData("c", key));
    // Presence and content are separate questions: has_value alone cannot tell a stored empty
    // value from a missing key, so ContainsData has to be asked.
    EXPECT_FALSE(store().GetData("c", key).has_value());
    EXPECT_EQ(store().GetData<int>("c", key), std::nullopt);
  }
  // First write wins for an empty value too.
  ContextBuilder::Create().BeginContext("c").PutData("none", 3);
  EXPECT_FALSE(store().GetData("c", "none").has_value());
}

TEST_F(ContextTest, BeginContextKeepsContentsForceOverrideEmptiesThem) {
  ContextBuilder::Create().BeginContext("c").PutData("a", 1).PutData("b", 2);
  // Beginning a context that exists reuses it, so "a" is still there after this chain.
  ContextBuilder::Create().BeginContext("c").PutData("c", 3);
  EXPECT_TRUE(store().ContainsData("c", "a"));
  EXPECT_TRUE(store().ContainsData("c", "c"));
  // The result is true for an existing context too, so it does not tell whether one was newly
  // made.
  EXPECT_TRUE(store().CreateContext("c"));
  EXPECT_TRUE(store().ContainsData("c", "a"));
  EXPECT_TRUE(store().CreateContext("c", true));
  EXPECT_TRUE(store().HasContext("c"));
  EXPECT_FALSE(store().ContainsData("c", "a"));
  EXPECT_TRUE(store().CreateContext(""));
  EXPECT_FALSE(store().HasContext(""));
}

TEST_F(ContextTest, RemoveDataRemovesOnlyThatKey) {
  // "zzz" was never put; removing it neither fails nor breaks the chain.
  ContextBuilder::Create().BeginContext("c").PutData("a", 1).PutData("b", 2).RemoveData("a").RemoveData("zzz");
  EXPECT_FALSE(store().ContainsData("c", "a"));
  EXPECT_EQ(store().GetData<int>("c", "b"), 2);
  store().RemoveData("nope", "b");
  store().RemoveData("", "b");
  EXPECT_EQ(store().GetData<int>("c", "b"), 2);
  // Once removed, the key can be written again.
  ContextBuilder::Create().BeginContext("c").PutData("a", 9);
  EXPECT_EQ(store().GetData<int>("c", "a"), 9);
}

TEST_F(ContextTest, DestroyForgetsEverythingAndReferencesStayUsable) {
  // Taken before Destroy on purpose, to show what a holder of an old reference gets.
  Context& before = Context::GetInstance();
  ContextBuilder::Create().BeginContext("c").PutData("a", 1);
  Context::Destroy();
  EXPECT_FALSE(before.IsInitialized());
  EXPECT_FALSE(before.PutData("c", "a", 2, true));
  Context& after = Context::GetInstance();
  EXPECT_TRUE(after.IsInitialized());
  EXPECT_FALSE(after.HasContext("c"));
}

}  // namespace
