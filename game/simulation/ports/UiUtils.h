#pragma once
// The UI facade as the rules see it. The facade itself (the writer of the
// "ui" binding context) lives in the presentation, above the simulation; it
// implements IUiUtils and registers it at start-up with
// UiUtils::SetImplementation. The rules call the static members below, which
// forward to it. With nothing registered every call does nothing and every
// query answers its neutral value ("none", no entity, no object), so the rules
// run headless and their tests install a recording double.
//
// The facade owns its state (the open catalogue and shop tabs, the entities
// whose panels are open): the rules read and replace it only through here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

// Every member has a neutral default, so an implementation overrides what it
// builds. The nested parts of the facade are prefixed by their part's name
// (PlayerUpdateGold is UiUtils::Player::UpdateGold).
class IUiUtils {
 public:
  virtual ~IUiUtils() = default;

  // --- root
  // The scene object stored in the "ui" context at a path (the tutorial
  // references, "tutorialref." + id), or null.
  virtual Platform::GameObject* GetContextObject(const std::string& /*path*/) { return nullptr; }
  virtual void UpdateContext() {}
  virtual void UpdateStorage() {}
  virtual void SetCurrentCatalogueTab(const std::string& /*type*/) {}
  // The catalogue tab last shown, "none" before any.
  virtual std::string GetCurrentCatalogueTab() { return "none"; }
  virtual void UpdateCatalogueItems(const std::string& /*type*/) {}
  virtual void UpdateHarvestAccelerate() {}
  virtual void UpdateSeedBoost() {}
  virtual void UpdateDailyChallengeButton() {}
  virtual void UpdateDailyChallengeMenu(const std::shared_ptr<DailyChallenge>& /*dailyChallenge*/) {}
  virtual void UpdateLevelUpInfoPanel() {}
  virtual void ShowItemDiscoveredPopup(const std::string& /*name*/, const std::shared_ptr<Platform::Sprite>& /*image*/) {}
  // A missing option (empty function) hides its button.
  virtual void ShowCustomPopup(const std::string& /*title*/, const std::string& /*text*/,
                               const std::string& /*button1Text*/, std::function<void()> /*option1*/,
                               const std::string& /*button2Text*/, std::function<void()> /*option2*/,
                               float /*popupHeight*/, bool /*showCloseButton*/) {}
  virtual void ShowScreenshotSharePopup(const std::shared_ptr<Platform::Sprite>& /*screenshot*/,
                                        std::function<void()> /*shareAction*/) {}
  virtual std::string FormatGold(int64_t /*num*/) { return {}; }
  virtual std::string FormatTime(const Platform::TimeSpan& /*timeSpan*/) { return {}; }

  // --- UiUtils::Player
  virtual void PlayerUpdateXp() {}
  virtual void PlayerUpdateGold() {}

  // --- UiUtils::Crop (currentCrop: the crop or unidentified crop whose info panel is open)
  virtual Entity CropGetCurrentCrop() { return Entity(); }
  virtual void CropSetCurrentCrop(const Entity& /*e*/) {}
  virtual void CropEnableItemInfoPanel(const Entity& /*item*/) {}
  virtual void CropUpdateItemInfoPanel() {}
  virtual void CropUpdateItemInfoPanelTimer() {}
  virtual void CropUpdateCropCatalogue() {}

  // --- UiUtils::Animal (currentAnimal)
  virtual Entity AnimalGetCurrentAnimal() { return Entity(); }
  virtual void AnimalSetCurrentAnimal(const Entity& /*e*/) {}
  virtual void AnimalEnableInfoPanel(const Entity& /*item*/) {}
  virtual void AnimalUpdateInfoPanel() {}

  // --- UiUtils::Building (currentBuilding)
  virtual Entity BuildingGetCurrentBuilding() { return Entity(); }
  virtual void BuildingSetCurrentBuilding(const Entity& /*e*/) {}
  virtual void BuildingEnableBuildingPanel(const Entity& /*item*/) {}
  virtual void BuildingUpdateBuildingMenu(const Entity& /*building*/) {}
  // `recipe` may be null (construction timer, or no recipe running).
  virtual void BuildingUpdateBuildingMenuTimer(const Entity& /*building*/,
                                               const std::shared_ptr<RecipeData>& /*recipe*/) {}

  // --- UiUtils::Decoration (currentDecoration)
  virtual Entity DecorationGetCurrentDecoration() { return Entity(); }
  virtual void DecorationSetCurrentDecoration(const Entity& /*e*/) {}
  virtual void DecorationEnableInfoPanel(const Entity& /*item*/) {}
  virtual void DecorationUpdateInfoPanel() {}

