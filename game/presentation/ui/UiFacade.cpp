/*
 * Turns the state of the game into values under string paths in the "ui" binding context, and
 * presents the popups that show them. Register connects this facade, the menu port and the
 * tutorial preprocessor to the rules; Unregister disconnects the same three. The bodies that
 * compute and write values run inside Guarded and write through a UiWriter, so a failure is logged
 * and does not reach the caller, while values already written stay. Experience and gold are
 * animated by tweens on named host objects, which go on writing to the context after the update
 * has returned.
 */
#include "game/presentation/ui/UiFacade.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <exception>

#include "framework/core/services/ServiceLocator.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/Widgets.h"
#include "game/presentation/ui/TutorialJsonParser.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/presentation/ui/UiWriter.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/challenges/IDailyChallengeProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/scene/Tween.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Sowmere {

using DataBinding::Core::Context;
using DataBinding::Core::ContextManager;
using DataBinding::Core::MakeAction;
using DataBinding::Core::Value;

const Platform::Color UiFacade::lockedImageColor(0.0f, 0.0f, 0.0f, 0.5f);

// ---- writer helpers

UiWriter::UiWriter(const char* operation) : context_(UiFacade::uiContext()) {
  // A missing context is reported once, when the writer is made; each Set afterwards then does
  // nothing, so callers need no check unless they use the context directly.
  if (!context_)
    Platform::Console::LogError(std::string("UiUtils.") + operation +
                                ": the binding context \"ui\" is missing; nothing is shown.");
}

void UiWriter::Set(const std::string& path, const Value& value) {
  if (context_) context_->SetValue(path, value);
}

// The separators go between entries only: two paths give "a,b", and an empty list gives an empty
// string.
std::string JoinList(const std::vector<std::string>& paths) {
  std::string out;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i) out += ",";
    out += paths[i];
  }
  return out;
}

// ---- registration and shared pieces

std::shared_ptr<UiFacade> UiFacade::Register() {
  // The facade is shared between the caller and UiUtils, so it stays alive while it is installed
  // even if the caller drops the result.
  auto facade = std::make_shared<UiFacade>();
  UiUtils::SetImplementation(facade);
  MenuManagerPort::SetImplementation(std::make_shared<MenuManagerPortAdapter>());
  TutorialJsonParser::Install();
  return facade;
}

void UiFacade::Unregister() {
  UiUtils::SetImplementation(nullptr);
  MenuManagerPort::SetImplementation(nullptr);
  TutorialFactory::SetPreprocessor(nullptr);
}

Context* UiFacade::uiContext() { return ContextManager::Inst()["ui"]; }

MenuManager* UiFacade::menuManager() { return MenuManager::instance(); }

// Only exceptions derived from std::exception are stopped here; others pass through. The body is
// not rolled back, so paths written before the throw keep their new values and the rest keep their
// old ones.
void UiFacade::Guarded(const char* operation, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("UiUtils.") + operation + ": " + e.what());
  }
}

void UiFacade::Present(MenuType type) {
  if (auto* manager = menuManager()) {
    manager->PresentMenu(type);
  } else {
    Platform::Console::LogError("UiUtils: no menu manager in the scene to present menu " +
                                std::to_string(static_cast<int>(type)) + ".");
  }
}

bool UiFacade::IsRewardedReady() { return MediationManagerPort::IsRewardedReady(); }

bool UiFacade::BoostTutorialCompleted() { return TutorialMilestones::Reached(TutorialStep::Order1); }

