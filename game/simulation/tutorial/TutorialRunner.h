#pragma once
// Advances a tutorial controller once per frame (what the game's entry point
// does from its own frame step).
#include <memory>

#include "game/simulation/tutorial/TutorialController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

class TutorialRunner : public Platform::Component {
 public:
  std::shared_ptr<TutorialController> controller;
  void Update() override {
    if (controller) controller->Update(Platform::Time::deltaTime());
  }
};

}  // namespace TarvellGames::Sowmere
