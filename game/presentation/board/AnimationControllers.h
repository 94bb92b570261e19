#pragma once
// The animated art of buildings and the animals of pens: layers of sprites
// that an animator plays. The building view drives its art through
// IBuildingAnimationController; the pen view drives each animal's
// AnimalLayerController. They read the building data and the catalogues and
// change no game state.
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Animator.h"

namespace TarvellGames::Sowmere {

class IBuildingAnimationController {
 public:
  virtual ~IBuildingAnimationController() = default;
  virtual void Idle() = 0;
  virtual void Crafting() = 0;
  virtual void Ready() = 0;
  virtual void UpdateVisual(const Entity& e) = 0;
  // Lays the art's sprites out from this order upwards.
  virtual void SetSortinglayer(int sortingOrder) = 0;
};

using Renderers = std::vector<Platform::SpriteRenderer*>;

class BakeryAnimationController : public Platform::Component, public IBuildingAnimationController {
 public:
  Platform::ParticleSystemRenderer* smoke = nullptr;
  Platform::SpriteRenderer *baseImage = nullptr, *ground = nullptr, *body = nullptr, *headshadow = nullptr,
                           *heada = nullptr, *headb = nullptr;
  Renderers smokes;

  void Idle() override;
  void Crafting() override;
  void Ready() override;
  void UpdateVisual(const Entity& e) override;
  void SetSortinglayer(int o) override;

 private:
  void Play(const char* state);
};

class JuiceryAnimationController : public Platform::Component, public IBuildingAnimationController {
 public:
  Platform::SpriteRenderer *ground = nullptr, *baseImage = nullptr, *tank = nullptr;
  Renderers lines, shadows, fruits, bubbles, waves;
  Platform::SpriteRenderer *glass = nullptr, *pipe = nullptr;
  std::shared_ptr<Platform::Sprite> baseBodyImage;

  void Idle() override;
  void Crafting() override;
  void Ready() override;
  void UpdateVisual(const Entity& e) override;
  void SetSortinglayer(int o) override;

 private:
  void Play(const char* state);
};

class AnimalLayerController : public Platform::Component {
 public:
  Renderers zeroLayer, firstLayer, secondLayer, thirdlayer, fourthlayer;

  void SetSortingLayer(int baseLayer);
  void Idle();
  void Sleep(bool isFlipped);
  Platform::Animator* animator();

 private:
  Platform::Animator* animator_ = nullptr;
};

}  // namespace TarvellGames::Sowmere
