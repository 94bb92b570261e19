/*
 * Wires the item popups and sends each sale and speed-up to the game rules. Start connects the
 * buttons; which item a tap concerns is not stored in the popup but taken from the current item in
 * UiUtils. A sale collects a price and title, passes them to the shared Confirm and runs its rule
 * only once the player agrees. A speed-up checks that a video is ready and the item has its data,
 * then runs from the video's callback. The callbacks hold entities or weak menu refs, since popup
 * and item can be gone by the time they run.
 */
#include "game/presentation/menus/ItemPopups.h"

#include <algorithm>

#include "game/presentation/binding/Context.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/LevelTable.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

using namespace MenuSupport;
using DataBinding::Core::ContextManager;

namespace {

// Covers two failures with the one fallback: no "ui" context at all, and a value that GetValue
// throws on. Callers therefore pick a fallback that leaves the popup usable, such as a reward of 0
// or a hidden button.
template <class T>
T UiValue(const std::string& path, T fallback) {
  auto* ui = ContextManager::Inst()["ui"];
  if (!ui) return fallback;
  try {
    return ui->GetValue<T>(path);
  } catch (const std::exception&) {
    return fallback;
  }
}

// Pop takes no argument, so the menu passed in only leads to its manager; it does not choose what
// is popped.
void PopMenu(Menu& menu) {
  if (auto* m = menu.menuManager()) m->Pop();
}

// The generic confirmation: "no" pops it, the confirm action runs and then
// both popups close.
void Confirm(Menu& menu, const std::string& title, const std::string& text, const std::string& confirmText,
             std::function<void()> confirm) {
  // A ref instead of a plain pointer: the popup's buttons can fire after this menu is destroyed,
  // and then the pops are skipped while the confirmed action still runs.
  Platform::Ref<Menu> self = menu.ref<Menu>();
  auto pop = [self] {
    if (auto* m = self.get()) PopMenu(*m);
  };
  UiUtils::ShowCustomPopup(title, text, "no", pop, confirmText, [self, confirm] {
    if (confirm) confirm();
    if (auto* m = self.get()) {
      // The first pop takes the confirmation on top, the second the item popup that opened it.
      PopMenu(*m);
      PopMenu(*m);
    }
  }, 500.0f, true);
}

// An amount of 25 gives SELL, the coin sprite and a coloured +25. The plus is written for 0 too.
std::string SellText(int amount) {
  return "SELL<sprite name=\"coin\"><color=#FCDB52FF>+" + std::to_string(amount) + "</color>";
}

// No cost configured: nothing to afford.
int QuickGrowCost(const CropGridData& crop) {
  // The table gives a null pointer when it has no entry for this level. That becomes 0, which any
  // balance that is not negative covers.
  const int* cost = LevelTableEntry(CropUtils::GetCropConfig(crop.id).quickGrowCost, crop.level);
  return cost ? *cost : 0;
}

}  // namespace

// ---- crop ----

void ItemInfoMenu::Start() {
  clicks_.On(CloseButton, [this] {
    SendUI("close", Screen);
    Sound("uiclose");
    UiUtils::Crop::SetCurrentCrop(Entity());
    PopMenu(*this);
  }, "ItemInfoMenu");
  clicks_.On(AccelerateButton, [this] { OnAccelerate(); }, "ItemInfoMenu");
  clicks_.On(SellButton, [this] { OnSell(); }, "ItemInfoMenu");
  // Two ways to the button: a video that is ready now, or one that loads while the popup exists.
  // Hold keeps the second subscription for the life of the menu.
  if (MediationManagerPort::IsRewardedReady()) ShowRewardedButton();
  clicks_.Hold(OnRewardedLoaded(this, [this] { ShowRewardedButton(); }));
}

