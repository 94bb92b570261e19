// Touches as an engine delivers them: the host reports screen pixels and steps
// frames until the reports are applied; the screen size and dpi are settings.
#include <string>

#include "app/Host.h"
#include "app/Script.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Settings.h"
#include "platform/input/Touch.h"

namespace Sowmere::Host {

void ApplyScreenSettings() {
  const int w = static_cast<int>(Platform::Settings::GetNumber("Device.ScreenWidth", 1080));
  const int h = static_cast<int>(Platform::Settings::GetNumber("Device.ScreenHeight", 1920));
  if (w > 0 && h > 0) Platform::Device::SetScreen(w, h);
  const double dpi = Platform::Settings::GetNumber("Device.Dpi", Platform::Device::kDefaultDpi);
  Platform::Device::SetDpi(dpi >= 0 ? static_cast<float>(dpi) : 0.0f);
}

// Steps frames until every reported touch was applied (at least one frame).
void StepUntilTouchesApplied(Host& host) {
  for (int i = 0; i < 8 && !host.quit(); ++i) {
    Platform::Engine::Current().Step(Host::kFrameSeconds);
    if (Platform::Touches::pendingCount() == 0) break;
  }
}

void AddTouchCommands(Host& host) {
  // touch down|move|up X Y [FINGER]
  host.AddCommand("touch", [](Host& h, const ScriptLine& l) {
    const std::string& kind = WordArg(l, 0, "down, move or up");
    const Platform::Vector2 p(static_cast<float>(NumberArg(l, 1, -1e6, 1e6)), static_cast<float>(NumberArg(l, 2, -1e6, 1e6)));
    const int finger = l.args.size() > 3 ? IntArg(l, 3, 0, 9) : 0;
    if (kind == "down") Platform::Touches::Down(finger, p);
    else if (kind == "move") Platform::Touches::Move(finger, p);
    else if (kind == "up") Platform::Touches::Up(finger, p);
    else throw ScriptError{l.number, "touch takes down, move or up"};
    StepUntilTouchesApplied(h);
  });
}

}  // namespace Sowmere::Host
