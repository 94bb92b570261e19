/*
 * Plays effects and music through audio sources on two objects that outlive scene changes. Start
 * reads both switches, listens for their changes, makes the sources and loads the clips, so it
 * must run before the rest. PlayEffect sends plain sounds to the shared first source, and looping
 * or pitched ones to a pool that grows on demand. The toggles flip a flag and write it to
 * persistency; the listeners on the same keys stop or restart the sound.
 */
#include "framework/app/audio/AudioProvider.h"

#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "platform/core/Random.h"

namespace TarvellGames::Framework::Services::AudioService {

using Database::IPersistencyService;

AudioProvider::AudioProvider() : logger(Logger::TGLogger::GetLogWriter("AudioProvider")) {}

void AudioProvider::Start() {
  currentMusic = Music::Game;
  persistency = ServiceLocator::Instance().GetService<IPersistencyService>();
  _isSfxOn = persistency->GetBool(SFX_ENABLED, true);
  _isMusicOn = persistency->GetBool(MUSIC_ENABLED, true);
  // The listeners capture this, so Destroy has to cancel them before the provider goes away.
  sfxListener = persistency->Broadcaster().AddScopedListener(
      SFX_ENABLED, [this](const std::string&, const std::any& value) { OnSfxChanged(value); });
  musicListener = persistency->Broadcaster().AddScopedListener(
      MUSIC_ENABLED, [this](const std::string&, const std::any& value) { OnMusicChanged(value); });

  // The service lives for the whole run, so its players survive scene changes.
  auto& player = Platform::GameObject::Create("AudioPlayer");
  Platform::GameObject::DontDestroyOnLoad(&player);
  audioPlayer = player.ref();
  // The order counts: index 0 becomes the shared source for one-shots, index 1 the first of the
  // pool. The pool loops elsewhere start at 1 for that reason.
  AddSource();
  AddSource();
  auto& music = Platform::GameObject::Create("MusicPlayer");
  Platform::GameObject::DontDestroyOnLoad(&music);
  musicPlayer = music.ref();
  musicSource_ = music.AddComponent<Platform::AudioSource>().ref<Platform::AudioSource>();

  audioData = AudioData::Load("AudioData");
}

void AudioProvider::Destroy() {
  // The music player stays, but nothing could stop its track once the
  // switch's listener is gone.
  if (auto* music = musicSource_.get()) music->Stop();
  // With the list emptied and audioPlayer reset below, a later PlayEffect finds no source and
  // AddSource returns null, so it plays nothing.
  sources_.clear();
  loopingSounds.clear();
  sfxListener.Cancel();
  musicListener.Cancel();
  if (auto* player = audioPlayer.get()) Platform::GameObject::Destroy(player);
  audioPlayer.reset();
}

Platform::AudioSource* AudioProvider::AddSource() {
  auto* player = audioPlayer.get();
  if (!player) return nullptr;
  auto* source = &player->AddComponent<Platform::AudioSource>();
  sources_.push_back(source->ref<Platform::AudioSource>());
  return source;
}

std::vector<Platform::AudioSource*> AudioProvider::audioSources() const {
  std::vector<Platform::AudioSource*> out;
  for (const auto& s : sources_) out.push_back(s.get());
  return out;
}

// Index 0 is passed over because one-shots share it. When each pool source is busy a new one is
// added: with two sources and index 1 playing, the caller gets index 2.
Platform::AudioSource* AudioProvider::FreePoolSource() {
  for (size_t i = 1; i < sources_.size(); ++i) {
    auto* source = sources_[i].get();
    // A paused loop is still in use: taking it would lose the loop.
    if (source && !source->isPlaying() && !source->isPaused()) return source;
  }
  return AddSource();
}

// Pool sources are reused, so a record counts only while its source still loops the recorded clip.
// Otherwise the result is null and callers leave the source alone.
Platform::AudioSource* AudioProvider::SourceOf(const LoopingSound& sound) {
  auto* source = sound.source.get();
  if (!source || source->clip != sound.clip || !source->loop) return nullptr;
  return source;
}

void AudioProvider::PlayEffect(const std::string& effect, float volume, float pitch, bool isLoop) {
  if (!_isSfxOn || !audioData) return;
  const AudioData::ClipList* clips = audioData->ClipsOf(effect);
  if (!clips) {
    logger.Debug("No sound for the effect " + effect);
    return;
  }
  // An empty list has no valid index to draw. With three clips the index must be 0, 1 or 2, so the
  // line below relies on Range leaving out its upper bound.
  if (clips->empty()) return;
  const auto clip = (*clips)[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(clips->size())))];

  // Pitch belongs to the whole source, so a sound with another pitch, say 1.2, needs its own; on
  // source 0 it would bend the one-shots still playing there.
  if (pitch == 1.0f && !isLoop) {
    if (auto* first = sources_.empty() ? nullptr : sources_[0].get()) first->PlayOneShot(clip, volume);
    return;
  }
  auto* source = FreePoolSource();
  if (!source) return;
  // A reused source keeps its last settings, so all four are set before Play.
  source->volume = volume;
  source->loop = isLoop;
  source->pitch = pitch;
  source->clip = clip;
  source->Play();
  // Only loops are recorded, so StopEffect has no effect on a sound that plays once.
  if (isLoop) loopingSounds[effect] = LoopingSound{source->ref<Platform::AudioSource>(), clip};
}

