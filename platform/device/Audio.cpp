/*
 * Keeps a shared index of named clips and simulates playback by advancing times. Load reads the
 * index at first use and again when the assets root changes, all under one mutex. The play
 * controls change the flags and lists, then call Settle, which wakes or rests the source; Update
 * moves the clip and the one-shots on and settles again.
 */
#include "platform/device/Audio.h"

#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"

namespace Platform {

namespace {

struct ClipIndex {
  std::string root;  // the assets folder it was read from
  bool loaded = false;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips;
};

std::mutex& IndexMutex() {
  static std::mutex m;
  return m;
}

ClipIndex& Index() {
  static ClipIndex index;
  return index;
}

void LoadIndex(ClipIndex& index) {
  index.clips.clear();
  // Set before reading, so a missing or broken list is not read again on every Load.
  index.loaded = true;
  index.root = Resources::root();
  const auto text = Resources::LoadText("Audio/clips");
  if (!text) return;
  // With exceptions off, bad JSON gives a discarded value, which fails the object test below.
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    Console::LogError("Audio: the clip list Audio/clips is not a JSON object");
    return;
  }
  for (const auto& [name, length] : j.items()) {
    if (!length.is_number() || length.get<double>() < 0.0) {
      Console::LogWarning("Audio: clip '" + name + "' has no length in seconds");
      continue;
    }
    index.clips[name] = AudioClip::Create(name, length.get<float>());
  }
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(const std::string& name, float length) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->length = length;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name) {
  std::lock_guard<std::mutex> lock(IndexMutex());
  ClipIndex& index = Index();
  if (!index.loaded || index.root != Resources::root()) LoadIndex(index);
  auto it = index.clips.find(name);
  return it == index.clips.end() ? nullptr : it->second;
}

void AudioSource::Record(const AudioClip& playedClip, float playedVolume, bool oneShot) {
  // A one-shot is recorded as not looping, whatever the source's loop says.
  played_.push_back(PlayRecord{playedClip.name, playedVolume, pitch, oneShot ? false : loop, oneShot});
  if (played_.size() > kHistory) played_.pop_front();
  ++playCount_;
}

void AudioSource::Settle() {
  if (isPlaying() || !oneShots_.empty())
    Wake();
  else
    Rest();
}

void AudioSource::Play() {
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  time_ = 0.0f;
  Record(*clip, volume, false);
  Settle();
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
  Settle();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
  Settle();
}

void AudioSource::UnPause() {
  paused_ = false;
  Settle();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) return;
  Record(*oneShot, volume * volumeScale, true);
  oneShots_.push_back(OneShot{oneShot, oneShot->length});
  Settle();
}

void AudioSource::Update() {
  // A negative pitch advances like its positive value; a pitch of 0 holds everything.
  const float step = Time::unscaledDeltaTime() * std::fabs(pitch);
  if (playing_ && !paused_) {
    time_ += step;
    const float length = clip ? clip->length : 0.0f;
    if (time_ >= length) {
      // Keeps the overshoot: 2.5 s into a 2 s clip goes on at 0.5 s. A zero length must not reach
      // fmod, which would give NaN.
      if (loop && length > 0.0f)
        time_ = std::fmod(time_, length);
      else
        Stop();
    }
  }
  if (!oneShots_.empty()) {
    // One-shots run on while the main clip is paused.
    std::erase_if(oneShots_, [step](OneShot& s) {
      s.remaining -= step;
      return s.remaining <= 0.0f;
    });
  }
  Settle();
}

}  // namespace Platform
