/*
 * Turns the game's current state into JSON sections and text lines. FarmSections pairs section
 * names with reader functions, and nothing is read until a caller runs one. A reader looks up its
 * own source at that moment, such as the entity pool, the service locator or a manager's instance,
 * so no state is kept here between calls. A missing source mostly shows as null, false or an
 * absent key, while the player's section needs a loaded game. ViewLines works from the scene
 * instead and turns the first drawn sprite of a view into a screen rectangle.
 */
#include "game/start/FarmReadout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "framework/core/services/ServiceLocator.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/presentation/input/InputController.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "game/simulation/world/WorldUtils.h"
#include "game/start/FarmActions.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/ecs/EntityLink.h"

namespace TarvellGames::Sowmere::FarmReadout {

using nlohmann::ordered_json;

namespace {

// Limits the length of the item list only; the counts in the board's section are not cut.
constexpr size_t kListedItems = 8;

// Gives an invalid entity while there is no game pool, so a caller tests valid() before it touches
// the grid.
Entity Board() {
  auto& pool = Pools::sharedInstance().game;
  return pool ? RuleSupport::GridEntityOf(*pool) : Entity();
}

std::shared_ptr<OrderProvider> Orders() {
  return Framework::Services::ServiceLocator::Instance().TryGetService<OrderProvider>();
}

// Living items only: a sold item stays in the pool, flagged, until it is cleaned up.
bool Alive(const Entity& e) { return e.valid() && !e.isDestroy(); }

// Takes the game pool for granted. BoardSection calls it only after Board() gave a valid grid,
// which proves that the pool exists.
int CountAlive(const Platform::Ecs::Matcher& matcher) {
  int n = 0;
  for (Entity e : RuleSupport::GamePool().GetGroup(matcher)->GetEntities())
    if (Alive(e)) ++n;
  return n;
}

// The first matching component decides the kind, so the order of the tests matters for an entity
// that carries several. A decoration has no level key at all, rather than a level of zero.
ordered_json Describe(const Entity& e) {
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
  // The origin as an array of two numbers: x 3 and y 4 give [3,4].
  if (e.hasGridElement()) j["cell"] = {e.gridElement().origin.x, e.gridElement().origin.y};
  return j;
}

// Keeps the bound value's own type, so a number stays a number and a flag stays true or false; a
// value with none of the four types falls back to its text. A missing UI context and a null value
// both give null.
ordered_json UiValue(const std::string& path) {
  auto* context = UiFacade::uiContext();
  if (!context) return nullptr;
  const auto v = context->GetValue(path);
  if (v.isNull()) return nullptr;
  if (auto* b = v.AsBool()) return *b;
  if (auto* i = v.AsInt()) return *i;
  if (auto* f = v.AsFloat()) return *f;
  if (auto* s = v.AsString()) return *s;
  return v.ToString();
}

// The game module and its systems, the debug switch, whether a world is saved.
ordered_json Game() {
  // Goes from the entry to the module to its controller; a missing link makes "running" false
  // instead of failing.
  auto* main = Main::GetInstance();
  auto* module = main ? main->game() : nullptr;
  auto* controller = module ? module->GetComponent<GameController>() : nullptr;
  ordered_json j{{"running", controller && controller->running()}};
  // The key is left out while nothing runs, so a reader can tell "no tick" from tick 0.
  if (controller && controller->running() && RuleSupport::HasGamePool())
    j["tick"] = RuleSupport::GamePool().tick().value;
  j["debugMode"] = Main::DEBUG_MODE;
  // Asked of the database and not of the module, so a saved world shows even while no game runs.
  auto db = RuleSupport::GetDB();
  j["worldSaved"] = db && db->HasKey(WorldUtils::WORLD_KEY);
  return j;
}

// Call it only once the game and its player are loaded; unlike the board's section it has no null
// result.
ordered_json Player() {
  const auto& p = *PlayerUtils::game()->player;
  // Made an object from the start, because a default JSON value is null and a player without
  // products should show an empty object.
  ordered_json stock = ordered_json::object();
  for (const auto& [id, product] : p.products)
    if (product) stock[id] = product->amount;
  return ordered_json{{"gold", p.softCurrency}, {"xp", p.xpAfterCurrentLevel}, {"level", p.xpLevel},
                      {"products", stock}};
}

ordered_json BoardSection() {
  Entity grid = Board();
  if (!grid.valid()) return ordered_json(nullptr);
  const auto& tiles = grid.grid().tiles;
  int bought = 0;
  for (int x = 0; x < tiles.GetLength(0); ++x)
    for (int y = 0; y < tiles.GetLength(1); ++y)
      if (auto data = GridUtils::TileAt(grid, IntVector2(x, y)); data && data->isBought) ++bought;
  // The first items in cell order (x, then y), each once.
  ordered_json items = ordered_json::array();
  const auto& cells = grid.grid().items;
  // Both loops test the limit, so the scan ends as soon as the eighth item is in.
  for (int x = 0; x < cells.GetLength(0) && items.size() < kListedItems; ++x)
    for (int y = 0; y < cells.GetLength(1) && items.size() < kListedItems; ++y) {
      // An item that several cells hold is taken only at its origin: with origin 3,4 it is passed
      // over when the scan meets it at 3,5.
      Entity e = GridUtils::ItemAt(grid, IntVector2(x, y));
      if (Alive(e) && e.hasGridElement() && e.gridElement().origin == IntVector2(x, y)) items.push_back(Describe(e));
    }
  using M = GameMatcher;
  // The counts cover the living entities of the pool, not just the listed eight. "crops" includes
  // the unidentified ones that Describe calls "seed", so 3 crops and 2 seeds give 5.
  return ordered_json{{"size", {tiles.GetLength(0), tiles.GetLength(1)}},
                      {"boughtTiles", bought},
                      {"crops", CountAlive(M::Crop()) + CountAlive(M::UnidentifiedCrop())},
                      {"animals", CountAlive(M::Animal())},
                      {"buildings", CountAlive(M::Building())},
                      {"decorations", CountAlive(M::Decoration())},
                      {"items", items}};
}

ordered_json OrdersSection() {
  auto orders = Orders();
  if (!orders) return ordered_json(nullptr);
  ordered_json active = ordered_json::array();
  const auto& state = PlayerUtils::game()->player->orders;
  if (state)
    for (const auto& o : state->activeOrders) {
      // Empty entries are passed over, so "active" can be shorter than activeOrders.
      if (!o) continue;
      ordered_json needs = ordered_json::object();
      for (const auto& [product, amount] : o->requirements) needs[product] = amount;
      active.push_back({{"id", o->id}, {"needs", needs}, {"gold", o->rewardGold}, {"xp", o->rewardXp},
                        {"ready", orders->isOrderFullfilled(o->id)}});
    }
  ordered_json j{{"running", orders->isInited()}, {"active", active}};
  // Cut to whole seconds, so 59.9 shows as 59; without a cooldown the key is absent.
  if (auto next = orders->getCooldownUntilNextOrNull()) j["nextInSeconds"] = static_cast<int64_t>(next->TotalSeconds());
  return j;
}

ordered_json Ui() {
  ordered_json j;
  // A path without a value still appears, with null, so the set of keys stays the same from one
  // reading to the next.
  for (const char* path :
       {"player.gold", "player.xpLevel", "player.xpProgress", "storage.popup.list.content", "custompopup.text"})
    j[path] = UiValue(path);
  return j;
}

// The tutorial step selected or on screen, and the steps completed.
ordered_json Tutorial() {
  ordered_json completed = ordered_json::array();
  if (auto config = ConfigUtils::config())
    for (const auto& step : config->tutorials)
      if (step && step->isCompleted) completed.push_back(step->id);
  // These defaults stand when there is no tutorial controller; "completed" comes from the
  // configuration and does not need one.
  ordered_json j{{"step", nullptr}, {"onScreen", false}, {"completed", completed}};
  if (const auto& tutorial = Main::tutorialController()) {
    if (auto id = tutorial->GetActiveTutorial()) j["step"] = *id;
    j["onScreen"] = tutorial->isRunning;
  }
  return j;
}

// The open menus, from the root up to the active one.
ordered_json Menus() {
  ordered_json chain = ordered_json::array();
  auto* manager = MenuManager::instance();
  std::vector<std::string> names;
  // The walk starts at the active menu and ends at the root, so inserting at the front turns the
  // order round: a shop presented by a HUD is met as shop, HUD and listed as HUD, shop.
  for (auto* m = manager ? manager->activeMenu() : nullptr; m; m = m->presentingMenu.get())
    names.insert(names.begin(), m->gameObject().name());
  for (const auto& n : names) chain.push_back(n);
  return ordered_json{{"open", chain}, {"presenting", manager && manager->isPresenting()}};
}

// How often the game was opened, as the analytics manager counts it, and
// whether its remote configuration shows the reward balance.
ordered_json Analytics() {
  auto* m = AnalyticsManager::instance();
  if (!m) return ordered_json(nullptr);
  return ordered_json{{"openGameCount", m->openGameCount()}, {"showBalance", m->isShowBalance()}};
}

// lround takes halves away from zero, so 12.5 prints as 13.
std::string Int(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// One line per visible view (empty for one that draws nothing on the screen).
std::string ViewLine(Platform::GameObject& view) {
  using Platform::Vector2;
  using Platform::Vector3;
  auto* link = view.GetComponent<Platform::Ecs::EntityLink>();
  // Without a valid linked entity the line shows a dash for the number and the object's own name
  // for the template.
  Entity e = link && link->entity().valid() ? Entity(link->entity()) : Entity();
  // This one sprite alone gives the rectangle; other drawn children of the view do not widen it.
  Platform::SpriteRenderer* sprite = nullptr;
  // The first sprite that is drawn (a finished building's clear scaffold is not).
  for (auto* r : view.GetComponentsInChildren<Platform::SpriteRenderer>(false))
    if (r->enabled() && r->sprite && r->color.a > 0.0f) {
      sprite = r;
      break;
    }
  if (!sprite) return "";  // nothing of it is drawn
  std::ostringstream line;
  line << "view #" << (e.valid() ? std::to_string(e.creationIndex()) : std::string("-")) << " "
       << (e.valid() && e.hasTemplate() ? e.template_().name : view.name());
  if (e.valid() && e.hasCrop()) line << " " << e.crop().data->id << "@" << e.crop().data->level;
  if (e.valid() && e.hasGridElement()) line << " cell " << e.gridElement().origin.x << "," << e.gridElement().origin.y;
  const Vector3 c = sprite->transform().position();
  // The corners are the centre minus and plus half the size: centre 2,3 with size 1 by 2 gives
  // 1.5,2 and 2.5,4.
  const Vector2 half = sprite->worldSize() * 0.5f;
  Vector2 lo = FarmActions::ScreenPoint(Vector3(c.x - half.x, c.y - half.y, 0));
  Vector2 hi = FarmActions::ScreenPoint(Vector3(c.x + half.x, c.y + half.y, 0));
  // A player sees only what lies on the screen: a leaf still above it or
  // blown past its side is not there yet, one half in shows its half.
  const float w = static_cast<float>(Platform::Device::screenWidth());
  const float hgt = static_cast<float>(Platform::Device::screenHeight());
  // On a screen 1080 wide, a sprite from -50 to 150 is cut to 0 to 150 and reports a width of 150.
  lo = Vector2(std::max(lo.x, 0.0f), std::max(lo.y, 0.0f));
  hi = Vector2(std::min(hi.x, w), std::min(hi.y, hgt));
  // A sprite wholly off the screen comes out negative: -200 to -50 is cut to 0 and -50, a width of
  // -50. Slivers under half a pixel go too, since they would print as 0.
  if (hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return "";
  line << " sprite " << sprite->sprite->name << " layer " << sprite->sortingLayerName << " order "
       << sprite->sortingOrder << " rect " << Int(lo.x) << "," << Int(lo.y) << " " << Int(hi.x - lo.x) << "x"
       << Int(hi.y - lo.y);
  return line.str();
}

}  // namespace

std::vector<std::pair<std::string, Section>> FarmSections() {
  return {{"game", Game},         {"player", Player}, {"board", BoardSection}, {"orders", OrdersSection},
          {"ui", Ui},             {"tutorial", Tutorial}, {"menus", Menus},    {"ads", Ads},
          {"analyticsManager", Analytics}};
}

// A missing object has a fallback: an empty status, camera position 0, gesture 0. A cameraX of 0
// can therefore also mean that there is no camera.
ordered_json Input() {
  ordered_json j;
  auto& pool = Pools::sharedInstance().game;
  j["status"] = pool && pool->hasInputStatus() ? pool->inputStatus().status : std::string();
  auto* cam = Platform::Camera::main();
  // Rounded to three decimals, so tiny movements do not change the output: 1.23456 becomes 1235
  // and then 1.235.
  j["cameraX"] = cam ? std::round(cam->transform().position().x * 1000.0f) / 1000.0f : 0.0f;
  auto* input = Platform::Engine::Current().scene().FindObjectOfType<InputController>();
  j["gesture"] = input ? static_cast<int>(input->currentInputType) : 0;
  return j;
}

// A missing container gives nullopt, while a container with nothing drawn gives an empty list.
// Only its direct children count as views; ViewLine searches below them for the sprite.
std::optional<std::vector<std::string>> ViewLines() {
  auto* container = Platform::GameObject::Find("Game Views");
  if (!container) return std::nullopt;
  std::vector<std::string> lines;
  for (auto* view : container->children())
    if (view->activeInHierarchy())
      if (std::string line = ViewLine(*view); !line.empty()) lines.push_back(std::move(line));
  return lines;
}

// An object without a TutorialPanel gives false, so the caller need not know what it hit.
bool TutorialHoleAt(Platform::GameObject& hit, const Platform::Vector2& pixel) {
  auto* panel = hit.GetComponent<TutorialPanel>();
  return panel && panel->HoleAt(pixel);
}

}  // namespace TarvellGames::Sowmere::FarmReadout
