// What a player sees and presses: a picture of the whole screen, and presses
// of on-screen buttons and toggles by object name.
#include <cmath>
#include <filesystem>
#include <string>

#include "app/Host.h"
#include "app/Script.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Renderer.h"
#include "platform/ui/UI.h"

namespace Sowmere::Host {

namespace {

// "Menu/Button" names a button under an object called "Menu"; a plain name
// any button of that name. The front-most (last drawn) active one wins.
bool Matches(const Platform::GameObject& go, const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return go.name() == name;
  if (go.name() != name.substr(slash + 1)) return false;
  const std::string above = name.substr(0, slash);
  for (auto* p = go.parent(); p; p = p->parent())
    if (Matches(*p, above)) return true;
  return false;
}

}  // namespace

void AddScreenCommands(Host& host) {
  // snapshot FILE.png: the whole screen (board, HUD, menus, overlay) as a PNG.
  host.AddCommand("snapshot", [](Host& h, const ScriptLine& l) {
    std::string file = WordArg(l, 0, "a PNG file name");
    // A relative name is written in the data folder, beside the saved game.
    if (!std::filesystem::path(file).is_absolute()) file = Platform::Device::dataPath() + "/" + file;
    auto screen = Platform::Renderer::RenderScreen();
    if (!Platform::Png::WriteFile(screen->texture(), file))
      throw ScriptError{l.number, "snapshot: cannot write " + file};
    h.out() << "snapshot: " << file << " (" << screen->width() << "x" << screen->height() << ")\n";
    // What the renderer found broken on the screen (text cut, buttons off it, hidden controls).
    for (const auto& w : Platform::Renderer::Warnings()) h.out() << "warning: " << w << "\n";
  });
  // buttons: what `press` can press now, one per line, as "Menu/Name" under the
  // nearest object whose name ends in "Menu" or "Panel" (the plain name otherwise).
  host.AddCommand("buttons", [](Host& h, const ScriptLine&) {
    auto& scene = Platform::Engine::Current().scene();
    for (auto* s : scene.FindObjectsOfType<Platform::UI::Selectable>()) {
      if (!s->IsInteractable()) continue;
      const auto& go = s->gameObject();
      std::string owner;
      for (auto* p = go.parent(); p && owner.empty(); p = p->parent()) {
        const std::string& n = p->name();
        const auto endsWith = [&n](const std::string& tail) {
          return n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith("Menu") || endsWith("Panel")) owner = n;
      }
      const char* kind = dynamic_cast<Platform::UI::Toggle*>(s) ? " (toggle)" : "";
      h.out() << "button: " << (owner.empty() ? "" : owner + "/") << go.name() << kind;
      // Where a touch reaches it: the centre of its rectangle, in screen pixels.
      if (auto* rt = go.GetComponent<Platform::UI::RectTransform>()) {
        Platform::Vector3 c[4];
        rt->GetWorldCorners(c);
        h.out() << " at " << std::lround((c[0].x + c[2].x) / 2) << " " << std::lround((c[0].y + c[2].y) / 2);
      }
      h.out() << "\n";
    }
  });
  // press NAME: clicks the button or toggle of that name, then steps three frames.
  host.AddCommand("press", [](Host& h, const ScriptLine& l) {
    const std::string& name = WordArg(l, 0, "a button name");
    Platform::UI::Selectable* found = nullptr;
    auto& scene = Platform::Engine::Current().scene();
    for (auto* s : scene.FindObjectsOfType<Platform::UI::Selectable>())
      if (s->IsInteractable() && Matches(s->gameObject(), name)) found = s;
    if (!found) throw ScriptError{l.number, "press: no active button named " + name};
    if (auto* button = dynamic_cast<Platform::UI::Button*>(found)) {
      button->Press();
    } else if (auto* toggle = dynamic_cast<Platform::UI::Toggle*>(found)) {
      toggle->setIsOn(!toggle->isOn());
    } else {
      throw ScriptError{l.number, "press: " + name + " is not a button or toggle"};
    }
    // What it opens is shown a frame later and wired the frame after.
    for (int i = 0; i < 3 && !h.quit(); ++i) Platform::Engine::Current().Step(Host::kFrameSeconds);
    h.out() << "pressed: " << name << "\n";
  });
}

}  // namespace Sowmere::Host