namespace {

std::shared_ptr<PlayerData> CurrentPlayer() {
  // Throwing instead of returning null lets the guarded updates use the player without a check:
  // the message is logged and the update ends before it writes anything that depends on the
  // player.
  auto player = PlayerUtils::game()->player;
  if (!player) throw std::logic_error("the saved game holds no player");
  return player;
}

std::shared_ptr<Pool> GamePoolOrNull() { return Pools::sharedInstance().game; }

Platform::TimeSpan Seconds(float seconds) { return UiFormats::SecondsToTimeSpan(seconds); }

// A float truncated toward zero, clamped into the 32-bit range.
int GoldAsShown(float v) {
  // A value that is not a number is unequal to itself and becomes 0. The limits are compared as
  // floats before the cast, because converting a float outside the range of int is undefined.
  // INT_MAX has no exact float, so the upper test uses 2147483648, the next value up.
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// The host is found by name and created at first use, so later updates reach the same object and
// can stop the tweens started on it before.
Platform::GameObject& TweenHost(const std::string& name) {
  if (auto* host = Platform::GameObject::Find(name)) return *host;
  return Platform::GameObject::Create(name);
}

bool CanCompleteChallenge() {
  // Without a registered provider the challenge counts as not completable.
  auto provider = Framework::Services::ServiceLocator::Instance().TryGetService<IDailyChallengeProvider>();
  return provider && provider->CanCompleteChallenge();
}

}  // namespace

// ---- root

Platform::GameObject* UiFacade::GetContextObject(const std::string& path) {
  auto* context = uiContext();
  if (!context) return nullptr;
  return context->GetValue(path).AsSceneObject();
}

void UiFacade::UpdateContext() {
  // The crop locks have no guard of their own at this call, so they are wrapped here; a failure in
  // them then does not keep the remaining panels from being refreshed.
  Guarded("UpdateContext", [] { CropUtils::UpdateCropLocks(); });
  UpdateStorage();
  PlayerUpdateXp();
  PlayerUpdateGold();
  CropUpdateItemInfoPanel();
  CropUpdateItemInfoPanelTimer();
  // Apart from refreshing the catalogue, this makes the crop tab the current one, so a full
  // refresh also changes what GetCurrentCatalogueTab answers.
  UpdateCatalogueItems(CropUtils::CROP_CATALOGUE_TAB);
  UpdateHarvestAccelerate();
  UpdateSeedBoost();
  UpdateDailyChallengeButton();
}

void UiFacade::UpdateStorage() {
  Guarded("UpdateStorage", [] {
    auto player = CurrentPlayer();
    auto config = ConfigUtils::config();
    struct Shown {
      std::string id;
      int amount;
      std::string name;
    };
    // "basic" products go to the front, so they show in the reverse of their order.
    std::deque<Shown> order;
    for (const auto& [id, product] : player->products) {
      if (!product) continue;
      auto it = config->products.find(id);
      std::string name = id;
      bool basic = false;
      // A product without configuration is logged but still shown: its id serves as its name, and
      // it is placed at the back with those that are not basic.
      if (it == config->products.end()) {
        Platform::Console::LogError("UiUtils.UpdateStorage: product \"" + id + "\" is not configured.");
      } else {
        name = it->second.name;
        basic = it->second.type == "basic";
      }
      Shown shown{id, product->amount, name};
      // If basic products a and b and another product c are visited in that order, the result is
      // b, a, c.
      if (basic)
        order.push_front(std::move(shown));
      else
        order.push_back(std::move(shown));
    }
    const std::string prefix = "storage.popup.list.item";
    std::vector<std::string> list;
    // Items keep their index in the whole order, not in the visible list. With amounts 3, 0 and 5
    // the list names items 0 and 2, and the loop below fills all three, so the list and the values
    // refer to the same items.
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].amount > 0) list.push_back(ItemPath(prefix, i));
    UiWriter ui("UpdateStorage");
    if (list.empty()) {
      // The text "null" marks an empty list. The item paths from an earlier update are left as
      // they were, since the list no longer names them.
      ui.Set("storage.popup.list.content", "null");
      return;
    }
    ui.Set("storage.popup.list.content", JoinList(list));
    auto& products = ProductVisualFactory::Instance();
    for (size_t i = 0; i < order.size(); ++i) {
      const std::string item = ItemPath(prefix, i);
      ui.Set(item + ".name", order[i].name);
      ui.Set(item + ".value", static_cast<int32_t>(order[i].amount));
      ui.Set(item + ".sprite", products.GetProductImage(order[i].id));
    }
  });
}

void UiFacade::SetCurrentCatalogueTab(const std::string& type) { currentCatalogueTab = type; }

std::string UiFacade::GetCurrentCatalogueTab() { return currentCatalogueTab.value_or("none"); }

// The tab is recorded before its type is tested, so tabs other than the crop one become current
// without anything being refreshed here.
void UiFacade::UpdateCatalogueItems(const std::string& type) {
  currentCatalogueTab = type;
  if (type == CropUtils::CROP_CATALOGUE_TAB) CropUpdateCropCatalogue();
}

