/*
 * Turns polled touches into board actions: moving an item, opening its panel, catching a flying
 * seed or buying a tile; it also pans the camera on a solo drag. Update polls only while the input
 * status is gridSelecting, and each touch becomes a Began, Held or Ended step. Began picks
 * selectedEntity, Held carries it once the drag threshold is passed, and Ended drops it or treats
 * the touch as a tap. The solo drag arrives by subscription and reads selectedEntity and
 * isStartedOverUI, so it pans only when no item is held.
 */
#include "game/presentation/input/GridInputController.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/input/InputController.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialDrop.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "platform/device/Device.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "platform/graphics/Physics2D.h"
#include "platform/input/Touch.h"
#include "platform/ecs/EntityLink.h"
#include "platform/ui/EventSystem.h"

namespace TarvellGames::Sowmere {

using Platform::Vector2;
using Platform::Vector3;

namespace {

const Vector3 kCarry(0.0f, GridInputController::kCarryOffset, 0.0f);

float CameraX() {
  auto* cam = Platform::Camera::main();
  return cam ? cam->transform().position().x : 0.0f;
}

void PlaceCamera(float x) {
  if (auto* cam = Platform::Camera::main()) cam->transform().setPosition(Vector3(x, 0.0f, -10.0f));
}

}  // namespace

void GridInputController::Start() {
  gamePool = Pools::sharedInstance().game.get();
  soloDrag_ = Platform::Fingers::OnSoloDrag().Subscribe([this](const Vector2& pixels) { OnSoloDrag(pixels); });
}

// The handler captures this, so the subscription must end before the component does.
void GridInputController::OnDestroy() { soloDrag_.Cancel(); }

void GridInputController::Update() {
  if (InputUtils::InputStatus() == "gridSelecting") DetectTouch();
}

void GridInputController::OnApplicationPause(bool paused) {
  if (!paused) return;
  // The end of a touch may not arrive after a pause, so a carried crop or building is settled here
  // and the selection dropped.
  if (selectedEntity.valid() && (selectedEntity.hasCrop() || selectedEntity.hasBuilding()) &&
      selectedEntity.hasGridElement()) {
    // It goes back where it was.
    selectedEntity.ReplacePlacement(selectedEntity.gridElement().gridEntity, selectedEntity.gridElement().origin);
  }
  selectedEntity = Entity();
}

Entity GridInputController::GetEntity(const Vector3& worldPoint) {
  // The first collider with a live link wins, whatever kind of entity it belongs to, so callers
  // still have to check what they got.
  for (auto* collider : Platform::Physics2D::OverlapPointAll(Vector2(worldPoint.x, worldPoint.y))) {
    auto* link = collider->gameObject().GetComponent<Platform::Ecs::EntityLink>();
    if (link && link->entity().valid()) return Entity(link->entity());
  }
  return Entity();
}

Entity GridInputController::GetTargetTile(const Vector3& worldPoint) const {
  if (!selectedEntity.valid() || !selectedEntity.hasGridElement()) return Entity();
  const auto& element = selectedEntity.gridElement();
  Vector3 c;
  // The offset runs from the origin cell to the centre of the cells the item covers. Taking it off
  // the drop point gives the point for the origin cell, which is what a placement stores.
  if (element.gridEntity.valid() && element.gridEntity.hasGridConfig())
    c = GridUtils::GetLocalCenterOfNodes(element.gridEntity.gridConfig(), element.origin, element.size) -
        GridUtils::GetLocalGridPosition(element.gridEntity.gridConfig(), element.origin);
  return GetEntity(worldPoint - c);
}

void GridInputController::DetectTouch() {
  for (const auto& touch : Platform::Touches::touches()) {
    const Vector3 p = InputUtils::GetWorldPosition(touch.position);
    bool overUi = false;
    if (touch.phase == Platform::TouchPhase::Began) {
      auto* events = Platform::UI::EventSystem::current();
      overUi = events ? events->IsPointerOverGameObject(touch.fingerId)
                      : Platform::UI::EventSystem::IsPointerOverGameObject(touch.position);
    }
    const Phase phase = touch.phase == Platform::TouchPhase::Began   ? Phase::Began
                        : touch.phase == Platform::TouchPhase::Ended ? Phase::Ended
                                                                     : Phase::Held;
    Step(phase, p, overUi);
  }
}

void GridInputController::DetectMouse() {
  const Vector3 m = Platform::Input::mousePosition();
  const Vector3 p = InputUtils::GetWorldPosition(Vector2(m.x, m.y));
  if (Platform::Input::GetMouseButtonDown(0))
    Step(Phase::Began, p, Platform::UI::EventSystem::IsPointerOverGameObject(Vector2(m.x, m.y)));
  else if (Platform::Input::GetMouseButton(0)) Step(Phase::Held, p, false);
  // A separate test, not an else, so that a press and release within one frame still gives Began
  // and then Ended.
  if (Platform::Input::GetMouseButtonUp(0)) Step(Phase::Ended, p, false);
}

void GridInputController::Step(Phase phase, const Vector3& p, bool overUi) {
  switch (phase) {
    case Phase::Began:
      isStartedOverUI = overUi;
      // While Plant1 holds the input, a press over the UI is taken as a press on the board too.
      if (!isStartedOverUI || TutorialMilestones::HoldsInput(TutorialStep::Plant1)) {
        OnTapDown(p);
        dragStartPosition = p;
      }
      break;
    case Phase::Held:
      // DragTreshold runs first because it plays the pick-up sound while dragging is still false.
      // Once dragging is set, coming back within the threshold does not end the drag.
      if (DragTreshold(p) || dragging) {
        dragging = true;
        OnTap(p + kCarry);
      }
      break;
    case Phase::Ended:
      if (dragging) {
        dragging = false;
        OnTapUp(p + kCarry);
      } else if (!selectedEntity.valid()) {
        // A touch that began on the UI is no tap on a cell.
        if (!isStartedOverUI || TutorialMilestones::HoldsInput(TutorialStep::Plant1)) OnTapUp(p);
      } else if (!TutorialMilestones::HoldsInput(TutorialStep::Plant1)) {
        if (selectedEntity.hasCrop() || selectedEntity.hasUnidentifiedCrop()) UiUtils::Crop::EnableItemInfoPanel(selectedEntity);
        else if (selectedEntity.hasBuilding()) UiUtils::Building::EnableBuildingPanel(selectedEntity);
      }
      selectedEntity = Entity();
      break;
  }
}

void GridInputController::OnTapDown(const Vector3& p) {
  // Set again below when a seed is caught; OnTap and OnTapUp then ignore the rest of this touch.
  didActionOnTapDown = false;
  cameraStartPositionX = CameraX();
  // Release compares the camera with this value, and nothing else sets it on this path, so without
  // it a purchase would be judged against an old position.
  tiles.cameraStartPositionX = cameraStartPositionX;
  const Entity e = GetEntity(p);
  if (!e.valid()) return;
  if (e.hasFlyingSeed()) {
    FloatingInputController::ActivateFlyingSeed(e);
    didActionOnTapDown = true;
    DeSelectTileEntity();
  } else if (e.hasTile()) {
    selectedEntity = GridUtils::ItemAt(e.tile().gridEntity, e.tile().position);
  }
}

bool GridInputController::DragTreshold(const Vector3& p) {
  if (Vector3::Distance(p, dragStartPosition) < kDragThreshold) return false;
  if (!dragging && selectedEntity.valid()) {
    if (selectedEntity.hasCrop()) GameAudio::PlayEffect("cropuprooted");
    else if (selectedEntity.hasBuilding()) GameAudio::PlayEffect("building_pickedup");
  }
  return true;
}

void GridInputController::OnTap(const Vector3& p) {
  if (didActionOnTapDown || !selectedEntity.valid()) return;
  DeSelectTileEntity();
  if (auto* cam = Platform::Camera::main()) {
    const float cx = cam->transform().position().x;
    const float h = cam->orthographicSize * static_cast<float>(Platform::Device::screenWidth()) /
                    static_cast<float>(std::max(1, Platform::Device::screenHeight()));
    // With an orthographic size of 5 on a 1920 by 1080 screen h is about 8.89, so a camera at x 0
    // starts to scroll right when the item is beyond x 7.39, by 0.2 a call.
    if (p.x > cx + h - 1.5f) PlaceCamera(std::clamp(cx + 0.2f, -kCameraLimit, kCameraLimit));
    else if (p.x < cx - h + 1.5f) PlaceCamera(std::clamp(cx - 0.2f, -kCameraLimit, kCameraLimit));
  }
  if (auto* view = RuleSupport::ViewOf(selectedEntity)) view->gameObject().transform().setPosition(p);
  if (!selectedEntity.isSelected()) selectedEntity.isSelected(true);
}

void GridInputController::OnTapUp(const Vector3& p) {
  if (didActionOnTapDown) return;
  if (!selectedEntity.valid()) {
    BuyTile(p);
    return;
  }
  Entity item = selectedEntity;
  // Read before selectedEntity is cleared, because GetTargetTile takes the origin and size from
  // it.
  const Entity target = GetTargetTile(p);
  item.isSelected(false);
  if (item.hasGridElement()) {
    Entity toGrid = item.gridElement().gridEntity;
    IntVector2 toCell = item.gridElement().origin;
    if (TutorialDrop::TakesDrop(target, kMergePartner)) {
      toGrid = target.tile().gridEntity;
      toCell = target.tile().position;
    }
    // The placement is replaced even when the target is refused, with the item's own grid and
    // cell, so the item returns home.
    item.ReplacePlacement(toGrid, toCell);
  }
  selectedEntity = Entity();
}

void GridInputController::BuyTile(const Vector3& p) { tiles.Release(GetEntity(dragStartPosition), GetEntity(p)); }

void GridInputController::DeSelectTileEntity() { tiles.DeSelectTileEntity(); }

void GridInputController::OnSoloDrag(const Vector2& pixels) {
  if (InputUtils::InputStatus() != "gridSelecting" || TutorialMilestones::HoldsInput(TutorialStep::Plant1) || selectedEntity.valid() ||
      isStartedOverUI)
    return;
  // The screen width over 15 is a whole-number division.
  const int unit = std::max(1, Platform::Device::screenWidth() / 15);
  // On a screen 1080 wide the unit is 72, so a drag of 36 pixels in x takes 0.5 off the camera's
  // x.
  const float x = std::clamp(CameraX() - pixels.x / static_cast<float>(unit), -kCameraLimit, kCameraLimit);
  PlaceCamera(x);
  if (std::fabs(x - cameraStartPositionX) > kDragThreshold) DeSelectTileEntity();
}

}  // namespace TarvellGames::Sowmere
