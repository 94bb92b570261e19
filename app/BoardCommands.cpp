// The board on the host's screen and under its finger: the main camera, the UI
// event system, the touch input, the board's view and interaction systems,
// and the cell-level commands a person types (tap-cell, drag-cell, sweep,
// views, tutorial-done).
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/Script.h"
#include "game/presentation/board/BoardPresentation.h"
#include "game/presentation/input/InputController.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/tutorial/TutorialContext.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "game/simulation/tutorial/TutorialRunner.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Touch.h"
#include "platform/ecs/EntityLink.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace Sowmere::Host {

namespace Sim = TarvellGames::Sowmere;
using Platform::Vector2;
using Platform::Vector3;

namespace {

constexpr int kDragFrames = 8;

Sim::Entity Board() {
  auto& pool = Sim::Pools::sharedInstance().game;
  return pool ? Sim::RuleSupport::GridEntityOf(*pool) : Sim::Entity();
}

Sim::IntVector2 Cell(const ScriptLine& line, size_t index) {
  const Sim::Entity board = Board();
  if (!board.valid() || !board.hasGridConfig()) throw ScriptError{line.number, "there is no board"};
  const auto& n = board.gridConfig().gridSize;
  return Sim::IntVector2(IntArg(line, index, 0, n.x - 1), IntArg(line, index + 1, 0, n.y - 1));
}

Vector2 ToScreen(const Vector3& world) {
  auto* cam = Platform::Camera::main();
  if (!cam) return Vector2(world.x, world.y);
  const Vector3 s = cam->WorldToScreenPoint(world);
  return Vector2(s.x, s.y);
}

Vector3 CellWorld(const Sim::IntVector2& cell) {
  return Sim::GridUtils::GetWorldGridPosition(Board().gridConfig(), cell);
}

void Step(Host& host, int frames) {
  for (int i = 0; i < frames && !host.quit(); ++i) Platform::Engine::Current().Step(Host::kFrameSeconds);
}

// Where a carried item's view rides relative to the finger at a screen point, in world units.
Vector3 RideOffset(const Sim::Entity& item, const Vector2& finger) {
  auto* cam = Platform::Camera::main();
  if (!cam) return Vector3();
  const Vector3 f = cam->ScreenToWorldPoint(Vector3(finger.x, finger.y, 0));
  const Vector3 v = Sim::RuleSupport::ViewPositionOf(item);
  return Vector3(v.x - f.x, v.y - f.y, 0);
}

std::string Int(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// One line per visible view: entity, template, sprite, layer, order, the screen rectangle of what is on the screen.
std::string ViewLine(Platform::GameObject& view) {
  auto* link = view.GetComponent<Platform::Ecs::EntityLink>();
  Sim::Entity e = link && link->entity().valid() ? Sim::Entity(link->entity()) : Sim::Entity();
  Platform::SpriteRenderer* sprite = nullptr;
  // The first sprite that is drawn (a finished building's clear scaffold is not).
  for (auto* r : view.GetComponentsInChildren<Platform::SpriteRenderer>(false))
    if (r->enabled() && r->sprite && r->color.a > 0.0f) {
      sprite = r;
      break;
    }
  std::ostringstream line;
  line << "view #" << (e.valid() ? std::to_string(e.creationIndex()) : std::string("-")) << " "
       << (e.valid() && e.hasTemplate() ? e.template_().name : view.name());
  if (e.valid() && e.hasCrop()) line << " " << e.crop().data->id << "@" << e.crop().data->level;
  if (e.valid() && e.hasGridElement()) line << " cell " << e.gridElement().origin.x << "," << e.gridElement().origin.y;
  if (sprite) {
    const Vector3 c = sprite->transform().position();
    const Vector2 half = sprite->worldSize() * 0.5f;
    Vector2 lo = ToScreen(Vector3(c.x - half.x, c.y - half.y, 0));
    Vector2 hi = ToScreen(Vector3(c.x + half.x, c.y + half.y, 0));
    // A player sees only what lies on the screen: a leaf still above it or
    // blown past its side is not there yet, one half in shows its half.
    const float w = static_cast<float>(Platform::Device::screenWidth());
    const float hgt = static_cast<float>(Platform::Device::screenHeight());
    lo = Vector2(std::max(lo.x, 0.0f), std::max(lo.y, 0.0f));
    hi = Vector2(std::min(hi.x, w), std::min(hi.y, hgt));
    if (hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return "";
    line << " sprite " << sprite->sprite->name << " layer " << sprite->sortingLayerName << " order "
         << sprite->sortingOrder << " rect " << Int(lo.x) << "," << Int(lo.y) << " " << Int(hi.x - lo.x) << "x"
         << Int(hi.y - lo.y);
  } else {
    return "";  // nothing of it is drawn
  }
  return line.str();
}

Sim::InputController* Input() {
  return Platform::Engine::Current().scene().FindObjectOfType<Sim::InputController>();
}

}  // namespace

void AddBoardCommands(Host& host) {
  host.AddCommand("tap-cell", [](Host& h, const ScriptLine& l) {
    const Vector2 p = ToScreen(CellWorld(Cell(l, 0)));
    Platform::Touches::Down(0, p);
    Step(h, 1);
    Platform::Touches::Up(0, p);
    Step(h, 3);
  });
  // drag-cell X1 Y1 X2 Y2: the item on the first cell carried by a finger so
  // that its origin lands on the second. The carried item may ride off the
  // finger: where it rides is read from the carried view, not assumed.
  host.AddCommand("drag-cell", [](Host& h, const ScriptLine& l) {
    const Sim::IntVector2 from = Cell(l, 0), to = Cell(l, 2);
    const Sim::Entity board = Board();
    Sim::Entity item = Sim::GridUtils::ItemAt(board, from);
    Vector3 c;  // from the item's origin cell to its centre, which the carried view shows
    if (item.valid() && item.hasGridElement())
      c = Sim::GridUtils::GetLocalCenterOfNodes(board.gridConfig(), item.gridElement().origin, item.gridElement().size) -
          Sim::GridUtils::GetLocalGridPosition(board.gridConfig(), item.gridElement().origin);
    const Vector2 start = ToScreen(CellWorld(from));
    Vector3 ride;  // the carried view's offset from the finger, once it is carried
    auto target = [&] { return ToScreen(CellWorld(to) + c - ride); };
    Platform::Touches::Down(0, start);
    Step(h, 1);
    Vector2 at = start;
    for (int i = 1; i <= kDragFrames; ++i) {
      const float t = static_cast<float>(i) / kDragFrames;
      at = start + (target() - start) * t;
      Platform::Touches::Move(0, at);
      Step(h, 1);
      if (item.valid() && item.isSelected()) ride = RideOffset(item, at);
    }
    at = target();
    Platform::Touches::Move(0, at);
    Step(h, 1);
    Platform::Touches::Up(0, at);
    Step(h, 12);
  });
  // sweep X1 Y1 [X2 Y2 ...]: the touches of a player's sweep: a finger down on
  // the HUD's harvester button, over those cells' centres, and up.
  host.AddCommand("sweep", [](Host& h, const ScriptLine& l) {
    if (l.args.size() < 2 || l.args.size() % 2) throw ScriptError{l.number, "sweep takes cells: X1 Y1 [X2 Y2 ...]"};
    std::vector<Vector2> cells;
    for (size_t i = 0; i < l.args.size(); i += 2) cells.push_back(ToScreen(CellWorld(Cell(l, i))));
    Sim::HarvesterButton* button = nullptr;
    for (auto* b : Platform::Engine::Current().scene().FindObjectsOfType<Sim::HarvesterButton>())
      if (b->gameObject().activeInHierarchy()) button = b;
    auto* rt = button ? button->gameObject().GetComponent<Platform::UI::RectTransform>() : nullptr;
    if (!rt) throw ScriptError{l.number, "sweep: the HUD shows no harvester button"};
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const Vector2 start((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    Platform::Touches::Down(0, start);
    Step(h, 1);
    for (const Vector2& p : cells) {
      Platform::Touches::Move(0, p);
      Step(h, 1);
    }
    Platform::Touches::Up(0, cells.back());
    Step(h, 3);
  });
  host.AddCommand("views", [](Host& h, const ScriptLine&) {
    auto* container = Platform::GameObject::Find("Game Views");
    if (!container) {
      h.out() << "views: none\n";
      return;
    }
    for (auto* view : container->children())
      if (view->activeInHierarchy())
        if (const std::string line = ViewLine(*view); !line.empty()) h.out() << line << "\n";
  });
  // tutorial-done [ID ...]: marks tutorial steps completed (all without ids).
  host.AddCommand("tutorial-done", [](Host&, const ScriptLine& l) {
    auto player = Sim::PlayerUtils::game()->player;
    for (const auto& step : Sim::ConfigUtils::config()->tutorials) {
      if (!step) continue;
      bool named = l.args.empty();
      for (const auto& a : l.args) named = named || a == step->id;
      if (!named) continue;
      step->isCompleted = true;
      if (player) player->tutorialData[step->id] = true;
    }
    // The step that was selected goes too: one waiting for its delay never
    // shows, and one on screen ends as a tap ends it, so a step that paused
    // the game lets it run again.
    const auto& tutorial = Sim::Main::tutorialController();
    if (!tutorial || !tutorial->activeTutorial || !tutorial->activeTutorial->isCompleted) return;
    if (auto* panel = tutorial->overlay()) {
      panel->OnClickOther.Invoke();
      panel->OnClickHighlight.Invoke();
      panel->OnButtonClick.Invoke();
      panel->OnFingerDown.Invoke();
    } else if (!tutorial->isRunning) {
      // Its delay never ends now, so the input it blocked is let go here.
      tutorial->activeTutorial = nullptr;
      if (tutorial->inputDisabler) tutorial->inputDisabler(false);
    }
  });
  host.AddStateSection("input", [] {
    nlohmann::ordered_json j;
    auto& pool = Sim::Pools::sharedInstance().game;
    j["status"] = pool && pool->hasInputStatus() ? pool->inputStatus().status : std::string();
    auto* cam = Platform::Camera::main();
    j["cameraX"] = cam ? std::round(cam->transform().position().x * 1000.0f) / 1000.0f : 0.0f;
    auto* input = Input();
    j["gesture"] = input ? static_cast<int>(input->currentInputType) : 0;
    return j;
  });
}

}  // namespace Sowmere::Host
