#pragma once
// The playable farm behind the headless host: the services and data the rules
// read, set up from the existing parts only, plus the host's script commands
// and state sections that call those rules.
//
// Set up on start: the persistency service over the data directory, the
// configuration in its context, the saved player (or the default one) in the
// game context, a fresh entity pool with a new board, the scene's "ui" binding
// context with the UI facade registered, and the orders service on a timer
// object of the scene. The game's entry (its service registry and systems) is
// not built yet; until it is, this is how the host gets a farm to play on.
#include <memory>

#include "game/simulation/components/GameComponents.h"

namespace TarvellGames::Sowmere {
class TutorialController;
class OrderProvider;
}

namespace Sowmere::Host {

class Host;

class Farm {
 public:
  Farm();
  ~Farm();

  // Sets everything up; false (with a line on `host.out()`) when it cannot.
  bool Start(Host& host);
  // Undoes Start: the facade, the orders service, the pool, the contexts and
  // the services leave the process's shared state.
  void Stop();

  // The board entity of the game pool (none before Start).
  TarvellGames::Sowmere::Entity board() const;
  TarvellGames::Sowmere::OrderProvider* orders() const { return orders_.get(); }

 private:
  void BuildBoard();
  void AddCommands(Host& host);
  void AddStateSections(Host& host);

  std::shared_ptr<TarvellGames::Sowmere::OrderProvider> orders_;
  std::shared_ptr<TarvellGames::Sowmere::TutorialController> tutorial_;
  bool started_ = false;
};

}  // namespace Sowmere::Host
