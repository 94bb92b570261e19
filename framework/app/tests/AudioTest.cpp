/*
 * Runs the audio service inside a service locator and checks it through what its sources recorded:
 * clips, play counts, volume, pitch and pause state. Each test calls Boot, which starts the
 * service over a store, then plays effects or flips switches and looks at the sources by pool
 * index. Playback moves on when a test steps the engine, so sounds started without a step in
 * between overlap. Crashing or restarting the process and booting again shows which switch values
 * were kept.
 */
#include <gtest/gtest.h>

#include <set>

#include "framework/app/audio/AudioProvider.h"
#include "framework/app/tests/AppTestSupport.h"
#include "platform/device/Audio.h"
#include "platform/core/Random.h"

using namespace AppTests;
using TarvellGames::Framework::Services::ServiceBatch;
using TarvellGames::Framework::Services::ServiceLocator;
using TarvellGames::Framework::Services::AudioService::AudioProvider;
using TarvellGames::Framework::Services::AudioService::IMusicAudio;

namespace {

// The fixture holds its own references to the store and the service, so a test can still query
// both after the locator has dropped the service.
class AudioServiceTest : public AppFixture {
 protected:
  // The store goes into the same batch because the service reads its switches while starting. A
  // second call after CrashProcess or RestartProcess replaces both members with new ones; the
  // default store then reads the same data directory again.
  void Boot(std::shared_ptr<Db::IPersistencyService> persistency = nullptr) {
    store = persistency ? persistency : RealPersistency();
    audio = std::make_shared<AudioProvider>();
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(store).Add<IMusicAudio>(audio));
  }
  // Looks the source up anew on each call, since the pool can grow between two calls. An index
  // past the pool throws from at() and fails the test.
  Platform::AudioSource& Source(size_t i) { return *audio->audioSources().at(i); }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) Platform::Engine::Current().Step(dt);
  }
  // Needs a source that has played something: back() on an empty list is undefined.
  static std::string LastClip(const Platform::AudioSource& s) { return s.played().back().clip; }

  std::shared_ptr<Db::IPersistencyService> store;
  std::shared_ptr<AudioProvider> audio;
};

TEST_F(AudioServiceTest, FirstRunHasEffectsAndMusicOnAndMakesThePlayers) {
  Boot();
  EXPECT_FALSE(audio->IsMuted());
  EXPECT_FALSE(audio->IsMusicMuted());
  auto* player = Platform::GameObject::Find("AudioPlayer");
  auto* music = Platform::GameObject::Find("MusicPlayer");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(music, nullptr);
  // Source 0 for the simple one-shots plus one pool source.
  EXPECT_EQ(player->GetComponents<Platform::AudioSource>().size(), 2u);
  EXPECT_EQ(music->GetComponents<Platform::AudioSource>().size(), 1u);
  EXPECT_EQ(audio->CurrentMusic(), Music::Game);
  // The players outlive a scene change.
  Platform::Engine::Current().LoadScene("other");
  Frames(1);
  EXPECT_NE(Platform::GameObject::Find("AudioPlayer"), nullptr);
  audio->PlayMusic(1.0f, 1.0f);
  EXPECT_TRUE(audio->musicSource()->isPlaying());
}

TEST_F(AudioServiceTest, SimpleEffectIsAOneShotOfARandomVariantOnTheFirstSource) {
  Boot();
  // Seeded after Boot, so random numbers drawn during start-up cannot shift the sequence. With a
  // fixed seed the same variants come up on each run, and 40 draws are plenty to meet both.
  Platform::Random::InitState(7);
  std::set<std::string> variants;
  for (int i = 0; i < 40; ++i) {
    audio->PlayEffect("uitap", 0.5f, 1.0f, false);
    variants.insert(LastClip(Source(0)));
  }
  EXPECT_EQ(variants, (std::set<std::string>{"ui_tap_1", "ui_tap_2"}));
  EXPECT_TRUE(Source(0).played().back().oneShot);
  EXPECT_FLOAT_EQ(Source(0).played().back().volume, 0.5f);
  // No frame is stepped inside the loop, so none of the 40 has ended.
  EXPECT_EQ(Source(0).oneShotsPlaying(), 40u);  // they overlap
  EXPECT_EQ(Source(1).playCount(), 0u);
  // The table's names, the authors' spelling kept.
  audio->PlayEffect("cropavailable", 1.0f, 1.0f, false);
  EXPECT_EQ(LastClip(Source(0)), "order_available");
  audio->PlayEffect("chickeng_harvest", 1.0f, 1.0f, false);
  EXPECT_EQ(LastClip(Source(0)), "chicken_harvest");
}

