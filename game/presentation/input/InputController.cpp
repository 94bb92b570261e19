/*
 * Routes one finger at a time to the controller that owns its gesture: item dragging, camera
 * panning with tile taps, seed catching or harvesting. InputController chooses the owner on finger
 * down and keeps it until finger up; it needs a down, then at least one set, then an up. The
 * controllers share the game pool's input status, which the harvester changes while held, and the
 * camera's position, which decides whether a release still counts as a tile tap.
 * CameraInputController passes its finger events on to TileInputController and also scrolls at the
 * view's edges for the dragging and harvest controllers.
 */
#include "game/presentation/input/InputController.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/menus/Menu.h"
#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialDrop.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/core/FrameCaches.h"
#include "platform/device/Device.h"
#include "platform/graphics/Physics2D.h"
#include "platform/core/Random.h"
#include "platform/scene/Tween.h"
#include "platform/ecs/EntityLink.h"

namespace TarvellGames::Sowmere {

using Platform::Vector2;
using Platform::Vector3;

namespace {

Pool* GamePoolOrNull() { return Pools::sharedInstance().game.get(); }

Entity GridOf(Pool* pool) {
  if (!pool) return Entity();
  return RuleSupport::GridEntityOf(*pool);
}

Platform::Camera* MainCamera() { return Platform::Camera::main(); }

void PlaceCamera(float x) {
  if (auto* cam = MainCamera()) cam->transform().setPosition(Vector3(x, 0.0f, -10.0f));
}

}  // namespace

// ---- InputUtils ----

Vector3 InputUtils::GetWorldPosition(const Vector2& screenPoint, const Platform::Camera* camera) {
  if (!camera) camera = MainCamera();
  if (!camera) return Vector3(screenPoint.x, screenPoint.y, 0.0f);
  Vector3 w = camera->ScreenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, 0.0f));
  w.z = 0.0f;
  return w;
}

Vector3 InputUtils::GetWorldPosition(const Finger& finger, const Platform::Camera* camera) {
  return GetWorldPosition(finger.screenPosition, camera);
}

std::vector<Entity> InputUtils::GetEntities(const Vector3& worldPoint) {
  std::vector<Entity> out;
  for (auto* collider : Platform::Physics2D::OverlapPointAll(Vector2(worldPoint.x, worldPoint.y))) {
    auto* link = collider->gameObject().GetComponent<Platform::Ecs::EntityLink>();
    if (!link || !link->entity().valid()) continue;
    out.emplace_back(link->entity());
  }
  return out;
}

Entity InputUtils::GetFloatingObject(const Vector3& worldPoint) {
  for (const auto& e : GetEntities(worldPoint))
    if (e.hasFlyingSeed()) return e;
  return Entity();
}

Entity InputUtils::GetTile(const Vector3& worldPoint) {
  for (const auto& e : GetEntities(worldPoint))
    if (e.hasTile()) return e;
  return Entity();
}

// A collider of the item itself wins at once; failing that, the first tile under the point is
// asked which item stands on it. A point that hits neither gives an invalid entity.
Entity InputUtils::GetItem(const Vector3& worldPoint) {
  Entity tile;
  for (const auto& e : GetEntities(worldPoint)) {
    // Only an item the board holds where it stands (not one on its way elsewhere).
    if (e.hasGridElement() && !e.hasTile() && GridUtils::ItemAt(e.gridElement().gridEntity, e.gridElement().origin) == e)
      return e;
    if (!tile.valid() && e.hasTile()) tile = e;
  }
  if (!tile.valid()) return Entity();
  return GridUtils::ItemAt(tile.tile().gridEntity, tile.tile().position);
}

// An empty string stands for no pool or no status yet, so comparisons with a status name simply
// fail.
std::string InputUtils::InputStatus() {
  auto* pool = GamePoolOrNull();
  return pool && pool->hasInputStatus() ? pool->inputStatus().status : std::string();
}

// ---- TileInputController ----

void TileInputController::OnFingerDown(const Finger&) {
  if (auto* cam = MainCamera()) cameraStartPositionX = cam->transform().position().x;
}

void TileInputController::OnFingerUp(const Finger& finger) {
  // Both points are converted with the camera as it stands at release. That works for the start
  // point only because Release refuses the tap if the camera has moved by the threshold or more.
  Release(InputUtils::GetTile(InputUtils::GetWorldPosition(finger.startScreenPosition)),
          InputUtils::GetTile(InputUtils::GetWorldPosition(finger)));
}

