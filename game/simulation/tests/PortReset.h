#pragma once
// Takes every implementation off the simulation's ports, so that no test
// leaves a double registered for the next one.
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"

namespace TarvellGames::Sowmere::Testing {

inline void ClearPorts() {
  UiUtils::SetImplementation(nullptr);
  MenuManagerPort::SetImplementation(nullptr);
  SessionUtils::SetImplementation(nullptr);
  AnalyticsUtils::SetImplementation(nullptr);
  AnalyticsManagerPort::SetImplementation(nullptr);
  AdManagerPort::SetImplementation(nullptr);
  MediationManagerPort::SetImplementation(nullptr);
  RewardedUiPort::SetImplementation(nullptr);
  RewardBalancePort::SetImplementation(nullptr);
}

}  // namespace TarvellGames::Sowmere::Testing