void UiFacade::UpdateHarvestAccelerate() {
  Guarded("UpdateHarvestAccelerate", [] {
    // The permanent multiplier decides which timed boost is offered. With 2 owned, a boost is
    // announced as X4 and the collect icon rises from collectX2 to collectX4 while it runs; with 1
    // owned, the names are X2 and collectX2.
    const int m = CurrentPlayer()->permanentHarvestMultiplier;
    bool running = false;
    float timer = 0.0f;
    try {
      auto pool = GamePoolOrNull();
      if (pool && pool->hasHarvestAccelerate()) {
        running = true;
        timer = pool->harvestAccelerate().timer;
      }
    } catch (const std::exception& e) {
      // More than one boost entity: show the button as if none ran.
      Platform::Console::LogError(e.what());
      // The flag may already be true when reading the timer throws, so it has to be reset here.
      running = false;
    }
    UiWriter ui("UpdateHarvestAccelerate");
    if (running) {
      ui.Set("harvest.accelerate", m == 2 ? "activeX4" : "activeX2");
      ui.Set("harvest.accelerate.timer", UiFormats::FormatTime(Seconds(timer)));
    } else {
      // An offer needs a rewarded ad that is ready, the tutorial step reached and a multiplier
      // below the top value of 4; otherwise the button is disabled.
      const bool ready = IsRewardedReady() && BoostTutorialCompleted() && m != 4;
      ui.Set("harvest.accelerate", ready ? (m == 2 ? "readyX4" : "readyX2") : "disabled");
    }
    std::string icon;
    if (m == 4)
      icon = "collectX4";
    else if (m == 2)
      icon = running ? "collectX4" : "collectX2";
    else
      icon = running ? "collectX2" : "collectX1";
    ui.Set("harvest.collect.icon", UtilVisualFactory::Instance().GetSprite(icon));
  });
}

void UiFacade::UpdateSeedBoost() {
  Guarded("UpdateSeedBoost", [] {
    const bool permanent = CurrentPlayer()->hasPermanentSeedBoost;
    bool running = false;
    float timer = 0.0f;
    try {
      auto pool = GamePoolOrNull();
      if (pool && pool->hasSeedBoost()) {
        running = true;
        timer = pool->seedBoost().timer;
      }
    } catch (const std::exception& e) {
      Platform::Console::LogError(e.what());
      running = false;
    }
    UiWriter ui("UpdateSeedBoost");
    // A permanent boost takes precedence over a timed one: even while a timer runs, its owner gets
    // the "disabled" state and no timer text.
    if (running && !permanent) {
      ui.Set("catalogue.boostbutton.state", "active");
      ui.Set("catalogue.boostbutton.timer", UiFormats::FormatTime(Seconds(timer)));
      return;
    }
    const bool ready = IsRewardedReady() && BoostTutorialCompleted() && !permanent;
    ui.Set("catalogue.boostbutton.state", ready ? "ready" : "disabled");
  });
}

void UiFacade::UpdateDailyChallengeButton() {
  Guarded("UpdateDailyChallengeButton", [] {
    // One answer selects both sprites, so background and timer cannot show different states.
    const bool can = CanCompleteChallenge();
    UiWriter ui("UpdateDailyChallengeButton");
    auto& util = UtilVisualFactory::Instance();
    ui.Set("dailychallenge.button.bg",
           util.GetSprite(can ? "dailychallenge_bg_completed" : "dailychallenge_bg_normal"));
    ui.Set("dailychallenge.button.timer",
           util.GetSprite(can ? "dailychallenge_timer_completed" : "dailychallenge_timer_normal"));
  });
}

