// The board under the host's finger: the cell-level commands a person types
// (tap-cell, drag-cell, sweep, views, tutorial-done), each made of touches
// through the engine's input, and the "input" section of the state line.
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/Script.h"
#include "game/start/FarmActions.h"
#include "game/start/FarmReadout.h"
#include "platform/scene/Engine.h"
#include "platform/input/Touch.h"

namespace Sowmere::Host {

namespace Actions = TarvellGames::Sowmere::FarmActions;
using Platform::Vector2;
using Platform::Vector3;

namespace {

constexpr int kDragFrames = 8;

Actions::Cell Cell(const ScriptLine& line, size_t index) {
  if (!Actions::HasBoard()) throw ScriptError{line.number, "there is no board"};
  const Actions::Cell n = Actions::BoardSize();
  return Actions::Cell{IntArg(line, index, 0, n.x - 1), IntArg(line, index + 1, 0, n.y - 1)};
}

Vector2 OnScreen(const Actions::Cell& cell) { return Actions::ScreenPoint(Actions::CellWorld(cell)); }

void Step(Host& host, int frames) {
  for (int i = 0; i < frames && !host.quit(); ++i) Platform::Engine::Current().Step(Host::kFrameSeconds);
}

}  // namespace

void AddBoardCommands(Host& host) {
  host.AddCommand("tap-cell", [](Host& h, const ScriptLine& l) {
    const Vector2 p = OnScreen(Cell(l, 0));
    Platform::Touches::Down(0, p);
    Step(h, 1);
    Platform::Touches::Up(0, p);
    Step(h, 3);
  });
  // drag-cell X1 Y1 X2 Y2: the item on the first cell carried by a finger so
  // that its origin lands on the second. The carried item may ride off the
  // finger: where it rides is read from the carried view, not assumed.
  host.AddCommand("drag-cell", [](Host& h, const ScriptLine& l) {
    const Actions::Cell from = Cell(l, 0), to = Cell(l, 2);
    const Actions::CarriedItem item(from);
    const Vector3 c = item.centreOffset();  // from the item's origin cell to its centre, which the carried view shows
    const Vector2 start = OnScreen(from);
    Vector3 ride;  // the carried view's offset from the finger, once it is carried
    auto target = [&] { return Actions::ScreenPoint(Actions::CellWorld(to) + c - ride); };
    Platform::Touches::Down(0, start);
    Step(h, 1);
    Vector2 at = start;
    for (int i = 1; i <= kDragFrames; ++i) {
      const float t = static_cast<float>(i) / kDragFrames;
      at = start + (target() - start) * t;
      Platform::Touches::Move(0, at);
      Step(h, 1);
      if (item.carried()) ride = item.rideOffset(at);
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
    for (size_t i = 0; i < l.args.size(); i += 2) cells.push_back(OnScreen(Cell(l, i)));
    const auto start = Actions::HarvesterButtonCentre();
    if (!start) throw ScriptError{l.number, "sweep: the HUD shows no harvester button"};
    Platform::Touches::Down(0, *start);
    Step(h, 1);
    for (const Vector2& p : cells) {
      Platform::Touches::Move(0, p);
      Step(h, 1);
    }
    Platform::Touches::Up(0, cells.back());
    Step(h, 3);
  });
  host.AddCommand("views", [](Host& h, const ScriptLine&) {
    const auto lines = TarvellGames::Sowmere::FarmReadout::ViewLines();
    if (!lines) {
      h.out() << "views: none\n";
      return;
    }
    for (const auto& line : *lines) h.out() << line << "\n";
  });
  // tutorial-done [ID ...]: marks tutorial steps completed (all without ids).
  host.AddCommand("tutorial-done", [](Host&, const ScriptLine& l) { Actions::CompleteTutorialSteps(l.args); });
  host.AddStateSection("input", [] { return TarvellGames::Sowmere::FarmReadout::Input(); });
}

}  // namespace Sowmere::Host
