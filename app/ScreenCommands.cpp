// What a player sees and presses: a picture of the whole screen, and presses
// of on-screen buttons and toggles by object name.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Host.h"
#include "app/Script.h"
#include "game/start/FarmReadout.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/renderer/Renderer.h"
#include "platform/input/Touch.h"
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

// "Parent/Name", as a person finds it in `buttons`.
std::string PathOf(const Platform::GameObject& go) {
  return go.parent() ? go.parent()->name() + "/" + go.name() : go.name();
}

// Where a finger reaches a control: the middle of the part of its rectangle
// seen now, inside the screen and the viewports of the scroll views it lies in.
// `scrolledOut` tells a control scrolled out of its row from one off the screen.
std::optional<Platform::Vector2> TouchPixel(const Platform::UI::Selectable& control, bool* scrolledOut = nullptr) {
  if (scrolledOut) *scrolledOut = false;
  auto* rt = control.gameObject().GetComponent<Platform::UI::RectTransform>();
  if (!rt) return std::nullopt;
  Platform::Vector3 c[4];
  rt->GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[2].x, y0 = c[0].y, y1 = c[2].y;
  // The rows first: an item past its row's edge is usually past the screen's
  // too, and the row is what a finger drags to bring it in.
  for (auto* p = control.gameObject().parent(); p; p = p->parent()) {
    auto* scroll = p->GetComponent<Platform::UI::ScrollRect>();
    if (!scroll) continue;
    auto* view = scroll->viewport ? scroll->viewport.get() : p->GetComponent<Platform::UI::RectTransform>();
    if (!view) continue;
    Platform::Vector3 v[4];
    view->GetWorldCorners(v);
    x0 = std::max(x0, v[0].x), x1 = std::min(x1, v[2].x);
    y0 = std::max(y0, v[0].y), y1 = std::min(y1, v[2].y);
    if (x1 <= x0 || y1 <= y0) {
      if (scrolledOut) *scrolledOut = true;
      return std::nullopt;
    }
  }
  const float w = static_cast<float>(Platform::Device::screenWidth());
  const float hgt = static_cast<float>(Platform::Device::screenHeight());
  x0 = std::max(x0, 0.0f), x1 = std::min(x1, w);
  y0 = std::max(y0, 0.0f), y1 = std::min(y1, hgt);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Platform::Vector2((x0 + x1) / 2, (y0 + y1) / 2);
}

// What takes a touch at a control's pixel instead of the control: the
// front-most element there, whose click goes elsewhere ("nothing" where the
// control draws nothing); empty when the control takes it. A tutorial overlay
// hands a touch in one of its holes on to what lies under it.
std::string CoveredBy(const Platform::UI::Selectable& control, const Platform::Vector2& pixel) {
  const auto hits = Platform::UI::EventSystem::RaycastAll(pixel);
  for (const auto& hit : hits) {
    if (TarvellGames::Sowmere::FarmReadout::TutorialHoleAt(*hit.gameObject, pixel)) continue;
    Platform::GameObject* receiver = nullptr;
    Platform::UI::FindHandler<Platform::UI::IPointerClickHandler>(hit.gameObject, &receiver);
    if (receiver == &control.gameObject()) return {};
    return PathOf(*hit.gameObject);
  }
  return "nothing";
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
  // buttons: what `press` can press now (or what covers it), one per line, as "Menu/Name" under the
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
      // Where a touch reaches it: the middle of what of it lies on the screen, in pixels.
      // One scrolled out of its row has no pixel until the row is dragged, and
      // one under something that takes the touch there (a menu's dim) none either.
      bool scrolledOut = false;
      const auto p = TouchPixel(*s, &scrolledOut);
      const std::string cover = p ? CoveredBy(*s, *p) : std::string();
      if (!p) h.out() << (scrolledOut ? " scrolled out of its row (drag the row to reach it)" : " off the screen");
      else if (!cover.empty()) h.out() << " covered by " << cover;
      else h.out() << " at " << std::lround(p->x) << " " << std::lround(p->y);
      h.out() << "\n";
    }
  });
  // press NAME: a finger's tap at the button's pixel (the middle of what of it
  // lies on the screen), then three frames; refused when something else there
  // takes the touch, as it would take a finger's.
  host.AddCommand("press", [](Host& h, const ScriptLine& l) {
    const std::string& name = WordArg(l, 0, "a button name");
    Platform::UI::Selectable* found = nullptr;
    auto& scene = Platform::Engine::Current().scene();
    for (auto* s : scene.FindObjectsOfType<Platform::UI::Selectable>())
      if (s->IsInteractable() && Matches(s->gameObject(), name)) found = s;
    if (!found) throw ScriptError{l.number, "press: no active button named " + name};
    auto* button = dynamic_cast<Platform::UI::Button*>(found);
    auto* toggle = dynamic_cast<Platform::UI::Toggle*>(found);
    if (!button && !toggle) throw ScriptError{l.number, "press: " + name + " is not a button or toggle"};
    bool scrolledOut = false;
    const auto pixel = TouchPixel(*found, &scrolledOut);
    if (!pixel)
      throw ScriptError{l.number, "press: " + name + (scrolledOut ? " is scrolled out of its row" : " is off the screen")};
    const auto hits = Platform::UI::EventSystem::RaycastAll(*pixel);
    const std::string front = hits.empty() ? std::string("nothing") : PathOf(*hits.front().gameObject);
    const std::string at = std::to_string(std::lround(pixel->x)) + " " + std::to_string(std::lround(pixel->y));

    auto alive = found->ref<Platform::UI::Selectable>();
    auto clicks = std::make_shared<int>(0);
    const auto id = button ? button->onClick.AddListener([clicks] { ++*clicks; }) : 0;
    const bool wasOn = toggle && toggle->isOn();
    Platform::Touches::Down(0, *pixel);
    StepUntilTouchesApplied(h);
    Platform::Touches::Up(0, *pixel);
    StepUntilTouchesApplied(h);
    bool pressed = *clicks > 0;
    if (alive.get()) {
      if (button) button->onClick.RemoveListener(id);
      if (toggle) pressed = toggle->isOn() != wasOn;
    }
    if (!pressed) throw ScriptError{l.number, "press: " + name + " is covered at " + at + " by " + front};
    // What it opens is shown a frame later and wired the frame after.
    for (int i = 0; i < 3 && !h.quit(); ++i) Platform::Engine::Current().Step(Host::kFrameSeconds);
    h.out() << "pressed: " << name << "\n";
  });
}

}  // namespace Sowmere::Host
