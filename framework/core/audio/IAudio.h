#pragma once
// The game's sound: named effects and the one music track, each with a switch
// that survives restarts.
//
//   auto audio = ServiceLocator::Instance().GetService<IMusicAudio>();
//   audio->PlayEffect("uitap", 1.0f, 1.0f, false);
//   audio->PlayMusic(1.0f, 1.0f);
#include <cstdint>
#include <string>

#include "framework/core/services/IService.h"

// The music tracks; the game has one.
enum class Music : int32_t { Game = 0 };

namespace TarvellGames::Framework::Services::AudioService {

class IAudio : public virtual IProvider {
 public:
  // Nothing while effects are off or when the effect has no clip.
  virtual void PlayEffect(const std::string& effect, float volume, float pitch, bool isLoop) = 0;
  // True while sound effects are off.
  virtual bool IsMuted() = 0;
  // Flips the effects switch and stores it at once.
  virtual void ToggleAudio() = 0;
};

class IMusicAudio : public virtual IAudio {
 public:
  virtual void PlayMusic(float volume, float pitch) = 0;
  virtual bool IsMusicMuted() = 0;
  virtual void SetMusic(Music music) = 0;
  virtual void ToggleMusic() = 0;
  virtual void StopEffect(const std::string& effect) = 0;
  virtual void PauseLoopingSounds() = 0;
  virtual void UnpauseLoopingSounds() = 0;
  virtual void PauseMusic() = 0;
  virtual void UnpauseMusic() = 0;
};

}  // namespace TarvellGames::Framework::Services::AudioService
