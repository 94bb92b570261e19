/*
 * Brings one saved crop, building or animal record up to date after time away, in one arithmetic
 * step instead of frame by frame. Each AddTimeTo method adds the seconds to a timer stored in the
 * record and compares the sum with an interval from the configuration or the recipe. Once that is
 * passed, whole intervals become fruit or products and the remainder goes back into the timer. The
 * methods are static and keep nothing between calls, so all progress lives in the record passed
 * in.
 */
#include "game/simulation/systems/OfflineGrowth.h"

#include <algorithm>
#include <cmath>

#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

// A whole count from a float quotient, saturated into [0, limit].
long long WholeCount(double quotient, long long limit) {
  // Negated so that NaN also gives 0.
  if (!(quotient > 0)) return 0;
  // The limit is tested before the cast, since converting a double too large for long long is
  // undefined.
  if (quotient >= static_cast<double>(limit)) return limit;
  return static_cast<long long>(std::trunc(quotient));
}

// Clamps in 64 bits before narrowing, so a sum beyond the int range cannot wrap; lo must not
// exceed hi.
int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

}  // namespace

void OfflineGrowth::AddTimeToCrop(CropGridData& crop, float seconds) {
  const CropConfigData& config = CropUtils::GetCropConfig(crop.id);
  const float a = crop.timer + seconds;
  const int interval = RuleSupport::LevelEntry(config.yieldInterval, crop.level, crop.id + ".yieldInterval");
  // Strictly greater: a timer that lands exactly on the interval waits for more time.
  if (!(a > static_cast<float>(interval))) {
    crop.timer = a;
    return;
  }
  if (crop.level == 1) {
    crop.level = crop.hasSeedBoost ? 3 : 2;
    crop.fruitAmount = RuleSupport::LevelEntry(config.capacity, crop.level, crop.id + ".capacity");
    // Time beyond the sprouting is dropped, not carried into the first yield.
    crop.timer = 0;
    return;
  }
  const int yield = RuleSupport::LevelEntry(config.yield, crop.level, crop.id + ".yield");
  const int capacity = RuleSupport::LevelEntry(config.capacity, crop.level, crop.id + ".capacity");
  if (interval <= 0) {
    // No interval: every yield is due at once.
    crop.fruitAmount = std::max(capacity, 0);
    crop.timer = 0;
    return;
  }
  const float rest = a - static_cast<float>(interval);
  // More whole intervals than the capacity can take change nothing further.
  const long long extra = WholeCount(static_cast<double>(rest / static_cast<float>(interval)), 1LL << 31);
  // One yield for the interval just passed plus the extra ones: with interval 60, timer 50 and 200
  // seconds, rest is 190 and extra 3, so four yields are added and the timer becomes 10. With
  // extra at most 2^31, the product with an int yield fits in 64 bits.
  const long long fruit = static_cast<long long>(yield) * (1 + extra) + crop.fruitAmount;
  crop.fruitAmount = Clamp(fruit, 0, std::max(capacity, 0));
  crop.timer = crop.fruitAmount == capacity ? 0.0f : std::fmod(rest, static_cast<float>(interval));
}

