#pragma once
// The menu presenter as the rules see it. The menu manager lives in the
// presentation, above the simulation; an adapter there implements
// IMenuManagerPort and registers it with MenuManagerPort::SetImplementation.
// With nothing registered every call does nothing (PresentMenu answers false).
#include <memory>

#include "game/simulation/ports/MenuType.h"

namespace TarvellGames::Sowmere {

class IMenuManagerPort {
 public:
  virtual ~IMenuManagerPort() = default;
  // True when the menu of that type was linked on top of the chain (it is
  // shown one frame later); false when nothing was done.
  virtual bool PresentMenu(MenuType /*type*/) { return false; }
  // Closes the active menu (never the in-game HUD).
  virtual void Pop() {}
  // Pops until the active menu's presenter is the main menu.
  virtual void PopToRoot() {}
  // The ads-reward popup counter (advertising): every fifth call shows the
  // popup while the reward balance is on.
  virtual void ShowAdsRewardMenu() {}
};

class MenuManagerPort {
 public:
  static void SetImplementation(std::shared_ptr<IMenuManagerPort> implementation);
  static std::shared_ptr<IMenuManagerPort> implementation();

  static bool PresentMenu(MenuType type);
  static void Pop();
  static void PopToRoot();
  static void ShowAdsRewardMenu();
};

}  // namespace TarvellGames::Sowmere