  // --- UiUtils::Order
  // isTooltipOn 2 clears the open tooltip's order, 1 sets it to activeOrder,
  // any other value keeps it.
  virtual void OrderUpdateOrders(int /*isTooltipOn*/, const std::shared_ptr<OrderData>& /*activeOrder*/) {}
  virtual void OrderUpdateTooltip(const std::shared_ptr<OrderData>& /*order*/) {}
  virtual void OrderUpdateOrderTimer() {}
  virtual void OrderUpdateOrderRewarded() {}
  virtual void OrderUpdateOffer() {}

  // --- UiUtils::Shop
  virtual void ShopUpdateShopList(const std::string& /*type*/) {}
  virtual void ShopUpdateTabs(const std::string& /*type*/) {}
  virtual void ShopSetCurrentTab(const std::string& /*type*/) {}
  // The shop tab last shown ("building", "decoration", "animal"), "none" before any.
  virtual std::string ShopGetCurrentTab() { return "none"; }
};

class UiUtils {
 public:
  // The facade; null unregisters it.
  static void SetImplementation(std::shared_ptr<IUiUtils> implementation);
  static std::shared_ptr<IUiUtils> implementation();

  static Platform::GameObject* GetContextObject(const std::string& path);
  static void UpdateContext();
  static void UpdateStorage();
  static void SetCurrentCatalogueTab(const std::string& type);
  static std::string GetCurrentCatalogueTab();
  static void UpdateCatalogueItems(const std::string& type);
  static void UpdateHarvestAccelerate();
  static void UpdateSeedBoost();
  static void UpdateDailyChallengeButton();
  static void UpdateDailyChallengeMenu(const std::shared_ptr<DailyChallenge>& dailyChallenge);
  static void UpdateLevelUpInfoPanel();
  static void ShowItemDiscoveredPopup(const std::string& name, const std::shared_ptr<Platform::Sprite>& image);
  static void ShowCustomPopup(const std::string& title, const std::string& text, const std::string& button1Text,
                              std::function<void()> option1, const std::string& button2Text,
                              std::function<void()> option2, float popupHeight, bool showCloseButton);
  static void ShowScreenshotSharePopup(const std::shared_ptr<Platform::Sprite>& screenshot,
                                       std::function<void()> shareAction);
  static std::string FormatGold(int64_t num);
  static std::string FormatTime(const Platform::TimeSpan& timeSpan);

  struct Player {
    static void UpdateXp();
    static void UpdateGold();
  };

  struct Crop {
    static Entity GetCurrentCrop();
    static void SetCurrentCrop(const Entity& e);
    static void EnableItemInfoPanel(const Entity& item);
    static void UpdateItemInfoPanel();
    static void UpdateItemInfoPanelTimer();
    static void UpdateCropCatalogue();
  };

  struct Animal {
    static Entity GetCurrentAnimal();
    static void SetCurrentAnimal(const Entity& e);
    static void EnableInfoPanel(const Entity& item);
    static void UpdateInfoPanel();
  };

  struct Building {
    static Entity GetCurrentBuilding();
    static void SetCurrentBuilding(const Entity& e);
    static void EnableBuildingPanel(const Entity& item);
    static void UpdateBuildingMenu(const Entity& building);
    static void UpdateBuildingMenuTimer(const Entity& building, const std::shared_ptr<RecipeData>& recipe);
  };

  struct Decoration {
    static Entity GetCurrentDecoration();
    static void SetCurrentDecoration(const Entity& e);
    static void EnableInfoPanel(const Entity& item);
    static void UpdateInfoPanel();
  };

  struct Order {
    static void UpdateOrders(int isTooltipOn, const std::shared_ptr<OrderData>& activeOrder);
    static void UpdateTooltip(const std::shared_ptr<OrderData>& order);
    static void UpdateOrderTimer();
    static void UpdateOrderRewarded();
    static void UpdateOffer();
  };

  struct Shop {
    static void UpdateShopList(const std::string& type);
    static void UpdateTabs(const std::string& type);
    static void SetCurrentTab(const std::string& type);
    static std::string GetCurrentTab();
  };

  // The rewarded boost menus; the ads area serves them (IRewardedUiPort, AdPorts.h).
  struct Rewarded {
    static void ShowRewardedBoostMenu(const std::string& type);
    static void OnRewardedSeedBoostButtonClicked();
    static void OnRewardedHarvestBoostButtonClicked();
  };
};

}  // namespace TarvellGames::Sowmere