void UiFacade::UpdateDailyChallengeMenu(const std::shared_ptr<DailyChallenge>& dailyChallenge) {
  Guarded("UpdateDailyChallengeMenu", [&] {
    // A challenge without orders leaves every path as it is.
    if (!dailyChallenge || dailyChallenge->orders.empty()) return;
    const std::string prefix = "dailychallenge.item";
    std::vector<std::string> list;
    for (size_t i = 0; i < dailyChallenge->orders.size(); ++i) list.push_back(ItemPath(prefix, i));
    UiWriter ui("UpdateDailyChallengeMenu");
    // The list is published before the items are filled in. If a lookup in the loop throws, the
    // new list stays, along with the items written so far.
    ui.Set("dailychallenge.list", JoinList(list));
    const bool can = CanCompleteChallenge();
    auto& materials = MaterialFactory::Instance();
    for (size_t i = 0; i < dailyChallenge->orders.size(); ++i) {
      const auto& order = dailyChallenge->orders[i];
      const std::string item = list[i];
      // Whether a crop of this type and level exists decides the checkmark and both materials of
      // the item. It is judged for each order separately, while the button below depends on the
      // whole challenge.
      const bool found = CropUtils::GetCrop(order.type, order.level).valid();
      const auto& config = CropUtils::GetCropConfig(order.type);
      ui.Set(item + ".image", CropVisualFactory::Instance().GetCropImage(order.type, order.level, false));
      ui.Set(item + ".name", RuleSupport::LevelEntry(config.plantNames, order.level, "crop \"" + order.type + "\" plantNames"));
      ui.Set(item + ".checkmark.enabled", found);
      ui.Set(item + ".product.material", materials.GetMaterial(found ? "default" : "greyscale"));
      ui.Set(item + ".bg.material", materials.GetMaterial(found ? "default" : "greyscale"));
    }
    ui.Set("dailychallenge.button.material", materials.GetMaterial(can ? "default" : "greyscale"));
    ui.Set("dailychallenge.button.coin.material", materials.GetMaterial(can ? "default" : "greyscale"));
    // Each label has an enabled and a disabled variant with opposite flags, so exactly one of the
    // two is switched on.
    ui.Set("dailychallenge.button.sellTextEnabled", can);
    ui.Set("dailychallenge.button.sellTextDisabled", !can);
    ui.Set("dailychallenge.button.priceTextEnabled", can);
    ui.Set("dailychallenge.button.priceTextDisabled", !can);
  });
}

void UiFacade::UpdateLevelUpInfoPanel() {
  Guarded("UpdateLevelUpInfoPanel", [] {
    const int level = CurrentPlayer()->xpLevel;
    // All lookups are made before the first write, so if one of them throws, the panel keeps its
    // previous contents as a whole. An empty id means that this level unlocks nothing of that
    // kind.
    const CropConfigData crop = CropUtils::GetUnlockedCrop(level);
    const BuildingConfigData building = BuildingUtils::GetUnlockedBuilding(level);
    const AnimalConfigData animal = AnimalUtils::GetUnlockedAnimal(level);
    const int bonus = PlayerUtils::CalculateLevelUpBonusForLevel();
    UiWriter ui("UpdateLevelUpInfoPanel");
    // An animal alone does not open the container.
    if (crop.id.empty() && building.id.empty()) {
      // With the container closed, the paths for plant, building and animal are not touched; they
      // are written again when a later level opens it.
      ui.Set("levelup.unlockedcontainer", false);
    } else {
      ui.Set("levelup.unlockedcontainer", true);
      ui.Set("levelup.plantcontainer", !crop.id.empty());
      if (!crop.id.empty()) {
        ui.Set("levelup.plantimage", CropVisualFactory::Instance().GetCropImage(crop.id, 1, false));
        ui.Set("levelup.plantname", crop.id + " seed");
      }
      ui.Set("levelup.buildingcontainer", !building.id.empty());
      if (!building.id.empty()) {
        ui.Set("levelup.buildingimage", BuildingVisualFactory::Instance().GetBuildingSprite(building.id, 1));
        ui.Set("levelup.buildingname", building.id);
      }
      ui.Set("levelup.animalcontainer", !animal.id.empty());
      if (!animal.id.empty()) {
        ui.Set("levelup.animalimage", AnimalVisualFactory::Instance().GetPreviewSprite(animal.id, 1));
        ui.Set("levelup.animalname", animal.id);
      }
    }
    ui.Set("levelup.level", "Level " + std::to_string(level));
    ui.Set("levelup.goldamount", std::to_string(bonus));
  });
}

