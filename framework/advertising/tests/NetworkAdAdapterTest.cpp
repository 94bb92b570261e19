// The network adapter over a relay played by the test.
#include <gtest/gtest.h>

#include "framework/advertising/NetworkAdAdapter.h"
#include "framework/advertising/tests/AdTestSupport.h"
#include "platform/device/Device.h"
#include "platform/testing/EngineFixture.h"

namespace AdTests {
namespace {

using namespace TarvellGames::Framework::Advertising;
using Platform::Ads::AdSdkRelay;

// Leaves each test with an adapter that is awake and started but whose SDK is not ready yet. Tests
// play the SDK by raising events on the shared relay, then look at the adapter's state, the
// recorded analytics and the event names in fired.
class NetworkAdAdapterTest : public AdFixture {
 protected:
  void SetUp() override {
    AdFixture::SetUp();
    // About 5.5 inches, so the store picks the phone units; Id() below looks up MOBILE ids to
    // match.
    Platform::Device::SetScreen(1080, 1920);
    Platform::Device::SetDpi(400);
    // The last argument enables rewarded videos; without it every rewarded request here would end
    // as a failure.
    adapter = std::make_unique<NetworkAdAdapter>(NetworkAdConfig::IDs(), "BANNER", true);
    adapter->Awake();
    adapter->Start();
    analytics = std::make_shared<RecordingAnalytics>();
    adapter->RegisterProvider(analytics);
    // Listens to every event by casting 0 to kAdEventCount - 1, which needs the enum values to run
    // without gaps from zero.
    for (int e = 0; e < kAdEventCount; ++e)
      adapter->AddListener(static_cast<AdEvent>(e), AdListener(this, "trace", [this](AdEvent ev, const AdEventData*) {
                             fired.push_back(AdEventName(ev));
                           }), false);
  }
  void TearDown() override {
    // A test may already have destroyed and freed the adapter. Otherwise Destroy has to come
    // first, as it takes the adapter's listeners off the relay, which outlives this fixture.
    if (adapter) adapter->Destroy();
    adapter.reset();
    AdFixture::TearDown();
  }
  static std::string Id(const std::string& infoId) {
    for (const auto& u : NetworkAdConfig::IDs())
      if (u->infoId == infoId && u->deviceType == AdDeviceType::MOBILE) return u->adUnitId;
    return "";
  }
  void Ready() { AdSdkRelay::Instance().SdkInitialized.Invoke(""); }
  void Step(float seconds) {
    // Runs whole frames at 60 per second; the 0.5 rounds to the nearest frame, so 0.9 s is 54
    // frames and 0.2 s is 12.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  }

  std::unique_ptr<NetworkAdAdapter> adapter;
  std::shared_ptr<RecordingAnalytics> analytics;
  std::vector<std::string> fired;
};

TEST_F(NetworkAdAdapterTest, RequestsWaitUntilTheSdkIsReadyAndAnIdenticalRequestWaitsOnce) {
  // A preloader asking every minute for an hour keeps two requests waiting.
  for (int minute = 0; minute < 60; ++minute) {
    adapter->PrepareInterstitial("INTERSTITIAL");
    adapter->PrepareRewardedVideo("REWARDED_VID");
  }
  adapter->ShowBanner();
  // 60 interstitial and 60 rewarded requests collapse to one each, and the banner makes three.
  EXPECT_EQ(adapter->lateQueueLength(), 3u);
  // A waiting request does not count as loading; the flag is set only once the request is carried
  // out after readiness.
  EXPECT_FALSE(adapter->IsInterstitialLoading("INTERSTITIAL"));
  EXPECT_FALSE(adapter->IsRewardedVideoLoading("REWARDED_VID"));
  for (const char* op : {"ShowBanner", "PrepareInterstitial", "PrepareRewardedVideo"})
    EXPECT_TRUE(Logged(std::string("SDK is not ready. ") + op + "() Putting into queue.")) << op;
  // The log line is written when a request enters the queue, so the 59 repeats stay silent.
  EXPECT_EQ(CountLogged("SDK is not ready. PrepareInterstitial() Putting into queue."), 1);

  Ready();
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(fired[0], "INITIALIZED");
  EXPECT_EQ(adapter->lateQueueLength(), 0u);
  EXPECT_TRUE(adapter->IsInterstitialLoading("INTERSTITIAL"));
  EXPECT_TRUE(adapter->IsRewardedVideoLoading("REWARDED_VID"));
  // The flushed ShowBanner has created the banner, which stays locked until the relay reports it
  // loaded or failed.
  EXPECT_TRUE(adapter->bannerExists() && adapter->bannerLocked());
  EXPECT_TRUE(Logged("Flushing Queue for API calls."));
}

// The caller's last banner request wins, however the requests interleave
// before the SDK is ready.
TEST_F(NetworkAdAdapterTest, TheLastBannerRequestBeforeReadinessDecidesTheBanner) {
  struct Case {
    std::vector<bool> shows;  // true: ShowBanner, false: HideBanner
    bool visible;
  };
  for (const Case& c : {Case{{true, false, true}, true}, Case{{true, false}, false},
                        Case{{true, false, true, false}, false}, Case{{false, true}, true}}) {
    // The old adapter has to leave the relay before the new one listens, or the Ready() below
    // would reach both.
    adapter->Destroy();
    adapter = std::make_unique<NetworkAdAdapter>(NetworkAdConfig::IDs(), "BANNER", true);
    adapter->Awake();
    adapter->Start();
    for (bool show : c.shows) show ? adapter->ShowBanner() : adapter->HideBanner();
    // At most one show and one hide wait at a time. A repeated request must still count as the
    // latest: if show, hide, show merely dropped its repeat, the hide would be played last and the
    // banner would end hidden.
    EXPECT_LE(adapter->lateQueueLength(), 2u);
    Ready();
    // Show and hide steps are held while the banner is locked, so visibility can be judged only
    // after the load.
    AdSdkRelay::Instance().BannerLoaded.Invoke(Id("BANNER"), 320, 50, "net", std::nullopt);
    EXPECT_TRUE(adapter->bannerExists());
    EXPECT_EQ(adapter->bannerVisible(), c.visible) << c.shows.size();
  }
}

TEST_F(NetworkAdAdapterTest, BannerStepsWaitForTheLoadedBanner) {
  Ready();
  // Drops INITIALIZED, so that the comparison below sees banner events alone.
  fired.clear();
  adapter->ShowBanner();
  adapter->ShowBanner();
  EXPECT_TRUE(adapter->bannerLocked());
  EXPECT_EQ(adapter->bannerQueueLength(), 3u);  // show, create, show
  // Loading unlocks the banner and plays the three steps in order: the first show makes it
  // visible, the create is refused because a banner exists, and the second show raises no further
  // event.
  AdSdkRelay::Instance().BannerLoaded.Invoke(Id("BANNER"), 320, 50, "net", std::nullopt);
  EXPECT_EQ(fired, std::vector<std::string>{"BANNER_SHOWN"});
  EXPECT_TRUE(Logged("Trying to create a banner when one already exists! Ignoring request..."));
  EXPECT_TRUE(adapter->bannerVisible());
  // Two requests to show count as one impression. The assertion also guards the index on the next
  // line.
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].parameters[0].second, "impression");

