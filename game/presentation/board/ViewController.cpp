/*
 * Binds a scene object to its entity through an EntityLink component and gives derived views
 * helpers for visibility, layers, drawing order and ready particles. Link must come before
 * entity() can return anything, and Reset undoes it by unlinking. The link and the entity it holds
 * are cached against two change counters, so repeated calls to entity() can skip the lookup.
 */
#include "game/presentation/board/ViewController.h"

#include "game/simulation/rules/AnimationUtils.h"
#include "platform/ecs/EntityLink.h"

namespace TarvellGames::Sowmere {

void ViewController::Link(const Entity& entity, Pool& pool) {
  auto* link = gameObject().GetComponent<Platform::Ecs::EntityLink>();
  if (!link) link = &gameObject().AddComponent<Platform::Ecs::EntityLink>();
  link->Link(entity, pool);
}

void ViewController::Show(bool) { gameObject().SetActive(true); }
void ViewController::Hide(bool) { gameObject().SetActive(false); }

void ViewController::Reset() {
  if (auto* link = gameObject().GetComponent<Platform::Ecs::EntityLink>()) link->Unlink();
}

void ViewController::MoveToSortingLayer(const std::string& layerName) {
  int layerId = 0;
  for (auto* r : gameObject().GetComponentsInChildren<Platform::SpriteRenderer>(true)) {
    r->sortingLayerName = layerName;
    layerId = r->sortingLayerID();
  }
  for (auto* t : gameObject().GetComponentsInChildren<Platform::WorldText>(true)) t->sortingLayerID = layerId;
}

Entity ViewController::entity() const {
  const auto& object = gameObject();
  if (linkStamp_ != object.componentsStamp()) {
    link_ = object.GetComponent<Platform::Ecs::EntityLink>();
    linkStamp_ = object.componentsStamp();
    // Makes the test below fail, so the entity is read afresh from the link just looked up.
    linkChanges_ = ~uint64_t{0};
  }
  if (linkChanges_ != Platform::Ecs::EntityLink::changes()) {
    linked_ = link_ ? Entity(link_->entity()) : Entity();
    linkChanges_ = Platform::Ecs::EntityLink::changes();
  }
  // The cached entity may have been destroyed since it was read, so validity is tested on each
  // call.
  return linked_.valid() ? linked_ : Entity();
}

bool ViewController::RowBase(int& base) const {
  const Entity e = entity();
  if (!e.valid() || !e.hasGridElement()) return false;
  const auto& element = e.gridElement();
  const Entity& grid = element.gridEntity;
  if (!grid.valid() || !grid.hasGridConfig()) return false;
  // Rows nearer y 0 get higher bases: on a grid 8 rows high, origin y 3 gives 50 and origin y 5
  // gives 30.
  base = (grid.gridConfig().gridSize.y - element.origin.y) * 10;
  return true;
}

void ViewController::TuneParticle(Platform::ParticleSystem* particle, float f) {
  if (!particle) return;
  particle->emissionRateOverTime = 6.0f * f + 1.75f;
  particle->startSizeMultiplier = 0.1f * f + 0.3f;
  particle->startColor = AnimationUtils::GetParticleColor(f);
}

}  // namespace TarvellGames::Sowmere
