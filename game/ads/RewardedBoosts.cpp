/*
 * Sells the seed and harvest boosts for a watched video. ShowRewardedBoostMenu writes the texts,
 * images and button listener for the chosen kind and then presents the menu. The button's handler
 * passes a payout to Confirm, which starts the video if one is ready and closes the menu; the
 * payout later writes the boost's new time into the game pool and refreshes the HUD.
 * RewardedBoostMenu is the menu's own behaviour: closing, the spinning image, the input status and
 * a tutorial trigger on leaving.
 */
#include "game/ads/RewardedBoosts.h"

#include "game/ads/MediationManager.h"
#include "game/presentation/binding/Value.h"
#include "game/presentation/ui/UiWriter.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {
using DataBinding::Core::MakeAction;

// Stateless bridge from the port to the static methods, so Register can make a new one at any
// time.
class RewardedUiAdapter : public IRewardedUiPort {
 public:
  void ShowRewardedBoostMenu(const std::string& type) override { RewardedUi::ShowRewardedBoostMenu(type); }
  void OnRewardedSeedBoostButtonClicked() override { RewardedUi::OnRewardedSeedBoostButtonClicked(); }
  void OnRewardedHarvestBoostButtonClicked() override { RewardedUi::OnRewardedHarvestBoostButtonClicked(); }
};

// Null when there is no game or the game has no player; callers must test it.
std::shared_ptr<PlayerData> Player() {
  auto game = PlayerUtils::game();
  return game ? game->player : nullptr;
}

// A player whose permanent multiplier is already 2 is offered x4, since the boost doubles it. Any
// other multiplier, or no player, gets the x2 offer.
bool ToX4() {
  auto player = Player();
  return player && player->permanentHarvestMultiplier == 2;
}

std::shared_ptr<Pool> GamePool() { return Pools::sharedInstance().game; }

// The video, when one is ready; the menu closes either way.
void Confirm(std::function<void()> reward, const std::string& screen) {
  auto* mediation = MediationManager::instance();
  // Without a ready video the reward is dropped, not kept for later, so nothing is paid.
  if (mediation && mediation->IsRewardedReady()) mediation->ShowRewardedVideo(std::move(reward));
  AnalyticsUtils::SendUIEvent("close", screen);
  GameAudio::PlayEffect("uiclose");
  MenuManagerPort::Pop();
}
}  // namespace

void RewardedUi::Register() { RewardedUiPort::SetImplementation(std::make_shared<RewardedUiAdapter>()); }
void RewardedUi::Unregister() { RewardedUiPort::SetImplementation(nullptr); }

void RewardedUi::ShowRewardedBoostMenu(const std::string& type) {
  if (type != "seed" && type != "harvest") return;
  auto& util = UtilVisualFactory::Instance();
  {
    // The writer lives in its own block, so it is destroyed, with all six values set, before the
    // menu is presented.
    UiWriter ui("ShowRewardedBoostMenu");
    if (type == "seed") {
      ui.Set("rewardedboost.rewarded.title", std::string("Upgrade all seeds?"));
      ui.Set("rewardedboost.rewarded.description",
             std::string("WATCH A SHORT VIDEO TO UPGRADE ALL FUTURE SEEDS TO  <color=#FD7A28FF>level 2</color> FOR "
                         "<color=#FD7A28FF> 5 minutes</color> ?"));
      ui.Set("rewardedboost.rewarded.button.text", std::string("YEAH"));
      ui.Set("rewardedboost.rewarded.from.image", util.GetSprite("rewardedseedfrom"));
      ui.Set("rewardedboost.rewarded.to.image", util.GetSprite("rewardedseedto"));
      ui.Set("rewardedboost.rewarded.button.listener", MakeAction([] { OnRewardedSeedBoostButtonClicked(); }));
    } else {
      // Read once, so the description and both images name the same step: X2 to X4, or X1 to X2.
      const bool toX4 = ToX4();
      ui.Set("rewardedboost.rewarded.title", std::string("Upgrade harvest?"));
      ui.Set("rewardedboost.rewarded.description",
             std::string("WATCH A SHORT VIDEO TO<size=54>") +
                 (toX4 ? "<color=#3F27A4FF>\nquadruple" : "<color=#66AB44FF>\ndouble") +
                 " your\nharvests\n</color></size>for the next 5 minutes?");
      ui.Set("rewardedboost.rewarded.button.text", std::string("Watch"));
      ui.Set("rewardedboost.rewarded.from.image", util.GetSprite(toX4 ? "rewardedharvestX2" : "rewardedharvestX1"));
      ui.Set("rewardedboost.rewarded.to.image", util.GetSprite(toX4 ? "rewardedharvestX4" : "rewardedharvestX2"));
      ui.Set("rewardedboost.rewarded.button.listener", MakeAction([] { OnRewardedHarvestBoostButtonClicked(); }));
    }
  }
  MenuManagerPort::PresentMenu(MenuType::RewardedBoost);
}

