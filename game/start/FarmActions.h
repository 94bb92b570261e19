#pragma once
// What a driver of the game (the headless host's commands) does to the farm:
// the purchases, harvests, feeds and sales the shop and the item menus offer,
// the order hand-in, the save the game's own saves make, the debug options,
// the tutorial's steps marked done, and where the board's cells and items are
// for the touches that play them. Each action asks the rule the game's own
// screens ask; what the rule refuses comes back as the line to show (empty
// when it went through).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace TarvellGames::Sowmere::FarmActions {

struct Cell {
  int x = 0, y = 0;
};

// Whether the game has a board with its layout.
bool HasBoard();
// The board's size in cells (what the board says when there is none).
Cell BoardSize();

std::string BuyTile(Cell cell);
// kind: "crop" (at `level`), "building", "animal" or "decoration". An item the
// player's level has not opened is refused here, as the shop would not offer
// it; an id the configuration does not know is left to the rule, which names it.
std::string Buy(const std::string& kind, const std::string& id, int level = 1);
// The crop, pen or building there harvested (its products collected).
std::string Harvest(Cell cell);
// The pen there fed (the animal info menu's feed button).
std::string Feed(Cell cell);
std::string Sell(Cell cell);
// False when the order is not active or not ready.
bool CompleteOrder(int id);
// The player and the world together, as the game's own saves write them.
void Save();
// A debug option by its name; a property gives its value. Throws
// std::invalid_argument for a name or value the options refuse.
std::optional<int> Debug(const std::string& name, const std::optional<std::string>& value);
// Marks tutorial steps completed (every step for no ids); the step selected
// goes too, as a tap ends it.
void CompleteTutorialSteps(const std::vector<std::string>& ids);

// A world point on the screen, in pixels (through the main camera).
Platform::Vector2 ScreenPoint(const Platform::Vector3& world);
// The world point of a cell's origin.
Platform::Vector3 CellWorld(Cell cell);
// The middle of the HUD's harvester button on the screen, when it shows one.
std::optional<Platform::Vector2> HarvesterButtonCentre();

// The item on a cell as a finger carries it.
class CarriedItem {
 public:
  explicit CarriedItem(Cell from);
  ~CarriedItem();
  // From the item's origin cell to its centre, which the carried view shows.
  Platform::Vector3 centreOffset() const;
  // Whether a finger carries it now.
  bool carried() const;
  // Where its view rides relative to the finger at a screen point, in world units.
  Platform::Vector3 rideOffset(const Platform::Vector2& finger) const;

 private:
  struct Item;
  std::unique_ptr<Item> item_;
};

}  // namespace TarvellGames::Sowmere::FarmActions
