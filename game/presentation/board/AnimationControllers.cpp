/*
 * Moves the art of buildings and pen animals by naming animator states or triggers, and fills and
 * stacks the sprite layers behind that motion. For a building, UpdateVisual picks sprites from the
 * catalogues by level and, for the juicery, by the active recipe, while Idle, Crafting and Ready
 * choose the motion. The two paths meet at the juicery's tank, which UpdateVisual shows and Idle
 * hides, so their call order matters. Sorting orders are fixed offsets from a base that the caller
 * supplies.
 */
#include "game/presentation/board/AnimationControllers.h"

#include "game/simulation/visuals/VisualCatalogues.h"

namespace TarvellGames::Sowmere {

namespace {
void Order(Platform::SpriteRenderer* r, int order) {
  if (r) r->sortingOrder = order;
}
void Order(const Renderers& list, int order) {
  for (auto* r : list) Order(r, order);
}
void Show(Platform::SpriteRenderer* r, bool value) {
  if (r) r->gameObject().SetActive(value);
}
void Show(const Renderers& list, bool value) {
  for (auto* r : list) Show(r, value);
}
void SetSprite(Platform::SpriteRenderer* r, const SpritePtr& s) {
  if (r) r->sprite = s;
}
// Falls back to level 1 for an invalid entity, one without a building or one whose building has no
// data, so the catalogue lookups still get a level.
int LevelOf(const Entity& e) {
  return e.valid() && e.hasBuilding() && e.building().data ? e.building().data->level : 1;
}
}  // namespace

// ---- Bakery ----

void BakeryAnimationController::Play(const char* state) {
  if (auto* a = gameObject().GetComponent<Platform::Animator>()) a->Play(state);
}
void BakeryAnimationController::Idle() { Play("idle"); }
void BakeryAnimationController::Crafting() { Play("working"); }
void BakeryAnimationController::Ready() { Play("ready"); }

void BakeryAnimationController::UpdateVisual(const Entity& e) {
  const int level = LevelOf(e);
  auto& catalogue = BuildingVisualFactory::Instance();
  SetSprite(baseImage, catalogue.GetBodySprite("bakery", level));
  SetSprite(heada, catalogue.GetHeadTopSprite("bakery", level));
  SetSprite(headb, catalogue.GetHeadBottomSprite("bakery", level));
}

// A base order of 1 puts the ground at 1, the lower head at 4, the upper head at 5 and both kinds
// of smoke at 6.
void BakeryAnimationController::SetSortinglayer(int o) {
  Order(ground, o);
  Order(body, o + 1);
  Order(headshadow, o + 2);
  Order(headb, o + 3);
  Order(heada, o + 4);
  Order(smokes, o + 5);
  if (smoke) smoke->sortingOrder = o + 5;
}

// ---- Juicery ----

void JuiceryAnimationController::Play(const char* state) {
  if (auto* a = gameObject().GetComponent<Platform::Animator>()) a->Play(state);
}
void JuiceryAnimationController::Idle() {
  Play("idle");
  Show(tank, false);
}
void JuiceryAnimationController::Crafting() { Play("working"); }
// Shares the idle motion but, unlike Idle, leaves the tank as it is.
void JuiceryAnimationController::Ready() { Play("idle"); }

void JuiceryAnimationController::UpdateVisual(const Entity& e) {
  const int level = LevelOf(e);
  auto& catalogue = BuildingVisualFactory::Instance();
  SetSprite(baseImage, catalogue.GetBodySprite("juicery", level));
  SetSprite(glass, catalogue.GetGlassSprite("juicery", level));
  // The pipe appears from level 4 on.
  Show(pipe, level > 3);
  const auto& recipe = e.valid() && e.hasBuilding() && e.building().data ? e.building().data->activeRecipe : nullptr;
  if (recipe) {
    // Only the recipe's first input decides the look of the tank, bubbles and fruits.
    const std::string p = recipe->inputId.empty() ? std::string() : recipe->inputId.front();
    Show(tank, true);
    SetSprite(tank, catalogue.GetTankSprite("juicery", p, level));
    const auto bubble = catalogue.GetBubbleSprite("juicery", p, level);
    for (auto* r : bubbles) {
      Show(r, true);
      SetSprite(r, bubble);
    }
    const auto fruit = ProductVisualFactory::Instance().GetProductImage(p);
    for (auto* r : fruits) {
      Show(r, true);
      SetSprite(r, fruit);
    }
    Show(shadows, true);
  } else {
    // The tank is not touched in this branch: once shown for a recipe, it stays until Idle hides
    // it.
    Show(bubbles, false);
    Show(fruits, false);
    Show(shadows, false);
  }
}

void JuiceryAnimationController::SetSortinglayer(int o) {
  Order(ground, o);
  Order(baseImage, o + 1);
  Order(tank, o + 2);
  Order(lines, o + 2);
  Order(shadows, o + 3);
  Order(fruits, o + 4);
  Order(bubbles, o + 5);
  Order(waves, o + 6);
  Order(pipe, o + 6);
  Order(glass, o + 7);
}

// ---- Animal ----

Platform::Animator* AnimalLayerController::animator() {
  // Only a found animator is cached; a null result is looked up again on the next call.
  if (!animator_) animator_ = gameObject().GetComponent<Platform::Animator>();
  return animator_;
}

void AnimalLayerController::SetSortingLayer(int baseLayer) {
  Order(zeroLayer, baseLayer + 2);
  Order(firstLayer, baseLayer + 3);
  Order(secondLayer, baseLayer + 4);
  Order(thirdlayer, baseLayer + 5);
  Order(fourthlayer, baseLayer + 6);
}

void AnimalLayerController::Idle() {
  Show(fourthlayer, false);
  if (auto* a = animator()) {
    // Clearing the opposite trigger first keeps an unused sleep request from competing with this
    // one.
    a->ResetTrigger("sleep");
    a->SetTrigger("idle");
  }
}

void AnimalLayerController::Sleep(bool isFlipped) {
  for (auto* r : fourthlayer) {
    Show(r, true);
    // The scale is assigned, not multiplied, so repeated calls keep the same facing.
    r->transform().setLocalScale(Platform::Vector3(isFlipped ? -1.0f : 1.0f, 1.0f, 1.0f));
  }
  if (auto* a = animator()) {
    a->ResetTrigger("idle");
    a->SetTrigger("sleep");
  }
}

}  // namespace TarvellGames::Sowmere
