// The ads' screens inside the game's built screens: the HUD's boost buttons,
// the item-discovered popup's cash offer and the settings' withdraw button.
#include <gtest/gtest.h>

#include "game/ads/AdServices.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardBalanceUi.h"
#include "game/ads/tests/AdsFixture.h"
#include "game/presentation/menus/ItemPopups.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "platform/device/Device.h"
#include "platform/network/Http.h"
#include "platform/testing/LoopbackServer.h"

namespace AdsTesting {
namespace {

// Plays the ads through the screens the game really builds, with a loopback server answering the
// reward-balance requests. Setup scripts the replies, installs the ad services, builds the menus
// and then waits until the balance and offer have arrived and a test video is ready. Each test
// presents a menu, steps frames so it can appear, and presses buttons by object name or through
// the popup. What the server received and what the cash display shows are the evidence.
class AdsScreensTest : public GameFixture {
 protected:
  // Order matters here. The server address, its replies, the balance switch and the test-ad mode
  // are in place before the mediation manager is created, so its first requests already meet them.
  // The menus are built after that, and the in-game menu is presented once they have had two
  // frames.
  void SetUp() override {
    GameFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Device::SetScreen(1080, 1920);
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    Platform::Settings::Set("RewardBalance.Url", server.url(""));
    server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"rewards":{"amount":0.5}}})");
    server.Reply("POST", "/api_get_rewards.php", 200, R"({"data":[{"reward":0.25,"placement_key":"pk"}]})");
    server.Reply("POST", "/api_get_ccb.php", 200, "{}");
    bare = std::make_shared<RecordingAnalyticsManager>();
    bare->showBalance = true;
    Sowmere::AnalyticsManagerPort::SetImplementation(bare);
    facade = Sowmere::UiFacade::Register();
    MediationSdk::Instance().SetMode(MediationSdk::Mode::TestAds);
    Sowmere::AdServices::Install();
    Sowmere::AdServices::CreateMediationManager();
    Sowmere::MenuLayouts::Build();
    manager = Sowmere::MenuManager::instance();
    Step();
    Step();
    manager->PresentMenu(MenuType::InGame);
    Step();
    Step();
    // The offer must have been received before a test opens the popup, because the popup's text
    // depends on it.
    Platform::Testing::StepUntil([] { return Sowmere::MediationManager::instance()->rewardBalance().running() == 0; });
    Run(1.2f);  // a test video is ready
  }
  // Reloading the settings drops the loopback address, which would otherwise outlive this test's
  // server.
  void TearDown() override {
    Sowmere::AdServices::Uninstall();
    Sowmere::UiFacade::Unregister();
    Sowmere::AnalyticsManagerPort::SetImplementation(nullptr);
    Platform::Settings::Reload();
    GameFixture::TearDown();
  }
  void Step() { Platform::Engine::Current().Step(1.0f / 60.0f); }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) Platform::Engine::Current().Step(0.05f);
  }
  Platform::UI::Button& ButtonNamed(const std::string& name) {
    // Several built menus can hold a button of the same name, such as OkButton, so those in hidden
    // menus are skipped. The exception ends the test with the missing name when there is no match.
    for (auto* b : Platform::Engine::Current().scene().FindObjectsOfType<Platform::UI::Button>())
      if (b->gameObject().name() == name && b->gameObject().activeInHierarchy()) return *b;
    throw std::runtime_error("no button " + name);
  }

  Platform::Testing::LoopbackServer server;
  std::shared_ptr<RecordingAnalyticsManager> bare;
  std::shared_ptr<Sowmere::UiFacade> facade;
  Sowmere::MenuManager* manager = nullptr;
};