void TileInputController::Release(const Entity& start, const Entity& end) {
  auto* cam = MainCamera();
  const float cx = cam ? cam->transform().position().x : 0.0f;
  if (TutorialMilestones::HoldsInput(TutorialStep::Plant1) ||
      std::fabs(cx - cameraStartPositionX) >= CameraInputController::kMoveThreshold)
    return;
  if (!start.valid() || !end.valid() || !start.hasTile() || !end.hasTile() ||
      !(start.tile().position == end.tile().position))
    return;
  TapTile(end);
}

// The first tap selects a tile, a second on the same cell asks to buy it, and a tap elsewhere
// moves the selection. Tapping (2,3), (2,4), (2,4) selects the first, moves to the second, then
// asks to buy that one.
void TileInputController::TapTile(const Entity& tile) {
  if (selectedTileEntity.valid()) {
    if (selectedTileEntity.tile().position == tile.tile().position) {
      GridUtils::PurchaseTile(tile);
      DeSelectTileEntity();
      return;
    }
    DeSelectTileEntity();
  }
  selectedTileEntity = tile;
  if (tile.tile().data) tile.tile().data->isSelected = true;
  RuleSupport::UpdateVisual(tile);
}

void TileInputController::DeSelectTileEntity() {
  // A reference can be non-null while its entity is already gone; the components are then left
  // alone and only the reference is cleared.
  if (selectedTileEntity.isNull()) return;
  if (selectedTileEntity.valid() && selectedTileEntity.hasTile()) {
    if (selectedTileEntity.tile().data) selectedTileEntity.tile().data->isSelected = false;
    RuleSupport::UpdateVisual(selectedTileEntity);
  }
  selectedTileEntity = Entity();
}

// ---- CameraInputController ----

float CameraInputController::Limit() {
  // The limit is half the board's width less 5: a board 24 wide gives 7, and one 8 wide gives -1,
  // which is raised to 0. With no configured grid it is 0, which pins the camera to x 0.
  const Entity grid = GridOf(GamePoolOrNull());
  if (!grid.valid() || !grid.hasGridConfig()) return 0.0f;
  // A board narrower than the view keeps the camera centred.
  return std::max(0.0f, GridUtils::GetBoardWidth(grid.gridConfig()) * 0.5f - 5.0f);
}

void CameraInputController::BoundsCheck() {
  auto* cam = MainCamera();
  if (!cam) return;
  const float l = Limit();
  Vector3 p = cam->transform().position();
  p.x = std::clamp(p.x, -l, l);
  cam->transform().setPosition(p);
}

void CameraInputController::OnFingerDown(const Finger& finger) {
  if (auto* cam = MainCamera()) cameraStartPositionX = cam->transform().position().x;
  if (tileInputController) tileInputController->OnFingerDown(finger);
  // Clears the last drag's movement, so that a touch without a drag leaves nothing for Update to
  // glide on with.
  worldDelta = Vector2();
  const Vector3 w = InputUtils::GetWorldPosition(finger);
  lastFingerWorldPosition = Vector2(w.x, w.y);
  fingerMoved = false;
}

void CameraInputController::OnFingerDrag(const Finger& finger) {
  auto* cam = MainCamera();
  const std::string status = InputUtils::InputStatus();
  if (cam && status == "gridSelecting" && !TutorialMilestones::HoldsInput(TutorialStep::Plant1)) {
    if (std::fabs(cam->transform().position().x - cameraStartPositionX) > kMoveThreshold && tileInputController)
      tileInputController->DeSelectTileEntity();
    fingerMoved = false;
    const Vector3 w = InputUtils::GetWorldPosition(finger);
    // lastFingerWorldPosition is set on finger down and stays the same through the drag. If the
    // finger grabbed x 3 and is now over x 4, the camera goes left by 1 and the finger is over x 3
    // again, so the next difference starts from zero unless a bound stopped the camera.
    worldDelta = Vector2(w.x, w.y) - lastFingerWorldPosition;
    Vector3 p = cam->transform().position();
    p.x -= worldDelta.x;
    cam->transform().setPosition(p);
    BoundsCheck();
  } else if (status == "harvester" && !TutorialMilestones::HoldsInput(TutorialStep::Merge2)) {
    EdgeScroll(InputUtils::GetWorldPosition(finger) + Vector3(0.0f, GridDraggingController::kCarryOffset, 0.0f));
  }
  if (tileInputController) tileInputController->OnFingerDrag(finger);
}

