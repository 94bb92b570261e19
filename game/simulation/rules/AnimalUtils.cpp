/*
 * Runs the life of an animal pen: bought, built, fed, producing, collected, upgraded and sold. The
 * state sits in a shared AnimalGridData, which the entity's component points to. AddTime moves
 * that state on for both ordinary ticks and the accelerate: generalTimer counts the construction
 * first and each feeding afterwards, while productTimer counts towards the next product. A pen
 * therefore has to be finished before it can be fed, and fed before time yields products. Costs,
 * intervals and capacity come from per-level tables in the configuration.
 */
#include "game/simulation/rules/AnimalUtils.h"

#include <cmath>

#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ItemRules.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

std::shared_ptr<PlayerData> Player() { return PlayerUtils::game()->player; }

// The order matters: the component is read just on a valid entity that has one. A null record
// counts as no animal, so callers can use data unchecked.
bool IsAnimalEntity(const Entity& e) { return e.valid() && e.hasAnimal() && e.animal().data; }

// The joined name, such as "animals.cow.feedCost", tells LevelEntry which table is being read.
int Entry(const AnimalConfigData& config, const std::vector<int>& table, int level, const char* name) {
  return RuleSupport::LevelEntry(table, level, "animals." + config.id + "." + name);
}

void RefreshInfoPanelIfOpen(const Entity& animal) {
  if (UiUtils::Animal::GetCurrentAnimal() == animal) UiUtils::Animal::UpdateInfoPanel();
}

// `reachCounts`: a product timer that reaches the interval exactly makes the
// product (the accelerate hands over exactly the time still needed).
void AddTime(const Entity& animal, float dt, bool reachCounts);

}  // namespace

// Throws ConfigurationError for an unknown id; otherwise the reference points into the loaded
// configuration, not at a copy.
const AnimalConfigData& AnimalUtils::GetAnimalConfig(const std::string& id) {
  const auto& animals = ConfigUtils::config()->animals;
  auto it = animals.find(id);
  if (it == animals.end()) throw ConfigurationError("[Config] Unknown animal id \"" + id + "\".");
  return it->second;
}

// Both timers start at their default of zero, and FeedAnimal refuses the pen until AddTime clears
// isUnderConstruction.
std::shared_ptr<AnimalGridData> AnimalUtils::CreateAnimalData(const std::string& id) {
  auto data = std::make_shared<AnimalGridData>();
  data->id = id;
  data->level = 1;
  data->isUnderConstruction = true;
  return data;
}

