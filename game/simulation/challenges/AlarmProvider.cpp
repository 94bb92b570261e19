/*
 * Keeps pending alarms in a map ordered by id, and runs a repeating task that takes out those
 * whose time is up and signals their ids. Start launches that task and also empties the map, so
 * alarms set before it are dropped. The queries treat an unknown id as already expired, which is
 * how an alarm reads once it has been announced.
 */
#include "game/simulation/challenges/AlarmProvider.h"

#include <vector>

#include "game/simulation/tasks/ComponentTaskController.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

Framework::Core::EventSystem::Signal<uint64_t> AlarmProvider::OnAlarm;

AlarmProvider::AlarmProvider(std::shared_ptr<Framework::TaskController::ITaskController> tasks)
    : tasks_(std::move(tasks)) {}

void AlarmProvider::Start() {
  activeAlarms_.clear();
  if (!tasks_) return;
  // A second Start replaces the running check; otherwise two would run side by side.
  if (checkTask_) tasks_->Stop(checkTask_);
  checkTask_ = tasks_->Start(RepeatEvery(CheckPeriodSeconds, [this] { CheckAlarms(); }, "[Timer] Alarm check failed: "));
}

void AlarmProvider::Destroy() {
  if (tasks_ && checkTask_) tasks_->Stop(checkTask_);
  checkTask_ = {};
}

uint64_t AlarmProvider::setAlarm(const Platform::DateTime& activationTime, const Platform::TimeSpan& duration) {
  // Ids are unique only among active alarms: with 0 and 4 active the next is 5, but once 4 has
  // gone the next is 1.
  const uint64_t id = activeAlarms_.empty() ? 0 : activeAlarms_.rbegin()->first + 1;
  if (activeAlarms_.count(id)) {
    Platform::Console::LogError("[Timer] Id collision error.");
    return id;
  }
  // Alarms count in UTC; a local time is converted once here.
  const Platform::DateTime start =
      activationTime.kind() == Platform::DateTimeKind::Local ? activationTime.ToUniversalTime() : activationTime;
  activeAlarms_[id] = Alarm{id, start, duration};
  return id;
}

Platform::DateTime AlarmProvider::expirationTime(uint64_t id) const {
  auto it = activeAlarms_.find(id);
  if (it == activeAlarms_.end()) return Platform::DateTime::UtcNow();
  return it->second.activationTime + it->second.duration;
}

Platform::TimeSpan AlarmProvider::remainingTime(uint64_t id) const {
  if (!activeAlarms_.count(id)) return Platform::TimeSpan();
  return expirationTime(id) - Platform::DateTime::UtcNow();
}

bool AlarmProvider::isExpired(uint64_t id) const {
  if (!activeAlarms_.count(id)) return true;
  return remainingTime(id) <= Platform::TimeSpan();
}

void AlarmProvider::CheckAlarms() {
  std::vector<uint64_t> expired;
  for (const auto& [id, alarm] : activeAlarms_)
    if (isExpired(id)) expired.push_back(id);
  // A separate pass, because erasing inside the loop above would invalidate its iterator and
  // handlers may set new alarms.
  for (uint64_t id : expired) {
    // Erased before the signal, so handlers already see the alarm as expired. An id that an
    // earlier handler caused to be removed is skipped.
    if (activeAlarms_.erase(id) == 0) continue;
    OnAlarm.Invoke(id);
  }
}

}  // namespace TarvellGames::Sowmere
