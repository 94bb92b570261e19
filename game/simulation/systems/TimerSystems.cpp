/*
 * Moves the live board forward by one step per Execute call. Crops, buildings and animals share
 * the step from ScaledGrowthStep, while the two boosts count down by the plain frame time. Crop
 * growth is worked out here in GrowCrop, with CropFrame caching lookups across the loop; buildings
 * and animals are handed to their rule helpers. Initialize must run before Execute in the systems
 * that walk an entity group, because the group is fetched there.
 */
#include "game/simulation/systems/TimerSystems.h"

#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/values/DebugMode.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace TarvellGames::Sowmere {

// A frame of 0.02 seconds with a boost of 2 gives 0.04, or 1.0 in debug mode. The game and its
// player must exist before the first call.
float ScaledGrowthStep() {
  float dt = Platform::Time::deltaTime();
  if (DEBUG_MODE) dt *= 25.0f;
  return dt * static_cast<float>(PlayerUtils::game()->player->permanentTimeBoost);
}

void IncrementTickSystem::Initialize() { pool_->SetTick(0); }

void IncrementTickSystem::Execute() { pool_->ReplaceTick(pool_->tick().value + 1); }

void CropSystem::Initialize() { itemGroup = pool_->GetGroup(GameMatcher::Crop()); }

namespace {

// What a frame of growth reads for every crop, looked up once: the crop
// configuration (on the first crop, as before), the few ids the board holds,
// and the crop the item panel shows. After a rule or the panel ran, each is
// asked again: they may have changed it.
class CropFrame {
 public:
  // Returns null for an unknown id. The result points into the configuration held by crops_, so
  // fetch it again after Forget.
  const CropConfigData* Find(const std::string& id) {
    if (!crops_) crops_ = ConfigUtils::config();
    for (const auto& [known, config] : seen_)
      if (known == id) return config;
    auto it = crops_->crops.find(id);
    if (it == crops_->crops.end()) return nullptr;
    // The stored view and pointer refer to the map's own key and value, not to the caller's
    // string, so they last as long as the configuration does. Once 16 ids are kept, further ones
    // go through the map each time.
    if (seen_.size() < kKept) seen_.push_back({it->first, &it->second});
    return &it->second;
  }
  bool Shown(const Entity& e) {
    if (!shownKnown_) {
      shown_ = UiUtils::Crop::GetCurrentCrop();
      shownKnown_ = true;
    }
    return shown_ == e;
  }
  // A rule or the item panel ran: what it may have changed is asked again.
  void Forget() {
    shownKnown_ = false;
    // The entries point into the configuration, so they are dropped before it is released.
    seen_.clear();
    crops_.reset();
  }

 private:
  static constexpr size_t kKept = 16;
  std::shared_ptr<ConfigData> crops_;
  std::vector<std::pair<std::string_view, const CropConfigData*>> seen_;
  Entity shown_;
  bool shownKnown_ = false;
};

// A per-level entry without the checks' messages; false where the table is
// empty or too short, which the full lookup reports.
bool PlainEntry(const std::vector<int>& table, int level, int& out) {
  if (table.empty() || (level >= 1 && static_cast<size_t>(level) > table.size())) return false;
  // Level 1 reads index 0 and level 3 index 2; a level below 1 also reads the first entry.
  out = table[level < 1 ? 0 : static_cast<size_t>(level - 1)];
  return true;
}

// Past its interval a seed sprouts and a plant with room yields; before that, only the timer
// moves. An entity that is invalid or has no crop record is skipped.
void GrowCrop(const Entity& e, float dt, CropFrame& frame) {
  if (!e.valid() || !e.hasCrop() || !e.crop().data) return;
  CropGridData& data = *e.crop().data;
  int interval = 0, capacity = 0;
  const CropConfigData* found = frame.Find(data.id);
  // A miss here is not yet an error: the full lookup tries again, and if that throws, the crop is
  // logged and gets no growth from this call.
  if (!found || !PlainEntry(found->yieldInterval, data.level, interval) ||
      !PlainEntry(found->capacity, data.level, capacity)) {
    try {
      const CropConfigData& config = CropUtils::GetCropConfig(data.id);
      interval = RuleSupport::LevelEntry(config.yieldInterval, data.level, data.id + ".yieldInterval");
      capacity = RuleSupport::LevelEntry(config.capacity, data.level, data.id + ".capacity");
    } catch (const ConfigurationError& error) {
      Platform::Console::LogError(std::string("[CropSystem] ") + error.what());
      return;
    }
  }
  if (data.timer + dt > static_cast<float>(interval)) {
    // Asked before the rules run, since they may change which crop the panel shows.
    const bool shown = frame.Shown(e);
    // The rules below may replace the crop's record: this one stays alive until they are done.
    const auto held = e.crop().data;
    if (held->level == 1) {
      // One level up, or two with the boost: the same levels 2 and 3 that
      // OfflineGrowth::AddTimeToCrop gives.
      CropUtils::UpgradeCrop(e, held->hasSeedBoost ? 2 : 1);
      // The entity is tested again because the upgrade may have removed it or its crop.
      if (e.valid() && e.hasCrop()) {
        const CropConfigData& config = CropUtils::GetCropConfig(held->id);
        held->fruitAmount = RuleSupport::LevelEntry(config.capacity, held->level, held->id + ".capacity");
        RuleSupport::UpdateVisual(e);
      }
    } else if (held->fruitAmount < capacity) {
      // One yield per call, however many intervals dt spans; OfflineGrowth counts them all.
      CropUtils::CompleteYieldForCrop(e);
    }
    if (shown) UiUtils::Crop::UpdateItemInfoPanel();
    frame.Forget();
  } else if (data.level == 1 || data.fruitAmount < capacity) {
    // A full plant does not get here, so its timer stands still until there is room again.
    data.timer += dt;
    if (frame.Shown(e)) {
      UiUtils::Crop::UpdateItemInfoPanelTimer();
      frame.Forget();
    }
  }
}

}  // namespace

void CropSystem::Execute() {
  const float dt = ScaledGrowthStep();
  // A frame without time, or a NaN step, ends here before any crop is looked at.
  if (!(dt > 0.0f)) return;
  CropFrame frame;
  for (Entity e : itemGroup->GetEntities()) GrowCrop(e, dt, frame);
}

// Uses a cache of its own and takes dt as given, without the permanent time boost.
void CropSystem::AddTime(const Entity& e, float dt) {
  CropFrame frame;
  GrowCrop(e, dt, frame);
}

void BuildingSystem::Initialize() {
  // Only buildings that already have a view are advanced.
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
  // The removal ends the use of the boost reference; the display is refreshed afterwards, so it
  // finds the boost already gone.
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
// The result may be null, so both callers test it before use.
std::shared_ptr<DailyChallengeProvider> Challenges() {
  return Framework::Services::ServiceLocator::Instance().TryGetService<DailyChallengeProvider>();
}
}  // namespace

void DailyChallengeSystem::Initialize() {
  if (auto provider = Challenges()) provider->CreateNewDailyChallenge();
}

void DailyChallengeSystem::Execute() {
  auto provider = Challenges();
  // Expiry is asked only of an existing challenge; without an active one nothing is renewed here.
  if (provider && provider->GetActiveChallenge() && provider->IsActiveChallengeExpired())
    provider->ExpireDailyChallengeAndCreateNew();
}

}  // namespace TarvellGames::Sowmere
