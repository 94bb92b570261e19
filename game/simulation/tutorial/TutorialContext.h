#pragma once
// The run's set of tutorial trigger names. Game code anywhere reports a
// moment with AddTrigger; the tutorial's controller listens. Triggers are
// never saved: each run rebuilds them.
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

// The tutorial's controller. So far only its shared context lives here.
class TutorialController {
 public:
  // The one context of the process, made on first use.
  static TutorialContext& context();
  // A fresh context (no triggers, no listeners). Only for test isolation.
  static void ResetContextForTests();
};

}  // namespace TarvellGames::Sowmere
