#pragma once
// The game's debug switch: false at start; only the debug options switch it.
// While it is on, growth runs faster and the order cooldown is always 10
// seconds. It stands here, below every rule, so the rules and systems read it
// without reaching up to the game's entry (Main::DEBUG_MODE names the same flag).

namespace TarvellGames::Sowmere {

inline bool DEBUG_MODE = false;

}  // namespace TarvellGames::Sowmere