void UiFacade::ShowItemDiscoveredPopup(const std::string& name, const std::shared_ptr<Platform::Sprite>& image) {
  Guarded("ShowItemDiscoveredPopup", [&] {
    UiWriter ui("ShowItemDiscoveredPopup");
    // The contents are written before the menu is presented, so the popup does not open with the
    // previous item.
    ui.Set("itemdiscovered.text", name);
    ui.Set("itemdiscovered.image", image);
    Present(MenuType::ItemDiscovered);
  });
}

namespace {

// A button's action: the tap sound, then the caller's action.
DataBinding::Core::Action TapThen(std::function<void()> action) {
  // The closure owns the caller's action, because the button may be pressed long after the popup
  // function has returned. An empty action still plays the tap sound.
  return MakeAction([action = std::move(action)] {
    GameAudio::PlayEffect("uitap");
    if (action) action();
  });
}

}  // namespace

void UiFacade::ShowCustomPopup(const std::string& title, const std::string& text, const std::string& button1Text,
                               std::function<void()> option1, const std::string& button2Text,
                               std::function<void()> option2, float popupHeight, bool showCloseButton) {
  Guarded("ShowCustomPopup", [&] {
    UiWriter ui("ShowCustomPopup");
    ui.Set("custompopup.title", title);
    ui.Set("custompopup.text", text);
    ui.Set("custompopup.closebutton.active", showCloseButton);
    // A missing option leaves the text and listener of its button as they were.
    ui.Set("custompopup.button1.active", static_cast<bool>(option1));
    // The active flag is written before this point because moving the option into the listener
    // leaves it unspecified. The same order is needed for the second button, and the two buttons
    // are independent of each other.
    if (option1) {
      ui.Set("custompopup.button1.text", button1Text);
      ui.Set("custompopup.button1.listener", TapThen(std::move(option1)));
    }
    ui.Set("custompopup.button2.active", static_cast<bool>(option2));
    if (option2) {
      ui.Set("custompopup.button2.text", button2Text);
      ui.Set("custompopup.button2.listener", TapThen(std::move(option2)));
    }
    ui.Set("custompopup.size", popupHeight);
    Present(MenuType::CustomPopup);
  });
}

void UiFacade::ShowScreenshotSharePopup(const std::shared_ptr<Platform::Sprite>& screenshot,
                                        std::function<void()> shareAction) {
  Guarded("ShowScreenshotSharePopup", [&] {
    UiWriter ui("ShowScreenshotSharePopup");
    ui.Set("screenshotshare.image", screenshot);
    // The width of the canvas the menus are drawn on; read, never added.
    float canvasWidth = 0.0f;
    if (auto* manager = menuManager()) {
      auto* canvas = manager->gameObject().GetComponentInParent<Platform::UI::Canvas>();
      auto* rect = canvas ? canvas->gameObject().GetComponent<Platform::UI::RectTransform>() : nullptr;
      if (rect) canvasWidth = rect->rect().width;
    }
    // The popup is 200 narrower than the canvas, and 280 of its height is added to the picture. On
    // a canvas 1080 wide the width is 880: a 1920 by 1080 picture gives 495 + 280 = 775, while a
    // 1080 by 1920 one would give about 1844 and is held at 1450.
    const float width = canvasWidth - 200.0f;
    // The frame keeps the picture's proportions; a picture without width adds nothing.
    float height = 280.0f;
    if (screenshot && screenshot->width > 0.0f) height = screenshot->height / screenshot->width * width + 280.0f;
    height = std::clamp(height, 0.0f, 1450.0f);
    ui.Set("screenshotshare.size", Platform::Vector2(width, height));
    ui.Set("screenshotshare.sharebutton", TapThen(std::move(shareAction)));
    Present(MenuType::ScreenshotShare);
  });
}

std::string UiFacade::FormatGold(int64_t num) { return UiFormats::FormatGold(num); }

std::string UiFacade::FormatTime(const Platform::TimeSpan& timeSpan) { return UiFormats::FormatTime(timeSpan); }

// ---- Player

