/*
 * Connects the HUD and the popup menus to the game: clicks present or pop menus through each
 * menu's manager, send a UI event, play a sound, or call a service or ad port. Handlers are
 * attached in Start, while the appear and disappear callbacks refresh what a menu shows. The HUD
 * sets the input status to grid selecting once it has appeared, and several popups set it to NONE
 * as they come up. The HUD and the level-up popup share the player's acknowledgedLevel: the popup
 * pays and records the level when it closes, and the HUD presents it again at startup if that
 * never happened.
 */
#include "game/presentation/menus/GameMenus.h"

#include <cstdio>

#include "framework/core/app/AppSettings.h"
#include "framework/core/audio/IAudio.h"
#include "framework/core/datapolicy/IGDPRClientService.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "game/presentation/screenshot/Screenshot.h"
#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/world/SaveManager.h"
#include "platform/core/Console.h"
#include "platform/core/FrameCaches.h"
#include "platform/device/Device.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

using namespace MenuSupport;
using Framework::Services::ServiceLocator;
namespace Audio = Framework::Services::AudioService;

namespace {

// Adds a fixed 0.35 to the rotation per call. The menus call it once per Update, so the turning
// speed follows the frame rate. A reference whose object is gone is skipped.
void Turn(const Platform::Ref<Platform::GameObject>& image) {
  if (auto* go = image.get()) go->transform().setLocalRotation(go->transform().localRotation() + 0.35f);
}

// Does nothing for a menu without a manager, so click handlers need no check of their own.
void PresentMenu(Menu& menu, MenuType type) {
  if (auto* m = menu.menuManager()) m->PresentMenu(type);
}

void PopMenu(Menu& menu) {
  if (auto* m = menu.menuManager()) m->Pop();
}

// The lookup may come back empty, so callers test the pointer before use.
template <class T>
std::shared_ptr<T> Service() {
  return ServiceLocator::Instance().TryGetService<T>();
}

// Calls `shown` each time its object comes to show.
class OnShown : public Platform::Component {
 public:
  // Assigned after AddComponent has returned. An OnEnable that runs during the adding finds it
  // empty, which is why the call is guarded.
  std::function<void()> shown;
  void OnEnable() override {
    if (shown) shown();
  }
};

}  // namespace

// ---- HUD ----

void InGameMenu::Start() {
  clicks_.On(SettingsButton, [this] { OnSettingsButtonClicked(); }, "InGameMenu");
  clicks_.On(ScreenshotButton, [this] { OnScreenshotButtonClicked(); }, "InGameMenu");
  clicks_.On(ShopButton, [this] { OnShopButtonClicked(); }, "InGameMenu");
  clicks_.On(StorageButton, [this] { OnStorageButtonClicked(); }, "InGameMenu");
  clicks_.On(HarvestAccelerateButton.get(), [this] { OnHarvestAccelerateClicked(); });
  clicks_.On(SeedBoostButton.get(), [this] { OnSeedBoostClicked(); });
  clicks_.On(DailyChallengeItem.get(), [this] { OnDailyChallengeClicked(); });
  // Update rests while the challenge item is hidden, so the item itself has to wake the menu. The
  // hook lives on the item's object and may outlive the menu, hence the reference that is resolved
  // at call time instead of a captured this.
  if (auto* item = DailyChallengeItem.get()) {
    item->AddComponent<OnShown>().shown = [self = ref<InGameMenu>()] {
      if (auto* menu = self.get()) menu->Wake();
    };
    // Remembers which item carries the hook. Update rests only if DailyChallengeItem is still this
    // object; with another item nothing would wake the menu, so it keeps polling.
    wokenByItem_ = item->ref();
  }
  auto listOf = [](const Platform::Ref<Platform::GameObject>& go) {
    return go ? go->GetComponent<ListComponentBinding>() : nullptr;
  };
  catalogueUiController = std::make_unique<CatalogueUIController>(listOf(CatalogueScrollRect));
  // The order controller gets the dedicated host when one is set, otherwise this menu.
  Platform::Component* host = orderTaskHost ? orderTaskHost.get() : this;
  orderUiController = std::make_unique<OrderUIController>(listOf(OrderScrollRect), OrderToolTip.get(), OrderTimer.get(),
                                                          OrderRewarded.get(), RewardedTooltip.get(),
                                                          DailyChallengeItem.get(), host);
  // A newly loaded rewarded ad and a completed tutorial step both refresh the two boost buttons.
  // The subscriptions are stored in held_ so that they stay alive after Start returns.
  held_.push_back(OnRewardedLoaded(this, [] {
    UiUtils::UpdateHarvestAccelerate();
    UiUtils::UpdateSeedBoost();
  }));
  if (auto* tutorial = TutorialController::current())
    held_.push_back(tutorial->OnStepComplete.Subscribe([](const std::string&) {
      UiUtils::UpdateHarvestAccelerate();
      UiUtils::UpdateSeedBoost();
    }));
  // Expiry and completion both hide the item. A challenge that was already running before this
  // subscription is picked up by OnMenuWillAppear instead.
  if (auto* challenges = Challenges()) {
    held_.push_back(challenges->OnDailyChallengeStarted.AddScoped([this] { OnChallengeStarted(); }));
    held_.push_back(challenges->OnDailyChallengeExpired.AddScoped([this] { SetChallengeItem(false); }));
    held_.push_back(challenges->OnDailyChallengeCompleted.AddScoped([this] { SetChallengeItem(false); }));
  }
}

