#pragma once
// The screens that frame the farm: the in-game HUD, settings, shop, storage,
// the daily challenge, level-up and credits. Each wires its buttons to game
// operations, reports UI events, plays the interface sounds and sets the
// game's input status; what they show comes from bindings on the "ui" context.
// Every listener is held by its menu and ends with it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/binding/ListBindings.h"
#include "game/presentation/menus/ListControllers.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuSupport.h"
#include "game/presentation/menus/Widgets.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

enum class SettingsType { SFX = 0, MUSIC = 1, ADS_ENABLED = 2, NOTIFICATIONS_ENABLED = 3 };

// A menu whose entrance completes at once.
class InstantMenu : public Menu {
 public:
  void Present(std::function<void()> onComplete) override {
    if (onComplete) onComplete();
  }

 protected:
  MenuSupport::Clicks clicks_;
};

class InGameMenu : public InstantMenu {
 public:
  static inline const std::string Screen = "ingame_menu";
  Platform::Ref<Platform::UI::Button> SettingsButton, ScreenshotButton, ShopButton, StorageButton;
  Platform::Ref<Platform::GameObject> CatalogueScrollRect, OrderScrollRect;
  Platform::Ref<Platform::GameObject> OrderToolTip, OrderTimer, OrderRewarded, RewardedTooltip;
  Platform::Ref<Platform::GameObject> HarvestAccelerateButton, SeedBoostButton, DailyChallengeItem;
  Platform::Ref<Platform::UI::Text> DailyChallengeTimer;
  // Where the order strip's one-second refresh runs (the game's entry point; this menu when unset).
  Platform::Ref<Platform::Component> orderTaskHost;

  std::unique_ptr<CatalogueUIController> catalogueUiController;
  std::unique_ptr<OrderUIController> orderUiController;

  void Start() override;
  void Update() override;
  void OnMenuWillAppear() override;
  void OnMenuDidAppear() override;
  bool HandleBackButton() override;

  void OnSettingsButtonClicked();
  void OnScreenshotButtonClicked();
  void OnShopButtonClicked();
  void OnStorageButtonClicked();
  void OnHarvestAccelerateClicked();
  void OnSeedBoostClicked();
  void OnDailyChallengeClicked();

 private:
  void OnChallengeStarted();
  void SetChallengeItem(bool active);
  // A level reached and never acknowledged (its popup open when the game
  // ended) shows its popup again, once per run.
  void ShowOwedLevelUp();
  bool owedChecked_ = false;
  std::vector<Platform::Subscription> held_;
  // The challenge item that wakes this when it shows.
  Platform::Ref<Platform::GameObject> wokenByItem_;
};

class SettingsMenu : public InstantMenu {
 public:
  static inline const std::string Screen = "settings_menu";
  Platform::Ref<Platform::UI::Button> withDrawBtn, CloseButton, SoundButton, MusicButton, NotificationsButton,
      CreditsButton, PrivacyPolicyButton, RateUsButton, ContactUsButton;
  Platform::Ref<Platform::GameObject> SoundOnImage, SoundOffImage, MusicOnImage, MusicOffImage, NotificationOnImage,
      NotificationOffImage;

  void Start() override;
  void OnMenuWillAppear() override;
  void UpdateUI();
  void ToggleSettingsBool(SettingsType type);
  // Opens the reward balance's withdraw page.
  void OnWithdraw();
  static std::string BetterEscapeURL(const std::string& text);
  // The support mail's address, as handed to the platform.
  static std::string SupportMailUrl();
  // What the platform was last asked to open (the host and tests read it).
  static const std::string& lastOpenedUrl();
};

class ShopMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> CloseButton;
  Platform::Ref<ListComponentBinding> scrollView;
  Platform::Ref<UITabNavigation> tabNavigation;
  Platform::Ref<Platform::GameObject> shopContainer;
  std::unique_ptr<ShopUIController> shopUiController;

  void Start() override;
  void OnMenuWillAppear() override;
  void OnTabSelected(const std::string& tabId);
  void OnCloseClicked();

 private:
  std::string TabKind() const;  // "buildings", "decorations" or "animals"
  Platform::Subscription tab_;
};

class StorageMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> CloseButton;
  Platform::Ref<ListComponentBinding> scrollView;
  Platform::Ref<Platform::GameObject> container;
  void Start() override;
  void OnMenuWillAppear() override;
};

class DailyChallengeMenu : public InstantMenu {
 public:
  static inline const std::string Screen = "daily_challenge_menu";
  std::shared_ptr<DailyChallenge> currentDailyChallenge;
  Platform::Ref<Platform::UI::Button> CloseButton;
  Platform::Ref<Platform::GameObject> AnimatedImage;
  Platform::Ref<Platform::UI::Text> timer;
  Platform::Ref<Platform::GameObject> sellButton;
  Platform::Ref<Platform::UI::Text> priceText, priceTextDisabled;

  void Start() override;
  void Update() override;
  void OnMenuWillAppear() override;
  void OnMenuDidDisappear() override;
  void OnCompleteClicked();
  void Handle_OnDailyChallengeExpired();

 private:
  Platform::Subscription expired_;
};

class LevelUpMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> CloseButton, OkButton;
  Platform::Ref<Platform::GameObject> AnimatedImage;
  void Start() override;
  void Update() override;
  void OnMenuWillAppear() override;
  // Pays the level-up bonus: once for each showing of the popup.
  void OnMenuDidDisappear() override;
  void OnClose();
  int bonusesPaid() const { return paid_; }

 private:
  int paid_ = 0;
  bool shown_ = false;  // shown since the last bonus
};

class CreditsMenu : public InstantMenu {
 public:
  Platform::Ref<Platform::UI::Button> BackButton;
  Platform::Ref<Platform::UI::Text> Credits;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnMenuWillAppear() override;
  void LoadCredits();
  void OnBack();
};

}  // namespace TarvellGames::Sowmere
