#include "platform/ecs/Entity.h"

#include "platform/ecs/EcsError.h"
#include "platform/ecs/Pool.h"

namespace Platform::Ecs {

namespace {
std::string NameOf(const Detail::EntityData* d, int index) {
  if (d && d->pool) {
    const auto& names = d->pool->componentNames();
    if (index >= 0 && static_cast<size_t>(index) < names.size()) return names[static_cast<size_t>(index)];
  }
  return "Index " + std::to_string(index);
}
}  // namespace

int Entity::creationIndex() const { return alive() ? data_->creationIndex : -1; }
int Entity::totalComponents() const { return alive() ? static_cast<int>(data_->components.size()) : 0; }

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
    for (auto* c : data_->components)
      if (c) out.push_back(c);
  return out;
}

std::vector<int> Entity::GetComponentIndices() const {
  std::vector<int> out;
  if (alive())
    for (size_t i = 0; i < data_->components.size(); ++i)
      if (data_->components[i]) out.push_back(static_cast<int>(i));
  return out;
}

void Entity::ThrowMissing(int index, const char* action) const {
  if (!alive())
    throw EntityIsNotEnabledError(std::string("Cannot ") + action + " component " + std::to_string(index) +
                                      " of a destroyed entity!",
                                  "The entity was destroyed; check valid() before using a handle you kept.");
  throw EntityDoesNotHaveComponentError(std::string("Cannot ") + action + " component '" + NameOf(data_, index) +
                                            "' from " + ToString() + "!",
                                        "You should check if an entity has the component before " +
                                            std::string(action == std::string("get") ? "getting" : "removing") +
                                            " it.");
}

Pool& Entity::LivePool(const char* action, int index) const {
  if (!valid())
    throw EntityIsNotEnabledError(std::string("Cannot ") + action + " component '" + NameOf(alive() ? data_ : nullptr, index) +
                                      "' of " + (isNull() ? std::string("no entity") : ToString()) + "!",
                                  "The entity is none, destroyed or being destroyed.");
  Pool& p = *data_->pool;
  p.CheckIndex(index);
  return p;
}

Entity& Entity::AddComponent(int index, IComponent* component) {
  Pool* p = nullptr;
  try {
    p = &LivePool("add", index);
  } catch (...) {
    if (alive()) data_->pool->Release(index, component);
    throw;
  }
  if (!component) throw EcsError("Cannot add a null component to " + ToString() + "!", "");
  auto& slot = data_->components[static_cast<size_t>(index)];
  if (slot) {
    p->Release(index, component);
    throw EntityAlreadyHasComponentError(
        "Cannot add component '" + NameOf(data_, index) + "' to " + ToString() + "!",
        "You should check if an entity already has the component before adding it or use entity.Replace" +
            NameOf(data_, index) + "().");
  }
  slot = component;
  ++data_->filled;
  Entity self = *this;  // this handle may live in a component that a listener releases
  p->ComponentAddedOrRemoved(self, index, component);
  return *this;
}

Entity& Entity::ReplaceComponent(int index, IComponent* component) {
  Pool* p = nullptr;
  try {
    p = &LivePool("replace", index);
  } catch (...) {
    if (alive() && component) data_->pool->Release(index, component);
    throw;
  }
  auto& slot = data_->components[static_cast<size_t>(index)];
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
  auto& slot = data_->components[static_cast<size_t>(index)];
  if (!slot) ThrowMissing(index, "remove");
  IComponent* previous = slot;
  slot = nullptr;
  --data_->filled;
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
  std::string s = "Entity_" + std::to_string(data_->creationIndex) + "(";
  bool first = true;
  for (size_t i = 0; i < data_->components.size(); ++i) {
    if (!data_->components[i]) continue;
    if (!first) s += ", ";
    first = false;
    s += NameOf(data_, static_cast<int>(i));
  }
  return s + ")";
}

}  // namespace Platform::Ecs
