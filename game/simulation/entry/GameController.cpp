/*
 * Carries the game from start to teardown and settles the time spent in the background. Awake
 * makes the save manager, Start builds and initialises the systems, and initialized_ then lets
 * Update run them. Pause and Resume work as a pair through the session data: Pause marks the
 * session as resumable, and Resume does nothing without that mark. Failures in saving, frame
 * passes, crop growth and teardown are logged, so the steps after them still run.
 */
#include "game/simulation/entry/GameController.h"

#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/systems/InitializeGameSystem.h"
#include "game/simulation/systems/OfflineGrowth.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/core/Task.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

namespace {

// The type is taken by value because the coroutine outlives the call that started it. By the next
// frame Resume has finished, so the event goes out after InitSessionData has run.
Platform::Task SendStartEventNextFrame(std::string type) {
  co_await Platform::NextFrame();
  AnalyticsUtils::SendStartEvent(type);
}

// Catches only what derives from std::exception; anything else passes through to the caller.
template <class F>
void Logged(const char* what, F f) {
  try {
    f();
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("[GameController] ") + what + " failed: " + e.what());
  }
}

}  // namespace

std::shared_ptr<Platform::Ecs::Systems> GameController::createSystems(Pools& pools, Platform::GameObject& parent) {
  return GameSchedule::CreateSystems(pools, parent);
}

void GameController::Awake() {
  auto& object = Platform::GameObject::Create(SaveManager::OBJECT_NAME);
  saveManager(&object.AddComponent<SaveManager>());
}

void GameController::Start() {
  auto& pools = Pools::sharedInstance();
  // Leaving here keeps initialized_ false, so Update does nothing but report it once.
  if (!pools.game) {
    Platform::Console::LogError("[GameController] There is no game pool: the game's systems do not run.");
    return;
  }
  systems_ = createSystems(pools, gameObject());
  // Not wrapped in Logged: when it throws, initialized_ stays false and Update never runs
  // half-initialised systems, yet systems_ is set, so OnDestroy still tears them down.
  systems_->Initialize();
  initialized_ = true;
}

void GameController::Update() {
  if (!initialized_) {
    if (!reportedNotRunning_) {
      reportedNotRunning_ = true;
      Platform::Console::LogError("[GameController] The game's systems were not initialised; they do not run.");
    }
    return;
  }
  SessionUtils::IncreaseDuration(Platform::Time::deltaTime());
  // The pointer is copied so that the start and the end of a pass are read from the same clock,
  // even if passClock is called during it.
  PassClock* clock = passClock_;
  const double start = clock ? clock->now() : 0.0;
  // A system that throws ends this frame's pass; the next frame runs again.
  Logged("A frame of the game's systems", [this] {
    // When Execute throws, Cleanup is skipped for that frame too. The clock below still counts the
    // pass.
    systems_->Execute();
    systems_->Cleanup();
  });
  if (clock) {
    clock->elapsed += clock->now() - start;
    ++clock->passes;
  }
}

void GameController::OnApplicationPause(bool paused) {
  if (paused) Pause();
  else Resume();
}

void GameController::Pause() {
  // The save comes first and does not depend on a session; if it fails, the end event is still
  // sent.
  Logged("Saving the player and the world", [] { SaveManager::SavePlayerAndWorld(); });
  auto session = SessionUtils::sessionData();
  if (!session) return;
  // Only these two end types make the session resumable here. A pause with another type sends no
  // end event and does not set the mark.
  if (session->endGameType == "endg" || session->endGameType == "rewarded") {
    AnalyticsUtils::SendEndEvent(session->endGameType);
    session->canResumeFromBackground = true;
  }
}

