#pragma once
// Feedback when the player gains something: harvest particles and the boost
// burst (particle entities the view systems show), products flying into the
// storage button and coins flying to the gold counter (pooled objects moved by
// tweens), and the curved path those flights follow.
#include <string>

#include "game/simulation/components/GameComponents.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

class AnimationUtils {
 public:
  static inline const std::string STORAGE_BUTTON_PATH = "tutorialref.storageButton";

  // White (0) to (1, 0.94, 0.28) (1), linear, the amount clamped to [0, 1].
  static Platform::Color GetParticleColor(float lerpAmount);
  // Harvest particles of the product at the entity; nothing for an entity flagged for destruction.
  static void CreateHarvestEffect(const Entity& entity, const std::string& productId);
  // "x2FX" ("x4FX" at a multiplier of 4) 0.8 above the entity while the harvest is multiplied.
  static void CreateBoostedHarvestEffect(const Entity& entity);
  // `amount` products fly from the entity's view to the storage button, 0.1 s apart, all to one side.
  static void CreateProductCollectionAnimation(const Entity& e, const std::string& id, int amount);
  static void CollectProductAnimation(Platform::GameObject& go, const Platform::Vector3& startPos, int curveDirection);
  // Four points: the start, twice the control point 1 unit off the midpoint
  // (to the side `curveDirection` picks), the end; z = 0.
  static Platform::BezierPath CreateBezierPath(const Platform::Vector2& startPoint, const Platform::Vector2& endPoint,
                                               int curveDirection);
  // clamp(amount / 5 + 1, 1, 10) coins for a positive amount, none otherwise.
  static int CoinCount(int amount);
  static void CreateCoinCollectionAnimation(int amount, const Platform::Vector3& startPos);
  static void CollectCoinAnimation(Platform::GameObject& go, const Platform::Vector3& startPos, int curveDirection);
};

}  // namespace TarvellGames::Sowmere
