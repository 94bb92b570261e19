#pragma once
// Plain objects, each owned by one menu, that wire the items of a list after
// every rebuild and turn a click into a game operation: the crop catalogue,
// the shop, a building's recipes and the order strip with its tooltip. Every
// subscription is held, so a destroyed menu (or list) leaves nothing behind.
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/binding/ListBindings.h"
#include "game/simulation/records/SavedRecords.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/core/Task.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

using DataBinding::Components::ListComponentBinding;
using DataBinding::Components::ListItemButton;

// The list-wiring part every controller shares.
class ListController {
 public:
  explicit ListController(ListComponentBinding* list);
  virtual ~ListController() = default;
  ListController(const ListController&) = delete;
  ListController& operator=(const ListController&) = delete;

  // Wires every current item's click (after dropping the previous wiring).
  virtual void RegisterButtons();
  virtual void UnregisterButtons();
  virtual void OnItemClicked(ListItemButton& item) = 0;
  // The items that carry this controller's handlers now.
  std::vector<ListItemButton*> registeredList() const;
  ListComponentBinding* list() const { return list_.get(); }

 protected:
  // A text at the item's path + suffix in the "ui" context ("" when absent).
  static std::string ItemText(const ListItemButton& item, const std::string& suffix);
  Platform::Ref<ListComponentBinding> list_;
  std::vector<Platform::Ref<ListItemButton>> registered_;
  std::vector<Platform::Subscription> itemClicks_;
  Platform::Subscription created_;
};

// A catalogue item's drag: one mostly along the list scrolls the list as
// before; any other is carried out of it and reported where it is let go.
class CatalogueItemDrag : public Platform::Component,
                          public Platform::UI::IBeginDragHandler,
                          public Platform::UI::IDragHandler,
                          public Platform::UI::IEndDragHandler {
 public:
  // The screen point where a drag out of the list was let go.
  Platform::Event<const Platform::Vector2&> OnDropped;

  void OnBeginDrag(Platform::UI::PointerEventData& data) override;
  void OnDrag(Platform::UI::PointerEventData& data) override;
  void OnEndDrag(Platform::UI::PointerEventData& data) override;

 private:
  // The list's scroll view above the item, which takes a drag along the list.
  Platform::GameObject* ScrollOwner() const;
  bool scrolling_ = false;
};

// The HUD's crop catalogue: a click buys a level-1 crop with gold, at a free
// spot; a crop dragged onto a free bought cell of the board is bought there.
class CatalogueUIController : public ListController {
 public:
  explicit CatalogueUIController(ListComponentBinding* list);
  // Wires every current item's click and drag.
  void RegisterButtons() override;
  void UnregisterButtons() override;
  void OnItemClicked(ListItemButton& item) override;
  void OnItemDropped(ListItemButton& item, const Platform::Vector2& screenPosition);

 private:
  std::vector<Platform::Subscription> itemDrops_;
};

// The shop: a click buys a building, decoration or pen, and a purchase closes the shop.
class ShopUIController : public ListController {
 public:
  explicit ShopUIController(ListComponentBinding* list);
  void OnItemClicked(ListItemButton& item) override;
};

// A building's recipes: a click starts one; the secondary button speeds the
// building up for a rewarded video.
class BuildingRecipeListController : public ListController {
 public:
  explicit BuildingRecipeListController(ListComponentBinding* list);
  void RegisterButtons() override;
  void UnregisterButtons() override;
  void OnItemClicked(ListItemButton& item) override;
  void OnAccelerateButtonClicked(ListItemButton& item);
  void ShowRewardedButton();

 private:
  Platform::Subscription rewardedLoaded_;
};

// The tooltip of an order: where the coins fly from, and its pointer.
class OrderTooltip : public Platform::Component {
 public:
  Platform::Ref<Platform::GameObject> coinImage;
  Platform::Ref<Platform::GameObject> readyArrow;
  Platform::Ref<Platform::GameObject> notReadyArrow;
  // Places the tooltip at world x (kept 2.5 units inside the screen) and its
  // arrows at x (kept on the screen), then shows it.
  void Show(float x);
  void Hide();
};

// The rewarded-orders tooltip (its watch button is on the same object).
class RewardedTooltip : public Platform::Component {
 public:
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }
  bool isShown() const { return gameObject().activeSelf(); }
};

// The HUD's order strip.
class OrderUIController : public ListController {
 public:
  // `taskHost` runs the one-second refresh (the game's entry-point object; the HUD when none).
  OrderUIController(ListComponentBinding* list, Platform::GameObject* tooltip, Platform::GameObject* orderTimer,
                    Platform::GameObject* orderRewarded, Platform::GameObject* rewardedTooltip,
                    Platform::GameObject* dailyChallengeItem, Platform::Component* taskHost);
  ~OrderUIController() override;

  void OnItemClicked(ListItemButton& item) override;
  void OnListItemsCreated();
  void OpenTooltip(ListItemButton& item);
  void CloseTooltips(bool closeRewarded);
  void OnClickedTooltip();
  void OnClickedRewarded();
  void OnClickedRewardedTooltip();
  void OnScroll() { CloseTooltips(true); }
  // A finger anywhere on the screen, at a screen point.
  void OnFingerDown(const Platform::Vector2& screenPosition);
  void UpdateOrders();
  ListItemButton* selectedOrder() const { return selected_.get(); }

  float GetWorldDistanceToBounds(ListItemButton& item) const;
  float GetScreenDistanceToBounds(ListItemButton& item) const;

 private:
  static Platform::Task EverySecond(OrderUIController* self, std::shared_ptr<bool> alive);
  static std::shared_ptr<OrderData> OrderOf(const ListItemButton& item);

  Platform::Ref<Platform::GameObject> orderTimer_;
  Platform::Ref<Platform::GameObject> orderRewarded_;
  Platform::Ref<Platform::GameObject> dailyChallengeItem_;
  Platform::Ref<OrderTooltip> tooltip_;
  Platform::Ref<RewardedTooltip> rewardedTooltip_;
  Platform::Ref<ListItemButton> selected_;
  // The open tooltip's order: the strip makes its items anew when an order
  // comes or goes, and the tooltip then follows the order to its new item.
  std::shared_ptr<OrderData> openOrder_;
  Platform::Ref<Platform::Component> taskHost_;
  Platform::TaskHandle timerTask_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<Platform::Subscription> held_;
};

}  // namespace TarvellGames::Sowmere
