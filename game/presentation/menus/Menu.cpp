/*
 * Keeps the open screens as a linked chain and walks them through paired will and did steps.
 * PresentMenu changes the links at once and queues a presentation in pending_; one frame later
 * Toggle runs the will-steps and starts the entrance, whose callback runs the did-steps and
 * Finish. Pop unlinks first and then runs its four steps in the same call, without an entrance.
 * Chain links, the active menu and pending_ are the shared state, and Start has to fill _menus
 * before a menu can be presented.
 */
#include "game/presentation/menus/Menu.h"

#include <algorithm>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace TarvellGames::Sowmere {

using namespace Platform;

void Menu::OnMenuWillAppear() {
  isAnimating = true;
  gameObject().SetActive(true);
}

void Menu::OnMenuWillDisappear() {
  isAnimating = true;
  // Under an overlay the menu stays visible.
  auto* over = presentedMenu.get();
  // PresentMenu has set presentedMenu by the time Toggle gets here, while Pop hides a menu that
  // has nothing on top, so a popped menu is deactivated.
  if (!(over && over->isOverlay())) gameObject().SetActive(false);
}

bool Menu::HandleBackButton() {
  if (isAnimating || !_menuManager || _menuManager->rootMenu() == this) return false;
  _menuManager->Pop();
  return true;
}

// ---- manager ----

namespace {
Ref<MenuManager>& Instance() {
  static Ref<MenuManager> instance;
  return instance;
}

// Both parameters are taken by value so that they live in the coroutine across the waits. A count
// of 0 runs the work without waiting.
Task AfterFrames(int count, std::function<void()> work) {
  for (int i = 0; i < count; ++i) co_await NextFrame();
  if (work) work();
}
}  // namespace

MenuManager* MenuManager::instance() { return Instance().get(); }

Platform::Event<>& MenuManager::ChainChanged() {
  static auto* changed = new Platform::Event<>();  // lives until the process ends, past the last menu
  return *changed;
}

void MenuManager::CountChainChange() {
  // The count goes up before the event, so a listener that reads chainVersion sees the new value.
  ++chainVersion_;
  ChainChanged().Invoke();
}

void MenuManager::Awake() {
  Instance() = ref<MenuManager>();
  ChainChanged().Invoke();
}

Menu::~Menu() {
  MenuManager::ChainChanged().Invoke();
}

std::vector<Menu*> MenuManager::GetAllMenus() const { return gameObject().GetComponentsInChildren<Menu>(true); }

TaskHandle MenuManager::PerformAfterFrame(int count, std::function<void()> work) {
  return StartTask(AfterFrames(count, std::move(work)));
}

void MenuManager::Start() {
  started_ = true;
  for (auto* menu : GetAllMenus()) {
    menu->Init(this);
    // The first menu found of a type keeps the entry; a later one has been given its manager by
    // Init but cannot be presented by type.
    if (_menus.count(menu->type()) && _menus[menu->type()]) {
      Console::LogError("MenuManager: a second menu of type " + std::to_string(static_cast<int>(menu->type())) +
                        " (" + menu->gameObject().name() + ") is ignored");
      continue;
    }
    _menus[menu->type()] = menu->ref<Menu>();
  }
  if (auto* root = rootMenu())
    PresentMenu(root->type());
  else
    Console::LogError("MenuManager: no root menu is set");
}

void MenuManager::OnEnable() {
  // Shown again after the root's own presentation was dropped.
  if (started_ && !activeMenu())
    if (auto* root = rootMenu()) PresentMenu(root->type());
}

void MenuManager::OnDisable() {
  // A copy, because Finish erases from pending_ during the loop. Newest first matters: with Main,
  // A and B linked and A and B still waiting, B is unlinked, A becomes active and is unlinked in
  // turn. Oldest first would find A not active and leave it in the chain.
  const auto open = pending_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    const auto& p = *it;
    p->cancelled = true;
    Finish(p);
    Menu* menu = p->requested.get();
    // The cancelled flag stops the entrance callback, so the did-steps it would have run are run
    // here and the menu stays in the chain.
    if (p->toggled) {
      if (auto* below = p->presenting.get()) below->OnMenuDidDisappear();
      if (menu) menu->OnMenuDidAppear();
    } else if (menu && menu == activeMenu()) {
      Unlink(*menu);
    }
  }
}

