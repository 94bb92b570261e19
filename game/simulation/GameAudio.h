#pragma once
// Sound effects of the rules, by name, at volume 1, pitch 1, without loop.
// The audio service is not part of this area yet: until it is, effects go to
// the player a host or test installs, and nowhere without one.
#include <functional>
#include <string>

namespace TarvellGames::Sowmere {

class GameAudio {
 public:
  using EffectPlayer = std::function<void(const std::string& effect, float volume, float pitch, bool isLoop)>;
  static void PlayEffect(const std::string& effect);
  // Null removes the player.
  static void SetEffectPlayer(EffectPlayer player);
};

}  // namespace TarvellGames::Sowmere
