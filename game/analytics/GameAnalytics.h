#pragma once
// Start-up wiring of the game's analytics: the session counters behind
// SessionUtils and the events behind AnalyticsUtils (and AttributionEvents).
#include <memory>

#include "game/analytics/GameAnalyticsUtils.h"
#include "game/analytics/GameSessionUtils.h"

namespace TarvellGames::Sowmere {

struct GameAnalytics {
  // Registers fresh implementations (no session yet) and returns them.
  struct Registered {
    std::shared_ptr<GameSessionUtils> session;
    std::shared_ptr<GameAnalyticsUtils> events;
  };
  static Registered Register();
  // Unregisters both.
  static void Unregister();
};

}  // namespace TarvellGames::Sowmere
