/*
 * Reports popup texts through two paths that share one "printed" mark. A listener on the text's
 * binding path prints as soon as the text is written, and Check prints for a menu it finds open
 * whose mark is not set. The PopupWatcher component runs Check in LateUpdate and can then rest
 * until a chain change or a print wakes it. Watch must run first; after Unwatch the print function
 * is empty and both paths stay silent.
 */
#include "game/start/PopupWatch.h"

#include <cstdint>
#include <string>
#include <vector>

#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/ui/UiFacade.h"
#include "platform/core/FrameCaches.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere::PopupWatch {

namespace {

namespace Sim = TarvellGames::Sowmere;
namespace Binding = TarvellGames::DataBinding::Core;

struct Popup {
  const char* menu;
  const char* textPath;
  bool printed = false;  // since it last closed
};

// What a check read: while the manager, its chain and the scene's structure
// are the same and no popup was printed since, a check changes nothing.
struct Checked {
  const void* manager = nullptr;
  uint64_t chain = 0;
  uint64_t structure = 0;
  bool valid = false;
};

class PopupWatcher;

struct Watched {
  std::function<void(const std::string&)> print;
  Popup popups[2] = {{"CustomPopupMenu", "custompopup.text"}, {"ItemDiscoveredMenu", "itemdiscovered.text"}};
  std::vector<Binding::ValueListener> listeners;
  Checked last;
  Platform::Ref<PopupWatcher> watcher;
  Platform::Subscription chain;
};

Watched& State() {
  static Watched watch;
  return watch;
}

void WakeWatcher();

std::string Text(const std::string& path) {
  auto* context = Sim::UiFacade::uiContext();
  if (!context) return {};
  const auto v = context->GetValue(path);
  if (const auto* s = v.AsString()) return *s;
  return v.isNull() ? std::string() : v.ToString();
}

void PrintPopup(Popup& popup) {
  auto& w = State();
  if (!w.print) return;
  // Marked at once, so that Check does not report the same text again when it finds the menu open.
  popup.printed = true;
  // Makes the next Check look in full even if the chain stayed the same, so that the mark can be
  // cleared again.
  w.last.valid = false;
  WakeWatcher();
  const std::string text = Text(popup.textPath);
  if (std::string(popup.menu) == "CustomPopupMenu")
    w.print("popup: " + Text("custompopup.title") + ": " + text);
  else
    w.print("popup: New item! " + text);
}

bool Open(const char* name) {
  auto* manager = Sim::MenuManager::instance();
  // Searches the whole chain, so a popup counts as open even beneath a menu it presents.
  for (auto* m = manager ? manager->activeMenu() : nullptr; m; m = m->presentingMenu.get())
    if (m->gameObject().name() == name) return true;
  return false;
}

// Looks after the game's own updates of a frame in which the menus' chain
// changed or a popup printed; a look changes nothing more until one of those
// happens again, so it rests in between.
class PopupWatcher : public Platform::Component {
 public:
  void LateUpdate() override {
    Check();
    // Without frame caches the watcher stays awake and Check reads everything each time.
    if (Platform::FrameCaches::on) Rest();
  }
  void Look() { Wake(); }
};

void WakeWatcher() {
  if (auto* watcher = State().watcher.get()) watcher->Look();
}

}  // namespace

void Check() {
  auto* manager = Sim::MenuManager::instance();
  auto& w = State();
  if (!manager || !w.print) return;
  const Checked now{manager, manager->chainVersion(), Platform::SceneChanges::structure, true};
  if (Platform::FrameCaches::on && w.last.valid && w.last.manager == now.manager && w.last.chain == now.chain &&
      w.last.structure == now.structure)
    return;
  // Stored before the loop because PrintPopup clears "valid"; storing it afterwards would undo
  // that.
  w.last = now;
  for (auto& popup : w.popups) {
    if (Open(popup.menu)) {
      if (!popup.printed) PrintPopup(popup);
    } else if (!manager->isPresenting()) {
      // The mark stays while the manager is presenting, so a text written for a menu still on its
      // way in is not printed twice.
      popup.printed = false;
    }
  }
}

void Unwatch() {
  State().print = nullptr;
  State().listeners.clear();
  State().chain.Cancel();
}

void Watch(std::function<void(const std::string&)> print) {
  auto& w = State();
  w.print = std::move(print);
  w.listeners.clear();
  w.last.valid = false;
  for (auto& popup : w.popups) popup.printed = false;
  if (auto* context = Sim::UiFacade::uiContext()) {
    for (auto& popup : w.popups) {
      // The pointer stays good after Watch returns because the popups live in the static State().
      Popup* p = &popup;
      auto listener = Binding::MakeListener([p](const Binding::Value&) { PrintPopup(*p); });
      context->RegisterListener(p->textPath, listener);
      w.listeners.push_back(listener);
    }
  }
  auto& scene = Platform::Engine::Current().scene();
  auto* watcher = scene.FindObjectOfType<PopupWatcher>();
  // A watcher already in the scene is used again, so a second Watch adds no second one.
  if (!watcher) watcher = &Platform::GameObject::Create("PopupWatch").AddComponent<PopupWatcher>();
  w.watcher = watcher->ref<PopupWatcher>();
  // This first look catches a popup that was open before the watch began.
  watcher->Look();
  w.chain = MenuManager::ChainChanged().Subscribe(WakeWatcher);
}

}  // namespace TarvellGames::Sowmere::PopupWatch