void CameraInputController::OnFingerUp(const Finger& finger) {
  if (tileInputController) tileInputController->OnFingerUp(finger);
  fingerMoved = true;
  floatSpeed = 1.0f;
}

void CameraInputController::Update() {
  if (!gliding()) return;
  auto* cam = MainCamera();
  if (!cam) return;
  // The speed falls before it is used, so the steps are about 0.667, 0.444 and 0.296 of
  // worldDelta.x and add up to less than twice it. A delta of 0.3 glides less than 0.6 in all.
  floatSpeed = floatSpeed / 1.5f;
  Vector3 p = cam->transform().position();
  const float was = p.x;
  p.x -= floatSpeed * worldDelta.x;
  // The glide has died out where its step, kept inside the bounds, moves the
  // camera no more: every later step is smaller still.
  const float l = Limit();
  if (std::clamp(p.x, -l, l) == was) {
    fingerMoved = false;
    return;
  }
  cam->transform().setPosition(p);
  BoundsCheck();
}

void CameraInputController::EdgeScroll(const Vector3& point) {
  auto* cam = MainCamera();
  if (!cam || TutorialMilestones::HoldsInput(TutorialStep::Plant1)) return;
  const float cx = cam->transform().position().x;
  // Half the width of the view in world units: orthographic size 5 on a 1920 by 1080 screen gives
  // about 8.89. The lower bound of 1 keeps a zero height from dividing by zero.
  const float h = cam->orthographicSize * static_cast<float>(Platform::Device::screenWidth()) /
                  static_cast<float>(std::max(1, Platform::Device::screenHeight()));
  float step = 0.0f;
  // The step grows with the depth of the point inside the edge band: 0.4 past its inner line moves
  // the camera 0.2 in one call, before the bounds are applied.
  if (point.x > cx + h - kEdgeBand) step = std::fabs(cx + h - kEdgeBand - point.x) * 0.5f;
  else if (point.x < cx - h + kEdgeBand) step = -std::fabs(cx - h + kEdgeBand - point.x) * 0.5f;
  else return;
  const float l = Limit();
  PlaceCamera(std::clamp(cx + step, -l, l));
}

// ---- GridDraggingController ----

void GridDraggingController::OnFingerDown(const Finger& finger) {
  if (!isEnabled) return;
  selectedEntity = InputUtils::GetItem(finger);
}

void GridDraggingController::OnFingerDrag(const Finger& finger) {
  if (!isEnabled) return;
  if (!dragging) {
    const Vector3 a = InputUtils::GetWorldPosition(finger.startScreenPosition);
    const Vector3 b = InputUtils::GetWorldPosition(finger);
    // Below this distance the touch can still end as a tap that opens the item's panel. The branch
    // is skipped once dragging is set, so the pick-up sound plays once a drag.
    if (Vector3::Distance(a, b) < kDragThreshold) return;
    dragging = true;
    if (selectedEntity.valid()) {
      if (selectedEntity.hasCrop()) GameAudio::PlayEffect("cropuprooted");
      else if (selectedEntity.hasBuilding()) GameAudio::PlayEffect("building_pickedup");
      else if (selectedEntity.hasAnimal() && selectedEntity.animal().data->id == "cow") GameAudio::PlayEffect("cow_pickedup");
      else if (selectedEntity.hasAnimal() && selectedEntity.animal().data->id == "chicken")
        GameAudio::PlayEffect("chicken_pickedup");
    }
  }
  if (!selectedEntity.valid()) return;
  // Drop uses the same upward offset, so the item lands where it was shown and not under the
  // finger.
  const Vector3 p = InputUtils::GetWorldPosition(finger) + Vector3(0.0f, kCarryOffset, 0.0f);
  if (cameraController) cameraController->EdgeScroll(p);
  if (auto* view = RuleSupport::ViewOf(selectedEntity)) view->gameObject().transform().setPosition(p);
  if (!selectedEntity.isSelected()) selectedEntity.isSelected(true);
}

