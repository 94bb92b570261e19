/*
 * Drives the tutorial one step at a time. A pending step whose conditions hold becomes
 * activeTutorial, waits out its delay with input blocked and is then shown on a TutorialPanel.
 * Whatever dismisses it only sets a flag in its StepRun; the next Update ends the step, adds its
 * "after_" trigger and completes it or files it under its completeWhen trigger. While the
 * controller is enabled, adding a trigger calls back into it and may show the next step at once,
 * so the old step's state is cleared before triggers go out.
 */
#include <algorithm>

#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "game/simulation/world/SaveManager.h"
#include "platform/core/Console.h"
#include "platform/core/FrameCaches.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Tween.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

using namespace Platform;

// The running step: shown at its first advance, ended at the first advance
// after what dismisses it happened.
struct TutorialController::StepRun {
  std::shared_ptr<TutorialData> step;
  bool shown = false;
  bool finished = false;
  bool pointsAtControl = false;  // a hole lay over a control when it was shown
  int framesWithoutControl = 0;
  Ref<TutorialPanel> overlay;
  std::vector<Ref<GameObject>> hidden;
  std::vector<Subscription> dismissals;
};

namespace {
TutorialController*& Current() {
  static TutorialController* controller = nullptr;
  return controller;
}

constexpr int kFramesWithoutControl = 30;

// The bread steps lead the player to build a bakery.
const std::string kBakery = "bakery";
bool AsksForBakery(const TutorialData& step) { return step.id == "Bread1" || step.id == "BuildingButton1"; }

// A building counts as soon as its entity carries the bakery's data; nothing here asks whether
// construction has ended. Without a game pool the answer is no.
bool BakeryStands() {
  auto pool = Pools::sharedInstance().game;
  if (!pool) return false;
  for (Entity e : pool->GetGroup(GameMatcher::Building())->GetEntities())
    if (e.valid() && !e.isDestroy() && e.building().data && e.building().data->id == kBakery) return true;
  return false;
}

// Without a pool or a grid the answer is yes, so a missing board never makes the step wait.
// Otherwise each cell is tried as the position of the bakery's footprint until one fits.
bool RoomForBakery() {
  auto pool = Pools::sharedInstance().game;
  if (!pool) return true;
  const Entity grid = RuleSupport::GridEntityOf(*pool);
  if (!grid.valid() || !grid.hasGrid()) return true;
  IntVector2 size(2, 2);
  // A failed config lookup is logged and the search goes on with the 2 x 2 size set above.
  try {
    size = BuildingUtils::GetBuildingConfig(kBakery).gridSize;
  } catch (const std::exception& e) {
    Console::LogError(std::string("Tutorial: ") + e.what());
  }
  const auto& items = grid.grid().items;
  for (int x = 0; x < items.GetLength(0); ++x)
    for (int y = 0; y < items.GetLength(1); ++y)
      if (GridUtils::FitsAt(grid, IntVector2(x, y), size)) return true;
  return false;
}
}  // namespace

bool TutorialController::FarmHas(const TutorialData& step) { return AsksForBakery(step) && BakeryStands(); }

bool TutorialController::FarmCanDo(const TutorialData& step) {
  // Only the step that sends the player to the shop waits; the one in the
  // shop follows its tap.
  return step.id != "Bread1" || RoomForBakery();
}

