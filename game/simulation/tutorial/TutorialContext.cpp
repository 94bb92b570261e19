/*
 * Keeps the set of trigger names and raises a signal after each change, so a handler that calls
 * HasTrigger already sees the new state.
 */
#include "game/simulation/tutorial/TutorialContext.h"

#include <memory>

#include "game/simulation/tutorial/TutorialController.h"

namespace TarvellGames::Sowmere {

void TutorialContext::AddTrigger(const std::string& triggerName) {
  activeTriggers.insert(triggerName);
  TriggerAdded.Invoke(triggerName);
}

void TutorialContext::RemoveTrigger(const std::string& triggerName) {
  activeTriggers.erase(triggerName);
  TriggerRemoved.Invoke(triggerName);
}

bool TutorialContext::HasTrigger(const std::string& triggerName) const { return activeTriggers.count(triggerName) != 0; }

namespace {
std::unique_ptr<TutorialContext>& SharedContext() {
  static std::unique_ptr<TutorialContext> context = std::make_unique<TutorialContext>();
  return context;
}
}  // namespace

TutorialContext& TutorialController::context() { return *SharedContext(); }

// The old instance dies here with its listeners, so a reference taken from context() earlier must
// not be used afterwards.
void TutorialController::ResetContextForTests() { SharedContext() = std::make_unique<TutorialContext>(); }

}  // namespace TarvellGames::Sowmere
