#pragma once
// The scene the engine starts, as the game composes it: the ads' parts, the
// object "UI" with the binding context "ui" (the UI facade and the game's
// analytics registered) and its screens, the "AnalyticsManager" bridge, the
// object "Main" carrying the game's entry (which runs everything else through
// the real path: the framework's bootstrap with the consent boot, the game's
// services, the configuration and the saved game, the game module with its
// systems) and the input blocker the tutorial shows. Once the game runs (or
// waits on a consent dialog) the board gets its camera, the UI event system
// and the touch input; its systems are the game module's schedule.
//
// A driver (the headless host, a test, a bench) loads it, steps frames, and
// unloads it after the engine shut down: unloading forgets every process-wide
// part of the game, as the end of a process does, so that a new load in the
// same run starts as a new process would.
namespace Platform {
class GameObject;
}

namespace TarvellGames::Sowmere {

class StartScene {
 public:
  // The templates the game instantiates (the board's views), handed over
  // before each load (a process's templates go with it).
  static void RegisterTemplates();
  // The scene's objects, as the engine loads them; the game starts in the frames after.
  static void Load();
  // Whether the entry's game module runs.
  static bool GameRuns();
  // The board's camera, event system and touch input (the tutorial's hook
  // into it, and the blocker's hold on carrying), after the game started.
  static void StartBoard();
  // What a process keeps in memory goes with it.
  static void Unload();

  // The full-screen object the game shows while its tutorial blocks input;
  // while it is shown the board's items cannot be carried.
  static Platform::GameObject& CreateInputBlocker();
};

}  // namespace TarvellGames::Sowmere
