#pragma once
// The scene component that ties a scene object to the entity it shows, so that
// input can find the entity under the finger. Linking an object that is
// already linked is an error; Unlink frees it for the next entity.
#include <cstdint>

#include "platform/scene/Scene.h"
#include "platform/ecs/Entity.h"

namespace Platform::Ecs {

class EntityLink : public Platform::Component {
 public:
  void Link(const Entity& entity, Pool& pool);
  void Unlink();
  const Entity& entity() const { return entity_; }
  Pool* pool() const { return pool_; }
  bool linked() const { return !entity_.isNull(); }
  // Counts the links and unlinks of every object, so that a reader may keep
  // what a link said until this moves.
  static uint64_t changes() { return changes_; }

 private:
  static inline uint64_t changes_ = 0;
  Entity entity_;
  Pool* pool_ = nullptr;
};

}  // namespace Platform::Ecs
