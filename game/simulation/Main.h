#pragma once
// The game's entry point. So far only its debug switch lives here; the entry
// scene component grows around it.
namespace TarvellGames::Sowmere {

class Main {
 public:
  // False at start; only the debug options switch it. While it is on, growth
  // runs faster and the order cooldown is always 10 seconds.
  static inline bool DEBUG_MODE = false;
};

}  // namespace TarvellGames::Sowmere
