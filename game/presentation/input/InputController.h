#pragma once
// All play on the board with one finger. InputController takes the finger
// events of the platform's gesture layer, decides once per touch which
// gesture it is, and hands the touch to one of the gesture controllers:
// carrying an item, the camera (with the two-tap purchase of a cell), catching
// a flying seed, and the harvester sweep. The input changes the board only
// through request components and flags (Placement, Selected, Harvest,
// Destroy), the grid's purchase rule, the seed catch and the input status.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/core/Event.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/input/Touch.h"
#include "platform/ui/EventSystem.h"

namespace TarvellGames::Sowmere {

enum class InputType { NONE = 0, GRID_DRAGGING = 1, CAMERA = 2, FLOATING_OBJ = 3, HARVESTER = 4 };
enum class InputState { NONE = 0, DOWN = 1, DRAG = 2, UP = 3 };

using Finger = Platform::Finger;

class IInputController {
 public:
  virtual ~IInputController() = default;
  virtual void OnFingerDown(const Finger& finger) = 0;
  virtual void OnFingerDrag(const Finger& finger) = 0;
  virtual void OnFingerUp(const Finger& finger) = 0;
};

// Board entities under a screen or world point.
class InputUtils {
 public:
  // The finger's screen point in the world of the camera (the main camera by default), z = 0.
  static Platform::Vector3 GetWorldPosition(const Finger& finger, const Platform::Camera* camera = nullptr);
  static Platform::Vector3 GetWorldPosition(const Platform::Vector2& screenPoint, const Platform::Camera* camera = nullptr);
  // Every entity whose linked view has a collider containing the point, in hit order.
  static std::vector<Entity> GetEntities(const Platform::Vector3& worldPoint);
  static Entity GetFloatingObject(const Platform::Vector3& worldPoint);
  static Entity GetTile(const Platform::Vector3& worldPoint);
  // The board item drawn under the point: the one whose view covers it (a 2x2
  // building's view spans the gaps between its cells), else the item the grid
  // holds at the cell of the tile under the point.
  static Entity GetItem(const Platform::Vector3& worldPoint);
  static Entity GetFloatingObject(const Finger& finger) { return GetFloatingObject(GetWorldPosition(finger)); }
  static Entity GetTile(const Finger& finger) { return GetTile(GetWorldPosition(finger)); }
  static Entity GetItem(const Finger& finger) { return GetItem(GetWorldPosition(finger)); }

  // The game pool's input status ("" without one).
  static std::string InputStatus();
};

class TileInputController : public IInputController {
 public:
  float cameraStartPositionX = 0.0f;
  Entity selectedTileEntity;

  void OnFingerDown(const Finger& finger) override;
  void OnFingerDrag(const Finger&) override {}
  void OnFingerUp(const Finger& finger) override;
  void DeSelectTileEntity();
  // A touch let go: a tap when it began and ended on the same cell and the
  // camera stayed, once the catalogue's step is done.
  void Release(const Entity& start, const Entity& end);
  // A tap on a cell: the second tap on the selected cell buys it.
  void TapTile(const Entity& tile);
};

class CameraInputController : public IInputController {
 public:
  static constexpr float kMoveThreshold = 0.16f;
  static constexpr float kGlideMinimum = 0.05f;
  static constexpr float kEdgeBand = 1.5f;

  explicit CameraInputController(TileInputController* tiles) : tileInputController(tiles) {}

  float cameraStartPositionX = 0.0f;
  TileInputController* tileInputController = nullptr;
  Pool* gamePool = nullptr;
  Platform::Vector2 worldDelta{};
  Platform::Vector2 lastFingerWorldPosition{};
  bool fingerMoved = false;
  float floatSpeed = 1.0f;

  void OnFingerDown(const Finger& finger) override;
  void OnFingerDrag(const Finger& finger) override;
  void OnFingerUp(const Finger& finger) override;
  // The glide after a pan, once per frame.
  void Update();
  // A pan let go fast enough glides on (until the next finger comes down).
  bool gliding() const { return fingerMoved && std::fabs(worldDelta.x) > kGlideMinimum; }
  // Scrolls while a finger is deep in the band at the screen's edge.
  void EdgeScroll(const Platform::Vector3& worldPoint);
  // The camera's range on x: the board's half width less 5, never below 0.
  static float Limit();
  static void BoundsCheck();
};

class GridDraggingController : public IInputController {
 public:
  static constexpr float kDragThreshold = 0.16f;
  static constexpr float kCarryOffset = 0.75f;

  explicit GridDraggingController(CameraInputController* camera) : cameraController(camera) {}

  bool isEnabled = true;
  CameraInputController* cameraController = nullptr;
  Entity selectedEntity;
  bool dragging = false;

  void SetActive(bool value) { isEnabled = value; }
  void OnFingerDown(const Finger& finger) override;
  void OnFingerDrag(const Finger& finger) override;
  void OnFingerUp(const Finger& finger) override;

 private:
  void Drop(const Platform::Vector3& p);
  void OpenPanel() const;
};

class FloatingInputController : public IInputController {
 public:
  void OnFingerDown(const Finger& finger) override;
  void OnFingerDrag(const Finger&) override {}
  void OnFingerUp(const Finger&) override {}
  // Turns the seed into an invisible unidentified crop on a free bought cell
  // and flies it there; nothing without a free cell (it keeps flying).
  static void ActivateFlyingSeed(Entity seed);
};

class InputController;

class HarvestInputController : public IInputController {
 public:
  HarvestInputController(InputController* input, CameraInputController* camera);

  Platform::Ref<Platform::GameObject> indicator;
  CameraInputController* cameraController = nullptr;
  std::string previousIndicatorType = "x1";

  void OnFingerDown(const Finger& finger) override;
  void OnFingerDrag(const Finger& finger) override;
  void OnFingerUp(const Finger& finger) override;

 private:
  // Takes the pooled indicator once, when the pool has it.
  void TakeIndicator();
  InputController* input_ = nullptr;
};

class InputController : public Platform::Component {
 public:
  // The id of the tutorial running now ("" for none); the tutorial sets it.
  static inline std::function<std::string()> activeTutorialId;

  std::unique_ptr<TileInputController> tileInputController;
  std::unique_ptr<CameraInputController> cameraInputController;
  std::unique_ptr<GridDraggingController> gridDraggingController;
  std::unique_ptr<FloatingInputController> floatingInputController;
  std::unique_ptr<HarvestInputController> harvestInputController;
  InputType currentInputType = InputType::NONE;
  std::optional<Finger> currentFinger;
  InputState currentState = InputState::NONE;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void OnFingerDown(const Finger& finger);
  void OnFingerSet(const Finger& finger);
  void OnFingerUp(const Finger& finger);
  InputType GetInputType(const Finger& finger) const;

 private:
  IInputController* Owner() const;
  Platform::Subscription down_, set_, up_;
};

// The HUD's harvester button: its collector image hides while it is pressed.
class HarvesterButton : public Platform::Component,
                        public Platform::UI::IPointerDownHandler,
                        public Platform::UI::IPointerUpHandler {
 public:
  Platform::GameObject* collectorImage = nullptr;
  void OnPointerDown(Platform::UI::PointerEventData&) override;
  void OnPointerUp(Platform::UI::PointerEventData&) override;
};

}  // namespace TarvellGames::Sowmere
