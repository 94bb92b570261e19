#pragma once
// The UI facade: puts the game state on screen by writing display values at
// dotted paths of the binding context "ui", which the widgets' bindings follow.
// It never touches a widget. Registered behind UiUtils (the static names every
// caller uses) by UiFacade::Register; it re-reads the game data, the
// configuration and the entity pool on every call.
//
// Conventions every writer follows: a list value is the item paths joined by
// "," and written before the items; paths an operation does not write keep
// their last value; an equal value notifies nobody (SetValue).
//
// A writer that meets a configuration it cannot show (an id no file defines, a
// per-level table without the entry) logs the error and stops; nothing is
// thrown to the rule that called it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Widgets.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace TarvellGames::Sowmere {

class MenuManager;

class UiFacade : public IUiUtils {
 public:
  // Names of the scene objects that host the experience and gold tweens.
  static inline const std::string XP_TWEEN_HOST = "UiUtils.XpTweenHost";
  static inline const std::string GOLD_TWEEN_HOST = "UiUtils.GoldTweenHost";
  // Tint of locked items: black at half opacity.
  static const Platform::Color lockedImageColor;

  // Registers a new facade behind UiUtils, and the menu manager behind
  // MenuManagerPort; returns the facade.
  static std::shared_ptr<UiFacade> Register();
  static void Unregister();

  // The binding context "ui", looked up on every access; null when the scene
  // has none (then nothing is written, with an error in the log).
  static DataBinding::Core::Context* uiContext();
  // The menu manager the facade presents through: the scene's one.
  static MenuManager* menuManager();

  // --- root
  Platform::GameObject* GetContextObject(const std::string& path) override;
  // The full refresh of the HUD state, in its fixed order.
  void UpdateContext() override;
  // The products in stock, "basic" products first (in the reverse of their order).
  void UpdateStorage() override;
  void SetCurrentCatalogueTab(const std::string& type) override;
  std::string GetCurrentCatalogueTab() override;
  void UpdateCatalogueItems(const std::string& type) override;
  void UpdateHarvestAccelerate() override;
  void UpdateSeedBoost() override;
  void UpdateDailyChallengeButton() override;
  void UpdateDailyChallengeMenu(const std::shared_ptr<DailyChallenge>& dailyChallenge) override;
  void UpdateLevelUpInfoPanel() override;
  void ShowItemDiscoveredPopup(const std::string& name, const std::shared_ptr<Platform::Sprite>& image) override;
  void ShowCustomPopup(const std::string& title, const std::string& text, const std::string& button1Text,
                       std::function<void()> option1, const std::string& button2Text,
                       std::function<void()> option2, float popupHeight, bool showCloseButton) override;
  void ShowScreenshotSharePopup(const std::shared_ptr<Platform::Sprite>& screenshot,
                                std::function<void()> shareAction) override;
  std::string FormatGold(int64_t num) override;
  std::string FormatTime(const Platform::TimeSpan& timeSpan) override;

  // --- Player: the HUD's level, experience bar and gold counter, tweened over 1 s.
  void PlayerUpdateXp() override;
  void PlayerUpdateGold() override;

  // --- Crop: the crop catalogue and the info panel of the current crop.
  Entity CropGetCurrentCrop() override { return currentCrop; }
  void CropSetCurrentCrop(const Entity& e) override { currentCrop = e; }
  void CropEnableItemInfoPanel(const Entity& item) override;
  void CropUpdateItemInfoPanel() override;
  void CropUpdateItemInfoPanelTimer() override;
  void CropUpdateCropCatalogue() override;
  void CropUpdateItemInfoPanelForCrop();
  void CropUpdateItemInfoPanelForUnidentifiedCrop();
  void CropUpdateCropLevelsForInfoPanel();