// Gives an empty Entity when the record is null or no grid size can be had for its id. The
// component receives the caller's shared record, not a fresh one.
Entity AnimalUtils::CreateAnimalEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<AnimalGridData> data) {
  if (!data) return Entity();
  const auto size = RuleSupport::ConfiguredSize([&] { return GetAnimalConfig(data->id).gridSize; },
                                                "The animal is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntity(pool, ANIMAL_TEMPLATE, cell, *size, [&](Entity& e) { e.AddAnimal(data); });
}

Entity AnimalUtils::CreateAnimalEntityAtRandomPosition(Pool& pool, std::shared_ptr<AnimalGridData> data) {
  if (!data) return Entity();
  const auto size = RuleSupport::ConfiguredSize([&] { return GetAnimalConfig(data->id).gridSize; },
                                                "The animal is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntityAtRandomPosition(pool, ANIMAL_TEMPLATE, *size,
                                                        [&](Entity& e) { e.AddAnimal(data); });
}

// The price is looked up first, so an unknown id is logged and refused before ItemRules::Buy is
// reached. Creating the entity is handed over as a callback, which leaves its timing to Buy.
bool AnimalUtils::BuyAnimal(const std::string& id) {
  int price;
  try {
    price = GetAnimalConfig(id).purchaseCost;
  } catch (const ConfigurationError& e) {
    Platform::Console::LogError(std::string(e.what()) + " Nothing is bought.");
    return false;
  }
  return ItemRules::Buy(
      id, price, [&] { return CreateAnimalEntityAtRandomPosition(RuleSupport::GamePool(), CreateAnimalData(id)); });
}

void AnimalUtils::SellAnimal(const Entity& animal) {
  Entity e = ItemRules::Target(animal, UiUtils::Animal::GetCurrentAnimal(), &Entity::hasAnimal, "AnimalUtils");
  if (!IsAnimalEntity(e)) return;
  auto data = e.animal().data;
  const AnimalConfigData& config = GetAnimalConfig(data->id);
  // The reward depends on the current level, so it is read before the sale is completed.
  int value = Entry(config, config.sellReward, data->level, "sellReward");
  ItemRules::CompleteSale(e, data->id, data->level, value);
}

bool AnimalUtils::IsMergeable(const AnimalGridData& a, const AnimalGridData& b) {
  return ItemRules::IsMergeable(ConfigUtils::config()->animals, a, b);
}

// Raises the level in place and ends the current feeding, dropping the progress towards the next
// product; products already waiting in productAmount stay.
void AnimalUtils::UpgradeAnimal(const Entity& entity) {
  if (!IsAnimalEntity(entity)) return;
  auto data = entity.animal().data;
  const AnimalConfigData& config = GetAnimalConfig(data->id);
  data->level += 1;
  RuleSupport::UpdateVisual(entity);
  data->isActive = false;
  data->productTimer = 0;
  data->generalTimer = 0;
  // A level reached before takes the short way out. With level 3 discovered, going from 2 to 3
  // shows the ads menu, while going from 3 to 4 stores 4 and sends the discovery event.
  if (GetDiscoveredLevel(data->id) >= data->level) {
    MenuManagerPort::ShowAdsRewardMenu();
    return;
  }
  SetDiscoveredLevel(data->id, data->level);
  GameAudio::PlayEffect("cropdiscovered");
  AnalyticsUtils::SendDiscoverEvent(data->id, data->level);
  if (data->level > 1)
    UiUtils::ShowItemDiscoveredPopup(
        RuleSupport::LevelEntry(config.penNames, data->level, "animals." + data->id + ".penNames"),
        AnimalVisualFactory::Instance().GetPreviewSprite(data->id, data->level));
}

int AnimalUtils::GetDiscoveredLevel(const std::string& id) { return ItemRules::DiscoveredLevel(Player()->animals, id); }

void AnimalUtils::SetDiscoveredLevel(const std::string& id, int level) {
  ItemRules::SetDiscoveredLevel(Player()->animals, id, level);
}

AnimalConfigData AnimalUtils::GetUnlockedAnimal(int level) {
  return ItemRules::UnlockedAt(ConfigUtils::config()->animals, level);
}

bool AnimalUtils::IsAnimalUnlocked(const std::string& id) {
  return ItemRules::IsUnlocked(ConfigUtils::config()->animals, id, Player()->xpLevel);
}

// Despite the name, this refreshes the shop list, and just while its animal tab is open.
void AnimalUtils::UpdateAnimationLocks() {
  if (UiUtils::Shop::GetCurrentTab() == "animal") UiUtils::Shop::UpdateShopList("animal");
}

// If several animals give the same product, the first in the map's iteration order wins; nullopt
// means that none does.
std::optional<AnimalConfigData> AnimalUtils::GetProductAnimalConfig(const std::string& productId) {
  for (const auto& [id, animal] : ConfigUtils::config()->animals)
    if (animal.productId == productId) return animal;
  return std::nullopt;
}

void AnimalUtils::FeedAnimal(const Entity& animal) {
  Entity e = ItemRules::Target(animal, UiUtils::Animal::GetCurrentAnimal(), &Entity::hasAnimal, "AnimalUtils");
  if (!IsAnimalEntity(e)) return;
  auto data = e.animal().data;
  const AnimalConfigData& config = GetAnimalConfig(data->id);
  int feedCost = Entry(config, config.feedCost, data->level, "feedCost");
  int productInterval = Entry(config, config.productInterval, data->level, "productInterval");
  int activeInterval = Entry(config, config.activeInterval, data->level, "activeInterval");
  // A pen still being built or fed already would take the feed for nothing.
  if (data->isUnderConstruction || data->isActive) {
    Platform::Console::LogWarning("[AnimalUtils] " + data->id + (data->isUnderConstruction ? " is being built" : " is fed already") +
                                  "; it is not fed.");
    return;
  }
  // Feeding takes its feed as crafting takes its inputs: without it in stock, nothing is made.
  if (ProductUtils::GetNumberOfProduct(config.animalFeed) < feedCost) {
    RuleSupport::ShowInfoPopup("not enough resources");
    return;
  }
  // The timers are not reset here: feeding relies on the end of construction, the end of the last
  // feeding or an upgrade having left generalTimer at zero.
  data->isActive = true;
  RuleSupport::UpdateVisual(e);
  ProductUtils::RemoveProduct(config.animalFeed, feedCost);
  // The event carries the whole products expected from one feeding, by integer division:
  // activeInterval 60 and productInterval 25 give 2. A zero interval reports 0 instead of dividing
  // by it.
  AnalyticsUtils::SendCraftEvent(config.productId, productInterval == 0 ? 0 : activeInterval / productInterval,
                                 config.animalFeed, feedCost);
  if (data->id == "cow")
    GameAudio::PlayEffect("cow_pickedup");
  else if (data->id == "chicken")
    GameAudio::PlayEffect("chicken_pickedup");
}

// In ordinary ticks the product timer has to pass the interval; landing exactly on it makes
// nothing yet.
void AnimalUtils::AddTimeForAnimals(const Entity& animal, float dt) { AddTime(animal, dt, false); }

namespace {
void AddTime(const Entity& animal, float dt, bool reachCounts) {
  if (!IsAnimalEntity(animal)) return;
  auto data = animal.animal().data;
  const AnimalConfigData& config = AnimalUtils::GetAnimalConfig(data->id);
  // The negated comparison turns NaN as well as a negative step into 0.
  if (!(dt > 0.0f)) dt = 0.0f;
  int pi = Entry(config, config.productInterval, data->level, "productInterval");
  int ai = Entry(config, config.activeInterval, data->level, "activeInterval");
  int cap = Entry(config, config.capacity, data->level, "capacity");
  if (data->isUnderConstruction) {
    // Time beyond constructionTime is dropped, since feeding reuses this timer from zero: at 59.5
    // of 60, a step of 1 finishes the pen and leaves 0, not 0.5.
    if (data->generalTimer + dt > static_cast<float>(config.constructionTime)) {
      data->isUnderConstruction = false;
      data->generalTimer = 0;
      if (auto* view = RuleSupport::ViewOf(animal)) view->Ready();
    } else {
      data->generalTimer += dt;
    }
    RefreshInfoPanelIfOpen(animal);
    RuleSupport::UpdateVisual(animal);
    return;
  }
  if (!data->isActive) return;
  // The feeding is charged with the full step, so this has to come before dt is cut down to a
  // remainder below.
  data->generalTimer += dt;
  long long n = 0;
  // With pi 10, productTimer 6 and dt 25.5, the whole 25 gives n = 2 and dt becomes 5 + 0.5; the
  // timer then reaches 11.5, which makes a third product and leaves 1.5.
  if (dt > static_cast<float>(pi)) {
    // Whole intervals of the whole seconds, in 64-bit; the rest of the step carries on.
    if (pi != 0) {
      double whole = std::trunc(static_cast<double>(dt));
      double q = std::floor(whole / pi);
      // Casting a double beyond the range of long long is undefined, hence the bound before the
      // cast.
      n = q > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(q);  // the amount is capped anyway
      dt = static_cast<float>(std::fmod(whole, static_cast<double>(pi)) + (static_cast<double>(dt) - whole));
    }
  }
  float reached = data->productTimer + dt;
  if (reached > static_cast<float>(pi) || (reachCounts && reached == static_cast<float>(pi))) {
    data->productTimer = data->productTimer + dt - static_cast<float>(pi);
    n += 1;
  } else {
    data->productTimer += dt;
  }
  RefreshInfoPanelIfOpen(animal);
  if (n > 0) {
    // The sum is 64-bit because n may be far beyond an int. With 4 waiting, n = 3 and a cap of 5,
    // the pen keeps 5 and the rest is lost.
    long long amount = static_cast<long long>(data->productAmount) + n;
    data->productAmount = static_cast<int>(amount < 0 ? 0 : (amount > cap ? cap : amount));
    RuleSupport::UpdateVisual(animal);
  }
  // Checked after the products are added, so the step that ends a feeding still delivers what it
  // made. Progress towards an unfinished product is lost.
  if (data->generalTimer > static_cast<float>(ai)) {
    data->isActive = false;
    RuleSupport::UpdateVisual(animal);
    data->generalTimer = 0;
    data->productTimer = 0;
  }
}
}  // namespace

// The timers and isActive are left alone, so a fed pen goes on producing. The amount is held in a
// local because the record is cleared before the animation needs it.
void AnimalUtils::CollectProducts(const Entity& animal) {
  if (!IsAnimalEntity(animal)) return;
  auto data = animal.animal().data;
  int amount = data->productAmount;
  if (amount <= 0) return;
  const AnimalConfigData& config = GetAnimalConfig(data->id);
  ProductUtils::AddRemoveProduct(config.productId, amount);
  data->productAmount = 0;
  if (ProductUtils::CurrentHarvestMultiplier() > 1) AnimationUtils::CreateBoostedHarvestEffect(animal);
  RuleSupport::UpdateVisual(animal);
  AnimationUtils::CreateProductCollectionAnimation(animal, config.productId, amount);
  AnimationUtils::CreateHarvestEffect(animal, config.productId);
  if (data->id == "cow")
    GameAudio::PlayEffect("cow_harvest");
  else if (data->id == "chicken")
    GameAudio::PlayEffect("chickeng_harvest");
}

void AnimalUtils::AccelerateAnimal(const Entity& animal) {
  if (!IsAnimalEntity(animal) || animal.isDestroy()) return;
  auto data = animal.animal().data;
  const AnimalConfigData& config = GetAnimalConfig(data->id);
  int pi = Entry(config, config.productInterval, data->level, "productInterval");
  int ai = Entry(config, config.activeInterval, data->level, "activeInterval");
  int cap = Entry(config, config.capacity, data->level, "capacity");
  auto ratio = [](float timer, int whole) { return whole == 0 ? 0.0f : timer / static_cast<float>(whole); };
  // Sent before AddTime, which may clear the flags and the timer the ratio is taken from. A pen
  // neither being built nor fed sends nothing, and AddTime then leaves it unchanged.
  if (data->isUnderConstruction)
    AnalyticsUtils::SendAccelerateEvent(data->id, data->level, 0, ratio(data->generalTimer, config.constructionTime));
  else if (data->isActive)
    AnalyticsUtils::SendAccelerateEvent(config.productId, data->level, 0, ratio(data->generalTimer, ai));
  // The time to finish the product under way, plus a full interval for each further free place.
  // With pi 10, productTimer 4, cap 5 and 2 waiting this is 6 + 2 * 10 = 26; AddTime splits it
  // into 2 whole intervals and 6, and the timer lands exactly on 10 for the third product, filling
  // the pen.
  float dt = (static_cast<float>(pi) - data->productTimer) +
             static_cast<float>(static_cast<long long>(cap) - data->productAmount - 1) * static_cast<float>(pi);
  // A full pen needs no time (a negative step would wind its feeding back);
  // the time handed over is exactly what the last product needs, so reaching
  // the interval counts.
  AddTime(animal, dt < 0.0f ? 0.0f : dt, true);
}

}  // namespace TarvellGames::Sowmere
