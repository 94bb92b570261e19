/*
 * Turns cells, ids and names into calls on the game's rules and hands back a line of text when
 * something is refused here. Most actions look the board up afresh, find the tile or item on the
 * cell and pass it to the rule class of its kind. An empty line means the call was handed on, not
 * that its effect was checked. The functions keep no state of their own between calls; only
 * CarriedItem holds on to an entity. BoardSize and CellWorld read the layout without a test, so
 * HasBoard should be asked first.
 */
#include "game/start/FarmActions.h"

#include <climits>

#include "framework/core/services/ServiceLocator.h"
#include "game/presentation/input/InputController.h"
#include "game/simulation/entry/DebugOptions.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "game/simulation/tutorial/TutorialRunner.h"
#include "game/simulation/world/SaveManager.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Sowmere::FarmActions {

namespace {

// Looked up on each call and not cached, so a replaced pool or board is picked up. Without a pool
// the result is an invalid entity, which HasBoard tests for.
Entity Board() {
  auto& pool = Pools::sharedInstance().game;
  return pool ? RuleSupport::GridEntityOf(*pool) : Entity();
}

IntVector2 At(Cell c) { return IntVector2(c.x, c.y); }

std::string CellText(Cell c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// Living items only: a sold item stays in the pool, flagged, until it is cleaned up.
bool Alive(const Entity& e) { return e.valid() && !e.isDestroy(); }

// "<kind> <id> is locked until <level>" when the rule says the player's level
// has not opened it; empty for an open item and for an id the configuration
// does not know.
template <class Items, class Open, class UnlockLevel>
std::string Lock(const char* kind, const Items& items, const std::string& id, Open open, UnlockLevel unlockLevel) {
  // The lookup comes before open(id), so an unknown id is never put to the unlock test. It yields
  // an empty line and so reaches the buying rule. A closed "cow" with unlock level 7 gives "animal
  // cow is locked until level 7".
  auto it = items.find(id);
  if (it == items.end() || open(id)) return {};
  return std::string(kind) + " " + id + " is locked until level " + std::to_string(unlockLevel(it->second));
}

// Used for the text only; IsCropInStock decides whether the crop is open. A crop without stock
// levels has no first entry to read, so INT_MAX stands in for "no level opens it".
int CropStockLevel(const CropConfigData& c) { return c.stockLevel.empty() ? INT_MAX : c.stockLevel[0]; }
template <class Config>
int UnlockLevel(const Config& c) {
  return c.unlockLevel;
}

}  // namespace

bool HasBoard() {
  // Validity is tested first because a component can only be asked of a live entity; the board
  // also counts as missing until its layout is attached.
  const Entity board = Board();
  return board.valid() && board.hasGridConfig();
}

Cell BoardSize() {
  const auto& n = Board().gridConfig().gridSize;
  return Cell{n.x, n.y};
}

std::string BuyTile(Cell cell) {
  // The rule passes over a tile it does not sell without a word; the driver is told.
  auto tile = GridUtils::TileAt(Board(), At(cell));
  // The null test must stay first, as the other two read the tile. A missing tile and a locked one
  // get the same "not for sale" line.
  if (!tile || tile->isBought || !tile->isUnlocked)
    return "tile " + CellText(cell) + (tile && tile->isBought ? " is bought already" : " is not for sale");
  GridUtils::PurchaseTile(Board().grid().tiles.at(cell.x, cell.y));
  return {};
}

// The kind picks the table, the unlock test and the purchase together, so a new kind needs all
// three. The purchase runs only when Lock returned an empty line, and `level` matters to crops
// alone.
std::string Buy(const std::string& kind, const std::string& id, int level) {
  const auto& config = *ConfigUtils::config();
  std::string locked;
  if (kind == "crop") {
    locked = Lock("crop", config.crops, id, CropUtils::IsCropInStock, CropStockLevel);
    if (locked.empty()) CropUtils::BuyCrop(id, level, true);
  } else if (kind == "building") {
    locked = Lock("building", config.buildings, id, BuildingUtils::IsBuildingUnlocked,
                  UnlockLevel<BuildingConfigData>);
    if (locked.empty()) BuildingUtils::BuyBuilding(id);
  } else if (kind == "animal") {
    locked = Lock("animal", config.animals, id, AnimalUtils::IsAnimalUnlocked, UnlockLevel<AnimalConfigData>);
    if (locked.empty()) AnimalUtils::BuyAnimal(id);
  } else if (kind == "decoration") {
    locked = Lock("decoration", config.decoration, id, DecorationUtils::IsDecorationUnlocked,
                  UnlockLevel<DecorationConfigData>);
    if (locked.empty()) DecorationUtils::BuyDecoration(id);
  }
  return locked;
}

namespace {
// The item on a cell, or the line saying there is none.
Entity ItemOn(Cell cell, std::string& refusal) {
  // `refusal` is written only on failure, and the invalid entity returned with it is the callers'
  // signal to pass the line on. An item already flagged as destroyed counts as nothing there.
  Entity item = GridUtils::ItemAt(Board(), At(cell));
  if (!Alive(item)) refusal = "nothing at " + CellText(cell);
  return Alive(item) ? item : Entity();
}
}  // namespace

std::string Harvest(Cell cell) {
  std::string refusal;
  Entity item = ItemOn(cell, refusal);
  if (!item.valid()) return refusal;
  // The first matching component decides the rule, so an item is handled once. A decoration has
  // nothing to collect and is passed over.
  if (item.hasCrop()) CropUtils::HarvestCrop(item);
  else if (item.hasAnimal()) AnimalUtils::CollectProducts(item);
  else if (item.hasBuilding()) BuildingUtils::CollectProducts(item);
  return {};
}

std::string Feed(Cell cell) {
  std::string refusal;
  Entity item = ItemOn(cell, refusal);
  if (!item.valid()) return refusal;
  // Unlike Harvest, this has one kind to serve, so any other item is answered with a refusal.
  if (!item.hasAnimal()) return "no pen at " + CellText(cell);
  AnimalUtils::FeedAnimal(item);
  return {};
}

std::string Sell(Cell cell) {
  std::string refusal;
  Entity item = ItemOn(cell, refusal);
  if (!item.valid()) return refusal;
  // Decorations are included here, as they can be sold though not harvested. Selling the same cell
  // again before the cleanup runs is refused by ItemOn, since the sold item is still there but
  // flagged.
  if (item.hasCrop()) CropUtils::SellCrop(item, true);
  else if (item.hasAnimal()) AnimalUtils::SellAnimal(item);
  else if (item.hasBuilding()) BuildingUtils::SellBuilding(item);
  else if (item.hasDecoration()) DecorationUtils::SellDecoration(item);
  return {};
}

bool CompleteOrder(int id) {
  auto orders = Framework::Services::ServiceLocator::Instance().TryGetService<OrderProvider>();
  // False also covers the time before an order provider is registered.
  return orders && orders->tryCompleteQuest(id);
}

void Save() { SaveManager::SavePlayerAndWorld(); }

std::optional<int> Debug(const std::string& name, const std::optional<std::string>& value) {
  return DebugOptions::Current().Call(name, value);
}

// Works in two stages: the loop sets the completed flags, then the selected step is ended if its
// flag is set. The order matters, because the second stage reads what the first wrote. Nothing is
// saved here.
void CompleteTutorialSteps(const std::vector<std::string>& ids) {
  auto player = PlayerUtils::game()->player;
  for (const auto& step : ConfigUtils::config()->tutorials) {
    if (!step) continue;
    // Starts true for an empty list, so every step is taken. With ids "a" and "c", steps a and c
    // are marked and b is skipped; an id that matches no step has no effect.
    bool named = ids.empty();
    for (const auto& a : ids) named = named || a == step->id;
    if (!named) continue;
    step->isCompleted = true;
    // The flag goes into the player's record as well as onto the configured step; without a player
    // only the step carries it.
    if (player) player->tutorialData[step->id] = true;
  }
  // The step that was selected goes too: one waiting for its delay never
  // shows, and one on screen ends as a tap ends it, so a step that paused
  // the game lets it run again.
  const auto& tutorial = Main::tutorialController();
  // A selected step that is not completed is left waiting or showing as it was.
  if (!tutorial || !tutorial->activeTutorial || !tutorial->activeTutorial->isCompleted) return;
  // A step that is running but has no overlay enters neither branch and is left alone.
  if (auto* panel = tutorial->overlay()) {
    // Which event the step waits for is not asked, so all four kinds of tap are raised in turn.
    panel->OnClickOther.Invoke();
    panel->OnClickHighlight.Invoke();
    panel->OnButtonClick.Invoke();
    panel->OnFingerDown.Invoke();
  } else if (!tutorial->isRunning) {
    // Its delay never ends now, so the input it blocked is let go here.
    tutorial->activeTutorial = nullptr;
    if (tutorial->inputDisabler) tutorial->inputDisabler(false);
  }
}

// Without a main camera the world x and y are returned unchanged; with one, the depth is dropped.
Platform::Vector2 ScreenPoint(const Platform::Vector3& world) {
  auto* cam = Platform::Camera::main();
  if (!cam) return Platform::Vector2(world.x, world.y);
  const Platform::Vector3 s = cam->WorldToScreenPoint(world);
  return Platform::Vector2(s.x, s.y);
}

Platform::Vector3 CellWorld(Cell cell) { return GridUtils::GetWorldGridPosition(Board().gridConfig(), At(cell)); }

std::optional<Platform::Vector2> HarvesterButtonCentre() {
  HarvesterButton* button = nullptr;
  // Inactive buttons are skipped, and with several active ones the last found wins. If none is
  // active, the result is empty.
  for (auto* b : Platform::Engine::Current().scene().FindObjectsOfType<HarvesterButton>())
    if (b->gameObject().activeInHierarchy()) button = b;
  auto* rt = button ? button->gameObject().GetComponent<Platform::UI::RectTransform>() : nullptr;
  if (!rt) return std::nullopt;
  Platform::Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Corners 0 and 2 are opposite, so their midpoint is the centre: (100, 40) and (180, 100) give
  // (140, 70). They are used as pixels without ScreenPoint, which relies on the HUD being laid out
  // in screen units.
  return Platform::Vector2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
}

// Defined here so that the header can do without the Entity type.
struct CarriedItem::Item {
  Entity entity;
};

// The item is looked up once, so the object keeps following the same entity after it leaves the
// cell. An empty cell is accepted, and carried() is then false.
CarriedItem::CarriedItem(Cell from) : item_(std::make_unique<Item>()) {
  item_->entity = GridUtils::ItemAt(Board(), At(from));
}

// Has to be defined after Item is complete, because unique_ptr needs the full type to delete it.
CarriedItem::~CarriedItem() = default;

// Both points are local to the board, so its own position cancels out of the difference. An origin
// at (3, 1) with its centre at (3, 2) gives (0, 1); a missing item gives zero.
Platform::Vector3 CarriedItem::centreOffset() const {
  const Entity& item = item_->entity;
  if (!item.valid() || !item.hasGridElement()) return Platform::Vector3();
  const Entity board = Board();
  return GridUtils::GetLocalCenterOfNodes(board.gridConfig(), item.gridElement().origin, item.gridElement().size) -
         GridUtils::GetLocalGridPosition(board.gridConfig(), item.gridElement().origin);
}

bool CarriedItem::carried() const { return item_->entity.valid() && item_->entity.isSelected(); }

// Call this while carried() is true, since the entity is not tested here. A finger at world (2, 1)
// and a view at (2.5, 3) give (0.5, 2). Depth is set to zero because the two points need not share
// one.
Platform::Vector3 CarriedItem::rideOffset(const Platform::Vector2& finger) const {
  auto* cam = Platform::Camera::main();
  if (!cam) return Platform::Vector3();
  const Platform::Vector3 f = cam->ScreenToWorldPoint(Platform::Vector3(finger.x, finger.y, 0));
  const Platform::Vector3 v = RuleSupport::ViewPositionOf(item_->entity);
  return Platform::Vector3(v.x - f.x, v.y - f.y, 0);
}

}  // namespace TarvellGames::Sowmere::FarmActions