TEST_F(AdsScreensTest, TheHudsBoostButtonOpensTheBoostMenuAndItsVideoPaysTheBoost) {
  ButtonNamed("HarvestAccelerateButton").Press();
  Step();
  Step();
  ASSERT_EQ(manager->activeMenu()->type(), MenuType::RewardedBoost);
  // Accepting starts the video. 5.5 seconds carry it past its payout, and the boost is checked
  // once the ad has been closed.
  ButtonNamed("OkButton").Press();
  Run(5.5f);
  ButtonNamed(MediationSdk::kCloseButtonName).Press();
  EXPECT_TRUE(pool().hasHarvestAccelerate());
  EXPECT_EQ(manager->activeMenu()->type(), MenuType::InGame);
}

TEST_F(AdsScreensTest, TheItemDiscoveredPopupOffersCashAndClosesOnceTheVideoPaid) {
  manager->PresentMenu(MenuType::ItemDiscovered);
  Step();
  Step();
  auto* popup = dynamic_cast<Sowmere::ItemDiscoveredMenu*>(manager->activeMenu());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->watchText.get()->text, "WATCH");
  // The 0.25 is the reward in the offer that setup scripted.
  EXPECT_EQ(popup->adsText.get()->text,
            "Would you like to watch a short video for <b><color=#ff0000ff>0.25$</color></b>");
  // The service credits the report; its balance then replaces the local one.
  server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"rewards":{"amount":0.75}}})");
  popup->OkButton.get()->Press();
  EXPECT_EQ(manager->activeMenu(), popup);  // open while the video plays
  Run(5.5f);
  // The payout itself closes the popup: the ad's close button has not been pressed at this point.
  EXPECT_NE(manager->activeMenu(), popup);
  auto* cash = Sowmere::MenuManagerCash::instance();
  // The starting 0.5 plus the offer's 0.25 is 0.75, which is also what the changed reply carries,
  // so this text holds whether or not the server's balance has arrived yet.
  EXPECT_EQ(cash->balanceText.get()->text, "0.75$");
  // The report travels in the background, so the request list is read once nothing is running.
  Platform::Testing::StepUntil([] { return Sowmere::MediationManager::instance()->rewardBalance().running() == 0; });
  bool reported = false;
  for (const auto& r : server.requests()) reported = reported || r.path == "/api_get_ccb.php";
  EXPECT_TRUE(reported);
}

// Without a paid placement (no list yet, or an empty one) the popup offers no
// video: "COOL" closes it, as the upgrade offer stays hidden then.
TEST_F(AdsScreensTest, TheItemDiscoveredPopupOffersNoVideoWithoutAReward) {
  for (const bool emptyList : {false, true}) {
    SCOPED_TRACE(emptyList);
    auto& balance = Sowmere::MediationManager::instance()->rewardBalance();
    // Resetting the data removes the offer received in setup and leaves no list at all. The second
    // pass then puts an empty list in its place, a different state that must look the same to the
    // player.
    balance.adsData = {};
    if (emptyList) balance.adsData.data.emplace();
    manager->PresentMenu(MenuType::ItemDiscovered);
    Step();
    Step();
    auto* popup = dynamic_cast<Sowmere::ItemDiscoveredMenu*>(manager->activeMenu());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->watchText.get()->text, "COOL");
    EXPECT_EQ(popup->adsText.get()->text, "");
    popup->OkButton.get()->Press();
    Step();
    EXPECT_NE(manager->activeMenu(), popup);
    EXPECT_EQ(MediationSdk::Instance().showing(), "");
    // Six seconds is longer than a test video needs to pay out, so a video started by mistake
    // would have sent its report by now.
    Run(6.0f);
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/api_get_ccb.php");
  }
}

TEST_F(AdsScreensTest, TheSettingsWithdrawButtonOpensThePage) {
  manager->PresentMenu(MenuType::Settings);
  Step();
  Step();
  ButtonNamed("WithdrawButton").Press();
  auto* view = Sowmere::MenuManagerCash::instance()->webView.get();
  EXPECT_TRUE(view->isShown());
  EXPECT_NE(view->url().find("/index.php?user-info="), std::string::npos);
  // Navigating to this address is how the page asks the game to close the view.
  view->Navigate("ascheme://close");
  EXPECT_FALSE(view->isShown());
}

}  // namespace
}  // namespace AdsTesting