void OfflineGrowth::AddTimeToBuilding(BuildingGridData& building, float seconds) {
  if (building.level == 0) {
    Platform::Console::Log("MIGRATE");
    building.level = 1;
    if (building.activeRecipe) {
      building.timer = 0;
      // The recipe is handed over and its amount read before activeRecipe is cleared below.
      building.readyRecipe = building.activeRecipe;
      building.readyAmount =
          building.activeRecipe->outputAmount.empty() ? 0 : building.activeRecipe->outputAmount.front();
      building.activeRecipe = nullptr;
      building.activeAmount = 0;
    }
  }
  if (building.isUnderConstruction) {
    const int construction = BuildingUtils::GetBuildingConfig(building.id).constructionTime;
    if (building.timer + seconds > static_cast<float>(construction)) {
      building.isUnderConstruction = false;
      // Seconds past the end of construction do not go into production.
      building.timer = 0;
    } else {
      building.timer += seconds;
    }
    return;
  }
  if (!building.activeRecipe || building.activeAmount < 1) return;
  const float total = building.timer + seconds;
  const int required = building.activeRecipe->requiredTime;
  if (!(total > static_cast<float>(required))) {
    building.timer = total;
    return;
  }
  // Finished units are capped by the queued ones: with 60 required, timer 30, 100 seconds and 5
  // active, total is 130, so 2 units become ready and the timer keeps 10. A required time of 0
  // finishes them all without dividing.
  const long long units = required <= 0 ? building.activeAmount
                                        : WholeCount(static_cast<double>(total / static_cast<float>(required)),
                                                     building.activeAmount);
  // Units only move from active to ready, so neither count may exceed the sum taken before the
  // move.
  const long long sum = static_cast<long long>(building.activeAmount) + building.readyAmount;
  const int upper = Clamp(sum, 0, 2147483647);
  building.activeAmount = Clamp(building.activeAmount - units, 0, upper);
  building.readyAmount = Clamp(building.readyAmount + units, 0, upper);
  building.readyRecipe = building.activeRecipe;
  building.timer = required <= 0 ? 0.0f : std::fmod(total, static_cast<float>(required));
  // With nothing left to make, the leftover time goes too; readyRecipe still names the finished
  // goods.
  if (building.activeAmount <= 0) {
    building.activeRecipe = nullptr;
    building.timer = 0;
  }
}

void OfflineGrowth::AddTimeToAnimal(AnimalGridData& animal, float seconds) {
  const AnimalConfigData& config = AnimalUtils::GetAnimalConfig(animal.id);
  if (animal.isUnderConstruction) {
    if (animal.generalTimer + seconds > static_cast<float>(config.constructionTime)) {
      animal.isUnderConstruction = false;
      animal.generalTimer = 0;
    } else {
      animal.generalTimer += seconds;
    }
    return;
  }
  if (!animal.isActive) return;
  const int p = RuleSupport::LevelEntry(config.productInterval, animal.level, animal.id + ".productInterval");
  const int act = RuleSupport::LevelEntry(config.activeInterval, animal.level, animal.id + ".activeInterval");
  const int cap = RuleSupport::LevelEntry(config.capacity, animal.level, animal.id + ".capacity");
  animal.generalTimer += seconds;
  long long count = 0;
  float rest = seconds;
  if (p > 0 && static_cast<float>(p) < seconds) {
    // Whole intervals are split off first, then the rest joins the timer: with p 60, productTimer
    // 40 and 150 seconds, count is 2 and rest 30; 70 passes 60, which gives a third product and a
    // timer of 10.
    count = WholeCount(std::trunc(static_cast<double>(seconds)), 1LL << 40) / p;
    rest = seconds - static_cast<float>(count) * static_cast<float>(p);
  }
  if (rest + animal.productTimer > static_cast<float>(p)) {
    // The part of the interval beyond the product counts toward the next one.
    animal.productTimer = animal.productTimer + rest - static_cast<float>(p);
    count += 1;
  } else {
    animal.productTimer += rest;
  }
  if (count >= 1) animal.productAmount = Clamp(static_cast<long long>(animal.productAmount) + count, 0, std::max(cap, 0));
  if (animal.generalTimer > static_cast<float>(act)) {
    animal.isActive = false;
    animal.productTimer = 0;
    animal.generalTimer = 0;
  }
}

double OfflineGrowth::SecondsSince(const Platform::DateTime& savedTime) {
  // A world without a save time (ticks 0) has no time away to give.
  if (savedTime.ticks() == 0) return 0.0;
  const double away = (Platform::DateTime::UtcNow() - savedTime.ToUniversalTime()).TotalSeconds();
  return away > 0.0 ? away : 0.0;
}

}  // namespace TarvellGames::Sowmere
