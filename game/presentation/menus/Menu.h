#pragma once
// Screens and their presenter. Every screen is a Menu on its own object under
// the menu manager's object; the manager keeps the shown menus in a chain
// (each knows the menu that presented it and the one it presented), shows one
// active menu at a time (the one below stays visible under an overlay),
// presents one frame later and pops at once. The in-game HUD is never popped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/simulation/ports/MenuType.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/core/Task.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

class Menu;

class IMenuManager {
 public:
  virtual ~IMenuManager() = default;
  virtual Menu* rootMenu() const = 0;
  virtual Menu* activeMenu() const = 0;
  virtual bool isPresenting() const = 0;
  virtual void Pop() = 0;
  virtual void PopToRoot() = 0;
  virtual Menu* PresentMenu(MenuType type) = 0;
  virtual bool HandleBackButton() = 0;
};

class Menu : public Platform::Component {
 public:
  // A menu gone from the scene may leave a gap in the chain (MenuManager::ChainChanged).
  ~Menu() override;
  bool isAnimating = false;  // between a transition's will-step and did-step
  Platform::Ref<Menu> presentingMenu;  // the menu below in the chain
  Platform::Ref<Menu> presentedMenu;   // the menu on top of this one
  MenuType _type = MenuType::Main;     // set in the layout
  bool _isOverlay = false;             // set in the layout: the menu below stays visible

  MenuType type() const { return _type; }
  bool isOverlay() const { return _isOverlay; }
  IMenuManager* menuManager() const { return _menuManager; }

  virtual void Init(IMenuManager* menuManager) { _menuManager = menuManager; }
  // Base steps; menus that override them call these first.
  virtual void OnMenuWillAppear();
  virtual void OnMenuWillDisappear();
  virtual void OnMenuDidAppear() { isAnimating = false; }
  virtual void OnMenuDidDisappear() { isAnimating = false; }
  virtual bool HandleBackButton();
  // Plays the menu's entrance, then calls onComplete.
  virtual void Present(std::function<void()> onComplete) = 0;

 protected:
  IMenuManager* _menuManager = nullptr;
};

// The empty root screen.
class MainMenu : public Menu {
 public:
  Platform::Ref<Platform::GameObject> InfoPopup;
  Platform::Ref<Platform::UI::Button> InfoOKButton;

  bool HandleBackButton() override { return true; }
  void Present(std::function<void()> onComplete) override {
    if (onComplete) onComplete();
  }
  void OnOKButtonClicked() {}
};

class MenuManager : public Platform::Component, public IMenuManager {
 public:
  // The manager created last (null once it is destroyed).
  static MenuManager* instance();

  Platform::Ref<Platform::GameObject> autoLetterBox;         // layout reference, not used by the chain
  Platform::Ref<Platform::UI::CanvasScaler> mainCanvasScaler;  // layout reference, not used by the chain
  Platform::Ref<Menu> _rootMenu;                              // set in the layout: the main menu

  Menu* rootMenu() const override { return _rootMenu.get(); }
  Menu* activeMenu() const override { return activeMenu_.get(); }
  bool isPresenting() const override { return isPresenting_; }
  // Counts the changes of the chain and of isPresenting (a menu destroyed in
  // the chain counts as a change of the scene's structure instead).
  uint64_t chainVersion() const { return chainVersion_; }
  // Raised after each change chainVersion counts, when a manager awakes and
  // when a menu goes: what reads the chain need not look before then.
  static Platform::Event<>& ChainChanged();

  // Links the menu of that type on top of the chain at once and shows it one
  // frame later. Null (nothing changes) for a type with no menu, the active
  // menu, or a menu that is in the chain already.
  Menu* PresentMenu(MenuType type) override;
  // Closes the active menu at once; a menu still waiting to be shown is simply
  // not shown. Nothing for the in-game HUD or a menu that nothing presented.
  void Pop() override;
  // Pops until the menu below the active one is the main menu.
  void PopToRoot() override;
  bool HandleBackButton() override { return false; }

  // Every menu on this object and below it, inactive ones included.
  std::vector<Menu*> GetAllMenus() const;
  // Runs `work` after `count` frames, as a task of this manager.
  Platform::TaskHandle PerformAfterFrame(int count, std::function<void()> work);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  // The steps still to come are tasks of this manager and end with it: a menu
  // that was not shown yet is taken off the chain, one that is showing is
  // finished, so the manager is never left presenting.
  void OnDisable() override;

 private:
  struct Presentation {
    Platform::Ref<Menu> presenting;
    Platform::Ref<Menu> requested;
    bool toggled = false;    // its will-steps ran
    bool cancelled = false;  // popped before it finished
  };
  void Toggle(const std::shared_ptr<Presentation>& p);
  void Finish(const std::shared_ptr<Presentation>& p);
  bool InChain(const Menu* menu) const;
  // Takes the active menu off the top of the chain; the one below becomes active.
  void Unlink(Menu& closed);
  void CountChainChange();

  std::map<MenuType, Platform::Ref<Menu>> _menus;
  Platform::Ref<Menu> activeMenu_;
  bool isPresenting_ = false;
  uint64_t chainVersion_ = 0;
  bool started_ = false;
  std::vector<std::shared_ptr<Presentation>> pending_;
};

}  // namespace TarvellGames::Sowmere
