// The reward balance on screen: the label, the offer counter, the cash
// flight, the paid-video credit against a real server, the withdraw page.
#include <gtest/gtest.h>

#include "game/ads/AdsLayouts.h"
#include "game/ads/RewardBalanceUi.h"
#include "game/ads/tests/AdsFixture.h"
#include "platform/device/Device.h"
#include "platform/network/Http.h"
#include "platform/testing/LoopbackServer.h"

namespace AdsTesting {
namespace {

using Sowmere::MenuManagerCash;

// Every test starts from the same served state: a balance of 1.5 and one cash placement worth
// 0.05, answered by a loopback server that belongs to the fixture.
class RewardBalanceUiTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    // The address and the canned replies must be in place before StartMediation, because the
    // start-up requests go out from there.
    Platform::Settings::Set("RewardBalance.Url", server.url(""));
    server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"rewards":{"amount":1.5}}})");
    server.Reply("POST", "/api_get_rewards.php", 200,
                 R"({"data":[{"id":3,"type":"cash","next_count":1,"reward":0.05,"placement_key":"pk-cash"}]})");
    server.Reply("POST", "/api_get_ccb.php", 200, R"({"ok":true})");
    bare->showBalance = true;
    // The ads' screens on the menu manager's object.
    Sowmere::AdsLayouts::Build(manager->gameObject());
    Step();
    cash = MenuManagerCash::instance();
    mediation = &StartMediation();
    Settle();
  }
  void Settle() {
    // Waits on the count of running requests instead of a fixed time, so a test goes on only when
    // the replies have been handled.
    Platform::Testing::StepUntil([&] { return mediation->rewardBalance().running() == 0; }, 400);
  }
  Platform::GameObject& Offer() { return *cash->itemAdsRewardMenu.get(); }

  Platform::Testing::LoopbackServer server;
  MenuManagerCash* cash = nullptr;
  Sowmere::MediationManager* mediation = nullptr;
};

TEST_F(RewardBalanceUiTest, TheBalanceShowsTwoDecimalsAtMost) {
  struct Case {
    float balance;
    const char* text;
  };
  // The cases near a half cent follow the stored float: 0.125 is an exact tie and gives 0.12,
  // 0.135f lies just above its decimal value and gives 0.14, and 0.005f lies just below and gives
  // 0.
  for (const Case c : {Case{2.5f, "2.5$"}, Case{2.0f, "2$"}, Case{0.125f, "0.12$"}, Case{0.135f, "0.14$"},
                       Case{0.0f, "0$"}, Case{1234567.0f, "1234567$"}, Case{0.006f, "0.01$"}, Case{0.005f, "0$"}}) {
    EXPECT_EQ(MenuManagerCash::BalanceText(c.balance), c.text) << c.balance;
  }
  // The start-up balance request set the label.
  EXPECT_EQ(cash->balanceText.get()->text, "1.5$");
}

TEST_F(RewardBalanceUiTest, EveryFifthUpgradeOffersCashWhileTheBalanceIsOn) {
  std::vector<int> shownAt;
  for (int upgrade = 1; upgrade <= 15; ++upgrade) {
    Sowmere::MenuManagerPort::ShowAdsRewardMenu();
    if (Offer().activeSelf()) {
      shownAt.push_back(upgrade);
      // Closing the offer here makes the next active state mean a new offer, not the one still
      // open.
      Offer().SetActive(false);
    }
  }
  EXPECT_EQ(shownAt, (std::vector<int>{5, 10, 15}));
  bare->showBalance = false;
  // Ten calls would be enough for two offers, so it is the flag that keeps them hidden.
  for (int upgrade = 1; upgrade <= 10; ++upgrade) Sowmere::MenuManagerPort::ShowAdsRewardMenu();
  EXPECT_FALSE(Offer().activeSelf());
  EXPECT_EQ(cash->adsCount, 0);
}

