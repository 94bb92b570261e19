#pragma once
// The tutorial's controller: it starts the first pending step whose
// conditions are all active in the run's trigger set (TutorialContext.h),
// shows it as an overlay until what dismisses it happens, and completes it
// then or when a further trigger arrives. Completion flags are saved with the
// player.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/tutorial/TutorialContext.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class TutorialPanel;

class TutorialController {
 public:
  // The one context of the process, made on first use.
  static TutorialContext& context();
  // The controller made last that still exists (the game's), or null.
  static TutorialController* current();
  // A fresh context (no triggers, no listeners). Only for test isolation.
  static void ResetContextForTests();

  // Completed steps add their two triggers; the others wait, in script order.
  explicit TutorialController(const std::vector<std::shared_ptr<TutorialData>>& steps);
  ~TutorialController();
  TutorialController(const TutorialController&) = delete;
  TutorialController& operator=(const TutorialController&) = delete;

  std::vector<std::shared_ptr<TutorialData>> tutorials;  // pending
  std::shared_ptr<TutorialData> activeTutorial;         // selected or on screen
  std::map<std::string, std::shared_ptr<TutorialData>> awaitingTutorials;
  bool isRunning = false;
  bool shouldDisableInput = false;
  Platform::Event<const std::string&> OnStepComplete;
  Platform::Event<> OnComplete;

  // Where the overlay goes (the object that holds the menus) and the input
  // blocker of the game's entry point; both set by the game.
  Platform::Ref<Platform::GameObject> menuRoot;
  std::function<void(bool)> inputDisabler;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool value);
  void Enable() { setEnabled(true); }
  void Disable() { setEnabled(false); }
  // Once per frame; the frame time is not used. While every pending step is
  // completed and none is selected or awaiting, it does nothing until the
  // pending list changes in length: a step is made pending again through
  // RestartAll.
  void Update(float deltaTime);
  void HandleTriggerAdded(const std::string& triggerName);
  void CheckAwaitingTutorials();
  bool CanStart(const TutorialData& step) const;
  void CompleteTutorial(TutorialData& step);
  // Every step is pending again, in script order, as in a new game: the step
  // on screen (or waiting for its delay) ends without completing, the
  // completion flags and the steps' own triggers go, and the controller runs.
  void RestartAll(const std::vector<std::shared_ptr<TutorialData>>& steps);
  void EasyTutorialFixes(const std::string& name);
  // Steps that ask for what the farm already has count as done (the bread
  // steps once a bakery stands or is being built): they leave the pending,
  // selected and awaiting steps and are completed, which saves them.
  void CompleteStepsTheFarmHas();
  // Whether the farm can do what the step asks now (the bread step needs room
  // for a bakery); a step that cannot be done waits instead of blocking the board.
  static bool FarmCanDo(const TutorialData& step);
  static bool FarmHas(const TutorialData& step);
  std::optional<std::string> GetActiveTutorial() const;
  // The overlay of the step on screen (null otherwise).
  TutorialPanel* overlay() const;

 private:
  struct StepRun;
  void Show(StepRun& run);
  void EndStep();
  std::unique_ptr<StepRun> loop_;
  Platform::Subscription triggers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool enabled_ = false;
  static constexpr size_t kNotDone = static_cast<size_t>(-1);
  // The length of the pending list when all its steps were found completed.
  size_t donePendingCount_ = kNotDone;
};

}  // namespace TarvellGames::Sowmere
