/*
 * Keeps pooled scene objects matched to the board's entities. A template name added to an entity
 * makes ViewSystem fetch an object, link its controller and add the View component, which in turn
 * wakes the position, scale and angle systems for values the entity already holds. Those systems
 * reach the object through LiveView and skip the entity when it gives null. The way back starts
 * with the Destroy flag: DestroyEntitySystem destroys the entity, its View is removed, and
 * OnViewRemoved returns the object to the pool. Groups and collectors are made in Initialize,
 * which must run before Execute.
 */
#include "game/simulation/systems/ViewSystems.h"

#include <stdexcept>

#include "game/simulation/values/Util.h"
#include "game/simulation/components/IViewController.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Tween.h"
#include "platform/ecs/EntityLink.h"

namespace TarvellGames::Sowmere {

using Platform::Ecs::GroupEventType;
using Platform::Ecs::Matcher;
using Platform::Ecs::TriggerOnEvent;

namespace {

// The scene component that implements the view contract, if any.
Platform::Component* ControllerComponent(Platform::GameObject& go, IViewController** controller) {
  // The first live component that implements IViewController wins. The caller needs both pointers:
  // the interface to drive the view and the component for Track. The out parameter stays untouched
  // when nothing matches.
  for (const auto& c : go.components())
    if (!c->isDestroyed())
      if (auto* v = dynamic_cast<IViewController*>(c.get())) {
        *controller = v;
        return c.get();
      }
  return nullptr;
}

// The common gate for the systems below: null for a destroyed entity, one without a View, or one
// whose view is no longer live.
IViewController* LiveView(const Entity& e) {
  if (!e.valid() || !e.hasView()) return nullptr;
  return ViewSystem::LiveController(e.view());
}

}  // namespace

// ---- ViewSystem ----

ViewSystem::ViewSystem(Platform::GameObject* root) {
  if (root) rootContainer = root->ref();
}

IViewController* ViewSystem::LiveController(const ViewComponent& view) { return view.liveController(); }

void ViewSystem::Initialize() {
  auto& go = Platform::GameObject::Create(pool_->name() + " Views", rootContainer.get());
  _container = go.ref();
  loadedGroup = pool_->GetGroup(GameMatcher::View());
  // Returning views hangs on the group's event, so it covers both a replaced template and a
  // destroyed entity. The handler captures this, so the subscription must not outlive the system.
  removed_ = loadedGroup->OnEntityRemoved().Subscribe(
      [this](Platform::Ecs::Group&, const Platform::Ecs::Entity&, int, IComponent* component) {
        OnViewRemoved(component);
      });
}

TriggerOnEvent ViewSystem::trigger() const { return {GameMatcher::Template(), GroupEventType::Added}; }

void ViewSystem::Execute(const std::vector<Platform::Ecs::Entity>& entities) {
  for (Entity e : entities) {
    // Entities were collected earlier and may have been destroyed or lost their template since.
    if (!e.valid() || !e.hasTemplate()) continue;
    // A new template name replaces the view: the old one goes back first.
    if (e.hasView()) e.RemoveView();
    const std::string key = e.template_().name;
    Platform::GameObject* go = nullptr;
    try {
      // An unknown key arrives as out_of_range; it costs only this entity its view, and the loop
      // goes on with the next.
      go = ObjectPool::GetInstance().GetObject(key);
    } catch (const std::out_of_range& error) {
      Platform::Console::LogError(std::string("ViewSystem: ") + error.what());
      continue;
    }
    if (!go) continue;  // the template failed; the pool logged it
    IViewController* controller = nullptr;
    Platform::Component* component = ControllerComponent(*go, &controller);
    if (!component) {
      Platform::Console::LogError("ViewSystem: the object pooled under \"" + key + "\" has no view controller");
      // The object was already taken from the pool, so it must go back before this entity is given
      // up.
      ObjectPool::GetInstance().ReturnObject(go);
      continue;
    }
    go->SetParent(_container.get(), false);
    // Linked before AddView, because adding the component raises group events, and whoever reacts
    // should find a controller that knows its entity.
    controller->Link(e, static_cast<Pool&>(*pool_));
    e.AddView(controller);
    auto& view = e.view();
    // Track needs the component that AddView has just created, so it cannot come earlier.
    view.Track(*component);
    controller->Show(false);
  }
}

void ViewSystem::OnViewRemoved(IComponent* component) {
  auto* view = static_cast<ViewComponent*>(component);
  if (!view) return;
  IViewController* controller = LiveController(*view);
  if (!controller) return;  // its scene object is gone with the scene
  // Reset comes first: once returned, the object belongs to the pool and may be handed to another
  // entity.
  controller->Reset();
  ObjectPool::GetInstance().ReturnObject(&controller->gameObject());
}

// ---- AddObjectNameSystem ----

TriggerOnEvent AddObjectNameSystem::trigger() const { return {GameMatcher::ObjectName(), GroupEventType::Added}; }

void AddObjectNameSystem::Execute(const std::vector<Platform::Ecs::Entity>& entities) {
  for (Entity e : entities)
    if (auto* v = LiveView(e)) v->gameObject().setName(e.objectName().name);
}

// ---- SelectionSystem ----

void SelectionSystem::Initialize() {
  // Listening for both directions lets one collector report an item being picked up and being let
  // go.
  selectedCollector = std::make_unique<Platform::Ecs::Collector>(
      pool_->GetGroup(Matcher::AllOf({GameMatcher::Selected(), GameMatcher::View()})), GroupEventType::AddedOrRemoved);
}

void SelectionSystem::Execute() {
  if (!selectedCollector || selectedCollector->count() == 0) return;
  // One item is held at a time: the first collected one is animated.
  Entity e = selectedCollector->collectedEntities().front();
  // Cleared before the view is tested, so an entity without a live view does not come up again
  // every frame. The handle in e is a copy and outlasts the clearing.
  selectedCollector->ClearCollectedEntities();
  IViewController* view = LiveView(e);
  if (!view) return;  // destroyed or without its view: nothing to animate
  // The collector does not say which event it saw, so the current flag decides: 1.2 times the size
  // in front when selected, back to 1.0 when not.
  const bool selected = e.isSelected();
  Platform::Tweens::Scale(view->gameObject(), selected ? kSelectedScale : 1.0f, kDuration)
      .SetEase(Platform::Ease::OutQuad);
  view->MoveToSortingLayer(selected ? "Foreground" : "Default");
}

// The collector is null if Initialize never ran.
void SelectionSystem::TearDown() {
  if (!selectedCollector) return;
  selectedCollector->ClearCollectedEntities();
  selectedCollector->Deactivate();
}

// ---- PositionSystem, ScaleSystem, AngleSystem ----

TriggerOnEvent PositionSystem::trigger() const {
  // Matching both components means a position set before the view arrives is still applied once
  // the view is added.
  return {Matcher::AllOf({GameMatcher::View(), GameMatcher::Position()}), GroupEventType::Added};
}

void PositionSystem::Execute(const std::vector<Platform::Ecs::Entity>& entities) {
  for (Entity e : entities) {
    IViewController* view = LiveView(e);
    // Position is tested again because it may have been removed between collection and this call.
    if (!view || !e.hasPosition()) continue;
    view->setPosition(e.position().value);
    // Items are drawn by row; tiles, the board, particles and leaves only move.
    if (e.hasCrop() || e.hasBuilding() || e.hasUnidentifiedCrop() || e.hasDecoration() || e.hasAnimal())
      view->SetSortingOrder();
  }
}

TriggerOnEvent ScaleSystem::trigger() const {
  return {Matcher::AllOf({GameMatcher::View(), GameMatcher::Scale()}), GroupEventType::Added};
}

void ScaleSystem::Execute(const std::vector<Platform::Ecs::Entity>& entities) {
  for (Entity e : entities)
    if (auto* view = LiveView(e); view && e.hasScale()) view->setScale(e.scale().value);
}

TriggerOnEvent AngleSystem::trigger() const {
  return {Matcher::AllOf({GameMatcher::View(), GameMatcher::Angle()}), GroupEventType::Added};
}

void AngleSystem::Execute(const std::vector<Platform::Ecs::Entity>& entities) {
  for (Entity e : entities) {
    auto* view = LiveView(e);
    if (!view || !e.hasAngle()) continue;
    // The board is flat: only the angle about z turns the view (in world space).
    auto& t = view->gameObject().transform();
    const float parent = t.parent() ? t.parent()->rotation() : 0.0f;
    // The stored angle is a world angle, so the parent's rotation is taken off: 90 under a parent
    // turned by 30 gives a local 60.
    t.setLocalRotation(e.angle().value.z - parent);
  }
}

// ---- Particles ----

void HarvestParticleSystem::Initialize() {
  particleGroup = pool_->GetGroup(Matcher::AllOf({GameMatcher::HarvestParticle(), GameMatcher::View()}));
}

// Runs over the whole group every frame, so a changed particle type gets its material on the next
// pass.
void HarvestParticleSystem::Execute() {
  for (Entity e : particleGroup->GetEntities()) {
    auto* view = LiveView(e);
    if (!view) continue;
    auto* renderer = view->gameObject().GetComponentInChildren<Platform::ParticleSystemRenderer>(true);
    if (renderer) renderer->material = ProductVisualFactory::Instance().GetCropHarvesMaterial(e.harvestParticle().type);
  }
}

void ParticleDestroySystem::Initialize() {
  particleGroup = pool_->GetGroup(Matcher::AllOf({GameMatcher::Particle(), GameMatcher::View()}));
}

void ParticleDestroySystem::Execute() {
  for (Entity e : particleGroup->GetEntities()) {
    auto* view = LiveView(e);
    // Clearing the flag takes the entity out of the group, so the next frame does not schedule a
    // second destruction.
    e.isParticle(false);  // handled once
    // Stays 0 without a live view or a particle system, so such an entity is still retired.
    float duration = 0.0f;
    if (view)
      if (auto* ps = view->gameObject().GetComponentInChildren<Platform::ParticleSystem>(true)) duration = ps->duration;
    // The entity may be gone when the time comes (the game ended): then nothing.
    (void)Util::DelayedCall(duration, [e]() mutable {
      // Only the flag is set here; DestroyEntitySystem reacts to it and does the destroying.
      if (e.valid() && !e.isDestroy()) e.isDestroy(true);
    });
  }
}

// ---- DestroyEntitySystem ----

TriggerOnEvent DestroyEntitySystem::trigger() const { return {GameMatcher::Destroy(), GroupEventType::Added}; }

// The validity test covers entities that were destroyed after they were collected.
void DestroyEntitySystem::Execute(const std::vector<Platform::Ecs::Entity>& entities) {
  auto& pool = Pools::sharedInstance().game;
  if (!pool) return;
  for (const auto& e : entities)
    if (e.valid()) pool->DestroyEntity(e);
}

// Destroying these entities removes their views, which is what sends the objects back through
// ViewSystem::OnViewRemoved.
void DestroyEntitySystem::TearDown() {
  auto& pool = Pools::sharedInstance().game;
  if (!pool) return;
  for (const auto& e : pool->GetGroup(GameMatcher::View())->GetEntities())
    if (e.valid()) pool->DestroyEntity(e);
}

}  // namespace TarvellGames::Sowmere
