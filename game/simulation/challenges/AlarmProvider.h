#pragma once
// A small timer service: alarms set with a start time and a duration, checked
// every second of game time (so a stopped game time holds them), and
// announced once by OnAlarm when they run out. Alarms live in memory only.
#include <cstdint>
#include <map>
#include <memory>

#include "framework/core/events/Signal.h"
#include "framework/core/events/TaskController.h"
#include "framework/core/services/IService.h"
#include "platform/core/DateTime.h"
#include "platform/core/Task.h"

namespace TarvellGames::Sowmere {

struct Alarm {
  uint64_t id = 0;
  Platform::DateTime activationTime;  // UTC
  Platform::TimeSpan duration;
};

class AlarmProvider : public virtual Framework::Services::IProvider {
 public:
  static constexpr float CheckPeriodSeconds = 1.0f;

  // Raised with the id once per alarm, when the check removes it as expired.
  static Framework::Core::EventSystem::Signal<uint64_t> OnAlarm;

  // The checks run as a task of `tasks` (the game's entry object).
  explicit AlarmProvider(std::shared_ptr<Framework::TaskController::ITaskController> tasks);

  void Awake() override {}
  // Starts the one-second check, for as long as the service lives.
  void Start() override;
  void Destroy() override;

  // 0 while no alarm is active, else the largest active id + 1.
  uint64_t setAlarm(const Platform::DateTime& activationTime, const Platform::TimeSpan& duration);
  // activationTime + duration; now (UTC) for an id that is not active.
  Platform::DateTime expirationTime(uint64_t id) const;
  // expirationTime - now (UTC); zero for an id that is not active.
  Platform::TimeSpan remainingTime(uint64_t id) const;
  // True for an id that is not active, else when no time remains.
  bool isExpired(uint64_t id) const;
  // Removes every expired alarm, lowest id first, announcing each.
  void CheckAlarms();

  const std::map<uint64_t, Alarm>& activeAlarms() const { return activeAlarms_; }

 private:
  std::shared_ptr<Framework::TaskController::ITaskController> tasks_;
  Platform::TaskHandle checkTask_;
  std::map<uint64_t, Alarm> activeAlarms_;
};

}  // namespace TarvellGames::Sowmere
