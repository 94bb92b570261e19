/*
 * Steps a real engine frame by frame and checks what its tweens write, when their callbacks run
 * and how they end. A test sets up targets, starts tweens through Tweens, chains options on the
 * returned Tween handle, then advances the clock with Steps and reads the targets or captured
 * locals. Starting a tween writes nothing by itself: values come from later frames, or at once
 * from a kill that completes. The engine reached through Engine::Current() is shared state, and
 * callbacks capture test locals by reference, so those locals must outlive the frames stepped in
 * the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Tween.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;

namespace {

using TweenTest = Testing::EngineFixture;

// Runs n whole frames of dt seconds on the current engine, looked up anew for each frame. A dt of
// 0 still runs a frame, which the zero duration test relies on.
void Steps(int n, float dt) {
  for (int i = 0; i < n; ++i) Engine::Current().Step(dt);
}

// A component with an opacity, as sprites and canvas groups will have.
struct FadeableDouble : Component, IFadeable {
  // Starts opaque, so a linear fade to 0 reads 0.5 at half its time.
  float value = 1.0f;
  float alpha() const override { return value; }
  void setAlpha(float a) override { value = a; }
};

// Logs its Update and LateUpdate so tween steps can be placed within the frame.
struct FrameLogger : Component {
  // Borrowed from the test and used without a null check, so it must be set before the first
  // frame.
  std::vector<std::string>* log = nullptr;
  // Optional. Lets a test act from inside the Update phase, before that frame's tweens are
  // stepped.
  std::function<void()> onFirstUpdate;
  void Update() override {
    log->push_back("update");
    // The member is emptied before the call, so later Updates find nothing to run.
    if (onFirstUpdate) std::exchange(onFirstUpdate, nullptr)();
  }
  void LateUpdate() override { log->push_back("late"); }
};

TEST_F(TweenTest, EasingsAtKnownPoints) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked from the curves: OutQuad at 0.5 is 1 - 0.5^2 = 0.75, and InOutQuad at 0.25 is 2 *
  // 0.25^2 = 0.125. InOutSine at 0.25 is (1 - cos(pi / 4)) / 2, about 0.1464.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots before settling
  };
  for (const auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-6f) << int(c.ease) << " " << c.t;
  // Whatever the curve does in between, it must join 0 to 1, or a tween would jump at its start or
  // end.
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::InOutSine,
                 Ease::OutBack}) {
    EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f) << int(e);
    EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f) << int(e);
  }
  // Tests that set no ease get this curve, so their values part way are not linear.
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, MoveFollowsTheFrameClockAndEndsExactly) {
  auto& go = GameObject::Create("mover");
  go.transform().setPosition({1.0f, 2.0f, 0.0f});
  bool done = false;
  Tweens::Move(go, {3.0f, 0.3f, 0.7f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  // Compared exactly: the call must leave the position alone, not rewrite it with a rounded copy.
  EXPECT_EQ(go.transform().position(), Vector3(1.0f, 2.0f, 0.0f));  // nothing before the next frame
  Steps(1, 0.25f);
  EXPECT_NEAR(go.transform().position().x, 1.5f, 1e-5f);
  // A quarter of the way: x = 1 + 2 * 0.25 = 1.5 and y = 2 - 1.7 * 0.25 = 1.575.
  EXPECT_NEAR(go.transform().position().y, 1.575f, 1e-5f);
  Steps(2, 0.25f);
  EXPECT_NEAR(go.transform().position().x, 2.5f, 1e-5f);
  EXPECT_FALSE(done);
  Steps(1, 0.25f);
  EXPECT_TRUE(done);
  // No tolerance here. 0.3 and 0.7 have no exact float form and interpolation could miss them by a
  // bit, so the last step must write the target itself.
  EXPECT_EQ(go.transform().position(), Vector3(3.0f, 0.3f, 0.7f));
}

TEST_F(TweenTest, ManySmallFramesLandOnTheExactEndValue) {
  auto& go = GameObject::Create("x");
  // Lies outside the tweened range, so it can't be mistaken for a value the tween wrote.
  float last = -1.0f;
  int completions = 0;
  Tweens::Value(&go, 0.0f, 1234567.0f, 1.0f, [&](float v) { last = v; }).OnComplete([&] { ++completions; });
  Tweens::Scale(go, 0.3f, 1.0f);
  // One frame short of the full second. The float nearest 1/60 is slightly more than 1/60, so the
  // sixtieth frame comes to just over 1 s and must finish the tween.
  Steps(59, 1.0f / 60.0f);
  EXPECT_LT(last, 1234567.0f);
  Steps(1, 1.0f / 60.0f);
  EXPECT_EQ(last, 1234567.0f);
  EXPECT_EQ(go.transform().localScale(), Vector3(0.3f, 0.3f, 0.3f));
  // Frames past the end must not run the completion again.
  Steps(3, 1.0f / 60.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DefaultEaseIsUsedUnlessSet) {
  float v = 0.0f;
  // A null host ties the tween to no object, so it has no target whose end could stop it.
  Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&](float x) { v = x; });
  Steps(1, 0.5f);
  // Half the time under OutQuad gives 0.75, where a linear tween would give 0.5.
  EXPECT_FLOAT_EQ(v, Evaluate(kDefaultEase, 0.5f));
}

TEST_F(TweenTest, CallbacksRunInOrderBetweenUpdateAndLateUpdate) {
  std::vector<std::string> log;
  auto& go = GameObject::Create("host");
  auto& logger = go.AddComponent<FrameLogger>();
  logger.log = &log;
  // substr cuts the six decimals of to_string down to two, as in "0.50".
  Tweens::Value(&go, 0.0f, 1.0f, 0.5f, [&](float v) { log.push_back("v=" + std::to_string(v).substr(0, 4)); })
      .SetEase(Ease::Linear)
      .SetDelay(0.25f)
      .OnStart([&] { log.push_back("start"); })
      .OnComplete([&] { log.push_back("complete"); });
  Steps(4, 0.25f);
  // The first frame uses up the 0.25 s delay exactly, so the tween starts and writes 0. At 0.5 s
  // it has run 0.25 of its 0.5 s, and at 0.75 s it writes 1 and completes. The fourth frame has no
  // tween left.
  EXPECT_EQ(log, (std::vector<std::string>{"update", "start", "v=0.00", "late", "update", "v=0.50", "late", "update",
                                           "v=1.00", "complete", "late", "update", "late"}));
}

TEST_F(TweenTest, TweenMadeDuringAFrameCountsFromThatFrameAndStartsInTheNext) {
  std::vector<std::string> log;
  auto& go = GameObject::Create("host");
  auto& logger = go.AddComponent<FrameLogger>();
  logger.log = &log;
  std::vector<float> seen;
  // Runs from the logger's first Update, so the tween is made while a frame is under way.
  logger.onFirstUpdate = [&] {
    Tweens::Value(&go, 0.0f, 1.0f, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  };
  Steps(1, 0.5f);
  EXPECT_TRUE(seen.empty());  // made in this frame's Update: the frame's time was already spent
  Steps(2, 0.5f);
  // Time counts from the end of the frame that made it, giving shares of 0.5 and 1. Had that
  // frame's 0.5 s been counted, the first value would already be 1.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(TweenTest, LegStartedFromCompletionRunsInTheNextTweenPhase) {
  auto& go = GameObject::Create("leaf");
  std::vector<float> scales;
  Tweens::Scale(go, 1.6f, 0.5f).OnComplete([&] {
    Tweens::Scale(go, 0.8f, 0.5f).SetEase(Ease::Linear);
    Tweens::DelayedCall(0.0f, [&] { scales.push_back(-1.0f); });  // zero time still waits a phase
  });
  Steps(2, 0.25f);
  // The completion has started a leg towards 0.8, yet the object still shows the exact end of the
  // first leg.
  EXPECT_EQ(go.transform().localScale().x, 1.6f);
  EXPECT_TRUE(scales.empty());
  Steps(1, 0.25f);
  // The new leg reads 1.6 as its start and has run half its time: 1.6 - 0.8 * 0.5 = 1.2. The frame
  // that made it doesn't count towards it.
  EXPECT_NEAR(go.transform().localScale().x, 1.2f, 1e-6f);
  EXPECT_EQ(scales, std::vector<float>{-1.0f});
  Steps(1, 0.25f);
  EXPECT_EQ(go.transform().localScale().x, 0.8f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstStep) {
  auto& go = GameObject::Create("x");
  int completions = 0;
  auto t = Tweens::Scale(go, 2.0f, 0.0f).OnComplete([&] { ++completions; });
  // A tween of no length isn't finished on creation; it still needs a frame.
  EXPECT_TRUE(t.IsActive());
  // A frame that adds no time is enough, since the time run already equals the duration of 0.
  Steps(1, 0.0f);
  EXPECT_EQ(go.transform().localScale(), Vector3(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  Steps(2, 0.1f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
  auto& go = GameObject::Create("x");
  // The delay comes before the duration: the tween starts at 0.5 s and ends at 1.5 s.
  Tweens::MoveX(go, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Steps(1, 0.25f);
  go.transform().setPosition({4.0f, 0.0f, 0.0f});  // moved by someone else during the delay
  Steps(1, 0.25f);
  // The delay is over in this frame, and the first step writes back the start value it has just
  // read.
  EXPECT_EQ(go.transform().position().x, 4.0f);
  Steps(2, 0.25f);
  // Half way from 4 to 10 is 7. A start value read at creation would have been 0 and given 5.
  EXPECT_NEAR(go.transform().position().x, 7.0f, 1e-5f);
  Steps(2, 0.25f);
  EXPECT_EQ(go.transform().position().x, 10.0f);
}

TEST_F(TweenTest, TimeScaleHoldsScaledTweensButNotUnscaledOnes) {
  float scaled = 0.0f, unscaled = 0.0f;
  Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; })
      .SetEase(Ease::Linear)
      .SetIgnoreTimeScale();
  // Set after both tweens were made, so the scale has to be applied as frames pass, not fixed at
  // creation.
  Time::setTimeScale(0.0f);
  Steps(2, 0.5f);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_EQ(unscaled, 1.0f);
  Time::setTimeScale(0.5f);
  Steps(1, 0.5f);
  // Half a second at scale 0.5 adds 0.25 s. The two held frames added nothing.
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  Time::setTimeScale(1.0f);
  // Brings the scaled time to 1.25 s, past the end, so the value stops at exactly 1.
  Steps(2, 0.5f);
  EXPECT_EQ(scaled, 1.0f);
}

TEST_F(TweenTest, AxisMovesRunSideBySide) {
  auto& parent = GameObject::Create("views");
  parent.transform().setLocalPosition({10.0f, 0.0f, 0.0f});
  auto& leaf = GameObject::Create("leaf", &parent);
  // World x of 10 under a parent at 10 leaves the leaf at local x 0, so mixing up the two spaces
  // would show.
  leaf.transform().setPosition({10.0f, 5.0f, 0.0f});
  Tweens::MoveY(leaf, 4.0f, 1.0f).SetEase(Ease::Linear);   // drop, world
  // Both tweens drive the same position. Each has to leave the other's axis as it is, or the later
  // one would undo the drop.
  Tweens::MoveX(leaf, 13.0f, 1.0f).SetEase(Ease::Linear);  // slide, world
  Steps(1, 0.5f);
  EXPECT_NEAR(leaf.transform().position().x, 11.5f, 1e-5f);
  EXPECT_NEAR(leaf.transform().position().y, 4.5f, 1e-5f);
  Steps(1, 0.5f);
  EXPECT_EQ(leaf.transform().position(), Vector3(13.0f, 4.0f, 0.0f));
  // A local move leaves the world offset of the parent alone.
  Tweens::MoveY(leaf, 2.0f, 0.5f, Space::Local);
  Steps(1, 0.5f);
  // The earlier slide left world x at 13, which is 3 from the parent at 10. The local move changes
  // y alone.
  EXPECT_EQ(leaf.transform().localPosition(), Vector3(3.0f, 2.0f, 0.0f));
  EXPECT_EQ(leaf.transform().position(), Vector3(13.0f, 2.0f, 0.0f));
}

TEST_F(TweenTest, MovePathFollowsTheCubicCurve) {
  auto& parent = GameObject::Create("pool");
  // The offset makes world and local y differ by 1, so a path followed in local space would fail
  // the checks below.
  parent.transform().setLocalPosition({0.0f, 1.0f, 0.0f});
  auto& coin = GameObject::Create("coin", &parent);
  // Both control points one unit below the midpoint: the curve's middle is 0.75 below the line.
  const BezierPath path{Vector3(0, 0, 0), Vector3(1, -1, 0), Vector3(1, -1, 0), Vector3(2, 0, 0)};
  bool arrived = false;
  Tweens::MovePath(coin, path, 0.5f).SetEase(Ease::Linear).OnComplete([&] { arrived = true; });
  Steps(1, 0.25f);
  EXPECT_NEAR(coin.transform().position().x, 1.0f, 1e-6f);
  // The cubic weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so y = 2 * (3/8) * -1 = -0.75 and x = 3/8
  // + 3/8 + 2/8 = 1.
  EXPECT_NEAR(coin.transform().position().y, -0.75f, 1e-6f);
  Steps(1, 0.25f);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(coin.transform().position(), Vector3(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(EvaluateBezier(path, 0.0f), path[0]);
}

TEST_F(TweenTest, RotateDrivesTheWorldAngle) {
  auto& parent = GameObject::Create("p");
  parent.transform().setLocalRotation(30.0f);
  auto& child = GameObject::Create("c", &parent);
  Tweens::Rotate(child, 50.0f, 1.0f).SetEase(Ease::Linear);
  Steps(1, 0.5f);
  // The child starts at its parent's 30 degrees, so half way to 50 is 40.
  EXPECT_NEAR(child.transform().rotation(), 40.0f, 1e-4f);
  Steps(1, 0.5f);
  // The world target of 50 under a parent at 30 is stored as a local 20.
  EXPECT_EQ(child.transform().localRotation(), 20.0f);
}

TEST_F(TweenTest, FadeDrivesAnOpacityAfterItsDelay) {
  auto& text = GameObject::Create("tempTextGC");
  auto& label = text.AddComponent<FadeableDouble>();
  Tweens::Fade(label, 0.0f, 0.4f).SetDelay(0.5f).SetEase(Ease::Linear);
  Steps(4, 0.1f);
  EXPECT_EQ(label.value, 1.0f);
  Steps(1, 0.1f);
  // The delay ends here. Five float steps of 0.1 come to slightly more than 0.5, so a sliver of
  // the fade may have run and the check needs a tolerance.
  EXPECT_NEAR(label.value, 1.0f, 1e-5f);
  Steps(2, 0.1f);
  // 0.2 s of the 0.4 s fade has passed.
  EXPECT_NEAR(label.value, 0.5f, 1e-5f);
  Steps(2, 0.1f);
  EXPECT_EQ(label.value, 0.0f);

  // A component without IFadeable has no opacity to drive. The call itself throws, so the mistake
  // shows before any frame runs.
  struct Plain : Component {};
  auto& plain = text.AddComponent<Plain>();
  EXPECT_THROW(Tweens::Fade(plain, 0.0f, 1.0f), std::invalid_argument);
}

TEST_F(TweenTest, VectorValueHandsEveryStepToTheCallback) {
  auto& content = GameObject::Create("content");
  Vector3 anchored{};
  // The Vector2 end becomes a Vector3 with z 0, so the callback sees z stay at 0.
  Tweens::Value(&content, Vector3(0, 0, 0), Vector2(4.0f, 8.0f), 1.0f, [&](const Vector3& v) { anchored = v; })
      .SetEase(Ease::Linear);
  Steps(1, 0.25f);
  EXPECT_EQ(anchored, Vector3(1.0f, 2.0f, 0.0f));
  Steps(3, 0.25f);
  EXPECT_EQ(anchored, Vector3(4.0f, 8.0f, 0.0f));
}

TEST_F(TweenTest, KillPerHostEndsOnlyThatHostsTweens) {
  auto& a = GameObject::Create("xp host");
  auto& b = GameObject::Create("gold host");
  int completions = 0;
  float aValue = 0.0f;
  auto done = [&] { ++completions; };
  Tweens::Move(a, {5, 5, 0}, 1.0f).OnComplete(done);
  Tweens::Scale(a, 3.0f, 1.0f).OnComplete(done);
  Tweens::Value(&a, 0.0f, 1.0f, 1.0f, [&](float v) { aValue = v; }).OnComplete(done);
  // The host comes last for a delayed call. Passing it is what lets Kill(a) find a tween that
  // moves nothing.
  Tweens::DelayedCall(0.5f, done, &a);
  auto gold = Tweens::Scale(b, 2.0f, 1.0f).OnComplete(done);
  Steps(1, 0.25f);
  EXPECT_TRUE(Tweens::IsTweening(a));
  // Taken part way through, so a kill that jumped to the end or back to the start would show.
  const Vector3 heldAt = a.transform().position();
  const float heldValue = aValue;

  // The move, the scale, the value and the delayed call. A plain kill runs no completion, so the
  // counter stays put.
  EXPECT_EQ(Tweens::Kill(a), 4);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_TRUE(Tweens::IsTweening(b));
  // Carries the clock past the end of everything started above, so a tween that survived the kill
  // would show itself.
  Steps(4, 0.25f);
  EXPECT_EQ(a.transform().position(), heldAt);
  EXPECT_EQ(aValue, heldValue);
  EXPECT_EQ(completions, 1);  // only b's
  EXPECT_EQ(b.transform().localScale().x, 2.0f);
  EXPECT_FALSE(gold.IsActive());
  EXPECT_EQ(Tweens::Kill(a), 0);
}

TEST_F(TweenTest, KillWithCompleteWritesTheEndAndRunsCompletion) {
  auto& go = GameObject::Create("x");
  std::vector<std::string> log;
  Tweens::Scale(go, 3.0f, 1.0f).OnComplete([&] { log.push_back("scaled"); });
  Tweens::MoveX(go, 7.0f, 1.0f)
      .SetDelay(5.0f)
      .OnStart([&] { log.push_back("start"); })
      .OnComplete([&] { log.push_back("moved"); });
  Steps(1, 0.25f);
  // The scale is a quarter through and the move is still in its 5 s delay. Both jump to their ends
  // and count.
  EXPECT_EQ(Tweens::Kill(go, true), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"scaled", "moved"}));  // no OnStart for a tween still waiting
  EXPECT_EQ(go.transform().localScale().x, 3.0f);
  EXPECT_EQ(go.transform().position().x, 7.0f);
  // Completed tweens are gone, so further frames log nothing more.
  Steps(2, 0.25f);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweenTest, KillByHandleAndStaleHandlesAreInert) {
  auto& go = GameObject::Create("x");
  int completions = 0;
  auto t = Tweens::Scale(go, 2.0f, 1.0f).OnComplete([&] { ++completions; });
  Steps(1, 0.5f);
  // Without completion the scale stays where the last frame left it, three quarters of the way
  // under OutQuad at half time.
  t.Kill();
  t.Kill(true);  // already over: nothing more
  EXPECT_FALSE(t.IsActive());
  Steps(2, 0.5f);
  EXPECT_EQ(completions, 0);
  EXPECT_LT(go.transform().localScale().x, 2.0f);
  // A handle bound to no tween takes the same calls and does nothing, so callers need no check
  // first.
  Tween none;
  none.SetDelay(1.0f).Kill();
  EXPECT_FALSE(none.IsActive());

  // A null step callback is accepted; the tween still runs its time.
  auto old = Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, nullptr);
  Engine::Reset();
  EXPECT_FALSE(old.IsActive());
  old.Kill(true);
  // The new engine starts without tweens, and the old handle added none.
  EXPECT_EQ(Tweens::KillAll(), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
  auto& flying = GameObject::Create("seed");
  auto& deferred = GameObject::Create("coin");
  auto& keeper = GameObject::Create("label");
  auto& faded = keeper.AddComponent<FadeableDouble>();
  int callbacks = 0;
  int steps = 0;
  auto move = Tweens::Move(flying, {1, 1, 0}, 1.0f).OnComplete([&] { ++callbacks; });
  auto value = Tweens::Value(&deferred, 0.0f, 1.0f, 1.0f, [&](float) { ++steps; }).OnComplete([&] { ++callbacks; });
  auto fade = Tweens::Fade(faded, 0.0f, 1.0f).OnComplete([&] { ++callbacks; });
  // Due in the very next frame, so it would fire there if its host's end didn't stop it.
  auto waiting = Tweens::DelayedCall(0.5f, [&] { ++callbacks; }, &flying);
  Steps(1, 0.25f);
  const int stepsBefore = steps;
  // Ends both tweens hosted by this object: the move and the waiting call.
  GameObject::DestroyImmediate(&flying);
  GameObject::Destroy(&deferred);   // gone at the end of the next frame
  GameObject::Destroy(&faded);      // the component goes, its object stays
  Steps(1, 0.25f);
  EXPECT_EQ(steps, stepsBefore + 1);  // still there during that frame
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(waiting.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_FALSE(fade.IsActive());
  // Ended tweens are not merely paused: a completing kill finds none left whose callbacks it could
  // run.
  EXPECT_EQ(Tweens::KillAll(true), 0);
  Steps(4, 0.25f);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(steps, stepsBefore + 1);
  // The fade belonged to the component, so its living object isn't left looking busy.
  EXPECT_FALSE(Tweens::IsTweening(keeper));
}

TEST_F(TweenTest, KillingInsideCallbacksIsSafe) {
  auto& go = GameObject::Create("x");
  std::vector<std::string> log;
  // The first to finish kills its host's other tweens, including one due later this very frame.
  Tweens::Scale(go, 2.0f, 0.5f).OnComplete([&] {
    log.push_back("first");
    // Counts the move alone. The scale is already completing and no longer counts as one of the
    // host's tweens.
    EXPECT_EQ(Tweens::Kill(go), 1);
  });
  auto second = Tweens::MoveX(go, 9.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("second"); });
  // A completion that completes everything, itself included.
  auto self = std::make_shared<Tween>();
  *self = Tweens::Value(nullptr, 0.0f, 1.0f, 0.25f, nullptr).OnComplete([&, self] {
    log.push_back("all");
    // The handle exists only after the chain returns, so the callback holds a shared slot that is
    // filled in afterwards. The tween is already completing, so this doesn't run its completion
    // again.
    self->Kill(true);
    Tweens::KillAll(true);
  });
  // A step callback that kills its own tween.
  auto own = std::make_shared<Tween>();
  int ownSteps = 0;
  *own = Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&, own](float) {
    ++ownSteps;
    // Kills the tween whose step is on the stack. The callback and what it captured must stay
    // alive until it returns.
    own->Kill();
  });
  Steps(1, 0.25f);
  // "all" completes the scale, whose completion kills the move first: the first kill wins,
  // so the move keeps its value of this frame and completes nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"all", "first"}));
  EXPECT_EQ(go.transform().localScale().x, 2.0f);
  EXPECT_NEAR(go.transform().position().x, 4.5f, 1e-5f);
  EXPECT_FALSE(second.IsActive());
  Steps(3, 0.25f);
  EXPECT_EQ(log.size(), 2u);
  // The kill made inside the first call holds, so later frames don't reach the callback again.
  EXPECT_EQ(ownSteps, 1);
}

TEST_F(TweenTest, KillFromCompletionStopsATweenLaterInTheSamePass) {
  auto& go = GameObject::Create("x");
  int secondCompletions = 0;
  // Made before the move and stepped before it, so this kill lands between the two in the second
  // frame.
  Tweens::Scale(go, 2.0f, 0.5f).OnComplete([&] { Tweens::Kill(go); });
  Tweens::MoveX(go, 8.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++secondCompletions; });
  Steps(2, 0.25f);
  // The move ran its first step, then was killed before its second.
  EXPECT_NEAR(go.transform().position().x, 2.0f, 1e-5f);
  Steps(3, 0.25f);
  // One step covers 8 * 0.25 = 2. A second step would have left x at 4.
  EXPECT_NEAR(go.transform().position().x, 2.0f, 1e-5f);
  EXPECT_EQ(secondCompletions, 0);
}

TEST_F(TweenTest, KillAllWithCompletionLetsNewLegsGoOn) {
  auto& a = GameObject::Create("a");
  auto& b = GameObject::Create("b");
  int completions = 0;
  Tweens::Scale(a, 1.05f, 0.5f).OnComplete([&] {
    ++completions;
    // Made while KillAll is at work. If that call completed new tweens too, each leg would start
    // another and it would not end.
    Tweens::Scale(a, 0.95f, 0.5f);  // the loop's next leg
  });
  Tweens::Value(&b, 0.0f, 1.0f, 1.0f, nullptr).OnComplete([&] { ++completions; });
  Steps(1, 0.1f);
  // The two tweens present when the call began; the new leg isn't counted.
  EXPECT_EQ(Tweens::KillAll(true), 2);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(a.transform().localScale().x, 1.05f);
  EXPECT_TRUE(Tweens::IsTweening(a));
  EXPECT_FALSE(Tweens::IsTweening(b));
}

TEST_F(TweenTest, AnExceptionInACallbackEndsOnlyThatTween) {
  // Has to exist before the frames are stepped to catch the error logged there.
  ConsoleCapture capture;
  int completions = 0;
  float other = 0.0f;
  Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [](float) { throw std::runtime_error("bad step"); })
      .OnComplete([&] { ++completions; });
  Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&](float v) { other = v; }).OnComplete([&] { ++completions; });
  Steps(4, 0.25f);
  EXPECT_TRUE(capture.Contains("bad step", LogType::Error));
  // Four frames but one error: the throw ended the tween at its first step. Its completion doesn't
  // run either, as the count below shows.
  EXPECT_EQ(capture.Count(LogType::Error), 1u);
  EXPECT_EQ(other, 1.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EveryStepWritesTheEasedShareOfTheTimeSpent) {
  // Durations that are powers of two and ones that are not, on frames that do not divide them.
  const float durations[] = {0.5f, 2.0f, 0.125f, 0.3f, 1.0f / 3.0f, 0.7f};
  for (const float duration : durations) {
    for (const Ease ease : {Ease::InOutSine, Ease::OutQuad}) {
      std::vector<float> seen;
      // Read just before the tween is made, as the same double that its own time is counted from.
      const double made = Engine::Current().time().time;
      Tweens::Value(nullptr, -3.0f, 7.0f, duration, [&](float v) { seen.push_back(v); }).SetEase(ease);
      std::vector<float> expected;
      for (double run = 0.0; run < duration;) {
        Engine::Current().Step(1.0f / 60.0f);
        // Taken from the engine clock, not summed up here. The lists are compared bit for bit, so
        // a different rounding of the time would fail.
        run = Engine::Current().time().time - made;
        const float share = static_cast<float>(run / duration);
        // The last frame usually overshoots: for 0.125 s the eighth frame ends near 0.133 s. The
        // end value is then expected as it is, with no easing or interpolation.
        expected.push_back(run >= duration ? 7.0f : Mathf::LerpUnclamped(-3.0f, 7.0f, Evaluate(ease, share)));
      }
      EXPECT_EQ(seen, expected) << duration << " " << int(ease);
    }
  }
}

TEST_F(TweenTest, AHandleKeptPastItsTweenLeavesTheNextTweenAlone) {
  auto& go = GameObject::Create("crop");
  int oldCompletions = 0, newCompletions = 0;
  auto old = Tweens::Scale(go, 1.05f, 0.25f).OnComplete([&] { ++oldCompletions; });
  Steps(2, 0.25f);
  EXPECT_EQ(oldCompletions, 1);
  // The next leg takes the storage the first one left.
  auto next = Tweens::Scale(go, 0.95f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++newCompletions; });
  // Each of these would disturb the new leg if the stale handle reached it: a delay, another
  // curve, another clock, another callback.
  old.SetDelay(5.0f).SetEase(Ease::InQuad).SetIgnoreTimeScale().OnStart([&] { ++oldCompletions; });
  old.OnComplete([&] { ++oldCompletions; });
  // Completing the wrong tween would set the scale to 0.95 and count a new completion at once.
  old.Kill(true);
  old.Kill();
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(next.IsActive());
  Steps(1, 0.5f);
  // Half way from 1.05 to 0.95 is 1.0.
  EXPECT_NEAR(go.transform().localScale().x, 1.0f, 1e-6f);  // linear, no delay: the new legs' own options
  Steps(1, 0.5f);
  EXPECT_EQ(go.transform().localScale().x, 0.95f);
  EXPECT_EQ(oldCompletions, 1);
  EXPECT_EQ(newCompletions, 1);

  // Nor does a handle of an engine that is gone touch a tween of the next one.
  auto before = Tweens::DelayedCall(1.0f, [] {});
  // Storage starts afresh here, so a handle from the old engine could match a tween of the new one
  // by position.
  Engine::Reset();
  int calls = 0;
  auto fresh = Tweens::DelayedCall(0.5f, [&] { ++calls; });
  before.Kill();
  before.SetDelay(10.0f);
  EXPECT_FALSE(before.IsActive());
  EXPECT_TRUE(fresh.IsActive());
  // The call is due in the first of these frames. A delay of 10 s taken from the old handle would
  // hold it back.
  Steps(2, 0.5f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, CallbacksKeepTheirTweenWhileTheyMakeManyMore) {
  // A completion that starts more tweens than there is room for yet, then reads
  // what it holds: its tween must stay where it is until the callback is done.
  auto& go = GameObject::Create("seed");
  std::vector<std::string> log;
  std::vector<float> firstSteps;
  // Builds a completion that owns a copy of its tag, so the text lives in the tween's stored
  // callback and not in the test.
  auto burst = [&](const std::string& tag) {
    return [&, tag] {
      for (int i = 0; i < 40; ++i)
        Tweens::Value(&go, 0.0f, 1.0f, 1.0f, [&, i](float v) {
          // One of the forty reports, which is enough to tell when the batch is first stepped.
          if (i == 0) firstSteps.push_back(v);
        }).SetEase(Ease::Linear);
      // Read after the forty tweens are made. If making them had moved or freed this callback, the
      // tag would be gone.
      log.push_back(tag);
    };
  };
  Tweens::Scale(go, 2.0f, 0.25f).OnComplete(burst("in the frame"));
  Steps(1, 0.25f);
  EXPECT_EQ(log, std::vector<std::string>{"in the frame"});
  EXPECT_TRUE(firstSteps.empty());  // made during the tween phase: first stepped in the next frame
  Steps(1, 0.25f);
  EXPECT_EQ(firstSteps, std::vector<float>{0.25f});

  auto byHandle = Tweens::Scale(go, 3.0f, 5.0f).OnComplete(burst("by handle"));
  Tweens::DelayedCall(5.0f, burst("by kill all"), &go);
  // Runs the completion outside the frame's tween pass, so the storage has to hold still here too.
  byHandle.Kill(true);
  // 40 from the first burst, 40 from the handle's burst and the delayed call. The 40 made by that
  // call's completion are left running and not counted.
  EXPECT_EQ(Tweens::KillAll(true), 81);  // the delayed call and every tween the bursts made
  EXPECT_EQ(log, (std::vector<std::string>{"in the frame", "by handle", "by kill all"}));
  EXPECT_EQ(go.transform().localScale().x, 3.0f);
  // Tweens made by the last completion go on.
  Steps(1, 0.5f);
  EXPECT_TRUE(Tweens::IsTweening(go));
}

TEST_F(TweenTest, InactiveObjectsAreStillTweenedAndInitReservesRoom) {
  // Room is reserved up front; the tween below must behave as it would without it.
  Tweens::Init(2000);
  auto& go = GameObject::Create("pooled");
  // Switched off before the tween is made, so neither starting nor stepping may depend on the
  // object being active.
  go.SetActive(false);
  Tweens::Scale(go, 0.0f, 0.5f);
  Steps(1, 0.5f);
  EXPECT_EQ(go.transform().localScale(), Vector3::zero());
}

}  // namespace
