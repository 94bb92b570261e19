/*
 * Drives audio sources by stepping the engine by hand in 0.1 s frames, then reads back whether
 * they play, where the clip stands and what was recorded. No real time passes, so each expected
 * result is a sum of frame steps against a clip length. The fixture gives a test one source
 * without a clip, and the test sets the clip before it calls Play. The frame cache switch and the
 * assets root are static state shared with other tests, so the tests that change them set them
 * again at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/core/FrameCaches.h"

#include "platform/device/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/testing/EngineFixture.h"

namespace {

class AudioTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    source = &Platform::GameObject::Create("speaker").AddComponent<Platform::AudioSource>();
  }
  // Steps the whole engine rather than the source alone, so other components update in the same
  // frames, in scene order.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) Platform::Engine::Current().Step(dt);
  }
  Platform::AudioSource* source = nullptr;
};

TEST_F(AudioTest, AClipPlaysForItsLengthUnlessLooped) {
  source->clip = Platform::AudioClip::Create("beep", 0.25f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(2);  // 0.2 s
  EXPECT_TRUE(source->isPlaying());
  // The third frame brings the total to 0.3 s, past the clip's 0.25 s.
  Frames(1);
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  source->Play();
  // One second is four lengths of the clip, so the time below must have wrapped to stay under
  // 0.25.
  Frames(10);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LT(source->time(), 0.25f);
  // One record for each Play call, with the loop flag as it was at that call; going round adds
  // none.
  ASSERT_EQ(source->played().size(), 2u);
  EXPECT_FALSE(source->played()[0].loop);
  EXPECT_TRUE(source->played()[1].loop);
}

TEST_F(AudioTest, PitchSpeedsPlaybackAndTimeScaleDoesNot) {
  source->clip = Platform::AudioClip::Create("beep", 0.4f);
  source->pitch = 2.0f;
  // With game time stopped the clip must still end: two frames of 0.1 s at pitch 2 cover its 0.4
  // s.
  Platform::Time::setTimeScale(0.0f);
  source->Play();
  Frames(2);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  source->clip = Platform::AudioClip::Create("tune", 0.5f);
  source->Play();
  Frames(2);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  // Two seconds, four times the clip's length, so a pause that let time run would show.
  Frames(20);
  EXPECT_TRUE(source->isPaused());
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  // 0.2 s before the pause and 0.3 s after it make up the 0.5 s; a clip begun again would still be
  // playing.
  Frames(3);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->isPaused());
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
  source->clip = Platform::AudioClip::Create("tune", 10.0f);
  source->Play();
  source->volume = 0.5f;
  source->PlayOneShot(Platform::AudioClip::Create("a", 0.15f), 0.8f);
  source->PlayOneShot(Platform::AudioClip::Create("b", 0.35f));
  EXPECT_EQ(source->oneShotsPlaying(), 2u);
  EXPECT_TRUE(source->isPlaying());
  // At 0.2 s the 0.15 s shot is over and the 0.35 s one is not; two more frames end that one too.
  Frames(2);
  EXPECT_EQ(source->oneShotsPlaying(), 1u);
  Frames(2);
  EXPECT_EQ(source->oneShotsPlaying(), 0u);
  ASSERT_EQ(source->played().size(), 3u);
  EXPECT_TRUE(source->played()[1].oneShot);
  // The source's volume times the shot's own: 0.5 * 0.8.
  EXPECT_FLOAT_EQ(source->played()[1].volume, 0.4f);
  // A null clip is ignored and leaves no trace in the count.
  source->PlayOneShot(nullptr);
  EXPECT_EQ(source->playCount(), 3u);
}

// Calls `act` with the source in the Update or LateUpdate of the given frame.
class Cue : public Platform::Component {
 public:
  int frame = 0;
  bool late = false;
  std::function<void()> act;
  void Update() override {
    if (!late && Platform::Time::frameCount() == frame) act();
  }
  void LateUpdate() override {
    if (late && Platform::Time::frameCount() == frame) act();
  }
};

// A source at rest is passed by until it plays: played by a component updated
// before it in the same frame, it advances in that frame; by one updated after
// it (or late), from the next. The same with nothing kept between frames.
TEST_F(AudioTest, ARestingSourcePlaysFromTheFrameItIsStartedIn) {
  struct Case {
    const char* name;
    bool cueFirst;
    bool late;
    bool oneShot;
    float timeAfterFrame;  // the clip's time at the end of the cue's frame
  };
  const std::vector<Case> cases = {
      {"played before it updates", true, false, false, 0.1f},
      {"played after it updated", false, false, false, 0.0f},
      {"played late", true, true, false, 0.0f},
      {"a one-shot before it updates", true, false, true, 0.0f},
  };
  for (bool caches : {true, false}) {
    // Each case runs with the caches on and off, and must give the same times both ways.
    Platform::FrameCaches::on = caches;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (caches ? "" : ", nothing kept"));
      Platform::Engine::Reset();
      // Scene order: the object made first is updated first.
      Platform::AudioSource* speaker = nullptr;
      if (!c.cueFirst) speaker = &Platform::GameObject::Create("speaker").AddComponent<Platform::AudioSource>();
      auto& cue = Platform::GameObject::Create("cue").AddComponent<Cue>();
      if (c.cueFirst) speaker = &Platform::GameObject::Create("speaker").AddComponent<Platform::AudioSource>();
      speaker->clip = Platform::AudioClip::Create("tune", 1.0f);
      Frames(3);  // at rest
      // The count still names the last frame run, so the cue falls in the next Step.
      cue.frame = Platform::Time::frameCount() + 1;
      cue.late = c.late;
      cue.act = [&] {
        // The tap has 0.1 s behind it after the cue's frame and 0.2 s after the next, over its
        // 0.15 s; begun a frame later it would still be playing at the check.
        if (c.oneShot)
          speaker->PlayOneShot(Platform::AudioClip::Create("tap", 0.15f));
        else
          speaker->Play();
      };
      Frames(1);
      EXPECT_FLOAT_EQ(speaker->time(), c.timeAfterFrame);
      Frames(1);
      EXPECT_FLOAT_EQ(speaker->time(), c.oneShot ? 0.0f : c.timeAfterFrame + 0.1f);
      // A one-shot started before the source's update ran out after two frames.
      EXPECT_EQ(speaker->oneShotsPlaying(), 0u);
      speaker->Stop();
      Frames(2);
      EXPECT_FLOAT_EQ(speaker->time(), 0.0f);
      EXPECT_FALSE(speaker->isPlaying());
    }
  }
  Platform::FrameCaches::on = true;
}

TEST_F(AudioTest, HistoryKeepsTheLatestPlays) {
  auto clip = Platform::AudioClip::Create("tick", 0.01f);
  // No frame is stepped here, so the limit on the history holds by number of plays, not by their
  // age.
  for (size_t i = 0; i < Platform::AudioSource::kHistory + 10; ++i) source->PlayOneShot(clip);
  EXPECT_EQ(source->played().size(), Platform::AudioSource::kHistory);
  EXPECT_EQ(source->playCount(), Platform::AudioSource::kHistory + 10);
}

TEST_F(AudioTest, ClipsAreListedInTheAssets) {
  Platform::Testing::TempDir assets;
  // The stream written next is a temporary, closed at the end of its statement, so the list is
  // complete before it is loaded.
  std::filesystem::create_directories(assets.path() / "Audio");
  { std::ofstream(assets.path() / "Audio" / "clips.json") << R"({"one": 1.5, "bad": "long", "neg": -1})"; }
  Platform::Resources::SetRoot(assets.str());
  auto one = Platform::AudioClip::Load("one");
  ASSERT_NE(one, nullptr);
  EXPECT_FLOAT_EQ(one->length, 1.5f);
  // A length that is text or negative makes that one entry unusable, while its neighbour in the
  // same list still loads.
  EXPECT_EQ(Platform::AudioClip::Load("bad"), nullptr);
  EXPECT_EQ(Platform::AudioClip::Load("neg"), nullptr);
  EXPECT_EQ(Platform::AudioClip::Load("missing"), nullptr);
  // Another assets folder, another list.
  Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
  EXPECT_EQ(Platform::AudioClip::Load("one"), nullptr);
  EXPECT_NE(Platform::AudioClip::Load("music_farm_loop"), nullptr);
  Platform::Resources::SetRoot("assets");
}

}  // namespace