void GridDraggingController::OnFingerUp(const Finger& finger) {
  if (!isEnabled) return;
  // A drop and a panel exclude each other: a touch that passed the drag threshold does not open
  // the panel, even if it ends where it began.
  if (dragging && selectedEntity.valid()) Drop(InputUtils::GetWorldPosition(finger) + Vector3(0.0f, kCarryOffset, 0.0f));
  else if (!dragging && selectedEntity.valid() && !TutorialMilestones::HoldsInput(TutorialStep::Plant1)) OpenPanel();
  dragging = false;
  selectedEntity = Entity();
}

void GridDraggingController::Drop(const Vector3& p) {
  Entity item = selectedEntity;
  // Comes before the early return, so an item without a grid element is deselected as well.
  item.isSelected(false);
  if (!item.hasGridElement()) return;
  const Entity home = item.gridElement().gridEntity;
  const IntVector2 origin = item.gridElement().origin;
  // The drop cell is found for the item's origin cell, not for its centre.
  Vector3 c;
  if (home.valid() && home.hasGridConfig())
    c = GridUtils::GetLocalCenterOfNodes(home.gridConfig(), origin, item.gridElement().size) -
        GridUtils::GetLocalGridPosition(home.gridConfig(), origin);
  const Entity target = InputUtils::GetTile(p - c);
  // Home is the default, and the target replaces it only when TakesDrop agrees. A refused drop
  // therefore still replaces the placement, with the old grid and cell, which sends the item back.
  Entity toGrid = home;
  IntVector2 toCell = origin;
  if (TutorialDrop::TakesDrop(target)) {
    toGrid = target.tile().gridEntity;
    toCell = target.tile().position;
  }
  item.ReplacePlacement(toGrid, toCell);
}

void GridDraggingController::OpenPanel() const {
  const Entity& item = selectedEntity;
  if (item.hasCrop() || item.hasUnidentifiedCrop()) UiUtils::Crop::EnableItemInfoPanel(item);
  else if (item.hasBuilding()) UiUtils::Building::EnableBuildingPanel(item);
  else if (item.hasDecoration()) UiUtils::Decoration::EnableInfoPanel(item);
  else if (item.hasAnimal()) UiUtils::Animal::EnableInfoPanel(item);
}

// ---- FloatingInputController ----

void FloatingInputController::OnFingerDown(const Finger& finger) {
  const Entity seed = InputUtils::GetFloatingObject(finger);
  if (seed.valid()) ActivateFlyingSeed(seed);
}

void FloatingInputController::ActivateFlyingSeed(Entity seed) {
  Pool* pool = GamePoolOrNull();
  const Entity grid = GridOf(pool);
  // The conditions are tested before anything changes, so with a full board the seed is left as it
  // is and can still be caught later.
  if (TutorialMilestones::HoldsInput(TutorialStep::Plant1) || !grid.valid() || !GridUtils::HasEmptyTile(grid)) return;
  const IntVector2 cell = GridUtils::GetRandomEmptyTileFrom(grid);
  auto data = CropUtils::CreateUnidentifiedCropData(1);
  // The crop is created for its cell now, before the seed arrives, and its isVisible is set only
  // on landing.
  Entity crop = CropUtils::CreateUnidentifiedCropEntity(*pool, cell, data, false);
  SessionUtils::IncreaseLeavesCaught();
  const Vector3 to = GridUtils::GetWorldGridPosition(grid.gridConfig(), cell);
  if (auto* view = RuleSupport::ViewOf(seed)) {
    auto& go = view->gameObject();
    // Ends the seed's current motion, which would otherwise move the object at the same time as
    // the new path.
    Platform::Tweens::Kill(go);
    const Vector3 from = go.transform().position();
    const auto path = AnimationUtils::CreateBezierPath(Vector2(from.x, from.y), Vector2(to.x, to.y),
                                                       Platform::Random::Range(0, 2));
    const float d = Vector3::Distance(from, to);
    // A distance of 15 gives a duration of 0.5, so flights of different lengths have the same
    // average speed. The callback holds its own copies of both entities and tests them again,
    // because either may be gone by the time the seed lands.
    Platform::Tweens::MovePath(go, path, d / 30.0f).SetEase(Platform::Ease::OutQuad).OnComplete([seed, crop]() mutable {
      if (seed.valid()) seed.isDestroy(true);
      if (crop.valid() && crop.hasUnidentifiedCrop() && crop.hasView()) {
        crop.unidentifiedCrop().isVisible = true;
        RuleSupport::UpdateVisual(crop);
      }
    });
  } else {
    // Nothing to fly: it lands at once.
    seed.isDestroy(true);
    if (crop.valid() && crop.hasUnidentifiedCrop()) crop.unidentifiedCrop().isVisible = true;
    RuleSupport::UpdateVisual(crop);
  }
  // Without this component GetFloatingObject no longer finds the seed, so it cannot be caught
  // again on its way.
  if (seed.valid() && seed.hasFlyingSeed()) seed.RemoveFlyingSeed();
}