void GameController::Resume() {
  auto session = SessionUtils::sessionData();
  if (!session || !session->canResumeFromBackground) return;
  // Copied now because InitSessionData renews the session at the end of this method.
  const std::string type = session->endGameType;
  if (type == "endg") {
    if (auto db = RuleSupport::GetDB())
      Framework::Services::Database::WriteDurably("The game index", [&] {
        // Only a finished game moves the index on, for example from 4 to 5, and a missing key
        // counts as 0. Coming back from "rewarded" keeps the index.
        db->SetInt(InitializeGameSystem::GAME_INDEX_KEY, db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0) + 1, true);
      });
    AdManagerPort::OnNewSession();
  }
  StartTask(SendStartEventNextFrame(type == "endg" ? "newg" : "from_rewarded"));

  auto game = PlayerUtils::game();
  // Without a world the time away is 0, and the steps below run with nothing to add. Otherwise 120
  // seconds away with a boost of 2 give 240.
  const double away = game->world ? OfflineGrowth::SecondsSince(game->world->savedTime) : 0.0;
  const int boost = game->player->permanentTimeBoost;
  const float timeDiff = static_cast<float>(away) * static_cast<float>(boost);

  Pool& pool = RuleSupport::GamePool();
  using Platform::Ecs::Matcher;
  // The three lists are taken before any time is added, so an entity may have changed by its turn;
  // AddTimeForCrops checks for that.
  const auto crops = pool.GetGroup(Matcher::AllOf({GameMatcher::Crop(), GameMatcher::View()}))->GetEntities();
  const auto buildings = pool.GetGroup(Matcher::AllOf({GameMatcher::Building(), GameMatcher::View()}))->GetEntities();
  const auto animals = pool.GetGroup(Matcher::AllOf({GameMatcher::Animal(), GameMatcher::View()}))->GetEntities();
  Platform::Console::Log("Game continue with: " + Platform::NumberText::General(timeDiff) +
                         " extra seconds (Time Boost: " + std::to_string(boost) + ")");
  for (Entity e : crops) AddTimeForCrops(e, timeDiff);
  for (Entity e : buildings) BuildingUtils::AddTimeForBuildings(e, timeDiff);
  for (Entity e : animals) AnimalUtils::AddTimeForAnimals(e, timeDiff);
  // The result is not held at zero: 30 seconds left minus 240 passes on -210.
  if (pool.hasHarvestAccelerate()) pool.ReplaceHarvestAccelerate(pool.harvestAccelerate().timer - timeDiff);
  if (pool.hasSeedBoost()) pool.ReplaceSeedBoost(pool.seedBoost().timer - timeDiff);

  if (TutorialMilestones::Reached(TutorialStep::Order1)) UiUtils::UpdateContext();
  // Comes last, since the end type and the resumable mark were needed above.
  SessionUtils::InitSessionData();
}

void GameController::AddTimeForCrops(const Entity& entity, float timeDiff) {
  if (!entity.valid() || !entity.hasCrop() || !entity.crop().data) return;
  auto data = entity.crop().data;
  // A failure is logged for this crop alone; its view is still updated and the loop in Resume goes
  // on to the next crop.
  Logged(("The time away of the crop \"" + data->id + "\"").c_str(),
         [&] { OfflineGrowth::AddTimeToCrop(*data, timeDiff); });
  RuleSupport::UpdateVisual(entity);
}

void GameController::OnDestroy() {
  // At the application's end the entry saved on the quit notice and the store is gone.
  if (RuleSupport::GetDB()) {
    // Saving comes before the teardown, while the pool still holds the world. Without the
    // manager's object the static save is used.
    if (auto* manager = saveManager()) manager->Save();
    else SaveManager::SaveGame();
  }
  if (systems_) {
    Logged("Tearing the game's systems down", [this] { systems_->TearDown(); });
  }
  // Tweens end before the pool is reset, so none runs on against entities that are gone. The
  // reactive systems are cleared before the reset for the same reason.
  Platform::Tweens::KillAll(true);
  if (systems_) systems_->ClearReactiveSystems();
  if (auto& game = Pools::sharedInstance().game) {
    game->Reset();
    game->ClearComponentPools();
  }
  // The manager sits on its own object, which does not go with this one, so it is destroyed here,
  // after its last use.
  if (auto* manager = saveManager()) Platform::GameObject::Destroy(&manager->gameObject());
  initialized_ = false;
}

}  // namespace TarvellGames::Sowmere
