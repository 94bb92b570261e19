#pragma once
// The composite views: an animal pen with up to five pooled animals, and a
// building with pooled animated art. Both show a construction countdown, a
// pulsing ready icon and a ready particle; the building also shows the
// progress of its running recipe and passes its state to the art.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/presentation/board/AnimationControllers.h"
#include "game/presentation/board/ViewController.h"

namespace TarvellGames::Sowmere {

class SpriteProgress;

class AnimalViewController : public ViewController {
 public:
  static constexpr int kLevels = 5;
  static constexpr int kSlots = 5;
  using Placements = std::array<std::array<Platform::Vector3, kSlots>, kLevels>;

  Platform::SpriteRenderer *fenceBase = nullptr, *fenceFront = nullptr, *constructionImage = nullptr;
  Platform::GameObject* animalContainer = nullptr;
  std::vector<Platform::GameObject*> animalTransforms;
  Platform::WorldText* constructionProgressText = nullptr;
  Platform::GameObject* constructionProgressContainer = nullptr;
  Platform::GameObject* readyContainer = nullptr;
  Platform::SpriteRenderer* readyProduct = nullptr;
  Platform::Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
  Platform::ParticleSystem* readyParticle = nullptr;
  Placements AnimalPositions;
  Placements AnimalScales;

  AnimalViewController();

  void Show(bool animated) override;
  void Reset() override;
  void UpdateVisual() override;
  void ShowAnimals(const AnimalGridData& data);
  void GetAnimal(Platform::GameObject* slot, const AnimalGridData& data, int i);
  void SetSortingOrder() override;
  void UnderConstruction();
  void Ready() override;
  void UpdateTimer();
  void AnimateReadyIcon();
  void SetActiveColor(bool value) override;
};

class BuildingViewController : public ViewController {
 public:
  Platform::SpriteRenderer* visual = nullptr;
  Platform::GameObject* progressContainer = nullptr;
  SpriteProgress* progress = nullptr;
  Platform::WorldText* progressText = nullptr;
  Platform::WorldText* constructionProgressText = nullptr;
  Platform::GameObject* constructionProgressContainer = nullptr;
  Platform::GameObject* readyContainer = nullptr;
  Platform::SpriteRenderer* readyProduct = nullptr;
  Platform::Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
  Platform::ParticleSystem* readyParticle = nullptr;
  std::string animationStatus;
  std::map<Platform::SpriteRenderer*, int> baseSortingOrders;
  std::map<Platform::WorldText*, int> baseTextSortingOrders;

  void Awake() override;
  void Show(bool animated) override;
  void Reset() override;
  void UpdateVisual() override;
  void UpdateTimer();
  void SetSortingOrder() override;
  void AnimateReadyIcon();
  void SetActiveColor(bool value) override;

  // The art shown under `visual`, or null.
  IBuildingAnimationController* art() const;

 private:
  Platform::Ref<Platform::GameObject> art_;
};

}  // namespace TarvellGames::Sowmere
