#pragma once
// The rules of animal pens: creating, buying, selling, merging up a level,
// discovery and unlocks; construction, feeding, production over time,
// collecting and accelerating.
#include <memory>
#include <optional>
#include <string>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class AnimalUtils {
 public:
  static inline const std::string ANIMAL_TEMPLATE = "Animal";

  // ConfigurationError for an id the configuration does not define.
  static const AnimalConfigData& GetAnimalConfig(const std::string& id);
  // Level 1, under construction.
  static std::shared_ptr<AnimalGridData> CreateAnimalData(const std::string& id);
  static Entity CreateAnimalEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<AnimalGridData> data);
  static Entity CreateAnimalEntityAtRandomPosition(Pool& pool, std::shared_ptr<AnimalGridData> data);

  static bool BuyAnimal(const std::string& id);
  // Sells the pen (the one open in the animal info menu when none is given);
  // its waiting products go with it.
  static void SellAnimal(const Entity& animal = Entity());

  // Same id and level, neither under construction, both below the top level.
  static bool IsMergeable(const AnimalGridData& a, const AnimalGridData& b);
  static void UpgradeAnimal(const Entity& entity);

  static int GetDiscoveredLevel(const std::string& id);
  static void SetDiscoveredLevel(const std::string& id, int level);
  static AnimalConfigData GetUnlockedAnimal(int level);
  static bool IsAnimalUnlocked(const std::string& id);
  // Rebuilds the shop's animal list while it is the shop's current tab.
  static void UpdateAnimationLocks();
  // The first animal making the product; none when no animal does.
  static std::optional<AnimalConfigData> GetProductAnimalConfig(const std::string& productId);

  // Feeds the pen (the one open in the animal info menu when none is given):
  // a built pen that is not fed, with its feed in stock; otherwise nothing
  // changes (the popup "not enough resources" when the feed is short).
  static void FeedAnimal(const Entity& animal = Entity());
  // Advances construction or production by `dt` seconds.
  static void AddTimeForAnimals(const Entity& animal, float dt);
  static void CollectProducts(const Entity& animal);
  // Adds the time the pen needs to fill up.
  static void AccelerateAnimal(const Entity& animal);
};

}  // namespace TarvellGames::Sowmere
