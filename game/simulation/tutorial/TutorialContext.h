#pragma once
// The run's set of tutorial trigger names, which game code anywhere adds to
// and the tutorial's controller listens to. Triggers are never saved.
#include <set>
#include <string>

#include "framework/core/events/Signal.h"

namespace TarvellGames::Sowmere {

class TutorialContext {
 public:
  std::set<std::string> activeTriggers;
  // Raised on every AddTrigger, also when the name was already present.
  Framework::Core::EventSystem::Signal<const std::string&> TriggerAdded;
  Framework::Core::EventSystem::Signal<const std::string&> TriggerRemoved;

  void AddTrigger(const std::string& triggerName);
  void RemoveTrigger(const std::string& triggerName);
  bool HasTrigger(const std::string& triggerName) const;
};

}  // namespace TarvellGames::Sowmere
