#pragma once
// What the board's presentation hands the game at start-up, before the game
// module starts: the object templates of its views (before the object pool's
// start-up registrations). Its systems are the schedule's own
// (`GameSchedule::MakeBoardSystems` for a scene without the game module).
namespace TarvellGames::Sowmere {

struct BoardPresentation {
  static void Register();
};

}  // namespace TarvellGames::Sowmere
