#pragma once
// The view object bound to a board entity through its View component. The
// presentation implements it (a scene component per kind of item); the
// simulation only calls these members.
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class Entity;
class Pool;

class IViewController {
 public:
  virtual ~IViewController() = default;
  // The view's scene object.
  virtual Platform::GameObject& gameObject() const = 0;
  // Local to the view's parent.
  virtual Platform::Vector3 position() const = 0;
  virtual void setPosition(const Platform::Vector3& value) = 0;
  virtual Platform::Vector3 scale() const = 0;
  virtual void setScale(const Platform::Vector3& value) = 0;
  virtual void Show(bool animated) = 0;
  virtual void Hide(bool animated) = 0;
  virtual void MoveToSortingLayer(const std::string& layerName) = 0;
  // Unlinks the view from its entity and resets its visuals.
  virtual void Reset() = 0;
  virtual void Link(const Entity& entity, Pool& pool) = 0;

  // What the specialised views add; the base view does nothing. The rules
  // call these after every change they make to an item.
  // Redraws the view from its entity.
  virtual void UpdateVisual() {}
  // The short scale pulse of an item that went up a level.
  virtual void UpgradeAnimation() {}
  // A pen whose construction ended: the pen and its animals show.
  virtual void Ready() {}
  // The merge-highlight colour: false dims the item.
  virtual void SetActiveColor(bool /*active*/) {}
  virtual void SetSortingOrder() {}
};

}  // namespace TarvellGames::Sowmere
