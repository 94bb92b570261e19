#pragma once
// The base of every board view: a scene component bound to its entity through
// the entity link that the view system attaches. A view reads its entity's
// components and the configuration and sets sprites, colours, visibility and
// orders; it never changes game state.
#include <cstdint>
#include <string>

#include "game/simulation/components/GameComponents.h"
#include "game/simulation/components/IViewController.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Physics2D.h"
#include "platform/scene/Scene.h"

namespace Platform::Ecs {
class EntityLink;
}

namespace TarvellGames::Sowmere {

class ViewController : public Platform::Component, public IViewController {
 public:
  static constexpr Platform::Color kWhite = Platform::Color(1, 1, 1, 1);

  Platform::GameObject& gameObject() const override { return Platform::Component::gameObject(); }
  Platform::Vector3 position() const override { return transform().localPosition(); }
  void setPosition(const Platform::Vector3& value) override { transform().setLocalPosition(value); }
  Platform::Vector3 scale() const override { return transform().localScale(); }
  void setScale(const Platform::Vector3& value) override { transform().setLocalScale(value); }
  // The view's collider; the base has none.
  virtual Platform::BoxCollider2D* collider() const { return nullptr; }
  void Link(const Entity& entity, Pool& pool) override;
  void Show(bool animated) override;
  void Hide(bool animated) override;
  // Every sprite renderer under the view (inactive ones too) goes to the
  // layer; every world text follows the last of them (the default layer
  // without any).
  void MoveToSortingLayer(const std::string& layerName) override;
  void Reset() override;
  void SetActiveColor(bool) override {}

  // The linked entity, or none.
  Entity entity() const;

 private:
  // The object's entity link, looked up again once its components change, and
  // the entity it held, read again once any link changes (views are asked for
  // their entity every frame they move: the link is not read each time).
  mutable const Platform::Ecs::EntityLink* link_ = nullptr;
  mutable uint64_t linkStamp_ = 0;
  mutable Entity linked_;
  mutable uint64_t linkChanges_ = ~uint64_t{0};

 protected:
  // The row base of the drawing order: (rows - origin row) * 10; false when
  // the item lies on no grid.
  bool RowBase(int& base) const;
  // Ready-particle settings from a fill ratio.
  static void TuneParticle(Platform::ParticleSystem* particle, float f);
};

}  // namespace TarvellGames::Sowmere
