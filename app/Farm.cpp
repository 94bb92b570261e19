/*
 * Ends the game's scene at most once per start, on request or at destruction.
 */
#include "app/Farm.h"

#include "game/start/StartScene.h"

namespace Sowmere::Host {

namespace Sim = TarvellGames::Sowmere;

Farm::Farm() = default;
Farm::~Farm() { Stop(); }

void Farm::Stop() {
  if (!started_) return;
  started_ = false;
  Sim::StartScene::Unload();
}

}  // namespace Sowmere::Host