TEST_F(AudioServiceTest, NothingPlaysForNoneAnUnknownNameOrWhileEffectsAreOff) {
  Boot();
  audio->PlayEffect("none", 1.0f, 1.0f, false);
  audio->PlayEffect("no_such_effect", 1.0f, 1.0f, false);
  audio->PlayEffect("chicken_harvest", 1.0f, 1.0f, false);  // not the table's spelling
  audio->ToggleAudio();
  audio->PlayEffect("uitap", 1.0f, 1.0f, false);
  // A pitched loop would take a pool source, while the tap before it would use source 0. Together
  // they cover both routes with the effects switched off.
  audio->PlayEffect("cropmerged", 1.0f, 1.2f, true);
  for (auto* s : audio->audioSources()) EXPECT_EQ(s->playCount(), 0u);
}

TEST_F(AudioServiceTest, SwitchesAreStoredAtOnceAndEveryWriteReachesTheService) {
  auto recording = std::make_shared<MemoryPersistency>();
  Boot(recording);
  audio->ToggleAudio();
  EXPECT_TRUE(audio->IsMuted());
  audio->ToggleAudio();
  EXPECT_FALSE(audio->IsMuted());
  const auto writes = recording->writesOf("sfx_enabled");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].value, Db::Value(false));
  EXPECT_EQ(writes[1].value, Db::Value(true));
  EXPECT_TRUE(writes[0].flush && writes[1].flush);
  // The recording store never touched the data directory, so the next Boot finds no stored
  // switches and starts with effects on again.
  CrashProcess();

  Boot();
  audio->ToggleAudio();
  audio->ToggleAudio();
  audio->ToggleAudio();
  // Three toggles from on give off, on, off. Ending on off matters for the checks after the crash:
  // on is also the first-run value and would hide a lost write.
  EXPECT_TRUE(audio->IsMuted());
  // Anyone's write reaches the service.
  audio->ToggleMusic();
  EXPECT_TRUE(audio->IsMusicMuted());
  // Written without a flush: the listener sees true at once, while the durable value is still the
  // false of the last toggle.
  store->SetBool("sfx_enabled", true, false);
  EXPECT_FALSE(audio->IsMuted());

  // The toggles were made durable at once; the other write was not.
  CrashProcess();
  Boot();
  EXPECT_TRUE(audio->IsMuted());
  EXPECT_TRUE(audio->IsMusicMuted());
  RestartProcess();
  Boot();
  EXPECT_TRUE(audio->IsMuted());
}

TEST_F(AudioServiceTest, MusicLoopsTheGameTrackOnlyWhileMusicIsOn) {
  // Has to come before Boot, because the service reads the switch while starting.
  Seed([](Db::IPersistencyService& db) { db.SetBool("music_enabled", false, true); });
  Boot();
  auto* music = audio->musicSource();
  audio->PlayMusic(1.0f, 1.0f);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(music->playCount(), 0u);

  audio->ToggleMusic();  // on: the listener starts it at volume 1
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop);
  EXPECT_FLOAT_EQ(music->volume, 1.0f);
  EXPECT_EQ(music->clip->name, "music_farm_loop");

  audio->PauseMusic();
  EXPECT_TRUE(music->isPaused());
  audio->UnpauseMusic();
  EXPECT_TRUE(music->isPlaying());
  audio->PlayMusic(0.3f, 1.0f);
  EXPECT_FLOAT_EQ(music->volume, 0.3f);
  EXPECT_EQ(music->time(), 0.0f);  // from the start

  audio->ToggleMusic();  // off stops it, and unpausing does not bring it back
  EXPECT_FALSE(music->isPlaying());
  // The same pair of calls resumed the track above while music was on; with the switch off it has
  // to leave the source silent.
  audio->PauseMusic();
  audio->UnpauseMusic();
  EXPECT_FALSE(music->isPlaying());
  audio->SetMusic(Music::Game);
  EXPECT_EQ(audio->CurrentMusic(), Music::Game);
}