void AudioProvider::StopEffect(const std::string& effect) {
  auto it = loopingSounds.find(effect);
  if (it == loopingSounds.end()) return;
  // Forgotten once stopped: its source is free for other effects, which a
  // later stop or pause of this name must not touch.
  if (auto* source = SourceOf(it->second)) source->Stop();
  loopingSounds.erase(it);
}

// The records stay in the map, which is how UnpauseLoopingSounds finds the same sources again.
void AudioProvider::PauseLoopingSounds() {
  for (auto& [name, sound] : loopingSounds)
    if (auto* source = SourceOf(sound)) source->Pause();
}

void AudioProvider::UnpauseLoopingSounds() {
  for (auto& [name, sound] : loopingSounds)
    if (auto* source = SourceOf(sound)) source->UnPause();
}

// Needs Start to have run, since persistency is used unchecked.
void AudioProvider::ToggleAudio() {
  _isSfxOn = !_isSfxOn;
  Database::WriteDurably("[AudioProvider] The sound switch", [&] { persistency->SetBool(SFX_ENABLED, _isSfxOn, true); });
}

void AudioProvider::ToggleMusic() {
  _isMusicOn = !_isMusicOn;
  Database::WriteDurably("[AudioProvider] The music switch",
                         [&] { persistency->SetBool(MUSIC_ENABLED, _isMusicOn, true); });
}

void AudioProvider::OnSfxChanged(const std::any& value) {
  // The pointer form of any_cast gives null for another type instead of throwing, so an int 1
  // leaves the switch as it was.
  const bool* on = std::any_cast<bool>(&value);
  if (!on) {
    logger.Warning(std::string("Ignoring a value of another kind written to ") + SFX_ENABLED);
    return;
  }
  _isSfxOn = *on;
  if (_isSfxOn) {
    // Only the loops still wanted come back, not those stopped on purpose.
    for (auto& [name, sound] : loopingSounds)
      if (auto* source = SourceOf(sound)) source->Play();
  } else {
    // Only loops are stopped; other sounds play out. The loop records are kept, so switching back
    // on can restart them.
    for (size_t i = 1; i < sources_.size(); ++i)
      if (auto* source = sources_[i].get(); source && source->loop) source->Stop();
  }
}

void AudioProvider::OnMusicChanged(const std::any& value) {
  const bool* on = std::any_cast<bool>(&value);
  if (!on) {
    logger.Warning(std::string("Ignoring a value of another kind written to ") + MUSIC_ENABLED);
    return;
  }
  _isMusicOn = *on;
  if (_isMusicOn)
    PlayMusic(1.0f, 1.0f);
  else if (auto* music = musicSource_.get())
    music->Stop();
}

// A request made while music is off is not remembered. Switching it on later starts the track at
// volume 1 and pitch 1, whatever was asked for before.
void AudioProvider::PlayMusic(float volume, float pitch) {
  auto* music = musicSource_.get();
  if (!_isMusicOn || !audioData || !audioData->GAME || !music) return;
  music->volume = volume;
  music->pitch = pitch;
  music->loop = true;
  music->clip = audioData->GAME;
  music->Play();
}

void AudioProvider::PauseMusic() {
  if (auto* music = musicSource_.get()) music->Pause();
}

void AudioProvider::UnpauseMusic() {
  // Keeps a track that was switched off from being resumed.
  if (!_isMusicOn) return;
  if (auto* music = musicSource_.get()) music->UnPause();
}

}  // namespace TarvellGames::Framework::Services::AudioService
