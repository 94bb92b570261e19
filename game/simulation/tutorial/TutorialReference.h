#pragma once
// A UI element the tutorial script can point at, named in the screen layouts.
// The tutorial reference binding stores each one's scene object in the "ui"
// binding context under "tutorialref." + ID, where the tutorial reads it back.
#include <string>

#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

struct TutorialReference {
  std::string ID;
  Platform::Ref<Platform::GameObject> sceneObject;
};

}  // namespace TarvellGames::Sowmere