TEST_F(AudioServiceTest, LoopsUseThePoolAndFollowTheEffectsSwitch) {
  Boot();
  audio->PlayEffect("cropmerged", 1.0f, 1.0f, true);
  // Pitch 1 alone is not enough for source 0: a loop goes to the pool.
  EXPECT_EQ(Source(0).playCount(), 0u);
  ASSERT_TRUE(Source(1).isPlaying());
  EXPECT_TRUE(Source(1).loop);

  audio->ToggleAudio();  // off stops the loop
  EXPECT_FALSE(Source(1).isPlaying());
  audio->ToggleAudio();  // on restarts it from the start
  EXPECT_TRUE(Source(1).isPlaying());
  EXPECT_EQ(Source(1).time(), 0.0f);
  // One start from PlayEffect and one from switching effects back on.
  EXPECT_EQ(Source(1).playCount(), 2u);
}

TEST_F(AudioServiceTest, AStoppedLoopStaysStoppedAndItsNameNoLongerReachesItsSource) {
  Boot();
  audio->PlayEffect("cropmerged", 1.0f, 1.0f, true);
  audio->StopEffect("cropmerged");
  EXPECT_FALSE(Source(1).isPlaying());
  // The free source now plays another effect, which the old name must not touch.
  audio->PlayEffect("levelup", 1.0f, 0.9f, false);
  ASSERT_TRUE(Source(1).isPlaying());
  audio->StopEffect("cropmerged");
  // The stopped loop and the new effect share source 1. Acting on the source without checking that
  // it still carries the loop would silence levelup here.
  audio->PauseLoopingSounds();
  EXPECT_TRUE(Source(1).isPlaying());
  // Switching effects off and on brings back only the loops still wanted.
  audio->PlayEffect("cow_merged", 1.0f, 1.0f, true);
  audio->StopEffect("cow_merged");
  audio->ToggleAudio();
  audio->ToggleAudio();
  // Looks at sources whose loop flag is set, since a stopped source may keep that flag. The
  // pitched levelup does not loop and is left out.
  for (auto* s : audio->audioSources()) {
    if (s->loop) {
      EXPECT_FALSE(s->isPlaying());
    }
  }
}

TEST_F(AudioServiceTest, BusySourcesMakeThePoolGrow) {
  Boot();
  audio->PlayEffect("cropmerged", 1.0f, 1.0f, true);
  audio->PlayEffect("cow_merged", 1.0f, 1.0f, true);
  // The pool starts with sources 0 and 1. The first loop takes 1, so the second needs a new source
  // 2, which makes three.
  ASSERT_EQ(audio->audioSources().size(), 3u);
  EXPECT_TRUE(Source(1).isPlaying());
  EXPECT_TRUE(Source(2).isPlaying());
  // A pitched one-shot needs its own source: a fourth.
  audio->PlayEffect("levelup", 0.7f, 1.5f, false);
  ASSERT_EQ(audio->audioSources().size(), 4u);
  EXPECT_FLOAT_EQ(Source(3).pitch, 1.5f);
  EXPECT_FLOAT_EQ(Source(3).volume, 0.7f);
  EXPECT_FALSE(Source(3).loop);
  // Once it ended its source is free again; the pool does not grow.
  Frames(12);  // level_up lasts 1.5 s, at pitch 1.5 one second
  // Twelve steps of 0.1 s make 1.2 s, past the one second the sound lasts. The loops still hold
  // sources 1 and 2, so the next pitched effect has source 3 to reuse.
  EXPECT_FALSE(Source(3).isPlaying());
  audio->PlayEffect("levelup", 1.0f, 1.2f, false);
  EXPECT_EQ(audio->audioSources().size(), 4u);
  EXPECT_TRUE(Source(3).isPlaying());
}

TEST_F(AudioServiceTest, PausedLoopsKeepTheirSources) {
  Boot();
  audio->PlayEffect("cropmerged", 1.0f, 1.0f, true);
  audio->PauseLoopingSounds();
  EXPECT_TRUE(Source(1).isPaused());
  audio->PlayEffect("levelup", 1.0f, 1.1f, false);
  // A paused source is not playing but must not count as free. Otherwise levelup would take source
  // 1 and the loop could not be resumed.
  EXPECT_EQ(audio->audioSources().size(), 3u);
  EXPECT_TRUE(Source(1).isPaused());
  audio->UnpauseLoopingSounds();
  EXPECT_TRUE(Source(1).isPlaying());
  // The clip is a random variant, so only the start of its name is fixed; rfind from position 0
  // tests for that prefix.
  EXPECT_EQ(Source(1).clip->name.rfind("crop_merged_", 0), 0u);
}