void InGameMenu::SetChallengeItem(bool active) {
  if (auto* item = DailyChallengeItem.get()) item->SetActive(active);
}

void InGameMenu::OnChallengeStarted() {
  SetChallengeItem(true);
  UiUtils::UpdateDailyChallengeButton();
}

void InGameMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  UiUtils::UpdateSeedBoost();
  UiUtils::UpdateHarvestAccelerate();
  if (auto* challenges = Challenges(); challenges && challenges->IsChallengeActive()) OnChallengeStarted();
}

void InGameMenu::OnMenuDidAppear() {
  Menu::OnMenuDidAppear();
  // Set after the menu has appeared, which gives the board its input back after a popup that had
  // set NONE.
  SetInputStatus(InputStatus::GRID_SELECTING);
  ShowOwedLevelUp();
}

// Presents the level-up popup for a level reached but never closed, checked once per menu object.
// With acknowledgedLevel 4 and xpLevel 5 the popup comes; with 5 and 5 it does not. With 3 and 5
// it comes once, because closing it records level 5 directly.
void InGameMenu::ShowOwedLevelUp() {
  if (owedChecked_) return;
  owedChecked_ = true;
  auto player = Player();
  if (!player) return;
  // A negative value means no level was recorded yet. The current level is taken as acknowledged,
  // so such a player is owed nothing: -1 at level 7 becomes 7 and the method returns below.
  if (player->acknowledgedLevel < 0) player->acknowledgedLevel = player->xpLevel;
  // Triggers live for a run: a level 2 closed in an earlier run is reported
  // again, so the step waiting for it still comes.
  if (player->acknowledgedLevel >= 2) TutorialController::context().AddTrigger("reached_level_2");
  if (player->xpLevel <= player->acknowledgedLevel) return;
  Platform::Console::Log("[InGameMenu] Level " + std::to_string(player->xpLevel) + " was never acknowledged");
  // No bonus is paid here. LevelUpMenu pays it and moves acknowledgedLevel forward when the popup
  // has gone.
  if (auto* manager = menuManager()) manager->PresentMenu(MenuType::LevelUp);
  UiUtils::UpdateLevelUpInfoPanel();
}

