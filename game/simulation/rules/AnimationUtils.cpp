/*
 * Turns harvests and payouts into visuals along two routes. Harvest and boost effects become new
 * entities in the game pool that carry a position, a template name and the particle flag. Product
 * and coin flights take one pooled object per piece after a staggered delay, then run a scale
 * tween beside a path tween, and the end of the path hands the object back to the pool. The
 * flights work from values captured when they are requested, so they do not need the source entity
 * to survive the delay.
 */
#include "game/simulation/rules/AnimationUtils.h"

#include <cmath>

#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/values/Util.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Random.h"

namespace TarvellGames::Sowmere {

namespace {

// Where the entity stands: its view when it has one, else its position.
Platform::Vector3 WorldPositionOf(const Entity& e) {
  // The view comes first, so a flight begins where the object is drawn, even if its position
  // component says otherwise.
  if (auto* view = RuleSupport::ViewOf(e)) return view->gameObject().transform().position();
  if (e.valid() && e.hasPosition()) return e.position().value;
  return Platform::Vector3();
}

// Turns the pool's exception into a log line and a null. Callers run inside delayed calls, where a
// missing object should cost one visual and nothing more.
Platform::GameObject* TakePooled(const std::string& key) {
  try {
    return ObjectPool::GetInstance().GetObject(key);
  } catch (const std::exception& ex) {
    Platform::Console::LogError("[AnimationUtils] No \"" + key + "\" object to fly: " + ex.what());
    return nullptr;
  }
}

}  // namespace

// An amount of 0.5 gives (1, 0.97, 0.64). Red stays at 1 while blue falls faster than green.
Platform::Color AnimationUtils::GetParticleColor(float lerpAmount) {
  float t = Platform::Mathf::Clamp01(lerpAmount);
  return Platform::Color(1.0f, Platform::Mathf::LerpUnclamped(1.0f, 0.94f, t),
                         Platform::Mathf::LerpUnclamped(1.0f, 0.28f, t), 1.0f);
}

void AnimationUtils::CreateHarvestEffect(const Entity& entity, const std::string& productId) {
  if (!entity.valid() || entity.isDestroy()) return;
  Entity fx = RuleSupport::GamePool().CreateEntity();
  // Here the position component wins and the view is only the fallback, the reverse of
  // WorldPositionOf.
  fx.AddPosition(entity.hasPosition() ? entity.position().value : WorldPositionOf(entity));
  fx.AddTemplate("HarvestFx");
  fx.AddHarvestParticle(productId);
  fx.isParticle(true);
}

void AnimationUtils::CreateBoostedHarvestEffect(const Entity& entity) {
  if (!entity.valid() || entity.isDestroy()) return;
  int multiplier = ProductUtils::CurrentHarvestMultiplier();
  // A multiplier of 3 passes this test and shows "x2FX", since only exactly 4 picks "x4FX".
  if (multiplier < 2) return;
  Platform::Vector3 at = entity.hasPosition() ? entity.position().value : WorldPositionOf(entity);
  Entity fx = RuleSupport::GamePool().CreateEntity();
  fx.AddPosition(at + Platform::Vector3(0.0f, 0.8f, 0.0f));
  fx.AddTemplate(multiplier == 4 ? "x4FX" : "x2FX");
  fx.isParticle(true);
}

void AnimationUtils::CreateProductCollectionAnimation(const Entity& e, const std::string& id, int amount) {
  // Start and side are settled once, before any delay, so all the pieces leave from one point and
  // curve the same way even if the entity moves or goes meanwhile.
  Platform::Vector3 start = WorldPositionOf(e);
  int side = Platform::Random::Range(0, 2);
  for (int i = 0; i < amount; ++i) {
    // For an amount of 3 the pieces start at 0, 0.1 and 0.2 s. An amount of 0 or less schedules
    // nothing.
    Util::DelayedCall(static_cast<float>(i) * 0.1f, [id, start, side] {
      Platform::GameObject* go = TakePooled("Fruit");
      if (!go) return;
      if (auto* sprite = go->GetComponent<Platform::SpriteRenderer>())
        sprite->sprite = ProductVisualFactory::Instance().GetProductImage(id);
      CollectProductAnimation(*go, start, side);
    });
  }
}

void AnimationUtils::CollectProductAnimation(Platform::GameObject& go, const Platform::Vector3& startPos,
                                             int curveDirection) {
  go.SetActive(true);
  go.transform().setLocalScale(Platform::Vector3(0.7f, 0.7f, 0.7f));
  go.transform().setPosition(startPos);
  // Without a storage button the target stays at the start, so the tween still runs and its
  // completion still returns the object to the pool.
  Platform::Vector3 target = startPos;
  if (auto* button = UiUtils::GetContextObject(STORAGE_BUTTON_PATH))
    target = button->transform().position();
  else
    Platform::Console::LogWarning("[AnimationUtils] No storage button to fly products to.");
  // The tweens outlive this call, so their callbacks hold a Ref and test it for null instead of
  // capturing the object itself.
  Platform::Ref<Platform::GameObject> ref = go.ref();
  // Growing and shrinking take 0.25 s each, together as long as the 0.5 s flight.
  Platform::Tweens::Scale(go, 1.6f, 0.25f).SetEase(Platform::Ease::OutQuad).OnComplete([ref] {
    if (auto* o = ref.get()) Platform::Tweens::Scale(*o, 0.8f, 0.25f).SetEase(Platform::Ease::OutQuad);
  });
  Platform::Tweens::MovePath(go,
                             CreateBezierPath(Platform::Vector2(startPos.x, startPos.y),
                                              Platform::Vector2(target.x - 1.0f, target.y), curveDirection),
                             0.5f)
      .SetEase(Platform::Ease::InOutQuad)
      .OnComplete([ref] {
        if (auto* o = ref.get()) ObjectPool::GetInstance().ReturnObject(o);
      });
}

Platform::BezierPath AnimationUtils::CreateBezierPath(const Platform::Vector2& startPoint,
                                                      const Platform::Vector2& endPoint, int curveDirection) {
  // From (0, 0) to (3, 4) with a positive direction, the offset (4, -3) has length 5 and becomes
  // (0.8, -0.6), which puts the control point at (2.3, 1.4). As the differences are absolute, a
  // positive direction bends right and down, the other left and up, whichever way the flight goes.
  float dx = std::fabs(endPoint.x - startPoint.x);
  float dy = std::fabs(endPoint.y - startPoint.y);
  float ox = curveDirection > 0 ? dy : -dy;
  float oy = curveDirection > 0 ? -dx : dx;
  float length = std::sqrt(ox * ox + oy * oy);
  if (length > 0.0f) {
    ox /= length;
    oy /= length;
  } else {
    // Start and end coincide: dividing by the zero length would give NaN, so the control point
    // stays on the midpoint.
    ox = 0.0f;
    oy = 0.0f;
  }
  Platform::Vector3 control((startPoint.x + endPoint.x) / 2.0f + ox, (startPoint.y + endPoint.y) / 2.0f + oy, 0.0f);
  return {Platform::Vector3(startPoint.x, startPoint.y, 0.0f), control, control,
          Platform::Vector3(endPoint.x, endPoint.y, 0.0f)};
}

// An amount of 4 gives 1 coin, 12 gives 3, and 45 or more gives the full 10.
int AnimationUtils::CoinCount(int amount) {
  if (amount <= 0) return 0;
  int count = amount / 5 + 1;
  return count < 1 ? 1 : (count > 10 ? 10 : count);
}

void AnimationUtils::CreateCoinCollectionAnimation(int amount, const Platform::Vector3& startPos) {
  int count = CoinCount(amount);
  int side = Platform::Random::Range(0, 2);
  for (int i = 0; i < count; ++i) {
    Util::DelayedCall(static_cast<float>(i) * 0.1f, [startPos, side] {
      if (Platform::GameObject* go = TakePooled("Coin")) CollectCoinAnimation(*go, startPos, side);
    });
  }
}

void AnimationUtils::CollectCoinAnimation(Platform::GameObject& go, const Platform::Vector3& startPos,
                                          int curveDirection) {
  go.SetActive(true);
  go.transform().setLocalScale(Platform::Vector3(1.1f, 1.1f, 1.1f));
  go.transform().setPosition(startPos);
  float left = 0.0f;
  // Only the x of the viewport's left edge is used, so the end point follows the screen width
  // while its height is fixed in world units. Without a main camera the edge counts as 0.
  if (auto* camera = Platform::Camera::main()) left = camera->ViewportToWorldPoint(Platform::Vector3(0, 0, 0)).x;
  Platform::Ref<Platform::GameObject> ref = go.ref();
  Platform::Tweens::Scale(go, 1.6f, 0.25f).SetEase(Platform::Ease::OutQuad).OnComplete([ref] {
    if (auto* o = ref.get()) Platform::Tweens::Scale(*o, 1.0f, 0.25f).SetEase(Platform::Ease::OutQuad);
  });
  Platform::Tweens::MovePath(go,
                             CreateBezierPath(Platform::Vector2(startPos.x, startPos.y),
                                              Platform::Vector2(left + 0.65f, 8.65f), curveDirection),
                             0.5f)
      .SetEase(Platform::Ease::InOutQuad)
      .OnComplete([ref] {
        // The sound belongs to the arrival, so it plays once per coin, even if the object is gone
        // by then.
        GameAudio::PlayEffect("goldgained");
        if (auto* o = ref.get()) ObjectPool::GetInstance().ReturnObject(o);
      });
}

}  // namespace TarvellGames::Sowmere
