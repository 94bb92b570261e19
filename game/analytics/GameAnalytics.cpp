/*
 * Creates both implementations and puts them behind their ports; Unregister clears the ports,
 * while pointers returned by Register keep the objects alive.
 */
#include "game/analytics/GameAnalytics.h"

namespace TarvellGames::Sowmere {

GameAnalytics::Registered GameAnalytics::Register() {
  Registered r{std::make_shared<GameSessionUtils>(), std::make_shared<GameAnalyticsUtils>()};
  SessionUtils::SetImplementation(r.session);
  AnalyticsUtils::SetImplementation(r.events);
  return r;
}

void GameAnalytics::Unregister() {
  SessionUtils::SetImplementation(nullptr);
  AnalyticsUtils::SetImplementation(nullptr);
}

}  // namespace TarvellGames::Sowmere
