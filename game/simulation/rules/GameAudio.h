#pragma once
// Sound effects of the rules, by name, at volume 1, pitch 1, without loop,
// through the audio service of the service locator (under IMusicAudio, as the
// game loads it, or IAudio); nothing while no audio service is loaded.
#include <string>

namespace TarvellGames::Sowmere {

class GameAudio {
 public:
  static void PlayEffect(const std::string& effect);
};

}  // namespace TarvellGames::Sowmere