void UiFacade::PlayerUpdateXp() {
  Guarded("Player.UpdateXp", [] {
    auto player = CurrentPlayer();
    UiWriter ui("Player.UpdateXp");
    // The context is used directly further down, so a writer without one has to stop here.
    if (!ui) return;
    ui.Set("player.xpLevel", static_cast<int32_t>(player->xpLevel));
    const uint64_t needed = PlayerUtils::xpForNextLevel();
    // A level that needs no experience shows an empty bar rather than dividing by zero.
    float target = needed == 0 ? 0.0f
                               : static_cast<float>(static_cast<double>(player->xpAfterCurrentLevel) /
                                                    static_cast<double>(needed));
    target = std::clamp(target, 0.0f, 1.0f);
    float shown = 0.0f;
    // A progress value that cannot be read, for instance because none was written yet, starts the
    // animation from an empty bar.
    try {
      shown = ui.context()->GetValue<float>("player.xpProgress");
    } catch (const std::exception&) {
      shown = 0.0f;
    }
    auto& host = TweenHost(XP_TWEEN_HOST);
    // Any earlier experience tween is stopped first, whichever phase it was in; two of them would
    // write different fractions to the same path.
    Platform::Tweens::Kill(host);
    // The context is looked up at each write, so the tween does not hold a pointer that could go
    // stale while it runs.
    auto write = [](float v) {
      if (auto* context = uiContext()) context->SetValue("player.xpProgress", v);
    };
    if (target >= shown) {
      Platform::Tweens::Value(&host, shown, target, 1.0f, write);
      return;
    }
    // A level was passed: up to a full bar, then from empty to the new fraction.
    Platform::Tweens::Value(&host, shown, 1.0f, 1.0f - target, write)
        .OnComplete([hostRef = host.ref(), shown, target, write] {
          // The durations follow the two distances. From 0.8 to a new fraction of 0.3, the bar
          // fills in 0.7 seconds and then rises from 0 to 0.3 in 0.8 seconds. The host is held by
          // a reference that is checked, because it may be gone when the first phase ends.
          if (auto* h = hostRef.get()) Platform::Tweens::Value(h, 0.0f, target, shown * 1.0f, write);
        });
  });
}

void UiFacade::PlayerUpdateGold() {
  Guarded("Player.UpdateGold", [] {
    auto player = CurrentPlayer();
    UiWriter ui("Player.UpdateGold");
    if (!ui) return;
    int32_t from = 0;
    try {
      // The count starts from the number on display, not from the previous balance, so an update
      // during a running count continues from what the player sees.
      from = ui.context()->GetValue<int32_t>("player.gold");
    } catch (const std::exception&) {
      from = 0;
    }
    const int32_t to = player->softCurrency;
    // If gold goes to 200 and half a second later to 300, the first tween writes 200 at one second
    // and the second one writes 300 at one and a half, so the display ends on the newest balance.
    auto& host = TweenHost(GOLD_TWEEN_HOST);
    // Running gold tweens go on: the one started last ends last.
    Platform::Tweens::Value(&host, static_cast<float>(from), static_cast<float>(to), 1.0f,
                            [](float v) {
                              // Intermediate values are floats and are cut to whole numbers;
                              // 16777217, for example, has no exact float, which is why the
                              // completion step writes the integer itself.
                              if (auto* context = uiContext()) context->SetValue("player.gold", GoldAsShown(v));
                            })
        .OnComplete([to] {
          // A float carries 24 bits: the last write is the exact gold, not its float.
          if (auto* context = uiContext()) context->SetValue("player.gold", to);
        });
  });
}

// ---- the menu manager behind the rules' port

bool MenuManagerPortAdapter::PresentMenu(MenuType type) {
  auto* manager = MenuManager::instance();
  // True means that a manager exists and that it returned a menu; a missing manager and a refused
  // menu both give false.
  return manager && manager->PresentMenu(type) != nullptr;
}

void MenuManagerPortAdapter::Pop() {
  // Without a menu manager in the scene, going back is quietly skipped, unlike Present in the
  // facade, which logs an error.
  if (auto* manager = MenuManager::instance()) manager->Pop();
}

void MenuManagerPortAdapter::PopToRoot() {
  if (auto* manager = MenuManager::instance()) manager->PopToRoot();
}

// This request does not go through the menu manager; it is handed on to the reward port.
void MenuManagerPortAdapter::ShowAdsRewardMenu() { RewardBalancePort::ShowAdsRewardMenu(); }

}  // namespace TarvellGames::Sowmere
