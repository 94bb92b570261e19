/*
 * Whole-entity queries built on the per-id slot test of the handle. The has-queries stop at the
 * first id that decides them, while the collecting ones scan every slot in id order and give an
 * empty list for a dead handle.
 */
#include "platform/ecs/Entity.h"

#include "platform/ecs/EcsError.h"

namespace Platform::Ecs {

int Entity::creationIndex() const { return alive() ? info().creationIndex : -1; }
int Entity::totalComponents() const { return alive() ? static_cast<int>(block().totalComponents) : 0; }

bool Entity::HasComponents(const std::vector<int>& indices) const {
  for (int i : indices)
    if (!HasComponent(i)) return false;
  // Reached with an empty id list too, where only being alive decides.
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

void Entity::RemoveAllComponents() {
  // The ids are listed before the first removal, and each slot is tested again because listeners
  // of one removal may have emptied a later one.
  for (int i : GetComponentIndices())
    if (HasComponent(i)) RemoveComponent(i);
}

}  // namespace Platform::Ecs