void InGameMenu::Update() {
  auto* item = DailyChallengeItem.get();
  auto* label = DailyChallengeTimer.get();
  if (!item || !label) return;
  if (!item->activeInHierarchy()) {
    // The timer is written only while its item shows, and the item showing wakes this.
    if (Platform::FrameCaches::on && wokenByItem_.get() == item) Rest();
    return;
  }
  auto* challenges = Challenges();
  if (!challenges || !challenges->IsChallengeActive()) return;
  if (auto challenge = challenges->GetActiveChallenge()) label->text = UiUtils::FormatTime(challenge->GetRemainingTime());
}

// On the HUD there is nothing to pop, so back acts as a click on settings, with its event and
// sound. Returning true reports the press as handled.
bool InGameMenu::HandleBackButton() {
  OnSettingsButtonClicked();
  return true;
}

void InGameMenu::OnSettingsButtonClicked() {
  SendUI("settings", Screen);
  Sound("uitap");
  PresentMenu(*this, MenuType::Settings);
}

void InGameMenu::OnScreenshotButtonClicked() {
  SendUI("screenshot", Screen);
  Sound("uitap");
  if (auto* screenshot = Screenshot::Instance()) screenshot->Take();
}

void InGameMenu::OnShopButtonClicked() {
  AdManagerPort::ShowInterstitialFromStore();
  PresentMenu(*this, MenuType::Shop);
  SendUI("shop", Screen);
}

void InGameMenu::OnStorageButtonClicked() {
  PresentMenu(*this, MenuType::Storage);
  SendUI("storage", Screen);
  MediationManagerPort::ShowInterstitial("storage_click");
}

void InGameMenu::OnHarvestAccelerateClicked() {
  UiUtils::Rewarded::ShowRewardedBoostMenu("harvest");
  auto player = Player();
  // The event name depends on the permanent multiplier: with 2 it is the quad menu, with another
  // value or no player the double menu.
  SendUI(player && player->permanentHarvestMultiplier == 2 ? "quad_production_menu" : "double_production_menu", Screen);
}

void InGameMenu::OnSeedBoostClicked() {
  UiUtils::Rewarded::ShowRewardedBoostMenu("seed");
  SendUI("boost_seed_menu", Screen);
}

void InGameMenu::OnDailyChallengeClicked() {
  PresentMenu(*this, MenuType::DailyChallenge);
  SendUI("daily_challenge_menu", Screen);
}

// ---- settings ----

void SettingsMenu::OnWithdraw() { RewardBalancePort::OnWithdraw(); }

void SettingsMenu::Start() {
  clicks_.On(withDrawBtn, [this] { OnWithdraw(); });
  clicks_.On(CloseButton, [this] {
    SendUI("close", Screen);
    Sound("uiclose");
    PopMenu(*this);
  });
  // The tap sound is requested before the toggle, so it is played under the old setting. UpdateUI
  // must follow the toggle, since it reads the new state back from the audio service.
  clicks_.On(SoundButton, [this] {
    Sound("uitap");
    ToggleSettingsBool(SettingsType::SFX);
    UpdateUI();
  });
  clicks_.On(MusicButton, [this] {
    Sound("uitap");
    ToggleSettingsBool(SettingsType::MUSIC);
    UpdateUI();
  });
  clicks_.On(NotificationsButton, [this] {
    Sound("uitap");
    ToggleSettingsBool(SettingsType::NOTIFICATIONS_ENABLED);
    UpdateUI();
  });
  clicks_.On(CreditsButton, [this] {
    SendUI("credits", Screen);
    Sound("uitap");
    PresentMenu(*this, MenuType::Credits);
  });
  clicks_.On(PrivacyPolicyButton, [] {
    if (auto gdpr = Service<Framework::Services::DataPolicy::IGDPRClientService>()) gdpr->ShowPrivacyPolicySettings();
    SendUI("privacy_settings", Screen);
  });
  clicks_.On(RateUsButton, [] {
    SendUI("rating", Screen);
    Sound("uitap");
    // The store pages are Android's and iOS's; this platform has neither.
  });
  clicks_.On(ContactUsButton, [] {
    SendUI("contact", Screen);
    Platform::Device::OpenURL(SupportMailUrl());
  });
  UpdateUI();
}

void SettingsMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  UpdateUI();
  SetInputStatus(InputStatus::NONE);
}

// The icons are derived from the services on each call and no mute flag is kept here. Without a
// separate audio service the music service answers for sound too; with neither, both count as not
// muted and the "on" images show.
void SettingsMenu::UpdateUI() {
  auto audio = Service<Audio::IAudio>();
  auto music = Service<Audio::IMusicAudio>();
  if (!audio) audio = music;
  const bool muted = audio && audio->IsMuted();
  const bool musicMuted = music && music->IsMusicMuted();
  if (auto* go = SoundOffImage.get()) go->SetActive(muted);
  if (auto* go = SoundOnImage.get()) go->SetActive(!muted);
  if (auto* go = MusicOffImage.get()) go->SetActive(musicMuted);
  if (auto* go = MusicOnImage.get()) go->SetActive(!musicMuted);
}

// Uses the same fallback as UpdateUI, so the switch and its icon refer to the same service. The
// event name is chosen after the toggle and thus reports the new state: music that was playing
// sends "music_off". Without a matching service nothing is toggled or sent.
void SettingsMenu::ToggleSettingsBool(SettingsType type) {
  auto music = Service<Audio::IMusicAudio>();
  auto audio = Service<Audio::IAudio>();
  if (!audio) audio = music;
  if (type == SettingsType::MUSIC && music) {
    music->ToggleMusic();
    SendUI(music->IsMusicMuted() ? "music_off" : "music_on", Screen);
  } else if (type == SettingsType::SFX && audio) {
    audio->ToggleAudio();
    SendUI(audio->IsMuted() ? "sound_off" : "sound_on", Screen);
  }
}

// Percent-encodes byte by byte, so a multi-byte character becomes several escapes. "a b" followed
// by a newline gives "a%20b%0a".
std::string SettingsMenu::BetterEscapeURL(const std::string& text) {
  std::string out;
  // The bytes must be unsigned: a negative value is undefined for isalnum and would print as more
  // than two hex digits.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += "%20";
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02x", c);
      out += buf;
    }
  }
  return out;
}

// Subject and body are escaped separately, before they are joined. A "&" in a device name becomes
// "%26" and cannot start a new parameter of the link. The user ID stays empty without a user
// service, and the leading newlines leave space above the device data.
std::string SettingsMenu::SupportMailUrl() {
  std::string user;
  if (auto users = Service<Framework::Services::User::IUserService>()) user = users->GetUserID();
  const std::string body = "\n\nUser ID: " + user + "\nDevice: " + Platform::Device::model() + "(" +
                           Platform::Device::operatingSystem() + ")\nVersion: " +
                           Framework::Core::AppSettings::version() + "(" +
                           std::to_string(Framework::Core::AppSettings::buildNumber()) + ")";
  return "mailto:" + Platform::Settings::GetString("SettingsMenu.SupportMail", "") +
         "?subject=" + BetterEscapeURL("Tillory! Support") + "&body=" + BetterEscapeURL(body);
}

// ---- shop ----

std::string ShopMenu::TabKind() const {
  // Turns the tab's id into the plural used in event names. Any other id, and a missing tab
  // navigation, counts as "animals".
  const std::string active = tabNavigation ? tabNavigation->activeTabID : std::string();
  if (active == "building") return "buildings";
  if (active == "decoration") return "decorations";
  return "animals";
}

void ShopMenu::Start() {
  clicks_.On(CloseButton, [this] { OnCloseClicked(); }, "ShopMenu");
  // Built before the listener is added, because adding it leads straight into OnTabSelected, which
  // asks for the list to be updated.
  shopUiController = std::make_unique<ShopUIController>(scrollView.get());
  // Told the current tab at once, so the list shows from the first opening.
  if (auto* tabs = tabNavigation.get())
    tab_ = tabs->AddListener([this](const std::string& tabId) { OnTabSelected(tabId); });
}