  // --- Animal, Building, Decoration: the panels of the current item.
  Entity AnimalGetCurrentAnimal() override { return currentAnimal; }
  void AnimalSetCurrentAnimal(const Entity& e) override { currentAnimal = e; }
  void AnimalEnableInfoPanel(const Entity& item) override;
  void AnimalUpdateInfoPanel() override;
  Entity BuildingGetCurrentBuilding() override { return currentBuilding; }
  void BuildingSetCurrentBuilding(const Entity& e) override { currentBuilding = e; }
  void BuildingEnableBuildingPanel(const Entity& item) override;
  void BuildingUpdateBuildingMenu(const Entity& building) override;
  void BuildingUpdateBuildingMenuTimer(const Entity& building, const std::shared_ptr<RecipeData>& recipe) override;
  Entity DecorationGetCurrentDecoration() override { return currentDecoration; }
  void DecorationSetCurrentDecoration(const Entity& e) override { currentDecoration = e; }
  void DecorationEnableInfoPanel(const Entity& item) override;
  void DecorationUpdateInfoPanel() override;

  // --- Order, Shop: the HUD's customer orders (list, tooltip, next-order
  // timer, the rewarded new-orders button) and the shop's three lists.
  static inline const std::string SHOP_CONTENT_KEY = "shop.popup.list.content";
  static inline const std::string SHOP_ITEM_KEY = "shop.popup.list.item.{0}";
  // Raised by ShopUpdateTabs with the tab id; the shop's tab bars follow it.
  static UITabNavigation::ShopTabChangedEvent& ShopOnTabChanged() { return UITabNavigation::ShopTabChanged(); }
  void OrderUpdateOrders(int isTooltipOn, const std::shared_ptr<OrderData>& activeOrder) override;
  void OrderUpdateTooltip(const std::shared_ptr<OrderData>& order) override;
  void OrderUpdateOrderTimer() override;
  void OrderUpdateOrderRewarded() override;
  void OrderUpdateOffer() override;
  void ShopUpdateShopList(const std::string& type) override;
  void ShopUpdateTabs(const std::string& type) override;
  void ShopSetCurrentTab(const std::string& type) override { shopCurrentTab = type; }
  std::string ShopGetCurrentTab() override { return shopCurrentTab.value_or("none"); }
  void ShopUpdateBuildingList();
  void ShopUpdateDecorationList();
  void ShopUpdateAnimalList();
  // The shop tab last rebuilt (none yet: "none").
  std::optional<std::string> shopCurrentTab;

  // State: the catalogue tab last refreshed (none yet: "none"), the order whose
  // tooltip is open, and the entities whose panels are open or were opened
  // last. An entity handle that died reads as not valid, so a panel of a
  // removed item is simply not written.
  std::optional<std::string> currentCatalogueTab;
  std::shared_ptr<OrderData> activeOrder;
  Entity currentCrop;
  Entity currentAnimal;
  Entity currentBuilding;
  Entity currentDecoration;

 private:
  // Runs one operation; what it throws is logged under its name.
  static void Guarded(const char* operation, const std::function<void()>& body);
  static void Present(MenuType type);
  static bool IsRewardedReady();
  // The configured tutorial at index 4 is completed (the rewarded boosts open then).
  static bool BoostTutorialCompleted();
  void WriteBuildingTimers(const Entity& building, const std::shared_ptr<RecipeData>& recipe);

  // The next-order timer's nodes, found in the context they belong to: a
  // context keeps its nodes as long as it lives, so the one-second refresh
  // looks its paths up once per context.
  struct OrderTimerNodes {
    Platform::Ref<DataBinding::Core::Context> context;
    DataBinding::Core::DataNode* active = nullptr;
    DataBinding::Core::DataNode* text = nullptr;
  };
  OrderTimerNodes orderTimerNodes_;
};

// The menu manager of the scene behind MenuManagerPort, for the rules.
class MenuManagerPortAdapter : public IMenuManagerPort {
 public:
  bool PresentMenu(MenuType type) override;
  void Pop() override;
  void PopToRoot() override;
  // The cash part of the manager belongs to the ads area (RewardBalancePort).
  void ShowAdsRewardMenu() override;
};

}  // namespace TarvellGames::Sowmere
