#pragma once
// The object templates of the board's views, effects and art, registered
// under the template paths of the object pool's start-up table (before the
// pool's plain defaults, which then leave them alone).
namespace TarvellGames::Sowmere {

struct BoardTemplates {
  static void Register();
};

}  // namespace TarvellGames::Sowmere