// ---- HarvestInputController ----

HarvestInputController::HarvestInputController(InputController* input, CameraInputController* camera)
    : cameraController(camera), input_(input) {
  // The game fills the object pool once its start has been allowed (after the
  // consent dialogs, say), which can be after the input wakes: until then the
  // indicator is taken when the harvester is first used.
  if (ObjectPool::GetInstance().Find("harvestIndicator")) TakeIndicator();
}

void HarvestInputController::TakeIndicator() {
  if (indicator.get()) return;
  // The lookup can throw out_of_range. The error is logged and the indicator stays empty, which
  // the drag and up handlers allow for, so harvesting works without the picture.
  try {
    if (auto* go = ObjectPool::GetInstance().GetObject("harvestIndicator")) {
      go->SetActive(false);
      if (input_) go->SetParent(&input_->gameObject(), false);
      indicator = go->ref();
    }
  } catch (const std::out_of_range& error) {
    Platform::Console::LogError(std::string("HarvestInputController: ") + error.what());
  }
}

void HarvestInputController::OnFingerDown(const Finger&) {
  TakeIndicator();
  SessionUtils::InitHarvestData();
  // The status holds until finger up sets gridSelecting again; a camera drag does not pan the
  // board in between.
  if (auto* pool = GamePoolOrNull()) pool->ReplaceInputStatus("harvester");
  AnalyticsUtils::SendUIEvent("harvester", "ingame_menu");
}

void HarvestInputController::OnFingerDrag(const Finger& finger) {
  const Vector3 w = InputUtils::GetWorldPosition(finger);
  if (auto* go = indicator.get()) {
    go->transform().setPosition(Vector3(w.x, w.y, 0.0f));
    go->SetActive(true);
    std::string type;
    switch (ProductUtils::CurrentHarvestMultiplier()) {
      case 4: type = "x4"; break;
      case 2: type = "x2"; break;
      case 1: type = "x1"; break;
      default: break;
    }
    // Other multipliers leave type empty and keep the sprite as it was. The comparison avoids
    // looking the sprite up again on each drag step.
    if (!type.empty() && type != previousIndicatorType) {
      if (auto* r = go->GetComponent<Platform::SpriteRenderer>())
        r->sprite = UtilVisualFactory::Instance().GetSprite(type == "x4" ? "collectX4" : type == "x2" ? "collectX2" : "collectX1");
      previousIndicatorType = type;
    }
  }
  Entity item = InputUtils::GetItem(w);
  // Marks the item under the finger itself, with no carry offset, at each step of the drag, so one
  // sweep can harvest several.
  if (item.valid() && (item.hasCrop() || item.hasBuilding() || item.hasAnimal())) item.isHarvest(true);
  if (cameraController) cameraController->EdgeScroll(w);
}

void HarvestInputController::OnFingerUp(const Finger&) {
  if (auto* pool = GamePoolOrNull()) pool->ReplaceInputStatus("gridSelecting");
  AnalyticsUtils::SendHarvestEvent();
  if (auto* go = indicator.get()) go->SetActive(false);
}

// ---- InputController ----

void InputController::Awake() {
  // The order matters: the camera controller is given a pointer to the tile controller, and the
  // dragging and harvest controllers are given one to the camera controller.
  tileInputController = std::make_unique<TileInputController>();
  cameraInputController = std::make_unique<CameraInputController>(tileInputController.get());
  cameraInputController->gamePool = GamePoolOrNull();
  gridDraggingController = std::make_unique<GridDraggingController>(cameraInputController.get());
  floatingInputController = std::make_unique<FloatingInputController>();
  harvestInputController = std::make_unique<HarvestInputController>(this, cameraInputController.get());
  down_ = Platform::Fingers::OnFingerDown().Subscribe([this](const Finger& f) { OnFingerDown(f); });
  set_ = Platform::Fingers::OnFingerSet().Subscribe([this](const Finger& f) { OnFingerSet(f); });
  up_ = Platform::Fingers::OnFingerUp().Subscribe([this](const Finger& f) { OnFingerUp(f); });
}

