#pragma once
// The single-sprite views of the board: a cell, the board itself, crops,
// unidentified crops and decorations. The rules call their redraws after
// every change; pooled objects keep what they last showed until Show and the
// redraws renew it.
#include "game/presentation/board/ViewController.h"

namespace TarvellGames::Sowmere {

class TileViewController : public ViewController {
 public:
  // Set while a screenshot is being taken: cells that are not bought show nothing.
  static inline bool takingScreenshot = false;
  static constexpr float kSelectedScale = 1.1f;
  static constexpr float kSelectSeconds = 0.15f;

  Platform::SpriteRenderer* visual = nullptr;
  Platform::GameObject* tilePriceInfo = nullptr;
  Platform::GameObject* tapToBuyInfo = nullptr;
  Platform::WorldText* tilePriceInfoPriceText = nullptr;
  Platform::WorldText* tapToBuyInfoPriceText = nullptr;

  Platform::BoxCollider2D* collider() const override { return gameObject().GetComponent<Platform::BoxCollider2D>(); }
  void Show(bool animated) override;
  void Hide(bool animated) override;
  void UpdateVisual() override;
};

class GridViewController : public ViewController {
 public:
  Platform::GameObject* LockedVisual = nullptr;
  Platform::GameObject* UnlockedVisual = nullptr;  // two children: the board's two sides
  Platform::WorldText* lockedText = nullptr;

  void Show(bool animated) override;
  void UnlockGrid();
};

class CropViewController : public ViewController {
 public:
  Platform::SpriteRenderer* visual = nullptr;
  Platform::GameObject* readyParticle = nullptr;
  Platform::Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
  bool isAnimating = false;

  Platform::BoxCollider2D* collider() const override { return gameObject().GetComponent<Platform::BoxCollider2D>(); }
  void Show(bool animated) override;
  void Hide(bool animated) override;
  void UpdateVisual() override;
  void CreateAnimation();
  void AnimatePlant();
  void UpgradeAnimation() override;
  void SetSortingOrder() override;
  void SetActiveColor(bool value) override;
};

class UnidentifiedCropViewController : public ViewController {
 public:
  Platform::SpriteRenderer* visual = nullptr;
  Platform::Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};

  void Show(bool animated) override;
  void Hide(bool animated) override;
  void UpdateVisual() override;
  void UpgradeAnimation() override;
  void SetSortingOrder() override;
  void SetActiveColor(bool value) override;
};

class DecorationViewController : public ViewController {
 public:
  Platform::SpriteRenderer* visual = nullptr;
  Platform::Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};

  void Show(bool animated) override;
  void Hide(bool animated) override;
  void UpdateVisual() override;
  void SetSortingOrder() override;
  void SetActiveColor(bool value) override;
};

}  // namespace TarvellGames::Sowmere
