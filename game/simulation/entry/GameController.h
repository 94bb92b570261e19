#pragma once
// The game module's component: it owns the game's systems (see
// systems/GameSchedule.h), initialises them before the module's first frame,
// runs their execute and cleanup passes every frame and tears them down when
// the module goes. It saves when the application goes to the background and,
// when it comes back, gives every crop, building and animal the time spent
// away (times the player's time boost) and takes it off the running boosts.
// It makes the autosave component on the object "SaveManager".
//
// A pass that throws is logged; the next frame runs again. When the
// initialise pass failed the systems do not run at all (logged once).
#include <cstdint>
#include <memory>

#include "game/simulation/components/GameComponents.h"
#include "game/simulation/world/SaveManager.h"
#include "platform/scene/Scene.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

class GameController : public Platform::Component {
 public:
  // The autosave component (null once its object is gone).
  SaveManager* saveManager() const { return saveManager_.get(); }
  void saveManager(SaveManager* value) { saveManager_ = value ? value->ref<SaveManager>() : Platform::Ref<SaveManager>(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // The feature "Systems" over the game pool, parented to `parent`.
  static std::shared_ptr<Platform::Ecs::Systems> createSystems(Pools& pools, Platform::GameObject& parent);
  // Offline growth of one crop by `timeDiff` seconds; its view redraws.
  static void AddTimeForCrops(const Entity& entity, float timeDiff);

  const std::shared_ptr<Platform::Ecs::Systems>& systems() const { return systems_; }

  // Sums what `now` (a clock or a cycle counter) reads across the execute and
  // cleanup passes as they run in the frame (the host frame bench; off when unset).
  struct PassClock {
    double (*now)() = nullptr;
    double elapsed = 0;
    int64_t passes = 0;
  };
  void passClock(PassClock* clock) { passClock_ = clock; }
  bool running() const { return initialized_; }

 private:
  void Pause();
  void Resume();

  Platform::Ref<SaveManager> saveManager_;
  std::shared_ptr<Platform::Ecs::Systems> systems_;
  bool initialized_ = false;
  PassClock* passClock_ = nullptr;
  bool reportedNotRunning_ = false;
};

}  // namespace TarvellGames::Sowmere