  // A hide while locked waits for the failure; a banner that loads hidden hides again.
  adapter->DestroyBanner();
  adapter->ShowBanner();
  adapter->HideBanner();
  EXPECT_TRUE(adapter->bannerLocked());
  // A failure releases the lock as well, so the waiting show and hide are played and the hide,
  // being last, decides.
  AdSdkRelay::Instance().BannerFailed.Invoke(Id("BANNER"), "net", std::nullopt);
  EXPECT_FALSE(adapter->bannerVisible());
  analytics->events.clear();
  AdSdkRelay::Instance().BannerLoaded.Invoke(Id("BANNER"), 320, 50, "net", std::nullopt);
  EXPECT_TRUE(Logged("Banner wanted to be remain hidden by the developer. So gonna hide again."));
  // A banner that loads while it should be hidden is not counted as an impression.
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(NetworkAdAdapterTest, HandlersSetFlagsFireEventsAndTrack) {
  Ready();
  // Both units are requested first, as the rows below play the answers to these two requests.
  adapter->PrepareInterstitial("INTERSTITIAL");
  adapter->PrepareRewardedVideo("REWARDED_VID");
  auto& r = AdSdkRelay::Instance();
  const std::string inter = Id("INTERSTITIAL"), rew = Id("REWARDED_VID");
  struct Case {
    std::function<void()> raise;
    const char* event;
    const char* tracked;  // analytics type, or null
    // Expected state after the event. The rows form one running sequence in which the flags carry
    // over, so they cannot be reordered: showing an ad keeps its loaded flag, and only dismissal,
    // closing or a failure clears it.
    bool interLoaded, rewLoaded;
  };
  // The rewarded video is loaded a second time after it closes, so that the failed playback has a
  // set flag to clear.
  const std::vector<Case> cases = {
      {[&] { r.InterstitialLoaded.Invoke(inter, "n", std::nullopt); }, "INTERSTITIAL_LOADED", nullptr, true, false},
      {[&] { r.InterstitialShown.Invoke(inter, "n", std::nullopt); }, "INTERSTITIAL_SHOWN", "impression", true, false},
      {[&] { r.InterstitialClicked.Invoke(inter, "n", std::nullopt); }, "INTERSTITIAL_CLICKED", "click", true, false},
      {[&] { r.InterstitialDismissed.Invoke(inter, "n", std::nullopt); }, "INTERSTITIAL_DISMISSED", nullptr, false, false},
      {[&] { r.InterstitialFailed.Invoke(inter, "no fill", "n", std::nullopt); }, "INTERSTITIAL_FAILED", nullptr, false, false},
      {[&] { r.RewardedVideoLoaded.Invoke(rew, "n", std::nullopt); }, "REWARDED_LOADED", nullptr, false, true},
      {[&] { r.RewardedVideoShown.Invoke(rew, "n", std::nullopt); }, "REWARDED_SHOWN", "impression", false, true},
      {[&] { r.RewardedVideoReceivedReward.Invoke(rew, "coin", 2, "n", std::nullopt); }, "REWARDED_REWARD_RECEIVED", nullptr, false, true},
      {[&] { r.RewardedVideoClosed.Invoke(rew, "n", std::nullopt); }, "REWARDED_DISMISSED", nullptr, false, false},
      {[&] { r.RewardedVideoLoaded.Invoke(rew, "n", std::nullopt); }, "REWARDED_LOADED", nullptr, false, true},
      {[&] { r.RewardedVideoFailedToPlay.Invoke(rew, "e", "n", std::nullopt); }, "REWARDED_FAILED_TO_PLAY", "failedToPlay", false, false},
      {[&] { r.RewardedVideoExpired.Invoke(rew, "n", std::nullopt); }, "REWARDED_EXPIRED", "expire", false, false},
  };
  for (const auto& c : cases) {
    // Both records are emptied for each row, so the checks demand exactly one event and at most
    // one analytics entry from a single relay call.
    fired.clear();
    analytics->events.clear();
    c.raise();
    EXPECT_EQ(fired, std::vector<std::string>{c.event});
    EXPECT_EQ(analytics->events.size(), c.tracked ? 1u : 0u) << c.event;
    // EXPECT does not stop the test, so an empty list has to be ruled out again before indexing.
    if (c.tracked && !analytics->events.empty()) {
      EXPECT_EQ(analytics->events[0].parameters[0].second, c.tracked);
    }
    EXPECT_EQ(adapter->IsInterstitialLoaded("INTERSTITIAL"), c.interLoaded) << c.event;
    EXPECT_EQ(adapter->IsRewardedVideoLoaded("REWARDED_VID"), c.rewLoaded) << c.event;
  }
  // An id the store does not know is dropped with a warning.
  fired.clear();
  r.InterstitialLoaded.Invoke("ffffffffffffffffffffffffffffffff", "n", std::nullopt);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(Logged("unknown ad unit id"));
}

TEST_F(NetworkAdAdapterTest, ReloadsAfterDismissalTheInterstitialAtOnceTheRewardedASecondLater) {
  Ready();
  auto& r = AdSdkRelay::Instance();
  adapter->PrepareInterstitial("INTERSTITIAL");
  r.InterstitialLoaded.Invoke(Id("INTERSTITIAL"), "n", std::nullopt);
  // The true asks for a new load once this ad is dismissed.
  adapter->ShowInterstitial("INTERSTITIAL", true);
  EXPECT_TRUE(adapter->isInterstitialShown());
  r.InterstitialDismissed.Invoke(Id("INTERSTITIAL"), "n", std::nullopt);
  EXPECT_TRUE(adapter->IsInterstitialLoading("INTERSTITIAL"));

  adapter->PrepareRewardedVideo("REWARDED_VID");
  r.RewardedVideoLoaded.Invoke(Id("REWARDED_VID"), "n", std::nullopt);
  adapter->ShowRewardedVideo("REWARDED_VID", true);
  r.RewardedVideoClosed.Invoke(Id("REWARDED_VID"), "n", std::nullopt);
  EXPECT_FALSE(adapter->IsRewardedVideoLoading("REWARDED_VID"));
  // 54 frames stay short of the one-second delay; the 12 that follow bring the total to 66 frames,
  // or 1.1 s, which is past it.
  Step(0.9f);
  EXPECT_FALSE(adapter->IsRewardedVideoLoading("REWARDED_VID"));
  Step(0.2f);
  EXPECT_TRUE(adapter->IsRewardedVideoLoading("REWARDED_VID"));
}

TEST_F(NetworkAdAdapterTest, ADelayedReloadNeverReachesADestroyedAdapter) {
  Ready();
  auto& r = AdSdkRelay::Instance();
  adapter->PrepareRewardedVideo("REWARDED_VID");
  r.RewardedVideoLoaded.Invoke(Id("REWARDED_VID"), "n", std::nullopt);
  adapter->ShowRewardedVideo("REWARDED_VID", true);
  r.RewardedVideoClosed.Invoke(Id("REWARDED_VID"), "n", std::nullopt);
  // Destroyed while the delayed reload is still pending; Destroy has to cancel it as well as leave
  // the relay.
  adapter->Destroy();
  adapter.reset();  // freed: a call reaching it would be caught by the sanitizer
  EXPECT_EQ(AdSdkRelay::Instance().ListenerCount(), 0u);
  // Runs well past the one-second delay, so a reload that survived would fire here.
  Step(2.0f);
}

TEST_F(NetworkAdAdapterTest, RewardedOperationsNeedRewardedVideosEnabled) {
  auto plain = std::make_unique<NetworkAdAdapter>(NetworkAdConfig::IDs(), "BANNER", false);
  plain->Awake();
  std::vector<std::string> events;
  plain->AddListener(AdEvent::REWARDED_FAILED, AdListener(this, "f", [&](AdEvent, const AdEventData* d) {
                       events.push_back(d && d->adUnitInfo ? d->adUnitInfo->infoId : "none");
                     }), false);
  // Reaches both adapters, as the fixture's own one listens too. That is why its
  // PrepareInterstitial further down is judged at once instead of being queued.
  AdSdkRelay::Instance().SdkInitialized.Invoke("");
  plain->PrepareRewardedVideo("REWARDED_VID");
  // The failure event names the requested unit; "none" would show that it came without unit data.
  EXPECT_EQ(events, std::vector<std::string>{"REWARDED_VID"});
  EXPECT_TRUE(Logged("Can't perform rewarded operations when rewarded videos aren't initialized!"));
  adapter->PrepareInterstitial("NOT_A_UNIT");
  EXPECT_TRUE(Logged("This Info Id (NOT_A_UNIT) is not registered to AdUnitIDStore. Please check your code!"));
  // TearDown looks after the fixture's adapter only, so this one has to leave the relay here.
  plain->Destroy();
}

}  // namespace
}  // namespace AdTests