void MenuManager::Unlink(Menu& closed) {
  Menu* below = closed.presentingMenu.get();
  if (below) below->presentedMenu.reset();
  closed.presentingMenu.reset();
  activeMenu_ = below ? below->ref<Menu>() : Ref<Menu>();
  CountChainChange();
}

bool MenuManager::InChain(const Menu* menu) const {
  for (Menu* m = activeMenu(); m; m = m->presentingMenu.get())
    if (m == menu) return true;
  return false;
}

Menu* MenuManager::PresentMenu(MenuType type) {
  auto it = _menus.find(type);
  Menu* requested = it == _menus.end() ? nullptr : it->second.get();
  if (!requested || requested == activeMenu()) return nullptr;
  // Linking a menu that is further down the chain again would cut the chain.
  if (InChain(requested)) {
    Console::LogWarning("MenuManager: " + requested->gameObject().name() + " is already open");
    return nullptr;
  }
  Menu* presenting = activeMenu();
  if (presenting) presenting->presentedMenu = requested->ref<Menu>();
  requested->presentingMenu = presenting ? presenting->ref<Menu>() : Ref<Menu>();
  activeMenu_ = requested->ref<Menu>();
  isPresenting_ = true;
  CountChainChange();

  auto p = std::make_shared<Presentation>();
  p->presenting = requested->presentingMenu;
  p->requested = activeMenu_;
  pending_.push_back(p);
  PerformAfterFrame(1, [this, p] { Toggle(p); });
  return requested;
}

void MenuManager::Toggle(const std::shared_ptr<Presentation>& p) {
  if (p->cancelled) return;
  p->toggled = true;
  Menu* presenting = p->presenting.get();
  Menu* requested = p->requested.get();
  if (!requested) {
    Finish(p);
    return;
  }
  if (presenting) presenting->OnMenuWillDisappear();
  requested->OnMenuWillAppear();
  std::weak_ptr<Presentation> weak = p;
  Ref<MenuManager> self = ref<MenuManager>();
  // The entrance may complete inside this call or much later. The weak pointer and the manager Ref
  // let a late callback find that its presentation or manager is gone and do nothing.
  requested->Present([self, weak] {
    auto pres = weak.lock();
    auto* manager = self.get();
    if (!pres || !manager || pres->cancelled) return;
    if (auto* below = pres->presenting.get()) below->OnMenuDidDisappear();
    if (auto* menu = pres->requested.get()) menu->OnMenuDidAppear();
    manager->Finish(pres);
  });
}

// The caller must hold its own pointer to p, not a reference into pending_, whose elements are
// moved by the erase. isPresenting_ stays true while another presentation is queued.
void MenuManager::Finish(const std::shared_ptr<Presentation>& p) {
  pending_.erase(std::remove(pending_.begin(), pending_.end(), p), pending_.end());
  isPresenting_ = !pending_.empty();
  CountChainChange();
}

void MenuManager::Pop() {
  Menu* closed = activeMenu();
  if (!closed || closed->type() == MenuType::InGame) return;
  Menu* below = closed->presentingMenu.get();
  if (!below) return;
  Unlink(*closed);

  // A presentation of the closed menu that has not run yet is cancelled: the
  // menu was never shown and the menu below never hidden.
  std::shared_ptr<Presentation> open;
  for (auto& p : pending_)
    if (p->requested.get() == closed) open = p;
  if (open) {
    open->cancelled = true;
    Finish(open);
    // Once toggled, the menu below has had its will-disappear step, so the closing steps that
    // follow are needed to bring it back.
    if (!open->toggled) return;
  }
  closed->OnMenuWillDisappear();
  below->OnMenuWillAppear();
  closed->OnMenuDidDisappear();
  below->OnMenuDidAppear();
}

void MenuManager::PopToRoot() {
  for (;;) {
    Menu* active = activeMenu();
    Menu* below = active ? active->presentingMenu.get() : nullptr;
    if (!below || below->type() == MenuType::Main) return;
    Pop();
    // Pop refuses the HUD, so an unchanged active menu has to end the loop or it would spin
    // forever.
    if (activeMenu() == active) return;  // the HUD stays
  }
}

}  // namespace TarvellGames::Sowmere