void TutorialController::CompleteStepsTheFarmHas() {
  const auto has = [](const std::shared_ptr<TutorialData>& s) { return s && !s->isCompleted && FarmHas(*s); };
  std::vector<std::shared_ptr<TutorialData>> done;
  for (auto it = tutorials.begin(); it != tutorials.end();) {
    if (has(*it)) {
      done.push_back(*it);
      it = tutorials.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = awaitingTutorials.begin(); it != awaitingTutorials.end();) {
    if (has(it->second)) {
      done.push_back(it->second);
      it = awaitingTutorials.erase(it);
    } else {
      ++it;
    }
  }
  if (has(activeTutorial)) {
    // On screen, the step must pass through EndStep, which brings back the hidden UI and the time
    // scale. If it has a completeWhen, EndStep files it as awaiting and the next call here
    // completes it from that list.
    if (loop_ && loop_->shown) {
      loop_->finished = true;  // ends at its next advance, as a dismissal ends it
    } else if (!loop_) {
      // Selected and still waiting for its delay: it is never shown.
      done.push_back(activeTutorial);
      // The delayed start compares activeTutorial with its own step, so clearing it cancels the
      // start. That start would have released the input, hence the release here.
      activeTutorial = nullptr;
      if (inputDisabler) inputDisabler(false);
    }
  }
  // Taken out of every list first: the triggers below may select the next step.
  for (auto& step : done) {
    // Both triggers go out even for a step that was never shown, so steps that name either one as
    // a condition can start.
    context().AddTrigger("after_" + step->id);
    CompleteTutorial(*step);
  }
}

TutorialController* TutorialController::current() { return Current(); }

// The controller starts disabled: the triggers added here do not reach its own handler, and no
// step is selected before Enable.
TutorialController::TutorialController(const std::vector<std::shared_ptr<TutorialData>>& steps) {
  Current() = this;
  auto& ctx = context();
  for (const auto& step : steps) {
    if (!step) continue;
    if (step->isCompleted) {
      ctx.AddTrigger(step->id + "_completed");
      ctx.AddTrigger("after_" + step->id);
    } else {
      tutorials.push_back(step);
    }
  }
}

// The delayed start holds only a weak_ptr to alive_, which expires with this object, so a call
// that comes later returns before it touches a member.
TutorialController::~TutorialController() {
  if (Current() == this) Current() = nullptr;
  *alive_ = false;
  Disable();
  if (loop_)
    if (auto* o = loop_->overlay.get()) o->Destroy();
}

// Doing nothing for an unchanged value keeps the handler from being subscribed twice. Pending
// steps read the stored trigger set, so they also see what was added while the controller was
// disabled.
void TutorialController::setEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (value)
    triggers_ = context().TriggerAdded.AddScoped([this](const std::string& name) { HandleTriggerAdded(name); });
  else
    triggers_.Cancel();
}

std::optional<std::string> TutorialController::GetActiveTutorial() const {
  if (!activeTutorial) return std::nullopt;
  return activeTutorial->id;
}

TutorialPanel* TutorialController::overlay() const { return loop_ ? loop_->overlay.get() : nullptr; }

bool TutorialController::CanStart(const TutorialData& step) const {
  if (step.isCompleted) return false;
  const auto& ctx = context();
  for (const auto& c : step.conditions)
    if (!ctx.HasTrigger(c)) return false;
  return true;
}

void TutorialController::Update(float) {
  if (!enabled_) return;
  // Pending steps that are all completed (as marked from outside) leave both
  // checks nothing to do until the list changes.
  if (FrameCaches::on && donePendingCount_ == tutorials.size() && !activeTutorial && awaitingTutorials.empty()) return;
  // With three pending steps all completed, the count becomes 3 and later calls return early until
  // the list has another length. kNotDone is the largest size_t, which no real list reaches.
  donePendingCount_ = kNotDone;
  CompleteStepsTheFarmHas();
  if (!activeTutorial) {
    if (tutorials.empty()) {
      Disable();
    } else {
      CheckAwaitingTutorials();
      if (!activeTutorial && awaitingTutorials.empty() &&
          std::all_of(tutorials.begin(), tutorials.end(), [](const auto& s) { return !s || s->isCompleted; }))
        donePendingCount_ = tutorials.size();
    }
    return;
  }
  // A selected step without a loop_ is still waiting for its delay.
  if (!loop_) return;
  if (!loop_->shown) {
    Show(*loop_);
  } else if (loop_->finished) {
    EndStep();
  } else if (loop_->pointsAtControl) {
    // The menu it pointed into was closed under it: nothing is left to tap,
    // so it ends rather than holding the board.
    // A list rebuilt under a hole is not a closed menu: only a control gone
    // for half a second of frames counts.
    auto* panel = loop_->overlay.get();
    // The 30th frame in a row without a control sets the flag, and the frame after that ends the
    // step.
    if (panel && panel->PointsAtControl())
      loop_->framesWithoutControl = 0;
    else if (++loop_->framesWithoutControl >= kFramesWithoutControl)
      loop_->finished = true;
  }
}

// Searches the pending list, not awaitingTutorials. The first step in script order that can start
// wins, so a blocked step does not hold back later ones. activeTutorial is overwritten, so callers
// check first that it is null.
void TutorialController::CheckAwaitingTutorials() {
  auto it = std::find_if(tutorials.begin(), tutorials.end(),
                         [this](const auto& s) { return s && CanStart(*s) && FarmCanDo(*s); });
  if (it == tutorials.end()) return;
  activeTutorial = *it;
  tutorials.erase(it);
  if (inputDisabler) inputDisabler(true);
  std::weak_ptr<bool> alive = alive_;
  auto step = activeTutorial;
  auto start = [this, alive, step] {
    // During the delay the controller may go or the selection may change; either makes this call
    // do nothing.
    if (!alive.lock() || activeTutorial != step) return;
    loop_ = std::make_unique<StepRun>();
    loop_->step = step;
    Show(*loop_);
    if (inputDisabler) inputDisabler(false);
  };
  if (step->delay > 0.0f)
    Tweens::DelayedCall(step->delay, start);
  else
    start();
}

