#pragma once
// An older, single-class input path for the board: it polls the raw touches
// every frame (pick, carry and drop, the panels of crops and buildings) and
// pans the camera on the single-finger drag; the drop rule, the two-tap
// purchase and the seed catch are the gesture path's own. Nothing
// creates it; it acts only when a scene object carries it, and a scene with
// both it and InputController would react twice to every touch.
#include "game/presentation/input/InputController.h"
#include "game/simulation/components/GameComponents.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class GridInputController : public Platform::Component {
 public:
  static constexpr float kDragThreshold = 0.16f;
  static constexpr float kCarryOffset = 0.75f;
  static constexpr float kCameraLimit = 11.0f;

  // The older board layout's partner of the centre cell in the first merge.
  static constexpr IntVector2 kMergePartner{1, -1};

  Entity selectedEntity;
  // The cell selected for purchase and its two-tap rule, as the gesture path has them.
  TileInputController tiles;
  Platform::Vector3 dragStartPosition{};
  bool isStartedOverUI = false;
  float cameraStartPositionX = 0.0f;
  bool dragging = false;
  bool didActionOnTapDown = false;
  Pool* gamePool = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void DetectTouch();
  // The same steps on the primary mouse button (not run by the frame step).
  void DetectMouse();
  void OnSoloDrag(const Platform::Vector2& pixels);

  static Entity GetEntity(const Platform::Vector3& worldPoint);
  Entity GetTargetTile(const Platform::Vector3& worldPoint) const;

 private:
  enum class Phase { Began, Held, Ended };
  void Step(Phase phase, const Platform::Vector3& p, bool overUi);
  void OnTapDown(const Platform::Vector3& p);
  bool DragTreshold(const Platform::Vector3& p);
  void OnTap(const Platform::Vector3& p);
  void OnTapUp(const Platform::Vector3& p);
  void BuyTile(const Platform::Vector3& p);
  void DeSelectTileEntity();

  Platform::Subscription soloDrag_;
};

}  // namespace TarvellGames::Sowmere