TEST_F(RewardBalanceUiTest, AWatchedOfferCreditsTheFirstPlacementAndTheServiceBalanceFollows) {
  for (int i = 0; i < 5; ++i) Sowmere::MenuManagerPort::ShowAdsRewardMenu();
  ASSERT_TRUE(Offer().activeSelf());
  auto* menu = Offer().GetComponent<Sowmere::ItemAdsRewardMenu>();
  EXPECT_EQ(menu->adsText.get()->text,
            "Would you like to watch a short video for <b><color=#ff0000ff>0.05$</color></b>");
  Run(1.2f);  // a test video is ready
  // The new reply is the old balance plus the reward, 1.5 + 0.05, so the local credit and the
  // later service balance agree on 1.55.
  server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"rewards":{"amount":1.55}}})");
  menu->watchButton.get()->Press();
  EXPECT_EQ(bare->names.front(), "CLICK_REWARD_BUTTON_MONEY");
  Run(5.2f);
  // Credited locally at once, ten sprites fly, the offer closed.
  EXPECT_FALSE(Offer().activeSelf());
  // Fewer idle sprites than maxCash shows that the flight is still under way.
  EXPECT_LT(cash->idleCash(), static_cast<size_t>(cash->maxCash));
  Settle();
  Run(1.5f);  // every sprite arrived
  EXPECT_EQ(cash->idleCash(), static_cast<size_t>(cash->maxCash));
  std::vector<std::string> paths;
  // The credit is looked for anywhere in the list, since the balance and placement requests go to
  // the same server.
  for (const auto& r : server.requests()) paths.push_back(r.path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/api_get_ccb.php"), paths.end());
  EXPECT_EQ(cash->balanceText.get()->text, "1.55$");
}

TEST_F(RewardBalanceUiTest, AFlightUsesOnlyIdleSpritesAndTheyComeBack) {
  cash->AddCash({0, 0, 0}, 7);
  EXPECT_EQ(cash->idleCash(), 3u);
  // Asking for ten with three idle takes those three and drops the rest; the pool does not grow.
  cash->AddCash({0, 0, 0}, 10);  // only three are left
  EXPECT_EQ(cash->idleCash(), 0u);
  cash->AddCash({0, 0, 0}, 0);
  Run(1.5f);
  // Exactly ten again: no sprite was lost, and none was returned twice.
  EXPECT_EQ(cash->idleCash(), 10u);
}

TEST_F(RewardBalanceUiTest, TheWithdrawPageOpensInTheWebViewAndCanAlwaysBeClosed) {
  // Capturing starts before the page opens, so the check below covers whatever opening it logs
  // about the device identifier.
  Platform::ConsoleCapture console;
  auto* view = cash->webView.get();
  Sowmere::RewardBalancePort::OnWithdraw();
  EXPECT_TRUE(view->isShown());
  EXPECT_EQ(view->lastTransition(), "show Right 0.4 fade");
  const std::string url = view->url();
  EXPECT_EQ(url, server.url("/index.php?user-info=") +
                     Sowmere::RewardBalanceClient::Base64Encode(Platform::Device::uniqueIdentifier()));
  EXPECT_FALSE(console.Contains(Platform::Device::uniqueIdentifier()));
  // The scheme alone does not close the page; only its "close" address does.
  view->Navigate("ascheme://other");
  EXPECT_TRUE(view->isShown());
  view->Navigate("ascheme://close");
  EXPECT_FALSE(view->isShown());
  EXPECT_EQ(view->lastTransition(), "hide Left 0.4 fade");

  // A page that never sends "close": the view's own button still closes it.
  Sowmere::RewardBalancePort::OnWithdraw();
  EXPECT_EQ(view->url(), url);
  Step();
  auto* close = Platform::GameObject::Find(Platform::WebView::kCloseButtonName);
  ASSERT_NE(close, nullptr);
  close->GetComponent<Platform::UI::Button>()->Press();
  EXPECT_FALSE(view->isShown());
}

TEST_F(RewardBalanceUiTest, WithoutAnOfferOrAServiceTheOffersStayHidden) {
  // With the placements cleared, ten calls pass the fifth and the tenth upgrade without an offer.
  mediation->rewardBalance().adsData = {};
  for (int i = 0; i < 10; ++i) Sowmere::MenuManagerPort::ShowAdsRewardMenu();
  EXPECT_FALSE(Offer().activeSelf());
  EXPECT_EQ(MenuManagerCash::OfferSentence(), "");
  Platform::Settings::Set("RewardBalance.Url", "");
  // The display flag from SetUp is still on here, so the answer depends on the service address as
  // well.
  EXPECT_FALSE(Sowmere::RewardBalancePort::IsShowBalance());
}

}  // namespace
}  // namespace AdsTesting