void TutorialController::Show(StepRun& run) {
  run.shown = true;
  auto& step = *run.step;
  if (step.pauseGame) Time::setTimeScale(0.0f);
  isRunning = true;
  GameObject* root = menuRoot.get();
  TutorialPanel* panel = root ? TutorialPanel::Show(*root) : nullptr;
  if (!panel) Console::LogError("Tutorial: step " + step.id + " has no menu root to show its overlay on");
  UI::Rect canvasRect{};
  if (root)
    if (auto* rt = root->GetComponent<UI::RectTransform>()) canvasRect = rt->rect();
  if (panel) {
    run.overlay = panel->ref<TutorialPanel>();
    panel->SetTutorialData(run.step);
    panel->SetPopupText(step.popupText);
    panel->SetPopupPosition(step.popupRect, canvasRect);
    panel->SetDataAnim(step.id);
    if (step.showHighlight) {
      // For these two merges the dim image stops taking presses, so the player can drag on the
      // board below it.
      const bool through = step.id == "Merge2" || step.id == "Merge3";
      for (const auto& r : step.highlightRects) {
        Console::Log("Tutorial highlight " + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                     std::to_string(r.width) + ", " + std::to_string(r.height));
        panel->SetHighlight(r, canvasRect, step.highlightTransparency, through);
      }
      // Needs the holes cut above, since it finds the menu through them.
      panel->PlaceOver(*root);
    }
    panel->SetAnimationActive(step.showAnimation);
    if (step.showAnimation) {
      panel->SetAnimationRotation(step.animationRotation);
      if (step.animation == "dragging_finger")
        panel->SetFingerAnimation(step.animationPosition, step.endAnimationPosition, canvasRect);
      else
        panel->SetAnimationPosition(step.animationPosition, canvasRect);
    }
    if (step.showArrow) panel->SetArrow(step.arrowPosition, step.arrowScale, canvasRect);
    if (step.showCharacter) panel->SetCharacter(step.characterPosition, step.characterScale, canvasRect);
  }
  // A name the scene does not hold is logged and left out.
  for (const auto& name : step.hideUI) {
    if (auto* go = GameObject::Find(name)) {
      go->SetActive(false);
      run.hidden.push_back(go->ref());
    } else {
      Console::LogError("Tutorial: step " + step.id + " hides \"" + name + "\", which the scene does not hold");
    }
  }
  run.finished = false;
  // Acts on whichever run is current, so a step's subscriptions must be dropped before another
  // step is shown; EndStep and RestartAll do that.
  auto finish = [this] {
    if (loop_) loop_->finished = true;
  };
  const std::string& when = step.dismissWhen;
  if (panel) {
    if (when == "tap_anywhere") {
      run.dismissals.push_back(panel->OnClickOther.Subscribe(finish));
      run.dismissals.push_back(panel->OnClickHighlight.Subscribe(finish));
    } else if (when == "tap_highlight") {
      run.dismissals.push_back(panel->OnClickHighlight.Subscribe(finish));
      // Recorded once: a hole that had no control under it at the start is never taken for a
      // closed menu later.
      run.pointsAtControl = panel->PointsAtControl();
    } else if (when == "finger_down") {
      run.dismissals.push_back(panel->OnFingerDown.Subscribe(finish));
    } else if (when == "button_click") {
      shouldDisableInput = true;
      run.dismissals.push_back(panel->OnButtonClick.Subscribe(finish));
      panel->SetButtonText(step.buttonText);
      if (step.buttonRect.width > 0.0f) panel->SetButtonSizeAndPosition(step.buttonRect, canvasRect);
      panel->SetButtonState(true);
    }
  } else if (when == "tap_anywhere" || when == "tap_highlight" || when == "finger_down" || when == "button_click") {
    // Nothing on screen could dismiss it: it ends at once rather than never.
    run.finished = true;
  }
  // Board events need no overlay, so these two also work when no panel was made.
  if (when == "merge") run.dismissals.push_back(MergeSystem::OnMerge().Subscribe(finish));
  if (when == "harvest") run.dismissals.push_back(HarvestSystem::OnHarvest().Subscribe(finish));
  EasyTutorialFixes(step.id);
}