void InputController::OnDestroy() {
  down_.Cancel();
  set_.Cancel();
  up_.Cancel();
}

void InputController::Update() {
  if (!cameraInputController) return;
  cameraInputController->Update();
  // Only a glide moves anything here, and a glide starts with a finger, which wakes this.
  if (Platform::FrameCaches::on && !cameraInputController->gliding()) Rest();
}

IInputController* InputController::Owner() const {
  switch (currentInputType) {
    case InputType::GRID_DRAGGING: return gridDraggingController.get();
    case InputType::CAMERA: return cameraInputController.get();
    case InputType::FLOATING_OBJ: return floatingInputController.get();
    case InputType::HARVESTER: return harvestInputController.get();
    // The finger is still tracked until it is lifted, but no controller hears of it.
    case InputType::NONE: return nullptr;
  }
  return nullptr;
}

void InputController::OnFingerDown(const Finger& finger) {
  Wake();
  // A press while another finger is tracked is ignored, so the owner stays the same for the whole
  // gesture.
  if (currentState != InputState::NONE) return;
  currentFinger = finger;
  currentInputType = GetInputType(finger);
  if (currentInputType == InputType::GRID_DRAGGING || currentInputType == InputType::FLOATING_OBJ)
    tileInputController->DeSelectTileEntity();
  if (auto* owner = Owner()) owner->OnFingerDown(finger);
  currentState = InputState::DOWN;
}

void InputController::OnFingerSet(const Finger& finger) {
  Wake();
  if ((currentState != InputState::DOWN && currentState != InputState::DRAG) || !currentFinger) return;
  currentFinger = finger;  // the same finger, as it is now
  if (currentInputType == InputType::GRID_DRAGGING || currentInputType == InputType::FLOATING_OBJ)
    tileInputController->DeSelectTileEntity();
  if (auto* owner = Owner()) owner->OnFingerDrag(*currentFinger);
  currentState = InputState::DRAG;
}

void InputController::OnFingerUp(const Finger& finger) {
  Wake();
  // Up is taken only after a set event has moved the state to DRAG; it then frees the input for
  // the next finger.
  if (currentState != InputState::DRAG || !currentFinger) return;
  currentFinger = finger;
  if (auto* owner = Owner()) owner->OnFingerUp(*currentFinger);
  currentFinger.reset();
  currentState = InputState::NONE;
}

// The tests run in order of priority: harvester button, other UI, flying seed, item, and last the
// camera, which also gets the taps on empty tiles.
InputType InputController::GetInputType(const Finger& finger) const {
  const auto hits = Platform::UI::EventSystem::RaycastAll(finger.screenPosition);
  const std::string tutorial = activeTutorialId ? activeTutorialId() : std::string();
  if (!hits.empty() && (tutorial.empty() || tutorial == "Harvest1")) {
    auto* menus = MenuManager::instance();
    const bool hud = menus && menus->activeMenu() && menus->activeMenu()->type() == MenuType::InGame;
    for (const auto& hit : hits)
      if (hit.gameObject && hit.gameObject->GetComponent<HarvesterButton>() && hud) return InputType::HARVESTER;
  }
  // Merge2 is the exception: while it holds the input, a finger over the UI still reaches the
  // board.
  if (finger.isOverGui && !TutorialMilestones::HoldsInput(TutorialStep::Merge2)) return InputType::NONE;
  const auto entities = InputUtils::GetEntities(InputUtils::GetWorldPosition(finger));
  for (const auto& e : entities)
    if (e.hasFlyingSeed()) return InputType::FLOATING_OBJ;
  if (InputUtils::GetItem(InputUtils::GetWorldPosition(finger)).valid()) return InputType::GRID_DRAGGING;
  return InputType::CAMERA;
}

// ---- HarvesterButton ----

void HarvesterButton::OnPointerDown(Platform::UI::PointerEventData&) {
  // The image is hidden while the button is pressed and comes back on release.
  if (collectorImage) collectorImage->SetActive(false);
}

void HarvesterButton::OnPointerUp(Platform::UI::PointerEventData&) {
  if (collectorImage) collectorImage->SetActive(true);
}

}  // namespace TarvellGames::Sowmere
