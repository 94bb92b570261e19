/*
 * Ties a scene object to one entity at a time; each link or unlink moves the counter shared by all
 * links.
 */
#include "platform/ecs/EntityLink.h"

#include "platform/ecs/EcsError.h"
#include "platform/ecs/Pool.h"

namespace Platform::Ecs {

void EntityLink::Link(const Entity& entity, Pool& pool) {
  // An entity destroyed since still counts as linked until Unlink.
  if (linked())
    throw EcsError("EntityLink of " + gameObject().name() + " is already linked to " + entity_.ToString() + "!",
                   "Unlink it before linking it to " + entity.ToString() + ".");
  entity_ = entity;
  pool_ = &pool;
  ++changes_;
}

void EntityLink::Unlink() {
  entity_ = Entity();
  pool_ = nullptr;
  ++changes_;
}

}  // namespace Platform::Ecs