// The order matters. The run is moved out of loop_, and the time scale, hidden UI and flags are
// restored before the trigger, because the trigger may show the next step, which sets all of these
// for itself. Restoring afterwards would undo the next step's pause or bring back UI it has just
// hidden.
void TutorialController::EndStep() {
  auto run = std::move(loop_);
  auto step = run->step;
  activeTutorial = nullptr;
  isRunning = false;
  shouldDisableInput = false;
  if (step->pauseGame) Time::setTimeScale(1.0f);
  for (auto& h : run->hidden)
    if (auto* go = h.get()) go->SetActive(true);
  run->dismissals.clear();
  context().AddTrigger("after_" + step->id);
  if (step->completeWhen.empty())
    CompleteTutorial(*step);
  else
    awaitingTutorials[step->completeWhen] = step;
  if (auto* o = run->overlay.get()) o->Destroy();
  AnalyticsUtils::SendTutorialEvent(std::to_string(step->step), step->id, step->type);
}

void TutorialController::HandleTriggerAdded(const std::string& name) {
  if (!activeTutorial) CheckAwaitingTutorials();
  if (auto it = awaitingTutorials.find(name); it != awaitingTutorials.end()) {
    auto step = it->second;
    // Erased before completing, because CompleteTutorial adds a trigger that enters this handler
    // again.
    awaitingTutorials.erase(it);
    if (step) CompleteTutorial(*step);
  }
  EasyTutorialFixes(name);
}

// The flag is set before the save, so the saved progress includes this step. A failed save is
// logged and the step still counts as completed for this run.
void TutorialController::CompleteTutorial(TutorialData& step) {
  step.isCompleted = true;
  AnalyticsManagerPort::LogEvent("tutorial_complete_" + step.id);
  if (step.id == "Merge3") AnalyticsManagerPort::LogEvent("tutorial_complete");
  Console::Log("tutorial_complete_" + step.id);
  context().AddTrigger(step.id + "_completed");
  try {
    SaveManager::SavePlayerAndWorld();
  } catch (const std::exception& e) {
    Console::LogError(std::string("Tutorial: the progress could not be saved: ") + e.what());
  }
  if (OnStepComplete.hasListeners()) OnStepComplete.Invoke(step.id);
  // Checked last: a next step selected by the trigger above holds OnComplete back.
  if (!activeTutorial && tutorials.empty() && OnComplete.hasListeners()) OnComplete.Invoke();
}

// Unlike EndStep this adds no trigger and completes nothing. The steps argument must not be the
// controller's own tutorials list, which is emptied before the argument is read.
void TutorialController::RestartAll(const std::vector<std::shared_ptr<TutorialData>>& steps) {
  if (auto run = std::move(loop_)) {
    if (run->step->pauseGame) Time::setTimeScale(1.0f);
    for (auto& h : run->hidden)
      if (auto* go = h.get()) go->SetActive(true);
    run->dismissals.clear();
    if (auto* o = run->overlay.get()) o->Destroy();
  } else if (activeTutorial && inputDisabler) {
    inputDisabler(false);  // its delayed start, which would release the input, now does nothing
  }
  activeTutorial = nullptr;
  isRunning = false;
  shouldDisableInput = false;
  awaitingTutorials.clear();
  tutorials.clear();
  donePendingCount_ = kNotDone;
  auto& ctx = context();
  for (const auto& step : steps) {
    if (!step) continue;
    step->isCompleted = false;
    // Only the steps' own triggers go; others in the context stay, so conditions that name them
    // still hold.
    ctx.RemoveTrigger(step->id + "_completed");
    ctx.RemoveTrigger("after_" + step->id);
    tutorials.push_back(step);
  }
  Enable();
}

void TutorialController::EasyTutorialFixes(const std::string& name) {
  if (name == "Harvest1") {
    auto pool = Pools::sharedInstance().game;
    if (!pool) return;
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities()) {
      auto data = e.crop().data;
      if (!data || data->fruitAmount != 0) continue;
      try {
        const auto& capacity = CropUtils::GetCropConfig(data->id).capacity;
        // std::clamp needs an upper bound that is not below the lower one, so an empty list must
        // be skipped first.
        if (capacity.empty()) continue;
        // Capacity is listed per level from 1. With {2, 4, 6}, level 3 gives index 2 and 6 fruits,
        // level 5 is clamped to the same, and level 0 gives index 0 and 2 fruits.
        data->fruitAmount = capacity[static_cast<size_t>(std::clamp(data->level - 1, 0, static_cast<int>(capacity.size()) - 1))];
        data->timer = 0;
      } catch (const std::exception& ex) {
        Console::LogError(std::string("Tutorial: ") + ex.what());
      }
    }
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities())
      if (e.hasView()) RuleSupport::UpdateVisual(e);
  } else if (name == "BuildingButton1") {
    MenuManagerPort::PresentMenu(MenuType::InGame);
  }
}

}  // namespace TarvellGames::Sowmere
