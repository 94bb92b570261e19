#pragma once
// The game's sound service: named effects with random variants from the
// "AudioData" resource, the looping music track, and the two switches (sound
// effects, music) kept in the persistency service across restarts. A change of
// a switch, by this service or by anyone writing the key, reaches the service
// through the store's key listeners.
//
// Source 0 of the "AudioPlayer" object plays the simple one-shots (pitch 1, no
// loop) overlapping each other; every other effect takes a free source from
// index 1 up, and the pool grows when all are busy.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/audio/AudioData.h"
#include "framework/core/audio/IAudio.h"
#include "framework/core/logger/LogWriter.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/device/Audio.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Framework::Services::AudioService {

class AudioProvider : public IMusicAudio {
 public:
  static constexpr const char* SFX_ENABLED = "sfx_enabled";
  static constexpr const char* MUSIC_ENABLED = "music_enabled";

  AudioProvider();

  void Awake() override {}
  // Reads the switches, listens to their keys, makes the players and loads the sounds.
  void Start() override;
  // Drops the effect sources and the listeners and stops the music; the music
  // player stays.
  void Destroy() override;

  void PlayEffect(const std::string& effect, float volume, float pitch, bool isLoop) override;
  bool IsMuted() override { return !_isSfxOn; }
  void ToggleAudio() override;

  void PlayMusic(float volume, float pitch) override;
  bool IsMusicMuted() override { return !_isMusicOn; }
  void SetMusic(Music music) override { currentMusic = music; }
  void ToggleMusic() override;
  void StopEffect(const std::string& effect) override;
  void PauseLoopingSounds() override;
  void UnpauseLoopingSounds() override;
  void PauseMusic() override;
  void UnpauseMusic() override;

  // What plays, for the host and tests: the effect sources in pool order and
  // the music source (null before Start or once destroyed).
  std::vector<Platform::AudioSource*> audioSources() const;
  Platform::AudioSource* musicSource() const { return musicSource_.get(); }
  Music CurrentMusic() const { return currentMusic; }

 private:
  // A looping effect and the clip it was started with: the entry stands only
  // while its source still plays that clip in a loop.
  struct LoopingSound {
    Platform::Ref<Platform::AudioSource> source;
    std::shared_ptr<const Platform::AudioClip> clip;
  };

  void OnSfxChanged(const std::any& value);
  void OnMusicChanged(const std::any& value);
  Platform::AudioSource* AddSource();
  Platform::AudioSource* FreePoolSource();
  // The entry's source while it still carries the entry's loop; else null.
  static Platform::AudioSource* SourceOf(const LoopingSound& sound);

  bool _isSfxOn = true;
  bool _isMusicOn = true;
  Music currentMusic = Music::Game;
  Logger::LogWriter logger;
  std::shared_ptr<Database::IPersistencyService> persistency;
  Platform::Subscription sfxListener;
  Platform::Subscription musicListener;
  Platform::Ref<Platform::GameObject> audioPlayer;
  std::vector<Platform::Ref<Platform::AudioSource>> sources_;
  Platform::Ref<Platform::GameObject> musicPlayer;
  Platform::Ref<Platform::AudioSource> musicSource_;
  std::shared_ptr<AudioData> audioData;
  std::map<std::string, LoopingSound> loopingSounds;
};

}  // namespace TarvellGames::Framework::Services::AudioService
