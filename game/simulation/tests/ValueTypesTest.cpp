/*
 * Pins down the exact results of the small value types and of the helpers for colours, time, grid
 * positions, weighted choice, delayed actions and the camera's view. The value tests need no
 * engine, while those of delayed actions and the camera use the engine fixture; delays pass only
 * when a test steps the frames. Clock, time zone, random seed and screen size are shared state, so
 * a test that depends on one sets it first.
 */
#include <gtest/gtest.h>

#include <unordered_map>

#include "framework/core/events/SceneAttachment.h"
#include "game/simulation/values/IntVector2.h"
#include "game/simulation/values/Util.h"
#include "game/simulation/values/ValueTypes.h"
#include "platform/core/Clock.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Sowmere;
using Platform::Color32;

// Division and conversion drop the fraction towards zero, so -3 / 2 is -1 and -1.9 becomes -1.
// Overflow wraps round: INT32_MAX + 1 and INT32_MIN / -1 both give INT32_MIN.
TEST(IntVector2Test, ArithmeticTruncatesAndWraps) {
  struct Case {
    IntVector2 got, want;
  } cases[] = {
      {IntVector2(-3, 5) / 2, {-1, 2}},
      {IntVector2(3, -5) / 2, {1, -2}},
      {IntVector2::none() * -1, {1, 1}},
      {IntVector2(2, 3) + IntVector2(-5, 1), {-3, 4}},
      {IntVector2(2, 3) - IntVector2(5, 1), {-3, 2}},
      {IntVector2(INT32_MAX, 0) + IntVector2(1, 0), {INT32_MIN, 0}},
      {IntVector2(INT32_MIN, 4) / -1, {INT32_MIN, -4}},
      {IntVector2(Platform::Vector2(-1.9f, 2.9f)), {-1, 2}},
      {IntVector2(Platform::Vector3(7.5f, -0.5f, 99.0f)), {7, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.got.ToString();
  EXPECT_THROW(IntVector2(1, 1) / 0, std::domain_error);
  // Converting NaN to an integer is undefined in C++, so the helper has to give it a fixed result.
  EXPECT_EQ(TruncateToInt(std::nanf("")), INT32_MIN);
}

// (2, 3) and (3, 2) share the hash 1, so the map below can tell them apart only by equality.
TEST(IntVector2Test, EqualityHashTextAndNeighbours) {
  IntVector2 a(2, 3), b(3, 2);
  EXPECT_EQ(a.GetHashCode(), 1);
  EXPECT_EQ(b.GetHashCode(), 1);
  EXPECT_NE(a, b);
  std::unordered_map<IntVector2, int> m{{a, 1}, {b, 2}};
  EXPECT_EQ(m.at(IntVector2(2, 3)), 1);
  EXPECT_EQ(a.ToString(), "[IntVector2: x=2, y=3]");
  EXPECT_TRUE(IntVector2(1, 1).IsImmediateNeighborOf({1, 2}));
  EXPECT_FALSE(IntVector2(1, 1).IsImmediateNeighborOf({2, 2}));
  // In 32 bits INT32_MIN - INT32_MAX wraps to 1, which would make the two ends of the range look
  // like neighbours.
  EXPECT_FALSE(IntVector2(INT32_MIN, 0).IsImmediateNeighborOf({INT32_MAX, 0}));
  EXPECT_EQ(a.ToVector3(4.0f), Platform::Vector3(2, 3, 4));
}

TEST(TupleTest, ValueEqualityHashAndText) {
  Tuple<int, int> a(1, 5), b(1, 5), c(5, 1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The order of the values matters: (1, 5) gives 23 + 8993 + 5 = 9021, while swapped values would
  // weight the 5 by 23.
  EXPECT_EQ(a.GetHashCode(), 1 * 23 + 8993 + 5);
  std::unordered_map<Tuple<int, int>, std::string> ranges{{a, "first"}};
  EXPECT_EQ(ranges.at(b), "first");
  EXPECT_EQ(a.ToString(), "Tuple(1, 5)");
  Tuple<int, int> big(INT32_MAX, INT32_MAX);
  // The expected value is summed in unsigned arithmetic, where wrapping is defined, and converted
  // to signed only at the end.
  EXPECT_EQ(big.GetHashCode(), static_cast<int32_t>(8993u + 23u * 0x7FFFFFFFu + 0x7FFFFFFFu));
  int sum = 0;
  a.Unpack([&](int x, int y) { sum = x + y; });
  EXPECT_EQ(sum, 6);
  std::shared_ptr<Tuple<int, int>> none, p = std::make_shared<Tuple<int, int>>(1, 5);
  // Two null pointers are equal and a null never equals a tuple. Two separate objects are compared
  // by their values, not by address.
  EXPECT_TRUE(TupleEquals(none, none));
  EXPECT_FALSE(TupleEquals(p, none));
  EXPECT_TRUE(TupleEquals(p, std::make_shared<Tuple<int, int>>(1, 5)));
  Tuple<std::string, std::string> s("a", "b");
  EXPECT_EQ(s.ToString(), "Tuple(a, b)");
}

TEST(CustomVector3Test, DefaultsToOnes) {
  CustomVector3 v;
  EXPECT_EQ(v, CustomVector3(1, 1, 1));
  EXPECT_EQ(CustomVector3::Zero(), CustomVector3(0, 0, 0));
  // Only three components are kept, so the alpha of 0.1 is lost and comes back as 1.
  EXPECT_EQ(CustomVector3(Platform::Color(0.5f, 0.25f, 1.0f, 0.1f)).ToColor(), Platform::Color(0.5f, 0.25f, 1.0f, 1.0f));
  EXPECT_EQ(CustomVector3(1, 2, 3) - CustomVector3(1, 1, 1), CustomVector3(0, 1, 2));
  EXPECT_EQ(SimplifiedVector2::Parse({3.5f, -1.0f}), SimplifiedVector2(3.5f, -1.0f));
}

TEST(UtilTest, HexColours) {
  // The alpha of 7 does not appear in the text, and reading the text back gives full opacity.
  EXPECT_EQ(Util::ColorToHex(Color32(255, 0, 16, 7)), "FF0010");
  Platform::Color c = Util::HexToColor("FF0010");
  EXPECT_EQ(c, Platform::Color(1.0f, 0.0f, 16.0f / 255.0f, 1.0f));
  // Lower case is accepted and anything after the sixth digit ignored. Fewer than six characters,
  // or a character that is no hex digit among the first six, throws.
  EXPECT_EQ(Util::HexToColor("ff0010ignored"), c);
  for (const char* bad : {"FF001", "", "#FF0010", "GG0010"}) EXPECT_THROW(Util::HexToColor(bad), std::invalid_argument) << bad;
}

TEST(UtilTest, UnixTimeAndGridArithmetic) {
  Platform::ManualClock clock(1700000000123);
  // The clock counts milliseconds; the 123 left over are cut off.
  EXPECT_EQ(Util::GetTime(), 1700000000);
  Platform::Clock::SetTimeZone("UTC");
  EXPECT_EQ(Util::GetTimestampFromDateTime(Platform::DateTime(2020, 1, 1, 0, 0, 1, 0, Platform::DateTimeKind::Utc)), 1577836801);
  EXPECT_EQ(Util::GetTimestampFromDateTime(Platform::DateTime(2020, 1, 1)), 1577836800) << "unspecified counts as local";
  // The sign in these zone names is reversed, so local midnight comes 7200 seconds before midnight
  // in UTC.
  Platform::Clock::SetTimeZone("Etc/GMT-2");  // two hours east
  EXPECT_EQ(Util::GetTimestampFromDateTime(Platform::DateTime(2020, 1, 1)), 1577836800 - 7200);
  Platform::Clock::SetTimeZone("");
  // One step is the size 1 plus the gap 0.5. Two steps right of -5 plus 0.5 give x -1.5; one step
  // down from 5 less 0.5 gives y 3.
  EXPECT_EQ(Util::GetPositionForGridIndex(2, 1, -5, 5, 1, 0.5f), Platform::Vector3(-5 + 3 + 0.5f, 5 - 1.5f - 0.5f, 0));
  // In blocks of four, 10 belongs to the block from 9 to 12.
  EXPECT_EQ(Util::GetMinForRange(4, 10), 9);
  EXPECT_EQ(Util::GetMaxForRange(4, 10), 12);
  EXPECT_EQ(Util::GetMinForRange(3, -2), -3);
}

// An entry with weight zero or below is never chosen, and with no positive weight at all the
// result is the empty string.
TEST(UtilTest, WeightedRandomWalksInOrderAndFallsBackToEmpty) {
  Platform::Random::InitState(7);
  Platform::OrderedMap<std::string, int> onlyB{{"a", 0}, {"b", 5}};
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Util::weightedRandom(onlyB), "b");
  EXPECT_EQ(Util::weightedRandom(Platform::OrderedMap<std::string, int>{{"a", 0}}), "");
  EXPECT_EQ(Util::weightedRandom(Platform::OrderedMap<std::string, int>{}), "");
  EXPECT_EQ(Util::weightedRandom(Platform::OrderedMap<std::string, int>{{"neg", -4}, {"c", 1}}), "c");
  Platform::OrderedMap<std::string, int> split{{"x", 1}, {"y", 3}};
  int ys = 0;
  for (int i = 0; i < 400; ++i) ys += Util::weightedRandom(split) == "y";
  // Weights 1 and 3 lead to about 300 of 400 draws for "y"; the wide band leaves room for chance.
  EXPECT_GT(ys, 240);
  EXPECT_LT(ys, 360);
}

using UtilTaskTest = Platform::Testing::EngineFixture;

// Adds nothing to its base; a task just needs a component to run on.
struct TaskHost : Platform::Component {};

TEST_F(UtilTaskTest, WaitOnActionRunsOnceAfterTheDelayInFrameTime) {
  auto& go = Platform::GameObject::Create("host");
  auto& host = go.AddComponent<TaskHost>();
  int runs = 0;
  host.StartTask(Util::WaitOnAction(0.5f, [&runs] { ++runs; }));
  // Four steps make 0.4 s, short of the delay, and two more make 0.6 s. The exact 0.5 s is
  // avoided, as sums of 0.1 are not exact.
  for (int i = 0; i < 4; ++i) Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(runs, 0);
  for (int i = 0; i < 2; ++i) Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(runs, 1);
  Platform::Engine::Current().Step(1.0f);
  EXPECT_EQ(runs, 1);
}

TEST_F(UtilTaskTest, DelayedCallRunsOnThePersistentObjectAndNotWhenItIsGone) {
  int runs = 0;
  Util::DelayedCall(0.25f, [&runs] { ++runs; });
  Platform::Testing::StepUntil([&] { return runs == 1; }, 60, 0.05f);
  EXPECT_EQ(runs, 1);
  Util::DelayedCall(0.25f, [&runs] { ++runs; });
  // The second call is still pending here. Destroying the object that carries it must drop the
  // call, although the steps below cover a full second.
  auto* host = TarvellGames::Framework::SceneAttach::SceneAttachment::Existing();
  ASSERT_NE(host, nullptr);
  Platform::GameObject::DestroyImmediate(&host->gameObject());
  for (int i = 0; i < 20; ++i) Platform::Engine::Current().Step(0.05f);
  EXPECT_EQ(runs, 1);
}

TEST_F(UtilTaskTest, GetScreenIsTheViewportCornersInTheXZPlane) {
  Platform::Device::SetScreen(1000, 2000);
  auto& go = Platform::GameObject::Create("Camera");
  auto& camera = go.AddComponent<Platform::Camera>();
  camera.orthographicSize = 10;  // 20 units high, 10 wide
  go.transform().setPosition({3, 4, -10});
  struct Case {
    float depth, top;
  } cases[] = {{10, 0}, {0, -10}, {-2.5f, -12.5f}};
  // The width is 20 * 1000 / 2000 = 10, so the left edge is 3 - 5 = -2. The rectangle's y holds
  // the world z, camera z plus depth: -10 - 2.5 = -12.5 in the last case.
  for (const Case& c : cases) {
    const Platform::UI::Rect r = Util::GetScreen(camera, c.depth);
    EXPECT_FLOAT_EQ(r.x, -2.0f) << c.depth;
    EXPECT_FLOAT_EQ(r.y, c.top) << c.depth;
    EXPECT_FLOAT_EQ(r.width, 10.0f) << c.depth;
    // Both corners lie at the same depth, so the x-z rectangle of this
    // camera, which looks down z, has no height.
    EXPECT_FLOAT_EQ(r.height, 0.0f) << c.depth;
  }
}
