// The farm as the host drives it: its start (the frames the host steps until
// the game runs), its script commands and its state sections. Each command runs
// one of the game's farm actions; what the rule refuses shows as its own console
// line and popup text.
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Farm.h"
#include "app/Host.h"
#include "app/Script.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "game/start/FarmActions.h"
#include "game/start/FarmReadout.h"
#include "game/start/StartScene.h"

namespace Sowmere::Host {

namespace Actions = TarvellGames::Sowmere::FarmActions;
namespace Sim = TarvellGames::Sowmere;
namespace Fw = TarvellGames::Framework;

namespace {

// A cell of the board from two arguments.
Actions::Cell CellArg(const ScriptLine& line, size_t index) {
  const Actions::Cell size = Actions::BoardSize();
  return Actions::Cell{IntArg(line, index, 0, size.x - 1), IntArg(line, index + 1, 0, size.y - 1)};
}

// A refusal of the game's, as the line of the script it answers.
void Say(Host& h, const ScriptLine& l, const std::string& refusal) {
  if (!refusal.empty()) h.out() << "sowmere: script line " << l.number << ": " << refusal << "\n";
}

bool ConsentDialogShown() {
  namespace DP = Fw::Services::DataPolicy;
  auto service = std::dynamic_pointer_cast<DP::GDPRClientService>(
      Fw::Services::ServiceLocator::Instance().TryGetService<DP::IGDPRClientService>());
  const auto* controller = service ? service->dialogController() : nullptr;
  return controller && controller->CurrentDialogType() != DP::DialogType::None;
}

}  // namespace

bool Farm::Start(Host& host) {
  started_ = true;
  if (!commandsAdded_) {
    commandsAdded_ = true;
    AddCommands(host);
    AddStateSections(host);
  }
  Sim::StartScene::Load();

  // Until the game module runs, or a consent dialog waits for the player (it
  // stays up for a second; the script answers it, and the start goes on in
  // the frames after).
  int dialogFrames = 0;
  for (int i = 0; i < kStartFrames && !Sim::StartScene::GameRuns() && dialogFrames < kDialogFrames && !host.quit(); ++i) {
    host.Advance(Host::kFrameSeconds);
    dialogFrames = ConsentDialogShown() ? dialogFrames + 1 : 0;
  }
  if (Sim::StartScene::GameRuns()) {
    // The module's first frame: its systems start and the board is laid out.
    host.Advance(Host::kFrameSeconds);
    return true;
  }
  if (dialogFrames >= kDialogFrames) return true;
  host.out() << "sowmere: the game did not start (see the log " << host.logPath() << ")\n";
  return false;
}

void Farm::AddCommands(Host& host) {
  // complete-order is not one: the host names an order it cannot fill, and a
  // filled order's ad requests log their traces at error level.
  host.AddRefusingCommands({"buy-tile", "buy-crop", "buy-building", "buy-animal", "buy-decoration", "harvest", "feed",
                            "sell"});
  host.AddCommand("buy-tile", [](Host& h, const ScriptLine& l) { Say(h, l, Actions::BuyTile(CellArg(l, 0))); });
  host.AddCommand("buy-crop", [](Host& h, const ScriptLine& l) {
    const std::string& id = WordArg(l, 0, "a crop id");
    const int level = l.args.size() > 1 ? IntArg(l, 1, 1, 1000) : 1;
    Say(h, l, Actions::Buy("crop", id, level));
  });
  for (const char* kind : {"building", "animal", "decoration"}) {
    const std::string what = std::string(kind == std::string("animal") ? "an " : "a ") + kind + " id";
    host.AddCommand(std::string("buy-") + kind, [kind, what](Host& h, const ScriptLine& l) {
      Say(h, l, Actions::Buy(kind, WordArg(l, 0, what)));
    });
  }
  host.AddCommand("harvest", [](Host& h, const ScriptLine& l) { Say(h, l, Actions::Harvest(CellArg(l, 0))); });
  host.AddCommand("feed", [](Host& h, const ScriptLine& l) { Say(h, l, Actions::Feed(CellArg(l, 0))); });
  host.AddCommand("sell", [](Host& h, const ScriptLine& l) { Say(h, l, Actions::Sell(CellArg(l, 0))); });
  host.AddCommand("complete-order", [](Host& h, const ScriptLine& l) {
    const int id = IntArg(l, 0, 0, 2147483647);
    if (!Actions::CompleteOrder(id))
      h.out() << "sowmere: script line " << l.number << ": order " << id << " is not active or not ready\n";
  });
  host.AddCommand("save", [](Host&, const ScriptLine&) { Actions::Save(); });
  // debug NAME [VALUE]: a debug option by its name; a property prints its value.
  host.AddCommand("debug", [](Host& h, const ScriptLine& l) {
    const std::string& name = WordArg(l, 0, "a debug option");
    std::optional<std::string> value;
    if (l.args.size() > 1) value = l.args[1];
    try {
      if (auto v = Actions::Debug(name, value)) h.out() << "debug " << name << " = " << *v << "\n";
    } catch (const std::invalid_argument& e) {
      throw ScriptError{l.number, e.what()};
    }
  });
}

void Farm::AddStateSections(Host& host) {
  for (auto& [name, section] : TarvellGames::Sowmere::FarmReadout::FarmSections())
    host.AddStateSection(name, std::move(section));
}

}  // namespace Sowmere::Host
