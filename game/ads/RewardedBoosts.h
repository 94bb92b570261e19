#pragma once
// Rewarded boosts: a watched video buys the seed boost or the harvest boost
// for 300 seconds. The HUD buttons open the boost menu through
// UiUtils::Rewarded::ShowRewardedBoostMenu (served by RewardedUi), its
// confirm button starts the video through the mediation manager, and the
// payout creates the boost. (The order list's RewardedTooltip lives with the
// list controllers.) A payout while a boost of that kind runs adds its
// seconds to the running boost: the pool never holds a second one.
#include <string>
#include <vector>

#include "game/presentation/menus/Menu.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

class RewardedUi {
 public:
  static constexpr float BOOST_SECONDS = 300.0f;

  // Serves UiUtils::Rewarded from now on (UiUtils::Rewarded reaches this class).
  static void Register();
  static void Unregister();

  // "seed" or "harvest": writes the menu's six paths, then presents the boost
  // menu; any other type does nothing.
  static void ShowRewardedBoostMenu(const std::string& type);
  static void OnRewardedSeedBoostButtonClicked();
  static void OnRewardedHarvestBoostButtonClicked();
  // The payouts.
  static void SeedReward();
  static void HarvestReward(bool toX4);
};

class RewardedBoostMenu : public Menu {
 public:
  static constexpr float SPIN_DEGREES_PER_FRAME = 0.35f;

  Platform::Ref<Platform::UI::Button> CloseButton;
  Platform::Ref<Platform::UI::Button> OkButton;
  Platform::Ref<Platform::GameObject> AnimatedImage;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnMenuWillAppear() override;
  void OnMenuDidDisappear() override;
  void Present(std::function<void()> onComplete) override {
    if (onComplete) onComplete();
  }
  void OnClose();

 private:
  Platform::Subscription close_;
};

}  // namespace TarvellGames::Sowmere
