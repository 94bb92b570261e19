/*
 * Checks a tree of data nodes from the outside: dotted paths lead to nodes below a context's root,
 * a write that changes a node's value notifies its listeners, and a typed read converts what is
 * stored. All tests but one start from the fixture's fresh "ui" context; the one on text forms
 * needs no scene. The later tests cover what is built on the tree: an object bound to one path, a
 * manager that finds contexts by name, and records loaded as numbered nodes. Console output is
 * captured where a problem is logged instead of thrown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/presentation/binding/BindingObject.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/tests/BindingTestSupport.h"

namespace BindingTest {
namespace {

using Core::Value;

using ContextTest = Fixture;

// Nodes are compared by address, so equality means one shared node and not two that look alike.
// This relies on references staying valid while later lookups add nodes to the tree.
TEST_F(ContextTest, PathsResolveSegmentBySegmentAndCreateWhatIsMissing) {
  Core::DataNode& gold = ui->GetDataNode("player.gold");
  EXPECT_EQ(&ui->GetDataNode("player.gold."), &gold);  // a trailing dot is the same node
  EXPECT_NE(&ui->GetDataNode("player.Gold"), &gold);   // letter case matters
  EXPECT_EQ(gold.NodeId(), "gold");
  EXPECT_EQ(gold.parent()->NodeId(), "player");
  EXPECT_EQ(gold.parent()->parent(), &ui->Root());
  EXPECT_EQ(ui->Root().NodeId(), "context.ui");

  // A leading dot, two dots and the empty path name ordinary empty segments.
  Core::DataNode& lead = ui->GetDataNode(".x");
  EXPECT_EQ(lead.parent()->NodeId(), "");
  EXPECT_EQ(lead.parent()->parent(), &ui->Root());
  EXPECT_EQ(ui->GetDataNode("a..b").parent()->NodeId(), "");
  EXPECT_EQ(&ui->GetDataNode(""), lead.parent());

  // Reading a fresh path gives null and leaves its nodes in the tree.
  EXPECT_TRUE(ui->GetValue("never.written").isNull());
  // The children are searched directly, because asking GetDataNode for the path would create the
  // node and prove nothing.
  bool found = false;
  for (auto& c : ui->Root().children()) found = found || c->NodeId() == "never";
  EXPECT_TRUE(found);
  // Registering hands back the node's current value, so a new listener's owner can initialise
  // itself without a separate read.
  EXPECT_TRUE(ui->RegisterListener("fresh.path", Core::MakeListener([](const Value&) {})).isNull());
}

// Each case writes two values to a node that starts as null. The first write is a change in every
// row, so 1 notice means the second value counted as equal and 2 means it did not.
TEST_F(ContextTest, OnlyARealChangeNotifies) {
  struct Case {
    const char* what;
    Value first, second;
    int notices;
  };
  auto sprite = std::make_shared<Sprite>(Sprite{.name = "coin", .texture = nullptr});
  // Equality looks at the stored type as well as the content: 5 and 5.0f differ. NaN counts as
  // equal to NaN here, unlike with the == operator on floats; otherwise writing it repeatedly
  // would notify each time.
  const Case cases[] = {
      {"same int", Value(5), Value(5), 1},
      {"int then float", Value(5), Value(5.0f), 2},
      {"same text", Value("a"), Value(std::string("a")), 1},
      {"same object", Value(sprite), Value(sprite), 1},
      {"equal arrays are distinct objects", Value(std::vector<std::string>{"x"}), Value(std::vector<std::string>{"x"}), 2},
      {"same colour", Value(Color(1, 0, 0, 1)), Value(Color(1, 0, 0, 1)), 1},
      {"NaN twice", Value(std::nanf("")), Value(std::nanf("")), 1},
      {"value then null", Value(true), Value(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case name is part of the path, which gives every case its own node with no value left
    // over from the one before.
    Core::DataNode& node = ui->GetDataNode(std::string("notify.") + c.what);
    int notices = 0;
    auto l = Core::MakeListener([&](const Value&) { ++notices; });
    node.AddListener(l);
    node.SetValue(c.first);
    node.SetValue(c.second);
    EXPECT_EQ(notices, c.notices);
    // The listener captures the local counter by reference and the node outlives this loop body,
    // so it has to be removed here.
    node.RemoveListener(l);
  }
  Core::DataNode& node = ui->GetDataNode("typed");
  node.SetValue(Value(3));
  ASSERT_TRUE(node.typeInfo().has_value());
  EXPECT_EQ(*node.typeInfo(), std::type_index(typeid(int32_t)));
  // Starts as a non-null value, so a null afterwards can only have come from the listener.
  Value seen(1);
  auto l = Core::MakeListener([&](const Value& v) { seen = v; });
  node.AddListener(l);
  node.SetValue(Value());
  EXPECT_TRUE(seen.isNull());
  EXPECT_FALSE(node.typeInfo().has_value());
}

TEST_F(ContextTest, ListenersRunInOrderFromASnapshotAndNestedWritesNotifyInFull) {
  Core::DataNode& node = ui->GetDataNode("order");
  std::vector<std::string> log;
  // Declared ahead of `first`, whose lambda captures it by reference, and filled in before any
  // write can run that lambda.
  Core::ValueListener second;
  auto late = Core::MakeListener([&](const Value&) { log.push_back("late"); });
  auto first = Core::MakeListener([&](const Value& v) {
    log.push_back("first " + v.ToString());
    if (*v.AsInt() == 5) {
      node.RemoveListener(second);  // still called in this notice
      node.AddListener(late);       // first called in the next one
    }
  });
  second = Core::MakeListener([&](const Value& v) { log.push_back("second " + v.ToString()); });
  node.AddListener(first);
  node.AddListener(second);
  node.SetValue(Value(5));
  EXPECT_EQ(log, (std::vector<std::string>{"first 5", "second 5"}));
  log.clear();
  // The list now holds first and late. The test for 5 inside `first` keeps this second write from
  // changing the list again.
  node.SetValue(Value(6));
  EXPECT_EQ(log, (std::vector<std::string>{"first 6", "late"}));

  // Registered twice: runs twice; removing takes out one.
  Core::DataNode& twice = ui->GetDataNode("twice");
  int runs = 0;
  auto l = Core::MakeListener([&](const Value&) { ++runs; });
  twice.AddListener(l);
  twice.AddListener(l);
  twice.SetValue(Value(1));
  twice.RemoveListener(l);
  twice.SetValue(Value(2));
  // Two calls for the first write plus one for the second, after a single removal, make 3.
  EXPECT_EQ(runs, 3);

  // A listener writing to its own node runs a complete nested notice first.
  Core::DataNode& nested = ui->GetDataNode("nested");
  log.clear();
  nested.AddListener(Core::MakeListener([&](const Value& v) {
    log.push_back("a " + v.ToString());
    // The comparison also ends the recursion: the nested notice carries "loaded", so it triggers
    // no further write.
    if (v.AsString() && *v.AsString() == "@link") nested.SetValue(Value("loaded"));
  }));
  nested.AddListener(Core::MakeListener([&](const Value& v) { log.push_back("b " + v.ToString()); }));
  nested.SetValue(Value("@link"));
  // The listener b gets "@link" last, when the node already holds "loaded". The argument of a
  // notice can therefore be older than the node's current value.
  EXPECT_EQ(log, (std::vector<std::string>{"a @link", "a loaded", "b loaded", "b @link"}));
  EXPECT_EQ(*nested.GetValue().AsString(), "loaded");
}

// Conversion happens at the read and leaves the stored value alone, which is why one flag can be
// read as 1 and as "True".
TEST_F(ContextTest, TypedReadsConvertOrFailAsTheEngineDoes) {
  ui->SetValue("t.int", Value("12"));
  EXPECT_EQ(ui->GetValue<int32_t>("t.int"), 12);
  ui->SetValue("t.bad", Value("1.2k"));
  EXPECT_THROW(ui->GetValue<int32_t>("t.bad"), Core::FormatException);
  ui->SetValue("t.big", Value("99999999999"));
  // The digits are well formed but exceed 2147483647, so this is an overflow and not a format
  // error.
  EXPECT_THROW(ui->GetValue<int32_t>("t.big"), Core::OverflowException);
  ui->SetValue("t.sprite", Value(std::make_shared<Sprite>(Sprite{.name = "coin", .texture = nullptr})));
  try {
    ui->GetValue<int32_t>("t.sprite");
    FAIL() << "no error";
  } catch (const Core::InvalidCastException& e) {
    // The message gives the node's own id, 'sprite', and not the full path "t.sprite".
    EXPECT_STREQ(e.what(), "Can't cast value 'coin (Sprite)' of node 'sprite' to type 'Int32'");
  }
  ui->SetValue("t.half", Value(2.5f));
  EXPECT_EQ(ui->GetValue<int32_t>("t.half"), 2);  // halves to even
  ui->SetValue("t.flag", Value(true));
  EXPECT_EQ(ui->GetValue<int32_t>("t.flag"), 1);
  EXPECT_EQ(ui->GetValue<std::string>("t.flag"), "True");
  EXPECT_FLOAT_EQ(ui->GetValue<float>("t.int"), 12.0f);
  // A node without a value reads as the type's default, so a missing value never looks like a
  // failed conversion here.
  EXPECT_EQ(ui->GetValue<int32_t>("t.none"), 0);
  EXPECT_EQ(ui->GetValue<std::string>("t.none"), "");
  EXPECT_EQ(ui->GetValue<std::shared_ptr<Sprite>>("t.sprite")->name, "coin");
  EXPECT_THROW(ui->GetValue<Vector2>("t.int"), Core::InvalidCastException);

  auto& go = GameObject::Create("Target");
  ui->SetValue("t.object", Value(&go));
  EXPECT_EQ(ui->GetValue<GameObject*>("t.object"), &go);
  GameObject::DestroyImmediate(&go);
  EXPECT_EQ(ui->GetValue<GameObject*>("t.object"), nullptr);  // a destroyed object reads as null
}

TEST(ValueTextTest, NumbersAndBooleansHaveOneInvariantTextForm) {
  struct Case {
    Value v;
    const char* text;
  };
  // Small numbers switch to exponent form somewhere below 0.0001, which is still written out, and
  // the exponent has at least two digits: 1E-06.
  const Case cases[] = {
      {Value(1200), "1200"},       {Value(-7), "-7"},          {Value(true), "True"},
      {Value(false), "False"},     {Value(1.5f), "1.5"},       {Value(0.1f), "0.1"},
      {Value(100.0f), "100"},      {Value(1e20f), "1E+20"},    {Value(1e-6f), "1E-06"},
      {Value(0.0001f), "0.0001"},  {Value(-2.25f), "-2.25"},   {Value(16777216.0f), "16777216"},
  };
  for (const auto& c : cases) EXPECT_EQ(Core::ValueTraits<std::string>::Convert(c.v), c.text);
  EXPECT_FLOAT_EQ(Core::ParseSingle(" 2.5 "), 2.5f);
  EXPECT_FLOAT_EQ(Core::ParseSingle("-1e3"), -1000.0f);
  EXPECT_THROW(Core::ParseSingle("1,5"), Core::FormatException);
  EXPECT_THROW(Core::ParseSingle(""), Core::FormatException);
  EXPECT_EQ(Core::ParseInt32("+42"), 42);
  // The negative limit has no positive counterpart in 32 bits, so a parser cannot read the digits
  // into an int32 first and negate them afterwards.
  EXPECT_EQ(Core::ParseInt32("-2147483648"), INT32_MIN);
  EXPECT_THROW(Core::ParseInt32("2147483648"), Core::OverflowException);
  EXPECT_THROW(Core::ParseInt32("4.0"), Core::FormatException);
  EXPECT_TRUE(Core::ParseBoolean(" TRUE "));
  EXPECT_THROW(Core::ParseBoolean("yes"), Core::FormatException);
  // The range has to be tested before the cast, since converting a float that does not fit into an
  // int is undefined in C++. NaN counts as out of range too.
  EXPECT_THROW(Core::ValueTraits<int32_t>::Convert(Value(3e9f)), Core::OverflowException);
  EXPECT_THROW(Core::ValueTraits<int32_t>::Convert(Value(std::nanf(""))), Core::OverflowException);
}

TEST_F(ContextTest, BindingObjectFollowsItsPathAndContextAndReadsWithDefaults) {
  auto bo = Core::BindingObject::Create();
  ui->SetValue("a", Value("true"));
  ui->SetValue("b", Value(7));
  bo->Init("a", ui);
  EXPECT_TRUE(bo->isInited);
  EXPECT_TRUE(bo->GetValue<bool>());

  ConsoleCapture log;
  ui->SetValue("a", Value("yes"));
  // Unlike a typed read on the context, a failed conversion here logs an error and returns the
  // type's default.
  EXPECT_FALSE(bo->GetValue<bool>());
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_TRUE(log.Contains("String 'yes' was not recognized as a valid Boolean.", LogType::Error));

  std::vector<std::string> seen;
  auto first = Core::MakeListener([&](const Value& v) { seen.push_back("1:" + v.ToString()); });
  auto second = Core::MakeListener([&](const Value& v) { seen.push_back("2:" + v.ToString()); });
  bo->RegisterValueChangedListener(first);
  bo->RegisterValueChangedListener(second);  // calls both at once
  // The first listener runs at its own registration and again when the second joins, so listeners
  // must cope with a repeated, unchanged value.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:yes", "1:yes", "2:yes"}));

  seen.clear();
  // The new path's value 7 is taken over silently: the list checked below holds only the later
  // write of 8, and nothing from the abandoned path.
  bo->SetPath("b");
  EXPECT_EQ(*bo->value.AsInt(), 7);
  ui->SetValue("a", Value("old path"));
  ui->SetValue("b", Value(8));
  EXPECT_EQ(seen, (std::vector<std::string>{"1:8", "2:8"}));

  auto& other = GameObject::Create("Other").AddComponent<Core::Context>();
  other.SetValue("b", Value(99));
  // The path "b" is kept and looked up in the new context, and the old context's node must lose
  // its listener.
  bo->SetContext(&other);
  EXPECT_EQ(*bo->value.AsInt(), 99);
  EXPECT_EQ(ui->GetDataNode("b").listenerCount(), 0u);
  bo->DeregisterValueChangedListener(second);
  seen.clear();
  other.SetValue("b", Value(100));
  EXPECT_EQ(seen, (std::vector<std::string>{"1:100"}));

  bo.reset();  // gone: it leaves its node
  EXPECT_EQ(other.GetDataNode("b").listenerCount(), 0u);
}

// Both the fixture's context and the second one are called "ui". The duplicate is turned away with
// a warning, not an error.
TEST_F(ContextTest, ManagerFindsContextsByNameAndTheFirstOfANameStays) {
  auto& second = GameObject::Create("Second").AddComponent<Core::Context>();
  second.contextName = "ui";
  auto& hud = GameObject::Create("Hud").AddComponent<Core::Context>();
  hud.contextName = "hud";
  ConsoleCapture log;
  auto& mgr = Core::ContextManager::Inst();
  EXPECT_EQ(mgr["ui"], ui);
  EXPECT_TRUE(log.Contains("Found and registered context with name: ui in ContextManager", LogType::Info));
  EXPECT_TRUE(log.Contains("Warning: Context with id: ui has already been registered.", LogType::Warning));
  EXPECT_EQ(mgr["hud"], &hud);
  log.Clear();
  EXPECT_EQ(mgr["ui"], ui);  // a hit needs no search
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(mgr["missing"], nullptr);
  EXPECT_FALSE(mgr.DeregisterContext("missing"));
  EXPECT_TRUE(log.Contains("Warning: Context with id: missing has not been registered.", LogType::Warning));

  // A context whose object is gone is no answer: the search runs again.
  GameObject::DestroyImmediate(root);
  // The fixture's `ui` and `root` point to destroyed objects from here on. The second context,
  // turned away earlier, now gets the name.
  EXPECT_EQ(mgr["ui"], &second);
}

// The path is built from the given name, the record's index and the field name, so "Shop" with
// "Name" becomes shop.0.name. A list inside a record adds one more index level.
TEST_F(ContextTest, RecordsLoadFieldByFieldInLowerCase) {
  Core::RecordFields shop{{"Name", Value("Barn")},
                          {"Tags", std::vector<Value>{Value("a"), Value("b")}},
                          {"Missing", Value()}};
  ui->LoadObjectsIntoContext("Shop", {shop});
  EXPECT_EQ(ui->GetValue<std::string>("shop.0.name"), "Barn");
  EXPECT_EQ(ui->GetValue<std::string>("shop.0.tags.1"), "b");
  EXPECT_TRUE(ui->GetValue("shop.0.missing").isNull());
  ui->SetValue("arr", Value(std::vector<std::string>{"x", "y"}));
  // An array stored as a single value is read by index through its own node. Index 2 is past the
  // end of two elements and gives null, not an exception.
  EXPECT_EQ(*ui->GetDataNode("arr").GetValue(1).AsString(), "y");
  EXPECT_TRUE(ui->GetDataNode("arr").GetValue(2).isNull());
}

}  // namespace
}  // namespace BindingTest
