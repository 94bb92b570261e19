#pragma once
// Time spent away applied to one saved record in a single step: the world
// set-up at start and the resume from the background use these. Unlike the
// per-frame growth, the part of an interval left over is kept.
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class OfflineGrowth {
 public:
  // A seed past its first interval sprouts to level 2 (3 with its seed
  // boost), full; a plant yields once per whole interval up to its capacity
  // and keeps the rest of the interval unless it is full; otherwise the time
  // is added. Configuration lookups may raise ConfigurationError.
  static void AddTimeToCrop(CropGridData& crop, float seconds);
  // Records saved before buildings had levels become level 1 with their
  // active recipe ready; then construction, or whole units of the active recipe.
  static void AddTimeToBuilding(BuildingGridData& building, float seconds);
  // Construction, or the products of an active (fed) animal, counted with the
  // remainder of the product timer kept; the feeding ends after its interval.
  static void AddTimeToAnimal(AnimalGridData& animal, float seconds);

  // Seconds between a save and now, measured between UTC instants; never
  // below 0 (a clock set back counts as no time away).
  static double SecondsSince(const Platform::DateTime& savedTime);
};

}  // namespace TarvellGames::Sowmere
