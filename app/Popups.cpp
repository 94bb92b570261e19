// The game's popups on the host's output, as a player reads them: the info
// popup of a refusal ("popup: Info: not enough gold!") and the new-item popup.
// A text written for a popup prints at once; a popup shown again with the text
// it had prints when it opens.
#include <string>

#include "app/Host.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/ui/UiFacade.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace Sowmere::Host {

namespace {

namespace Sim = TarvellGames::Sowmere;
namespace Binding = TarvellGames::DataBinding::Core;

struct Popup {
  const char* menu;
  const char* textPath;
  bool printed = false;  // since it last closed
};

struct Watch {
  Host* host = nullptr;
  Popup popups[2] = {{"CustomPopupMenu", "custompopup.text"}, {"ItemDiscoveredMenu", "itemdiscovered.text"}};
  std::vector<Binding::ValueListener> listeners;
};

Watch& State() {
  static Watch watch;
  return watch;
}

std::string Text(const std::string& path) {
  auto* context = Sim::UiFacade::uiContext();
  if (!context) return {};
  const auto v = context->GetValue(path);
  if (const auto* s = v.AsString()) return *s;
  return v.isNull() ? std::string() : v.ToString();
}

void PrintPopup(Popup& popup) {
  auto& w = State();
  if (!w.host) return;
  popup.printed = true;
  const std::string text = Text(popup.textPath);
  if (std::string(popup.menu) == "CustomPopupMenu")
    w.host->Print("popup: " + Text("custompopup.title") + ": " + text);
  else
    w.host->Print("popup: New item! " + text);
}

bool Open(const char* name) {
  auto* manager = Sim::MenuManager::instance();
  for (auto* m = manager ? manager->activeMenu() : nullptr; m; m = m->presentingMenu.get())
    if (m->gameObject().name() == name) return true;
  return false;
}

// Looks once a frame, after the game's own updates.
class PopupWatch : public Platform::Component {
 public:
  void LateUpdate() override { CheckPopups(); }
};

}  // namespace

void CheckPopups() {
  auto* manager = Sim::MenuManager::instance();
  if (!manager || !State().host) return;
  for (auto& popup : State().popups) {
    if (Open(popup.menu)) {
      if (!popup.printed) PrintPopup(popup);
    } else if (!manager->isPresenting()) {
      popup.printed = false;
    }
  }
}

void UnwatchPopups() {
  State().host = nullptr;
  State().listeners.clear();
}

void WatchPopups(Host& host) {
  auto& w = State();
  w.host = &host;
  w.listeners.clear();
  for (auto& popup : w.popups) popup.printed = false;
  if (auto* context = Sim::UiFacade::uiContext()) {
    for (auto& popup : w.popups) {
      Popup* p = &popup;
      auto listener = Binding::MakeListener([p](const Binding::Value&) { PrintPopup(*p); });
      context->RegisterListener(p->textPath, listener);
      w.listeners.push_back(listener);
    }
  }
  auto& scene = Platform::Engine::Current().scene();
  if (!scene.FindObjectOfType<PopupWatch>()) Platform::GameObject::Create("PopupWatch").AddComponent<PopupWatch>();
}

}  // namespace Sowmere::Host
