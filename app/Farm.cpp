#include "app/Farm.h"

#include "app/Host.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "game/start/StartScene.h"

namespace Sowmere::Host {

namespace Sim = TarvellGames::Sowmere;
namespace Fw = TarvellGames::Framework;

namespace {

bool ConsentDialogShown() {
  namespace DP = Fw::Services::DataPolicy;
  auto service = std::dynamic_pointer_cast<DP::GDPRClientService>(
      Fw::Services::ServiceLocator::Instance().TryGetService<DP::IGDPRClientService>());
  const auto* controller = service ? service->dialogController() : nullptr;
  return controller && controller->CurrentDialogType() != DP::DialogType::None;
}

}  // namespace

Farm::Farm() = default;
Farm::~Farm() { Stop(); }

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

void Farm::Stop() {
  if (!started_) return;
  started_ = false;
  Sim::StartScene::Unload();
}

}  // namespace Sowmere::Host
