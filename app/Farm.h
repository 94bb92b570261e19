#pragma once
// The game behind the headless host, started as an engine starts it: the
// game's start scene (game/start/StartScene.h) is loaded and the host steps
// frames until the game module runs.
//
// Stop comes after the engine shut down (which saved the game): the scene is
// unloaded with every process-wide part of the game, as the end of a process
// does, so that a restart in the same run starts as a new process would. A
// consent dialog that waits for the player's answer holds the start: Start
// returns with it shown, and the game starts in the frames after the script
// answered it.
namespace Sowmere::Host {

class Host;

class Farm {
 public:
  // Frames the start may take before the host gives up on it.
  static constexpr int kStartFrames = 60 * 120;
  // A consent dialog up this many frames waits for the player.
  static constexpr int kDialogFrames = 60;

  Farm();
  ~Farm();

  // Starts the game (or leaves it waiting on a consent dialog); false (with a
  // line on `host.out()`) when it does neither. Defined with the farm's commands
  // (FarmCommands.cpp), where the farm meets the host.
  bool Start(Host& host);
  void Stop();

 private:
  void AddCommands(Host& host);
  void AddStateSections(Host& host);

  bool started_ = false;
  bool commandsAdded_ = false;
};

}  // namespace Sowmere::Host
