#pragma once
// Sound playback without a sound device: clips are named assets with a length,
// sources play them on the frame clock and record what they played, so the
// host and tests can see what a player would hear.
//
//   auto clip = Platform::AudioClip::Load("ui_tap_1");   // listed in assets/Audio/clips.json
//   auto& source = go.AddComponent<Platform::AudioSource>();
//   source.PlayOneShot(clip, 1.0f);                       // overlaps what the source plays
//   source.clip = clip; source.loop = true; source.Play();
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace Platform {

struct AudioClip {
  std::string name;
  float length = 0.0f;  // seconds at pitch 1

  // The clip listed under that name in the text asset "Audio/clips"
  // ({"name": seconds}); null when it is not listed.
  static std::shared_ptr<const AudioClip> Load(const std::string& name);
  static std::shared_ptr<const AudioClip> Create(const std::string& name, float length);
};

// Plays one clip at a time (Play) and any number of overlapping one-shots.
// Playback advances by the unscaled frame time times the pitch, in the
// source's Update; a clip that is not looped stops at its end. A source with
// nothing playing rests: the frame passes it by until it plays again.
class AudioSource : public Component {
 public:
  AudioSource() { Rest(); }

  struct PlayRecord {
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
  };
  static constexpr size_t kHistory = 256;

  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;

  // The clip from its start (nothing without a clip).
  void Play();
  void Stop();
  // Holds the clip where it is; UnPause goes on from there.
  void Pause();
  void UnPause();
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

  // The clip is playing: started, not paused and not at its end.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  float time() const { return time_; }
  size_t oneShotsPlaying() const { return oneShots_.size(); }

  // What started to play, oldest first (the last kHistory), and how many in all.
  const std::deque<PlayRecord>& played() const { return played_; }
  size_t playCount() const { return playCount_; }

  void Update() override;

 private:
  struct OneShot {
    std::shared_ptr<const AudioClip> clip;
    float remaining = 0.0f;
  };
  void Record(const AudioClip& played, float playedVolume, bool oneShot);
  // Rests while neither the clip nor a one-shot plays, wakes when one does.
  void Settle();

  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
  std::vector<OneShot> oneShots_;
  std::deque<PlayRecord> played_;
  size_t playCount_ = 0;
};

}  // namespace Platform
