#include "platform/ecs/Entity.h"

#include "platform/ecs/EcsError.h"
#include "platform/ecs/Pool.h"

namespace Platform::Ecs {

namespace {
std::string NameOf(const Pool* pool, int index) {
  if (pool) {
    const auto& names = pool->componentNames();
    if (index >= 0 && static_cast<size_t>(index) < names.size()) return names[static_cast<size_t>(index)];
  }
  return "Index " + std::to_string(index);
}
}  // namespace

int Entity::creationIndex() const { return alive() ? info().creationIndex : -1; }
int Entity::totalComponents() const { return alive() ? static_cast<int>(block().totalComponents) : 0; }

bool Entity::HasComponents(const std::vector<int>& indices) const {
  for (int i : indices)
    if (!HasComponent(i)) return false;
  return alive();
}

bool Entity::HasAnyComponent(const std::vector<int>& indices) const {
  for (int i : indices)
    if (HasComponent(i)) return true;
  return false;
}

std::vector<IComponent*> Entity::GetComponents() const {
  std::vector<IComponent*> out;
  if (alive())
    for (int i = 0; i < totalComponents(); ++i)
      if (IComponent* c = Slot(i)) out.push_back(c);
  return out;
}

std::vector<int> Entity::GetComponentIndices() const {
  std::vector<int> out;
  if (alive())
    for (int i = 0; i < totalComponents(); ++i)
      if (Slot(i)) out.push_back(i);
  return out;
}

void Entity::ThrowMissing(int index, const char* action) const {
  if (!alive())
    throw EntityIsNotEnabledError(std::string("Cannot ") + action + " component " + std::to_string(index) +
                                      " of a destroyed entity!",
                                  "The entity was destroyed; check valid() before using a handle you kept.");
  throw EntityDoesNotHaveComponentError(std::string("Cannot ") + action + " component '" + NameOf(pool(), index) +
                                            "' from " + ToString() + "!",
                                        "You should check if an entity has the component before " +
                                            std::string(action == std::string("get") ? "getting" : "removing") +
                                            " it.");
}

void Entity::ThrowMissingOn(Entity e, int index, const char* action) { e.ThrowMissing(index, action); }

Pool& Entity::LivePool(const char* action, int index) const {
  if (!valid())
    throw EntityIsNotEnabledError(std::string("Cannot ") + action + " component '" + NameOf(pool(), index) +
                                      "' of " + (isNull() ? std::string("no entity") : ToString()) + "!",
                                  "The entity is none, destroyed or being destroyed.");
  Pool& p = *info().pool;
  p.CheckIndex(index);
  return p;
}

Entity& Entity::AddComponent(int index, IComponent* component) {
  Pool* p = nullptr;
  try {
    p = &LivePool("add", index);
  } catch (...) {
    if (alive()) info().pool->Release(index, component);
    throw;
  }
  if (!component) throw EcsError("Cannot add a null component to " + ToString() + "!", "");
  auto& slot = Slot(index);
  if (slot) {
    p->Release(index, component);
    throw EntityAlreadyHasComponentError(
        "Cannot add component '" + NameOf(pool(), index) + "' to " + ToString() + "!",
        "You should check if an entity already has the component before adding it or use entity.Replace" +
            NameOf(pool(), index) + "().");
  }
  slot = component;
  Entity self = *this;  // this handle may live in a component that a listener releases
  p->ComponentAddedOrRemoved(self, index, component);
  return *this;
}

Entity& Entity::ReplaceComponent(int index, IComponent* component) {
  Pool* p = nullptr;
  try {
    p = &LivePool("replace", index);
  } catch (...) {
    if (alive() && component) info().pool->Release(index, component);
    throw;
  }
  auto& slot = Slot(index);
  if (!slot) {
    if (component) AddComponent(index, component);
    return *this;
  }
  if (!component) return RemoveComponent(index);
  IComponent* previous = slot;
  Entity self = *this;
  if (previous == component) {
    p->ComponentReplaced(self, index, previous, component);
    return *this;
  }
  slot = component;
  p->ComponentReplaced(self, index, previous, component);
  p->Release(index, previous);
  return *this;
}

Entity& Entity::RemoveComponent(int index) {
  Pool& p = LivePool("remove", index);
  auto& slot = Slot(index);
  if (!slot) ThrowMissing(index, "remove");
  IComponent* previous = slot;
  slot = nullptr;
  Entity self = *this;
  p.ComponentAddedOrRemoved(self, index, previous);
  p.Release(index, previous);
  return *this;
}

void Entity::RemoveAllComponents() {
  for (int i : GetComponentIndices())
    if (HasComponent(i)) RemoveComponent(i);
}

std::string Entity::ToString() const {
  if (isNull()) return "Entity(none)";
  if (!alive()) return "Entity(destroyed)";
  std::string s = "Entity_" + std::to_string(info().creationIndex) + "(";
  bool first = true;
  for (int i = 0; i < totalComponents(); ++i) {
    if (!Slot(i)) continue;
    if (!first) s += ", ";
    first = false;
    s += NameOf(pool(), i);
  }
  return s + ")";
}

}  // namespace Platform::Ecs
