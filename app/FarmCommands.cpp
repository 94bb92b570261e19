// The farm's script commands and state sections: each command calls one rule;
// what the rule refuses shows as its own console line and popup text.
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Farm.h"
#include "app/Host.h"
#include "app/Script.h"
#include "game/presentation/menus/Menu.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/world/SaveManager.h"
#include "game/simulation/entry/DebugOptions.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/world/WorldUtils.h"

namespace Sowmere::Host {

namespace Sim = TarvellGames::Sowmere;
using nlohmann::ordered_json;

namespace {

constexpr size_t kListedItems = 8;

// A cell of the board from two arguments.
Sim::IntVector2 CellArg(const ScriptLine& line, size_t index, const Sim::Entity& board) {
  const auto& size = board.gridConfig().gridSize;
  return Sim::IntVector2(IntArg(line, index, 0, size.x - 1), IntArg(line, index + 1, 0, size.y - 1));
}

std::string CellText(const Sim::IntVector2& c) {
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

// Living items only: a sold item stays in the pool, flagged, until it is cleaned up.
bool Alive(const Sim::Entity& e) { return e.valid() && !e.isDestroy(); }

int CountAlive(const Platform::Ecs::Matcher& matcher) {
  int n = 0;
  for (Sim::Entity e : Sim::RuleSupport::GamePool().GetGroup(matcher)->GetEntities())
    if (Alive(e)) ++n;
  return n;
}

ordered_json Describe(const Sim::Entity& e) {
  ordered_json j;
  if (e.hasCrop()) {
    j = {{"kind", "crop"}, {"id", e.crop().data->id}, {"level", e.crop().data->level},
         {"fruit", e.crop().data->fruitAmount}};
  } else if (e.hasUnidentifiedCrop()) {
    j = {{"kind", "seed"}, {"id", e.unidentifiedCrop().data->id}, {"level", e.unidentifiedCrop().data->level}};
  } else if (e.hasAnimal()) {
    j = {{"kind", "animal"}, {"id", e.animal().data->id}, {"level", e.animal().data->level},
         {"products", e.animal().data->productAmount}};
  } else if (e.hasBuilding()) {
    j = {{"kind", "building"}, {"id", e.building().data->id}, {"level", e.building().data->level}};
  } else if (e.hasDecoration()) {
    j = {{"kind", "decoration"}, {"id", e.decoration().data->id}};
  } else {
    j = {{"kind", "other"}};
  }
  if (e.hasGridElement()) j["cell"] = {e.gridElement().origin.x, e.gridElement().origin.y};
  return j;
}

ordered_json UiValue(const std::string& path) {
  auto* context = Sim::UiFacade::uiContext();
  if (!context) return nullptr;
  const auto v = context->GetValue(path);
  if (v.isNull()) return nullptr;
  if (auto* b = v.AsBool()) return *b;
  if (auto* i = v.AsInt()) return *i;
  if (auto* f = v.AsFloat()) return *f;
  if (auto* s = v.AsString()) return *s;
  return v.ToString();
}

// The catalogue and the shop offer only what the player's level has opened;
// the host's buy commands do the same. True, with a line, when `id` is locked.
// An id the configuration does not know is left to the rule, which names it.
template <class Items, class UnlockLevel>
bool Locked(Host& h, const ScriptLine& l, const char* kind, const Items& items, const std::string& id,
            UnlockLevel unlockLevel) {
  auto it = items.find(id);
  if (it == items.end()) return false;
  const int level = unlockLevel(it->second);
  if (Sim::PlayerUtils::game()->player->xpLevel >= level) return false;
  h.out() << "sowmere: script line " << l.number << ": " << kind << " " << id << " is locked until level "
          << level << "\n";
  return true;
}

int CropUnlockLevel(const Sim::CropConfigData& c) { return c.stockLevel.empty() ? INT_MAX : c.stockLevel[0]; }
template <class Config>
int UnlockLevel(const Config& c) {
  return c.unlockLevel;
}

}  // namespace

void Farm::AddCommands(Host& host) {
  // complete-order is not one: the host names an order it cannot fill, and a
  // filled order's ad requests log their traces at error level.
  host.AddRefusingCommands({"buy-tile", "buy-crop", "buy-building", "buy-animal", "buy-decoration", "harvest", "feed",
                            "sell"});
  // The item on a cell, or a line saying there is none.
  auto itemAt = [this](Host& h, const ScriptLine& l) {
    const Sim::IntVector2 cell = CellArg(l, 0, board());
    Sim::Entity item = Sim::GridUtils::ItemAt(board(), cell);
    if (!Alive(item)) h.out() << "sowmere: script line " << l.number << ": nothing at " << CellText(cell) << "\n";
    return Alive(item) ? item : Sim::Entity();
  };

  host.AddCommand("buy-tile", [this](Host& h, const ScriptLine& l) {
    const Sim::IntVector2 cell = CellArg(l, 0, board());
    // The rule passes over a tile it does not sell without a word; the host says so.
    auto tile = Sim::GridUtils::TileAt(board(), cell);
    if (!tile || tile->isBought || !tile->isUnlocked) {
      h.out() << "sowmere: script line " << l.number << ": tile " << CellText(cell)
              << (tile && tile->isBought ? " is bought already" : " is not for sale") << "\n";
      return;
    }
    Sim::GridUtils::PurchaseTile(board().grid().tiles.at(cell.x, cell.y));
  });
  host.AddCommand("buy-crop", [](Host& h, const ScriptLine& l) {
    const std::string& id = WordArg(l, 0, "a crop id");
    const int level = l.args.size() > 1 ? IntArg(l, 1, 1, 1000) : 1;
    if (Locked(h, l, "crop", Sim::ConfigUtils::config()->crops, id, CropUnlockLevel)) return;
    Sim::CropUtils::BuyCrop(id, level, true);
  });
  host.AddCommand("buy-building", [](Host& h, const ScriptLine& l) {
    const std::string& id = WordArg(l, 0, "a building id");
    const auto& items = Sim::ConfigUtils::config()->buildings;
    if (!Locked(h, l, "building", items, id, UnlockLevel<Sim::BuildingConfigData>))
      Sim::BuildingUtils::BuyBuilding(id);
  });
  host.AddCommand("buy-animal", [](Host& h, const ScriptLine& l) {
    const std::string& id = WordArg(l, 0, "an animal id");
    const auto& items = Sim::ConfigUtils::config()->animals;
    if (!Locked(h, l, "animal", items, id, UnlockLevel<Sim::AnimalConfigData>)) Sim::AnimalUtils::BuyAnimal(id);
  });
  host.AddCommand("buy-decoration", [](Host& h, const ScriptLine& l) {
    const std::string& id = WordArg(l, 0, "a decoration id");
    const auto& items = Sim::ConfigUtils::config()->decoration;
    if (!Locked(h, l, "decoration", items, id, UnlockLevel<Sim::DecorationConfigData>))
      Sim::DecorationUtils::BuyDecoration(id);
  });
  host.AddCommand("harvest", [itemAt](Host& h, const ScriptLine& l) {
    Sim::Entity item = itemAt(h, l);
    if (!item.valid()) return;
    if (item.hasCrop()) Sim::CropUtils::HarvestCrop(item);
    else if (item.hasAnimal()) Sim::AnimalUtils::CollectProducts(item);
    else if (item.hasBuilding()) Sim::BuildingUtils::CollectProducts(item);
  });
  // Feeds the pen there (the animal info menu's feed button).
  host.AddCommand("feed", [this, itemAt](Host& h, const ScriptLine& l) {
    Sim::Entity item = itemAt(h, l);
    if (!item.valid()) return;
    if (item.hasAnimal())
      Sim::AnimalUtils::FeedAnimal(item);
    else
      h.out() << "sowmere: script line " << l.number << ": no pen at " << CellText(CellArg(l, 0, board())) << "\n";
  });
  host.AddCommand("sell", [itemAt](Host& h, const ScriptLine& l) {
    Sim::Entity item = itemAt(h, l);
    if (!item.valid()) return;
    if (item.hasCrop()) Sim::CropUtils::SellCrop(item, true);
    else if (item.hasAnimal()) Sim::AnimalUtils::SellAnimal(item);
    else if (item.hasBuilding()) Sim::BuildingUtils::SellBuilding(item);
    else if (item.hasDecoration()) Sim::DecorationUtils::SellDecoration(item);
  });
  host.AddCommand("complete-order", [this](Host& h, const ScriptLine& l) {
    const int id = IntArg(l, 0, 0, 2147483647);
    auto orders = Farm::orders();
    if (!orders || !orders->tryCompleteQuest(id))
      h.out() << "sowmere: script line " << l.number << ": order " << id << " is not active or not ready\n";
  });
  // What the game's own saves write: the player and the world together.
  host.AddCommand("save", [](Host&, const ScriptLine&) { Sim::SaveManager::SavePlayerAndWorld(); });
  // debug NAME [VALUE]: a debug option by its name; a property prints its value.
  host.AddCommand("debug", [](Host& h, const ScriptLine& l) {
    const std::string& name = WordArg(l, 0, "a debug option");
    std::optional<std::string> value;
    if (l.args.size() > 1) value = l.args[1];
    try {
      if (auto v = Sim::DebugOptions::Current().Call(name, value)) h.out() << "debug " << name << " = " << *v << "\n";
    } catch (const std::invalid_argument& e) {
      throw ScriptError{l.number, e.what()};
    }
  });
}

void Farm::AddStateSections(Host& host) {
  // The game module and its systems, the debug switch, whether a world is saved.
  host.AddStateSection("game", [] {
    auto* main = Sim::Main::GetInstance();
    auto* module = main ? main->game() : nullptr;
    auto* controller = module ? module->GetComponent<Sim::GameController>() : nullptr;
    ordered_json j{{"running", controller && controller->running()}};
    if (controller && controller->running() && Sim::RuleSupport::HasGamePool())
      j["tick"] = Sim::RuleSupport::GamePool().tick().value;
    j["debugMode"] = Sim::Main::DEBUG_MODE;
    auto db = Sim::RuleSupport::GetDB();
    j["worldSaved"] = db && db->HasKey(Sim::WorldUtils::WORLD_KEY);
    return j;
  });
  host.AddStateSection("player", [] {
    const auto& p = *Sim::PlayerUtils::game()->player;
    ordered_json stock = ordered_json::object();
    for (const auto& [id, product] : p.products)
      if (product) stock[id] = product->amount;
    return ordered_json{{"gold", p.softCurrency}, {"xp", p.xpAfterCurrentLevel}, {"level", p.xpLevel},
                        {"products", stock}};
  });
  host.AddStateSection("board", [this] {
    Sim::Entity grid = board();
    if (!grid.valid()) return ordered_json(nullptr);
    const auto& tiles = grid.grid().tiles;
    int bought = 0;
    for (int x = 0; x < tiles.GetLength(0); ++x)
      for (int y = 0; y < tiles.GetLength(1); ++y)
        if (auto data = Sim::GridUtils::TileAt(grid, Sim::IntVector2(x, y)); data && data->isBought) ++bought;
    // The first items in cell order (x, then y), each once.
    ordered_json items = ordered_json::array();
    const auto& cells = grid.grid().items;
    for (int x = 0; x < cells.GetLength(0) && items.size() < kListedItems; ++x)
      for (int y = 0; y < cells.GetLength(1) && items.size() < kListedItems; ++y) {
        Sim::Entity e = Sim::GridUtils::ItemAt(grid, Sim::IntVector2(x, y));
        if (Alive(e) && e.hasGridElement() && e.gridElement().origin == Sim::IntVector2(x, y))
          items.push_back(Describe(e));
      }
    using M = Sim::GameMatcher;
    return ordered_json{{"size", {tiles.GetLength(0), tiles.GetLength(1)}},
                        {"boughtTiles", bought},
                        {"crops", CountAlive(M::Crop()) + CountAlive(M::UnidentifiedCrop())},
                        {"animals", CountAlive(M::Animal())},
                        {"buildings", CountAlive(M::Building())},
                        {"decorations", CountAlive(M::Decoration())},
                        {"items", items}};
  });
  host.AddStateSection("orders", [this] {
    auto orders = Farm::orders();
    if (!orders) return ordered_json(nullptr);
    ordered_json active = ordered_json::array();
    const auto& state = Sim::PlayerUtils::game()->player->orders;
    if (state)
      for (const auto& o : state->activeOrders) {
        if (!o) continue;
        ordered_json needs = ordered_json::object();
        for (const auto& [product, amount] : o->requirements) needs[product] = amount;
        active.push_back({{"id", o->id}, {"needs", needs}, {"gold", o->rewardGold}, {"xp", o->rewardXp},
                          {"ready", orders->isOrderFullfilled(o->id)}});
      }
    ordered_json j{{"running", orders->isInited()}, {"active", active}};
    if (auto next = orders->getCooldownUntilNextOrNull()) j["nextInSeconds"] = static_cast<int64_t>(next->TotalSeconds());
    return j;
  });
  host.AddStateSection("ui", [] {
    ordered_json j;
    for (const char* path : {"player.gold", "player.xpLevel", "player.xpProgress", "storage.popup.list.content",
                             "custompopup.text"})
      j[path] = UiValue(path);
    return j;
  });
  // The tutorial step selected or on screen, and the steps completed.
  host.AddStateSection("tutorial", [] {
    ordered_json completed = ordered_json::array();
    if (auto config = Sim::ConfigUtils::config())
      for (const auto& step : config->tutorials)
        if (step && step->isCompleted) completed.push_back(step->id);
    ordered_json j{{"step", nullptr}, {"onScreen", false}, {"completed", completed}};
    if (const auto& tutorial = Sim::Main::tutorialController()) {
      if (auto id = tutorial->GetActiveTutorial()) j["step"] = *id;
      j["onScreen"] = tutorial->isRunning;
    }
    return j;
  });
  // The open menus, from the root up to the active one.
  host.AddStateSection("menus", [] {
    ordered_json chain = ordered_json::array();
    auto* manager = Sim::MenuManager::instance();
    std::vector<std::string> names;
    for (auto* m = manager ? manager->activeMenu() : nullptr; m; m = m->presentingMenu.get())
      names.insert(names.begin(), m->gameObject().name());
    for (const auto& n : names) chain.push_back(n);
    return ordered_json{{"open", chain}, {"presenting", manager && manager->isPresenting()}};
  });
}

}  // namespace Sowmere::Host
