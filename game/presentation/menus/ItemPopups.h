#pragma once
// The popups of a tapped board item (crop, pen, building, decoration), the
// generic confirmation popup, the newly-discovered-item popup and the
// screenshot share popup. Sales go through the generic popup; speed-ups
// through a rewarded video, for the item that was current when the video was
// asked for, and only when the rules would pay for them.
#include <memory>

#include "game/presentation/menus/GameMenus.h"
#include "game/presentation/menus/ListControllers.h"

namespace TarvellGames::Sowmere {

class ItemInfoMenu : public InstantMenu {
 public:
  static inline const std::string Screen = "plantinfo_menu";
  Platform::Ref<Platform::UI::Button> CloseButton, AccelerateButton, SellButton;
  void Start() override;
  void OnMenuWillAppear() override;
  void ShowRewardedButton();
  void OnSell();
  void OnAccelerate();
};

class AnimalInfoMenu : public InstantMenu {
 public:
  static inline const std::string Screen = "animalinfo_menu";
  Platform::Ref<Platform::UI::Button> CloseButton, AccelerateButton, SellButton, FeedButton;
  void Start() override;
  void OnMenuWillAppear() override;
  void ShowRewardedButton();
  void OnSell();
  void OnAccelerate();
};

class BuildingMenu : public InstantMenu {
 public:
  Platform::Ref<DataBinding::Components::ListComponentBinding> listScrollView;
  Platform::Ref<Platform::UI::Button> CloseButton, SellButton, AccelerateButton;
  std::unique_ptr<BuildingRecipeListController> buildingRecipeListController;
  void Start() override;
  void OnMenuWillAppear() override;
  void ShowRewardedButton();
  void OnSell();
  void OnAccelerate();
};

class DecorationInfoMenu : public InstantMenu {
 public:
  static inline const std::string Screen = "decorationinfo_menu";
  Platform::Ref<Platform::UI::Button> CloseButton, SellButton;
  void Start() override;
  void OnMenuWillAppear() override;
  void OnSell();
};

class ItemDiscoveredMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> CloseButton, OkButton;
  Platform::Ref<Platform::UI::Text> watchText, adsText;
  Platform::Ref<Platform::GameObject> AnimatedImage;
  void Start() override;
  void Update() override;
  void OnMenuWillAppear() override;
  void OnMenuDidDisappear() override;
  void OnClose();
  // "COOL" closes; with the reward balance on and a paid placement, "WATCH"
  // plays the cash offer.
  void OnOk();

 private:
  bool cashOffer_ = false;
};

class CustomPopupMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> CloseButton;
  void Start() override;
  void OnMenuWillAppear() override;
};

class ShareScreenshotMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> CloseButton;
  void Start() override;
};

}  // namespace TarvellGames::Sowmere