void RewardedUi::OnRewardedSeedBoostButtonClicked() {
  // One callback object, made on first use and shared by every seed video.
  static const std::function<void()> seedReward = [] { SeedReward(); };
  // Confirm takes the reward by value, so the shared object is copied here and stays intact for
  // the next click.
  Confirm(seedReward, "boost_seed_menu");
}

void RewardedUi::OnRewardedHarvestBoostButtonClicked() {
  // Fixed at the click and captured, so the payout reports the same kind as the menu's close event
  // even if the multiplier changes during the video.
  const bool toX4 = ToX4();
  Confirm([toX4] { HarvestReward(toX4); }, toX4 ? "quad_production_menu" : "double_production_menu");
}

void RewardedUi::SeedReward() {
  auto pool = GamePool();
  if (!pool) {
    Platform::Console::LogError("RewardedUi.SeedReward: there is no game pool.");
    return;
  }
  // Time still running is added to the new purchase: 120 seconds left give 120 + 300 = 420, and no
  // running boost gives 300.
  const float left = pool->hasSeedBoost() ? pool->seedBoost().timer : 0.0f;
  pool->ReplaceSeedBoost(left + BOOST_SECONDS);
  // The HUD is refreshed after the replacement so that it can read the new time.
  UiUtils::UpdateSeedBoost();
  AnalyticsUtils::SendUIEvent("rewarded_boost_seed", "boost_seed_menu");
}

// Both kinds add the same 300 seconds to the same pool entry; toX4 only chooses which analytics
// event is sent.
void RewardedUi::HarvestReward(bool toX4) {
  auto pool = GamePool();
  if (!pool) {
    Platform::Console::LogError("RewardedUi.HarvestReward: there is no game pool.");
    return;
  }
  const float left = pool->hasHarvestAccelerate() ? pool->harvestAccelerate().timer : 0.0f;
  pool->ReplaceHarvestAccelerate(left + BOOST_SECONDS);
  UiUtils::UpdateHarvestAccelerate();
  if (toX4)
    AnalyticsUtils::SendUIEvent("rewarded_quad_production", "quad_production_menu");
  else
    AnalyticsUtils::SendUIEvent("rewarded_double_production", "double_production_menu");
}

// --- the menu

void RewardedBoostMenu::Start() {
  // The handler captures this, so OnDestroy must cancel the subscription. The confirm button is
  // not wired here: its listener is the value written by ShowRewardedBoostMenu.
  if (auto* b = CloseButton.get()) close_ = b->onClick.Subscribe([this] { OnClose(); });
}

void RewardedBoostMenu::OnDestroy() { close_.Cancel(); }

// The step is per frame, not per second, so the speed follows the frame rate: at 60 frames a
// second it is 21 degrees a second.
void RewardedBoostMenu::Update() {
  if (auto* image = AnimatedImage.get())
    image->transform().setLocalRotation(image->transform().localRotation() + SPIN_DEGREES_PER_FRAME);
}

void RewardedBoostMenu::OnMenuWillAppear() {
  Menu::OnMenuWillAppear();
  // Without a game pool there is no input status to change, and the menu still appears.
  if (auto pool = GamePool()) pool->ReplaceInputStatus("none");
}

void RewardedBoostMenu::OnMenuDidDisappear() {
  Menu::OnMenuDidDisappear();
  auto player = Player();
  if (!player) return;
  // An absent "Order1" is not "false": no trigger then.
  auto it = player->tutorialData.find("Order1");
  // The trigger fires only for an entry that is present and false. Looking it up with find, not
  // operator[], keeps an absent entry from being created as false.
  if (it != player->tutorialData.end() && !it->second)
    TutorialController::context().AddTrigger("discovered_level2_tomato");
}

void RewardedBoostMenu::OnClose() {
  AnalyticsUtils::SendUIEvent("close", "boost_seed_menu");
  GameAudio::PlayEffect("uiclose");
  // Pops through the manager this menu belongs to, while Confirm, which has no menu object, goes
  // through the port.
  if (auto* manager = menuManager()) manager->Pop();
}

}  // namespace TarvellGames::Sowmere
