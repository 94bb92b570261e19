#pragma once
// Looking up widgets by the name of their object, as a host or a test does
// when it presses a button by name.
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Selectable.h"

namespace Platform::UI {

// The enabled buttons of active objects with that exact name, in scene order.
inline std::vector<Button*> ActiveButtonsNamed(const std::string& name) {
  std::vector<Button*> out;
  for (Button* b : Engine::Current().scene().FindObjectsOfType<Button>())
    if (b->gameObject().name() == name) out.push_back(b);
  return out;
}

}  // namespace Platform::UI
