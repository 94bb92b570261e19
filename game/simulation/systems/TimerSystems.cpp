#include "game/simulation/systems/TimerSystems.h"

#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/Console.h"
#include "platform/Engine.h"

namespace TarvellGames::Sowmere {

float ScaledGrowthStep() {
  float dt = Platform::Time::deltaTime();
  if (Main::DEBUG_MODE) dt *= 25.0f;
  return dt * static_cast<float>(PlayerUtils::game()->player->permanentTimeBoost);
}

void IncrementTickSystem::Initialize() { pool_->SetTick(0); }

void IncrementTickSystem::Execute() { pool_->ReplaceTick(pool_->tick().value + 1); }

void CropSystem::Initialize() { itemGroup = pool_->GetGroup(GameMatcher::Crop()); }

void CropSystem::Execute() {
  const float dt = ScaledGrowthStep();
  if (!(dt > 0.0f)) return;
  for (Entity e : itemGroup->GetEntities()) AddTime(e, dt);
}

void CropSystem::AddTime(const Entity& e, float dt) {
  if (!e.valid() || !e.hasCrop() || !e.crop().data) return;
  auto data = e.crop().data;
  int interval = 0, capacity = 0;
  try {
    const CropConfigData& config = CropUtils::GetCropConfig(data->id);
    interval = RuleSupport::LevelEntry(config.yieldInterval, data->level, data->id + ".yieldInterval");
    capacity = RuleSupport::LevelEntry(config.capacity, data->level, data->id + ".capacity");
  } catch (const ConfigurationError& error) {
    Platform::Console::LogError(std::string("[CropSystem] ") + error.what());
    return;
  }
  const bool shown = UiUtils::Crop::GetCurrentCrop() == e;
  if (data->timer + dt > static_cast<float>(interval)) {
    if (data->level == 1) {
      CropUtils::UpgradeCrop(e, data->hasSeedBoost ? 2 : 1);
      if (e.valid() && e.hasCrop()) {
        const CropConfigData& config = CropUtils::GetCropConfig(data->id);
        data->fruitAmount = RuleSupport::LevelEntry(config.capacity, data->level, data->id + ".capacity");
        RuleSupport::UpdateVisual(e);
      }
    } else if (data->fruitAmount < capacity) {
      CropUtils::CompleteYieldForCrop(e);
    }
    if (shown) UiUtils::Crop::UpdateItemInfoPanel();
  } else if (data->level == 1 || data->fruitAmount < capacity) {
    data->timer += dt;
    if (shown) UiUtils::Crop::UpdateItemInfoPanelTimer();
  }
}

void BuildingSystem::Initialize() {
  buildingGroup = pool_->GetGroup(Platform::Ecs::Matcher::AllOf({GameMatcher::Building(), GameMatcher::View()}));
}

void BuildingSystem::Execute() {
  const float dt = ScaledGrowthStep();
  if (!(dt > 0.0f)) return;
  for (Entity e : buildingGroup->GetEntities()) BuildingUtils::AddTimeForBuildings(e, dt);
}

void AnimalSystem::Initialize() {
  itemGroup = pool_->GetGroup(Platform::Ecs::Matcher::AllOf({GameMatcher::Animal(), GameMatcher::View()}));
}

void AnimalSystem::Execute() {
  const float dt = ScaledGrowthStep();
  if (!(dt > 0.0f)) return;
  for (Entity e : itemGroup->GetEntities()) AnimalUtils::AddTimeForAnimals(e, dt);
}

void HarvestAccelerateSystem::Execute() {
  const float dt = Platform::Time::deltaTime();
  if (!pool_->hasHarvestAccelerate() || !(dt > 0.0f)) return;
  auto& boost = pool_->harvestAccelerate();
  boost.timer -= dt;
  if (boost.timer <= 0.0f) pool_->RemoveHarvestAccelerate();
  UiUtils::UpdateHarvestAccelerate();
}

void SeedBostSystem::Execute() {
  const float dt = Platform::Time::deltaTime();
  if (!pool_->hasSeedBoost() || PlayerUtils::game()->player->hasPermanentSeedBoost || !(dt > 0.0f)) return;
  auto& boost = pool_->seedBoost();
  boost.timer -= dt;
  if (boost.timer <= 0.0f) pool_->RemoveSeedBoost();
  UiUtils::UpdateSeedBoost();
}

namespace {
std::shared_ptr<DailyChallengeProvider> Challenges() {
  return Framework::Services::ServiceLocator::Instance().TryGetService<DailyChallengeProvider>();
}
}  // namespace

void DailyChallengeSystem::Initialize() {
  if (auto provider = Challenges()) provider->CreateNewDailyChallenge();
}

void DailyChallengeSystem::Execute() {
  auto provider = Challenges();
  if (provider && provider->GetActiveChallenge() && provider->IsActiveChallengeExpired())
    provider->ExpireDailyChallengeAndCreateNew();
}

}  // namespace TarvellGames::Sowmere
