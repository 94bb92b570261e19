// Interstitials and rewarded videos through the mediation manager, over the
// platform's mediation SDK in its test-ad mode, and the boost menus on top.
#include <gtest/gtest.h>

#include "game/ads/tests/AdsFixture.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "platform/core/Console.h"

namespace AdsTesting {
namespace {

// Drives the mediation manager and the boost menus against the simulated ad SDK, using stepped
// time instead of real waiting. A test ad becomes ready after about a second and a rewarded one
// pays out about five seconds into its showing, so the lengths passed to Run decide whether an ad
// is loading, playing or paid. Results are read from the SDK's call log, the recorded analytics
// names and the boosts in the pool. Tests that need no loading time set the rewarded availability
// directly.
class MediationManagerTest : public AdsFixture {};

// Follows one full cycle: a request with nothing loaded turns into a load, the next request shows
// the ad, and closing it starts the following load.
TEST_F(MediationManagerTest, InterstitialsLoadWhenNoneIsReadyAndReloadAfterClosing) {
  Platform::ConsoleCapture console;
  auto& m = StartMediation();
  // The log is read from its start, so initialisation must come first and the integration check
  // directly after it.
  EXPECT_EQ(sdk().calls().at(0), "Init 7e4b2f0c1 rewardedvideo,interstitial");
  EXPECT_EQ(sdk().calls().at(1), "ValidateIntegration");

  m.ShowInterstitial("order_click");
  EXPECT_EQ(bare->names, std::vector<std::string>{"AD_INTERSTITIAL_REQUEST"});
  EXPECT_EQ(sdk().calls().back(), "LoadInterstitial");
  EXPECT_TRUE(sdk().showing().empty());
  Run(1.1f);
  ASSERT_TRUE(m.IsIntersReady());

  // Both records are emptied so that the checks below see just what the second request adds.
  bare->names.clear();
  console.Clear();
  m.ShowInterstitial("order_click");
  EXPECT_EQ(sdk().calls().back(), "ShowInterstitial order_click");
  EXPECT_EQ(sdk().showing(), "interstitial");
  EXPECT_EQ(bare->names, (std::vector<std::string>{"AD_INTERSTITIAL_SHOW", "AD_INTERSTITIAL_SUCCESS"}));
  // The two tags are written at error level. Filtering by that level keeps other console output
  // out of the comparison, which also fixes their order.
  std::vector<std::string> tags;
  for (const auto& l : console.lines())
    if (l.type == Platform::LogType::Error) tags.push_back(l.text);
  EXPECT_EQ(tags, (std::vector<std::string>{"QV_DEBUG_SHOW_INTERS_IS", "QV_DEBUG_INTERS_SHOW_SUCCESS"}));

  PressAdClose();
  EXPECT_TRUE(sdk().showing().empty());
  EXPECT_EQ(sdk().calls().back(), "LoadInterstitial");
  EXPECT_EQ(bare->names.back(), "AD_INTERSTITIAL_REQUEST");
}

TEST_F(MediationManagerTest, ARewardRunsThePendingCallbackOnceAndOnlyAfterTheVideoPlayed) {
  auto& m = StartMediation();
  int paid = 0;
  // With no video ready the callback is dropped instead of kept, so it cannot be paid by a video
  // that loads later.
  m.ShowRewardedVideo([&] { ++paid; });  // nothing loaded yet
  EXPECT_FALSE(m.hasPendingReward());
  Run(1.1f);
  ASSERT_TRUE(m.IsRewardedReady());

  m.ShowRewardedVideo([&] { ++paid; });
  EXPECT_EQ(sdk().showing(), "rewarded");
  // Showing a video uses it up, so another must load before the next show.
  EXPECT_FALSE(m.IsRewardedReady());
  // The payout falls between 4.5 and 5.5 seconds of playing: nothing is paid at the first check,
  // and one payment is there at the second.
  Run(4.5f);
  EXPECT_EQ(paid, 0);
  Run(1.0f);
  EXPECT_EQ(paid, 1);
  // The SDK reporting the same payout again pays nothing more.
  sdk().RewardedVideoRewarded.Invoke(Platform::Ads::Placement{});
  EXPECT_EQ(paid, 1);
  PressAdClose();
  Run(1.1f);
  EXPECT_TRUE(m.IsRewardedReady());  // the next video loaded by itself

  // Closed early: no payout; the callback stays pending until the next show
  // replaces it.
  m.ShowRewardedVideo([&] { paid += 10; });
  // This callback adds 10, so a wrong payout would leave 11 and be told apart from a repeat of the
  // first callback. Two seconds is well before the payout, and the six that follow would reveal a
  // late one.
  Run(2.0f);
  PressAdClose();
  Run(6.0f);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(m.hasPendingReward());
  // The repeated payout is still logged as a second success, although it runs no callback. The
  // first close entry stands before both successes, even though the ad's close button is pressed
  // after them.
  EXPECT_EQ(bare->names, (std::vector<std::string>{"AD_REWARD_BUTTON_SHOW", "AD_REWARD_BUTTON_CLOSE",
                                                   "AD_REWARD_BUTTON_SUCCESS", "AD_REWARD_BUTTON_SUCCESS",
                                                   "AD_REWARD_BUTTON_SHOW",
                                                   "AD_REWARD_BUTTON_CLOSE"}));
}

TEST_F(MediationManagerTest, ACallbackIsStoredBeforeTheShowAndHandlersAreSubscribedOnce) {
  auto& m = StartMediation();
  // Availability is forced on, so no loading time has to pass before the show.
  sdk().SetRewardedAvailable(true);
  // An SDK that pays out inside the show call pays the callback of that show.
  Platform::Subscription payAtOnce =
      sdk().RewardedVideoOpened.Subscribe([this] { sdk().RewardedVideoRewarded.Invoke(Platform::Ads::Placement{}); });
  std::vector<std::string> paid;
  // The opened event pays out while this call is still running. Were the callback stored after the
  // SDK's show, nothing would be pending at that moment and the list would stay empty.
  m.ShowRewardedVideo([&] { paid.push_back("first"); });
  EXPECT_EQ(paid, std::vector<std::string>{"first"});
  // Left subscribed, this handler would also pay the second show, and the success count below
  // would be three instead of two.
  payAtOnce.Cancel();
  PressAdClose();

  // Disabled and enabled again: still one handler per callback.
  m.gameObject().SetActive(false);
  m.gameObject().SetActive(true);
  // The first show used up the video, so availability is set again.
  sdk().SetRewardedAvailable(true);
  m.ShowRewardedVideo([&] { paid.push_back("second"); });
  sdk().RewardedVideoRewarded.Invoke(Platform::Ads::Placement{});
  EXPECT_EQ(paid, (std::vector<std::string>{"first", "second"}));
  // The callback list cannot reveal a doubled subscription, because a callback is gone after its
  // first payout. The success count can: a second handler would make it three.
  EXPECT_EQ(std::count(bare->names.begin(), bare->names.end(), "AD_REWARD_BUTTON_SUCCESS"), 2);
}

TEST_F(MediationManagerTest, APlayerWhoOwnsRemoveAdsIsShownNoInterstitial) {
  auto& m = StartMediation();
  player().hasRemoveAds = true;
  // Starting the manager has already logged calls, so the log is emptied to make the later check
  // for no calls meaningful.
  sdk().ClearCalls();
  m.ShowInterstitial("storage_click");  // as the HUD's storage button asks
  Run(1.5f);
  // The first request would have started a load and this one, 1.5 seconds later, would have shown
  // the ad. Neither reaches the SDK or the analytics.
  m.ShowInterstitial("storage_click");
  EXPECT_TRUE(sdk().calls().empty());
  EXPECT_TRUE(bare->names.empty());
}

TEST_F(MediationManagerTest, WithNoNetworkNothingIsEverReady) {
  auto& m = StartMediation(MediationSdk::Mode::NoNetwork);
  m.ShowInterstitial("storage_click");
  Run(3.0f);
  EXPECT_FALSE(m.IsIntersReady());
  EXPECT_FALSE(m.IsRewardedReady());
  EXPECT_FALSE(Sowmere::MediationManagerPort::IsRewardedReady());
  Platform::GameObject::Destroy(&m.gameObject());
  // The destruction takes effect with the next frame. After it, the static port has no manager
  // behind it and must answer false or do nothing.
  Step();
  EXPECT_EQ(Sowmere::MediationManager::instance(), nullptr);
  EXPECT_FALSE(Sowmere::MediationManagerPort::IsRewardedReady());
  Sowmere::MediationManagerPort::ShowInterstitial("order_click");  // no manager: nothing
}

// The boost menus, played to the end with the test ads.
TEST_F(MediationManagerTest, RewardedBoostFlows) {
  StartMediation();
  struct Case {
    std::string type;
    // The permanent harvest multiplier the player already has. It picks the harvest offer: 1 leads
    // to the double production screen, 2 to the quadruple one.
    int multiplier;
    bool waitForVideo;     // a video is ready at the press
    bool watchToTheEnd;
    std::vector<std::string> uiEvents;
    bool seedBoost, harvestBoost;
  };
  const std::vector<Case> cases = {
      {"seed", 1, true, true, {"close/boost_seed_menu", "rewarded_boost_seed/boost_seed_menu"}, true, false},
      {"harvest", 1, true, true, {"close/double_production_menu", "rewarded_double_production/double_production_menu"}, false, true},
      {"harvest", 2, true, true, {"close/quad_production_menu", "rewarded_quad_production/quad_production_menu"}, false, true},
      {"seed", 1, true, false, {"close/boost_seed_menu"}, false, false},
      {"harvest", 1, false, false, {"close/double_production_menu"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + " x" + std::to_string(c.multiplier) + (c.waitForVideo ? " ready" : " not ready") +
                 (c.watchToTheEnd ? " watched" : " closed early"));
    // Boosts from the previous case would still be in the pool, so a case that expects none would
    // fail without this.
    pool().RemoveSeedBoost();
    pool().RemoveHarvestAccelerate();
    analytics->events.clear();
    player().permanentHarvestMultiplier = c.multiplier;
    if (c.waitForVideo) {
      Run(1.2f);
      ASSERT_TRUE(sdk().IsRewardedVideoAvailable());
    } else {
      // Makes the video unavailable at the press. The menu still closes, but no ad opens and no
      // reward follows.
      sdk().SetRewardedAvailable(false);
    }
    Sowmere::UiUtils::Rewarded::ShowRewardedBoostMenu(c.type);
    Step();
    ASSERT_EQ(ActiveMenu(), MenuType::RewardedBoost);
    RunAction("rewardedboost.rewarded.button.listener");
    // The menu closes at the press and does not wait for the payout, which is why the close event
    // precedes the rewarded one in the expected lists.
    EXPECT_EQ(ActiveMenu(), MenuType::InGame);
    Run(c.watchToTheEnd ? 5.5f : 2.0f);
    // In the case without a ready video there is no ad, and PressAdClose would fail on the missing
    // button.
    if (!sdk().showing().empty()) PressAdClose();
    EXPECT_EQ(UiEvents(), c.uiEvents);
    EXPECT_EQ(pool().hasSeedBoost(), c.seedBoost);
    EXPECT_EQ(pool().hasHarvestAccelerate(), c.harvestBoost);
    if (c.seedBoost) {
      EXPECT_EQ(Text("catalogue.boostbutton.state"), "active");
    }
  }
  // The sounds are collected over the whole loop, so there is one closing sound for each case,
  // paid or not.
  EXPECT_EQ(effects, std::vector<std::string>(cases.size(), "uiclose"));
}

TEST_F(MediationManagerTest, ASecondRewardWhileABoostRunsExtendsIt) {
  Sowmere::RewardedUi::SeedReward();
  Run(100.0f, 0.5f);  // the boost systems are not running here: the timer stays
  Sowmere::RewardedUi::SeedReward();
  // The second reward goes to the boost that already exists: the group still holds one entity, and
  // its timer carries the 600 seconds of both rewards together.
  EXPECT_EQ(pool().GetGroup(Sowmere::GameMatcher::SeedBoost())->count(), 1);
  EXPECT_FLOAT_EQ(pool().seedBoost().timer, 600.0f);
  Sowmere::RewardedUi::HarvestReward(false);
  Sowmere::RewardedUi::HarvestReward(true);
  EXPECT_EQ(pool().GetGroup(Sowmere::GameMatcher::HarvestAccelerate())->count(), 1);
  EXPECT_FLOAT_EQ(pool().harvestAccelerate().timer, 600.0f);
}

TEST_F(MediationManagerTest, BoostMenuTextsCloseButtonAndTutorialTrigger) {
  struct Case {
    std::string type;
    int multiplier;
    std::string title, button, from, to, descriptionPart;
  };
  for (const Case& c : {Case{"seed", 1, "Upgrade all seeds?", "YEAH", "rewardedseedfrom", "rewardedseedto", "SEEDS TO  <color"},
                        Case{"harvest", 1, "Upgrade harvest?", "Watch", "rewardedharvestX1", "rewardedharvestX2", "\ndouble your"},
                        Case{"harvest", 2, "Upgrade harvest?", "Watch", "rewardedharvestX2", "rewardedharvestX4", "\nquadruple your"}}) {
    // Set before the menu is requested, because the texts and pictures are chosen from it. With 2
    // the pictures go from X2 to X4 and the text says quadruple.
    player().permanentHarvestMultiplier = c.multiplier;
    Sowmere::UiUtils::Rewarded::ShowRewardedBoostMenu(c.type);
    // Read without stepping a frame: the request itself fills the bound values, while the menu
    // needs frames to appear.
    EXPECT_EQ(Text("rewardedboost.rewarded.title"), c.title);
    EXPECT_EQ(Text("rewardedboost.rewarded.button.text"), c.button);
    EXPECT_NE(Text("rewardedboost.rewarded.description").find(c.descriptionPart), std::string::npos) << c.type;
    EXPECT_NE(SpriteName("rewardedboost.rewarded.from.image").find(c.from), std::string::npos);
    EXPECT_NE(SpriteName("rewardedboost.rewarded.to.image").find(c.to), std::string::npos);
    Step();
    Step();
    ASSERT_EQ(ActiveMenu(), MenuType::RewardedBoost);
    EXPECT_EQ(pool().inputStatus().status, "none");
    // The order tutorial is marked as not done before the press, because closing the menu in that
    // state is expected to raise the tutorial trigger checked below.
    player().tutorialData["Order1"] = false;
    analytics->events.clear();
    boostMenu->CloseButton.get()->Press();
    // The close button reports the seed screen for the harvest offers too, unlike the watch
    // button, which names the harvest screens.
    EXPECT_EQ(UiEvents(), std::vector<std::string>{"close/boost_seed_menu"});
    EXPECT_EQ(ActiveMenu(), MenuType::InGame);
    EXPECT_TRUE(Sowmere::TutorialController::context().HasTrigger("discovered_level2_tomato"));
  }
  analytics->events.clear();
  // A type that is neither seed nor harvest opens nothing, so the in-game menu stays active.
  Sowmere::UiUtils::Rewarded::ShowRewardedBoostMenu("gold");
  Step();
  EXPECT_EQ(ActiveMenu(), MenuType::InGame);
}

}  // namespace
}  // namespace AdsTesting
