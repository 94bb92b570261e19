/*
 * Spawns a leaf whenever game time reaches the drawn moment, then draws the next one. One second
 * after a spawn, three independent chains start on the leaf's view: Step checks the leaf and
 * starts one tween, whose completion calls Step again for the same movement. The chains share one
 * Leaf record, kept alive by their closures, and each ends by itself when Check returns null.
 */
#include "game/simulation/systems/FlyingSeedSystem.h"

#include <cmath>

#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/SessionUtils.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Random.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

namespace {

enum class Movement { Drop, Slide, Rock };

// What the three movements of one leaf share.
struct Leaf {
  // The entity can be destroyed between two steps, so valid() is asked before each use of this
  // handle.
  Entity entity;
  // Set by the first chain that finds the leaf out, so the other two do not schedule a second
  // destruction.
  bool destroyScheduled = false;
};

Platform::GameObject* ViewObject(const Entity& e) {
  auto* view = RuleSupport::ViewOf(e);
  return view ? &view->gameObject() : nullptr;
}

void Step(std::shared_ptr<Leaf> leaf, Movement movement);

// The leaf may move on: it exists, has its view above the bottom and still
// falls. A leaf found out is flagged for destruction one second later, once.
Platform::GameObject* Check(const std::shared_ptr<Leaf>& leaf) {
  Entity e = leaf->entity;
  if (!e.valid() || !e.hasFlyingSeed()) return nullptr;
  Platform::GameObject* object = ViewObject(e);
  // A leaf without a view falls through to the destruction as well, so it cannot linger unseen.
  if (object && object->transform().position().y >= FlyingSeedSystem::OutBelowY) return object;
  if (!leaf->destroyScheduled) {
    leaf->destroyScheduled = true;
    Platform::Tweens::DelayedCall(1.0f, [leaf] {
      // The leaf may be gone by then (caught, or the board torn down).
      if (leaf->entity.valid() && !leaf->entity.isDestroy()) leaf->entity.isDestroy(true);
    });
  }
  return nullptr;
}

void Step(std::shared_ptr<Leaf> leaf, Movement movement) {
  Platform::GameObject* object = Check(leaf);
  if (!object) return;
  auto again = [leaf, movement] { Step(leaf, movement); };
  const float t = FlyingSeedSystem::animTime;
  switch (movement) {
    case Movement::Drop:
      // One unit per two seconds: from a start at 12, the 25th drop ends at -13, below the limit,
      // after about 50 seconds.
      Platform::Tweens::MoveY(*object, object->transform().position().y - 1.0f, t)
          .SetEase(Platform::Ease::InOutSine)
          .OnComplete(again);
      break;
    case Movement::Slide: {
      auto& seed = leaf->entity.flyingSeed();
      // Both flags start true and are flipped before use, so the first slide goes left and the
      // first rock takes the negative angle.
      seed.directionRight = !seed.directionRight;
      const float distance = Platform::Random::Range(2.0f, 4.0f);
      const float x = object->transform().position().x + (seed.directionRight ? distance : -distance);
      Platform::Tweens::MoveX(*object, x, t).SetEase(Platform::Ease::InOutSine).OnComplete(again);
      break;
    }
    case Movement::Rock: {
      auto& seed = leaf->entity.flyingSeed();
      seed.rotationDirection = !seed.rotationDirection;
      // The game turns to the z component of the rotation's quaternion plus
      // the angle, not to the current angle plus it.
      const float radians = object->transform().rotation() * 3.14159265f / 180.0f;
      // At 90 degrees q is sin(45°), about 0.71, so with n = 20 the target is 20.71 and not 110.
      // As q stays within -1 and 1, the leaf never turns far from upright.
      const float q = std::sin(radians / 2.0f);
      const int n = Platform::Random::Range(15, 30);
      Platform::Tweens::Rotate(*object, q + static_cast<float>(seed.rotationDirection ? n : -n), t).OnComplete(again);
      break;
    }
  }
}

}  // namespace

FlyingSeedSystem::FlyingSeedSystem(Platform::GameObject* host) {
  if (host) host_ = host->ref();
}

void FlyingSeedSystem::DrawNextSpawnTime() {
  nextSpawnTime = Platform::Time::time() + Platform::Random::Range(nextSpawnTimeMin, nextSpawnTimeMax);
}

// Without this draw nextSpawnTime would be 0 and a leaf would fall on the first pass.
void FlyingSeedSystem::Initialize() { DrawNextSpawnTime(); }

void FlyingSeedSystem::Execute() {
  if (Platform::Time::time() < nextSpawnTime) return;
  SpawnLeaf();
  DrawNextSpawnTime();
}

Entity FlyingSeedSystem::SpawnLeaf() {
  const float x = Platform::Random::Range(-3.0f, 3.0f);
  float top = 0.0f;
  // Only the height of the view's upper corner is used; with no main camera the leaf starts at
  // height 2.
  if (auto* camera = Platform::Camera::main()) top = camera->ViewportToWorldPoint(Platform::Vector3(1, 1, 0)).y;
  Entity e = pool_->CreateEntity();
  e.AddFlyingSeed(true, true);
  e.AddTemplate("FlyingSeed");
  e.AddPosition(Platform::Vector3(x, top + 2.0f, 0.0f));
  e.AddScale(Platform::Vector3(0.45f, 0.45f, 0.45f));
  auto leaf = std::make_shared<Leaf>();
  leaf->entity = e;
  // A Step run before the view exists would flag the leaf for destruction, so the start is
  // delayed.
  Platform::Tweens::DelayedCall(
      1.0f,
      [leaf] {
        Step(leaf, Movement::Drop);
        Step(leaf, Movement::Slide);
        Step(leaf, Movement::Rock);
      },
      host_.get());
  SessionUtils::IncreaseLeavesDropped();
  return e;
}

}  // namespace TarvellGames::Sowmere