TEST_F(AudioServiceTest, DestroyDropsTheEffectPlayerAndTheListeners) {
  Boot();
  audio->PlayMusic(1.0f, 1.0f);
  ASSERT_TRUE(audio->musicSource()->isPlaying());
  ServiceLocator::Instance().RemoveService<IMusicAudio>();
  // A frame is stepped before the lookup by name, so that the removal of the player object can
  // take effect.
  Frames(1);
  EXPECT_EQ(Platform::GameObject::Find("AudioPlayer"), nullptr);
  EXPECT_NE(Platform::GameObject::Find("MusicPlayer"), nullptr);
  // No switch reaches it any more, so the music ends with the service.
  ASSERT_NE(audio->musicSource(), nullptr);
  EXPECT_FALSE(audio->musicSource()->isPlaying());
  EXPECT_TRUE(audio->audioSources().empty());
  EXPECT_EQ(store->Broadcaster().ListenerCount("sfx_enabled"), 0u);  // only the service listened
  EXPECT_EQ(store->Broadcaster().ListenerCount("music_enabled"), 0u);
  store->SetBool("sfx_enabled", false, true);  // reaches nobody
  EXPECT_FALSE(audio->IsMuted());
  // The switch still reads on but no source is left, so the call has to return without reaching
  // for one.
  audio->PlayEffect("uitap", 1.0f, 1.0f, false);
}

TEST_F(AudioServiceTest, ShippedSoundsCoverEveryEffectTheGamePlays) {
  Boot();
  const char* effects[] = {"uitap",
                           "uiinactivetap",
                           "uiclose",
                           "uiwindowopen",
                           "orderwindowopen",
                           "cropplanted",
                           "cropuprooted",
                           "cropharvested",
                           "croprecycled",
                           "cropdestroyed",
                           "fruitcollected",
                           "cropmerged",
                           "fruitready",
                           "cropdiscovered",
                           "cropavailable",
                           "ordercompleted",
                           "productpurchased",
                           "productpurchasedsmall",
                           "levelup",
                           "goldgained",
                           "building_harvested",
                           "crafting_started_juice",
                           "crafting_started_bread",
                           "building_pickedup",
                           "building_placed",
                           "cow_pickedup",
                           "cow_placed",
                           "cow_merged",
                           "cow_harvest",
                           "chicken_pickedup",
                           "chicken_placed",
                           "chicken_merged",
                           "chickeng_harvest",
                           "play"};
  // Capturing starts before the load, so a warning about a missing clip or a bad entry would be
  // counted.
  Platform::ConsoleCapture console;
  auto data = AudioData::Load();
  EXPECT_EQ(console.Count(Platform::LogType::Warning) + console.Count(Platform::LogType::Error), 0u);
  // The 34 names above plus "none". A new effect in the resource needs both the list and this
  // number changed.
  EXPECT_EQ(data->effectToClipMap.size(), 35u);
  for (const char* effect : effects) {
    SCOPED_TRACE(effect);
    const auto* clips = data->ClipsOf(effect);
    ASSERT_NE(clips, nullptr);
    EXPECT_FALSE(clips->empty());
    // Compares with the count just before the call because source 0 collects the plays of the
    // whole loop. Pitch 1 without looping sends each effect there.
    const size_t before = Source(0).playCount();
    audio->PlayEffect(effect, 1.0f, 1.0f, false);
    EXPECT_EQ(Source(0).playCount(), before + 1);
  }
  ASSERT_NE(data->GAME, nullptr);
  // "none" is an entry with an empty list, so the lookup gives a list and not null.
  EXPECT_TRUE(data->ClipsOf("none")->empty());
}

TEST_F(AudioServiceTest, WithoutTheSoundResourceNothingPlaysAndNothingBreaks) {
  Platform::Testing::TempDir emptyAssets;
  // Set before Boot because the sounds are loaded during start-up. SetUp points the root back at
  // the real assets for the next test.
  Platform::Resources::SetRoot(emptyAssets.str());
  Platform::ConsoleCapture console;
  Boot();
  EXPECT_TRUE(console.Contains("no resource AudioData", Platform::LogType::Error));
  audio->PlayEffect("uitap", 1.0f, 1.0f, false);
  audio->PlayEffect("cropmerged", 1.0f, 1.0f, true);
  audio->PlayMusic(1.0f, 1.0f);
  // The sources exist even without sound data, so they can be queried for plays.
  EXPECT_EQ(Source(0).playCount(), 0u);
  EXPECT_EQ(audio->musicSource()->playCount(), 0u);
}

}  // namespace