void ShopMenu::OnTabSelected(const std::string& tabId) {
  // The event name comes from the navigation's active tab through TabKind, while the list is
  // filled from the id passed in.
  SendUI("shop_" + TabKind(), "shop_menu");
  UiUtils::Shop::UpdateShopList(tabId);
}

void ShopMenu::OnCloseClicked() {
  Sound("uiclose");
  SendUI("close", "shop_" + TabKind() + "_menu");
  PopMenu(*this);
}

void ShopMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

// ---- storage ----

void StorageMenu::Start() {
  clicks_.On(CloseButton, [this] {
    Sound("uiclose");
    SendUI("close", "storage_menu");
    PopMenu(*this);
  });
}

void StorageMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

// ---- daily challenge ----

void DailyChallengeMenu::Start() {
  clicks_.On(CloseButton, [this] {
    SendUI("close", Screen);
    Sound("uiclose");
    PopMenu(*this);
  });
  clicks_.On(sellButton.get(), [this] { OnCompleteClicked(); });
  if (auto* challenges = Challenges())
    expired_ = challenges->OnDailyChallengeExpired.AddScoped([this] { Handle_OnDailyChallengeExpired(); });
}

// Takes the challenge active at this moment and keeps it for Update and the click handler. Without
// one the reward shown is 0, in both the enabled and the disabled price text.
void DailyChallengeMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  auto* challenges = Challenges();
  currentDailyChallenge = challenges ? challenges->GetActiveChallenge() : nullptr;
  UiUtils::UpdateDailyChallengeMenu(currentDailyChallenge);
  const int reward = currentDailyChallenge && challenges ? challenges->GetCoinReward(*currentDailyChallenge) : 0;
  if (auto* t = priceText.get()) t->text = std::to_string(reward);
  if (auto* t = priceTextDisabled.get()) t->text = std::to_string(reward);
  // Expiry hides the button, so each opening has to show it again.
  if (auto* b = sellButton.get()) b->SetActive(true);
}

void DailyChallengeMenu::Update() {
  Turn(AnimatedImage);
  if (!currentDailyChallenge) return;
  const auto remaining = currentDailyChallenge->GetRemainingTime();
  // At zero or below the label keeps its last text until the expiry handler replaces it.
  if (remaining.TotalSeconds() > 0)
    if (auto* t = timer.get()) t->text = UiUtils::FormatTime(remaining);
}

void DailyChallengeMenu::OnCompleteClicked() {
  auto* challenges = Challenges();
  // Checked again at the click, since the challenge may have expired or may not yet be completable
  // while the menu is open.
  if (!currentDailyChallenge || !challenges || !challenges->CanCompleteChallenge()) return;
  // The pop can clear currentDailyChallenge through OnMenuDidDisappear. The completion below goes
  // through the challenge service and does not need that pointer.
  PopMenu(*this);
  challenges->CompleteChallenge();
}

void DailyChallengeMenu::Handle_OnDailyChallengeExpired() {
  Platform::Console::Log("Daily Challenge Expired");
  if (auto* t = timer.get()) t->text = "EXPIRED";
  // Clearing the pointer stops Update from overwriting "EXPIRED" and makes a late click on the
  // button return early.
  currentDailyChallenge = nullptr;
  if (auto* b = sellButton.get()) b->SetActive(false);
}

void DailyChallengeMenu::OnMenuDidDisappear() {
  Menu::OnMenuDidDisappear();
  currentDailyChallenge = nullptr;
}

// ---- level-up ----

void LevelUpMenu::Start() {
  clicks_.On(CloseButton, [this] { OnClose(); }, "LevelUpMenu");
  clicks_.On(OkButton, [this] { OnClose(); }, "LevelUpMenu");
}

// Only closes the popup. The bonus is paid in OnMenuDidDisappear, so it does not depend on these
// buttons being the way out.
void LevelUpMenu::OnClose() {
  SendUI("close", "levelinfo_menu");
  Sound("uiclose");
  PopMenu(*this);
}

void LevelUpMenu::Update() { Turn(AnimatedImage); }

void LevelUpMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  // Arms the payment for this showing; OnMenuDidDisappear disarms it before paying.
  shown_ = true;
  SetInputStatus(InputStatus::NONE);
}

void LevelUpMenu::OnMenuDidDisappear() {
  Menu::OnMenuDidDisappear();
  // Hidden under a popup presented over it is no closing: only a popup that
  // was shown pays, and only once.
  if (!shown_ || presentingMenu) return;
  shown_ = false;
  const int bonus = PlayerUtils::CalculateLevelUpBonusForLevel();
  PlayerUtils::EarnSoftCurrency(bonus);
  ++paid_;
  // The coins start 8.25 units above the camera, so they follow a panned view: a camera at x 3, y
  // 0 gives (3, 8.25). Without a main camera the same height above the world origin is used.
  Platform::Vector3 from{0.0f, 8.25f, 0.0f};
  if (auto* camera = Platform::Camera::main()) from = camera->transform().position() + Platform::Vector3(0.0f, 8.25f, 0.0f);
  AnimationUtils::CreateCoinCollectionAnimation(bonus, from);
  if (auto player = Player()) {
    // Recorded before the save, so the stored player holds the bonus and the acknowledged level
    // together.
    player->acknowledgedLevel = player->xpLevel;
    // Saved with the bonus (and the world, in one write), so a game killed now
    // neither pays it twice nor shows it again.
    try {
      SaveManager::SavePlayerAndWorld();
    } catch (const std::exception& e) {
      // A failed write is logged and goes no further. The running game keeps the bonus and the
      // level, and the tutorial trigger below is still added.
      Platform::Console::LogError(std::string("LevelUpMenu: the player could not be saved: ") + e.what());
    }
    // Covers the run in which level 2 is closed; in later runs ShowOwedLevelUp adds the trigger
    // again.
    if (player->xpLevel == 2) TutorialController::context().AddTrigger("reached_level_2");
  }
}

// ---- credits ----

void CreditsMenu::Awake() {
  // A missing text resource leaves the label empty.
  if (auto* label = Credits.get()) label->text = Platform::Resources::LoadText("Data/credits").value_or("");
}

void CreditsMenu::Start() { clicks_.On(BackButton, [this] { OnBack(); }, "CreditsMenu"); }

// Restarts the roll on each enabling: the text goes back to y -12 with its x kept, stays hidden
// for 0.3 seconds, and LoadCredits then shows and moves it. The delayed call holds a reference
// instead of this, because the menu may be gone by then.
void CreditsMenu::OnEnable() {
  auto* label = Credits.get();
  if (!label) return;
  auto& go = label->gameObject();
  const Platform::Vector3 p = go.transform().position();
  go.transform().setPosition({p.x, -12.0f, 0.0f});
  go.SetActive(false);
  Platform::Ref<CreditsMenu> self = ref<CreditsMenu>();
  Platform::Tweens::DelayedCall(0.3f, [self] {
    if (auto* menu = self.get()) menu->LoadCredits();
  }, &gameObject());
}

void CreditsMenu::LoadCredits() {
  auto* label = Credits.get();
  if (!label) return;
  auto& go = label->gameObject();
  go.SetActive(true);
  Platform::Ref<CreditsMenu> self = ref<CreditsMenu>();
  // The text travels from y -12 to 60, 72 units in 20 seconds or 3.6 per second on average. When
  // it arrives, the menu closes itself through OnBack.
  Platform::Tweens::MoveY(go, 60.0f, 20.0f).OnComplete([self] {
    if (auto* menu = self.get()) menu->OnBack();
  });
}

void CreditsMenu::OnBack() {
  // Stops a roll still under way. Otherwise its completion could call OnBack a second time and pop
  // another menu.
  if (auto* label = Credits.get()) Platform::Tweens::Kill(label->gameObject());
  Sound("uitap");
  PopMenu(*this);
}

void CreditsMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  SetInputStatus(InputStatus::NONE);
}

}  // namespace TarvellGames::Sowmere