void ItemInfoMenu::OnMenuWillAppear() {
  // The base call comes first, so NONE is the last status set here.
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

void ItemInfoMenu::ShowRewardedButton() {
  // The video being ready is not enough: the panel's own flag must allow the button too. A missing
  // flag counts as false and leaves the button as it was.
  if (UiValue<bool>("itemInfoPanel.accelerateButtonContainer", false))
    if (auto* b = AccelerateButton.get()) b->gameObject().SetActive(true);
}

void ItemInfoMenu::OnSell() {
  SendUI("sell", Screen);
  Sound("uitap");
  // Read once at the tap, and it decides the wording: a reward of 12 offers a sale for +12, while
  // 0 or a missing value offers to destroy the plant. Both run the same action.
  const int amount = UiValue<int32_t>("itemInfoPanel.reward", 0);
  Entity crop = UiUtils::Crop::GetCurrentCrop();
  // The crop is fixed at the tap and checked again on confirmation, as it may have gone while the
  // question was open. The lambda is mutable because the flag is set through its own copy.
  auto compost = [crop]() mutable {
    if (crop.valid()) crop.isCompost(true);
  };
  const std::string sentence = " a plant removes it\nfrom the grid, permanently";
  if (amount >= 1)
    Confirm(*this, "Sell", "Selling" + sentence, SellText(amount), compost);
  else
    Confirm(*this, "Destroy\n" + UiValue<std::string>("itemInfoPanel.title", ""), "Destroying" + sentence, "Destroy",
            compost);
}

void ItemInfoMenu::OnAccelerate() {
  if (!MediationManagerPort::IsRewardedReady()) return;
  const Entity crop = UiUtils::Crop::GetCurrentCrop();
  // The cost check below dereferences data, so a crop without it has to stop here.
  if (!crop.valid() || !crop.hasCrop() || !crop.crop().data) return;
  // The rules refuse a speed-up the player cannot cover: refused before any video.
  const auto& data = *crop.crop().data;
  auto player = Player();
  // Strictly less: with a cost of 30, a balance of 29 ends here without a video and 30 goes on to
  // it. With no player the check is skipped.
  if (player && player->softCurrency < QuickGrowCost(data)) {
    CropUtils::AccelerateCrop(crop);
    return;
  }
  // Captures the crop and nothing of the menu, so the reward still works when the popup has been
  // closed during the video.
  MediationManagerPort::ShowRewardedVideo([crop] {
    SendUI("rewarded_plant_accelerate", Screen);
    Sound("uitap");
    CropUtils::AccelerateCrop(crop);
  });
}

// ---- pen ----

void AnimalInfoMenu::Start() {
  clicks_.On(CloseButton, [this] {
    SendUI("close", Screen);
    Sound("uiclose");
    UiUtils::Animal::SetCurrentAnimal(Entity());
    PopMenu(*this);
  }, "AnimalInfoMenu");
  clicks_.On(AccelerateButton, [this] { OnAccelerate(); }, "AnimalInfoMenu");
  clicks_.On(SellButton, [this] { OnSell(); }, "AnimalInfoMenu");
  // Feeding pops nothing here, unlike closing or a confirmed sale.
  clicks_.On(FeedButton, [] {
    Sound("uitap");
    AnimalUtils::FeedAnimal();
  }, "AnimalInfoMenu");
  if (MediationManagerPort::IsRewardedReady()) ShowRewardedButton();
  clicks_.Hold(OnRewardedLoaded(this, [this] { ShowRewardedButton(); }));
}

void AnimalInfoMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

void AnimalInfoMenu::ShowRewardedButton() {
  if (UiValue<bool>("animalInfoPanel.accelerateButtonContainer", false))
    if (auto* b = AccelerateButton.get()) b->gameObject().SetActive(true);
}

void AnimalInfoMenu::OnSell() {
  Sound("uitap");
  // There is no "Destroy" wording for pens: a missing reward is offered as +0.
  const int amount = UiValue<int32_t>("animalInfoPanel.reward", 0);
  Confirm(*this, "Sell\n" + UiValue<std::string>("animalInfoPanel.title", ""),
          "Selling a building removes it\nfrom the grid, permanently", SellText(amount),
          [] { AnimalUtils::SellAnimal(); });
}

void AnimalInfoMenu::OnAccelerate() {
  if (!MediationManagerPort::IsRewardedReady()) return;
  const Entity animal = UiUtils::Animal::GetCurrentAnimal();
  if (!animal.valid() || !animal.hasAnimal() || !animal.animal().data) return;
  const auto& data = *animal.animal().data;
  const std::string kind = data.isUnderConstruction ? "_construction" : "_crafting";
  // Sent when the video is asked for, whether or not it pays out later; a cow pen being built
  // gives "rewarded_cow_construction". Other ids send nothing at this point, but the event in the
  // callback goes out for every pen.
  if (data.id == "chicken" || data.id == "cow") SendUI("rewarded_" + data.id + kind, Screen);
  MediationManagerPort::ShowRewardedVideo([animal] {
    SendUI("rewarded_animal_accelerate", Screen);
    Sound("uitap");
    AnimalUtils::AccelerateAnimal(animal);
  });
}

// ---- building ----

void BuildingMenu::Start() {
  clicks_.On(CloseButton, [this] {
    Sound("uiclose");
    UiUtils::Building::SetCurrentBuilding(Entity());
    PopMenu(*this);
  }, "BuildingMenu");
  clicks_.On(SellButton, [this] { OnSell(); }, "BuildingMenu");
  clicks_.On(AccelerateButton, [this] { OnAccelerate(); }, "BuildingMenu");
  if (MediationManagerPort::IsRewardedReady()) ShowRewardedButton();
  clicks_.Hold(OnRewardedLoaded(this, [this] { ShowRewardedButton(); }));
  // The controller takes the clicks on the recipe list. It accepts a null list and then simply has
  // no buttons to register.
  buildingRecipeListController = std::make_unique<BuildingRecipeListController>(listScrollView.get());
}

void BuildingMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

void BuildingMenu::ShowRewardedButton() {
  // No panel flag is asked here, unlike the crop and pen popups: a ready video is enough.
  if (auto* b = AccelerateButton.get()) b->gameObject().SetActive(true);
}

void BuildingMenu::OnSell() {
  Sound("uitap");
  const int amount = UiValue<int32_t>("building.reward", 0);
  Confirm(*this, "Sell\n" + UiValue<std::string>("building.popup.title", ""),
          "Selling a building removes it\nfrom the grid, permanently", SellText(amount),
          [] { BuildingUtils::SellBuilding(); });
}

void BuildingMenu::OnAccelerate() {
  if (!MediationManagerPort::IsRewardedReady()) return;
  const Entity building = UiUtils::Building::GetCurrentBuilding();
  if (!building.valid() || !building.hasBuilding() || !building.building().data) return;
  MediationManagerPort::ShowRewardedVideo([building] {
    const auto& data = *building.building().data;
    // Sent after the video has paid, so a juicery being crafted in gives
    // "rewarded_juicery_crafting" only for a completed one.
    if (data.id == "bakery" || data.id == "juicery")
      SendUI("rewarded_" + data.id + (data.isUnderConstruction ? "_construction" : "_crafting"), "building_menu");
    Sound("uitap");
    BuildingUtils::AccelerateBuilding(building);
  });
}

// ---- decoration ----

void DecorationInfoMenu::Start() {
  clicks_.On(CloseButton, [this] {
    SendUI("close", Screen);
    Sound("uiclose");
    UiUtils::Decoration::SetCurrentDecoration(Entity());
    PopMenu(*this);
  }, "DecorationInfoMenu");
  clicks_.On(SellButton, [this] { OnSell(); }, "DecorationInfoMenu");
}

void DecorationInfoMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

void DecorationInfoMenu::OnSell() {
  SendUI("sell", Screen);
  Sound("uitap");
  const Entity decoration = UiUtils::Decoration::GetCurrentDecoration();
  // The tap has already been reported and heard by now; without a decoration only the confirmation
  // is left out.
  if (!decoration.valid() || !decoration.hasDecoration() || !decoration.decoration().data) return;
  // Name and price come from the configuration by id, not from the "ui" context as in the other
  // popups.
  const auto& config = DecorationUtils::GetDecorationConfig(decoration.decoration().data->id);
  Confirm(*this, "Sell\n" + config.name, "Selling an item removes it\nfrom the grid, permanently",
          SellText(config.sellPrice), [] { DecorationUtils::SellDecoration(); });
}

// ---- item discovered ----

void ItemDiscoveredMenu::Start() {
  clicks_.On(CloseButton, [this] { OnClose(); }, "ItemDiscoveredMenu");
  clicks_.On(OkButton, [this] { OnOk(); }, "ItemDiscoveredMenu");
  // Set once: a later change of the offer does not reach this popup. Without
  // a paid placement there is no offer, and no video that would pay nothing.
  const std::string offer = RewardBalancePort::IsShowBalance() ? RewardBalancePort::OfferSentence() : "";
  // Kept so that OnOk acts on the same offer the label was written for.
  cashOffer_ = !offer.empty();
  if (auto* t = adsText.get()) t->text = offer;
  if (auto* t = watchText.get()) t->text = cashOffer_ ? "WATCH" : "COOL";
}

void ItemDiscoveredMenu::OnOk() {
  // The offer is remembered from Start but the balance is asked again: if it was switched off
  // since, even a button reading "WATCH" just closes.
  if (!cashOffer_ || !RewardBalancePort::IsShowBalance()) {
    OnClose();
    return;
  }
  // The cash offer: the popup closes once the video paid.
  RewardBalancePort::WatchCashOffer(transform().position(), [self = ref<ItemDiscoveredMenu>()] {
    // A popup destroyed during the video leaves the ref empty, and nothing is popped.
    if (auto* menu = self.get()) menu->OnClose();
  });
}

void ItemDiscoveredMenu::OnClose() {
  SendUI("close", "levelinfo_menu");
  Sound("uiclose");
  PopMenu(*this);
}

void ItemDiscoveredMenu::Update() {
  // The step is per call, not per second: 60 updates turn the image by 21.
  if (auto* go = AnimatedImage.get()) go->transform().setLocalRotation(go->transform().localRotation() + 0.35f);
}

void ItemDiscoveredMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

void ItemDiscoveredMenu::OnMenuDidDisappear() {
  Menu::OnMenuDidDisappear();
  auto player = Player();
  // The trigger goes out only while "Order1" is recorded and still false. The contains test comes
  // first because at() throws on a missing key.
  if (player && player->tutorialData.contains("Order1") && !player->tutorialData.at("Order1"))
    TutorialController::context().AddTrigger("discovered_level2_tomato");
}

// ---- generic popup and share ----

void CustomPopupMenu::Start() {
  // Pops once and runs no confirm action, so the popup that asked stays open.
  clicks_.On(CloseButton, [this] {
    SendUI("close", "custompopup_menu");
    Sound("uiclose");
    PopMenu(*this);
  }, "CustomPopupMenu");
}

void CustomPopupMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

// Only the close button is wired; unlike the other popups, this class does not set the input
// status itself.
void ShareScreenshotMenu::Start() {
  clicks_.On(CloseButton, [this] {
    SendUI("close", "screenshotshare_menu");
    Sound("uiclose");
    PopMenu(*this);
  }, "ShareScreenshotMenu");
}

}  // namespace TarvellGames::Sowmere
