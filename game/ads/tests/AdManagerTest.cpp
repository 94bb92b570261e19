// The game's ad manager over a recording ad service, and the ad rules file.
#include <gtest/gtest.h>

#include "framework/advertising/AdListeners.h"
#include "game/ads/AdManager.h"
#include "game/ads/tests/AdsFixture.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "platform/testing/EngineFixture.h"

#include <filesystem>
#include <fstream>

namespace AdsTesting {
namespace {

namespace Ads = TarvellGames::Framework::Advertising;

// The framework ad service as the ad manager uses it: records the calls, and
// can show a rewarded video (the network adapter never can).
class RecordingAds : public Ads::IAdvertising {
 public:
  // One text per recorded call, in call order, with its arguments; tests compare whole lists, so
  // an extra call or a changed order fails.
  std::vector<std::string> calls;
  // Lets a test choose between the show path and the load path of the ad manager's rewarded video.
  bool canShowRewarded = true;
  // A real listener table, not a recording: tests fire events on it to play the ad network's part.
  Ads::AdListeners listeners{true};

  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  void RegisterProvider(std::shared_ptr<IAnalyticsService>) override {}
  bool IsBannerShown() override { return false; }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  void SetBannerPosition(Ads::BannerPosition p) override {
    calls.push_back(std::string("SetBannerPosition ") + Ads::BannerPositionName(p));
  }
  // The second argument is not recorded, so no test here can check it.
  void ShowInterstitial(const std::string& id, bool) override { calls.push_back("ShowInterstitial " + id); }
  void PrepareInterstitial(const std::string& id) override { calls.push_back("PrepareInterstitial " + id); }
  bool IsInterstitialLoaded(const std::string&) override { return false; }
  bool IsInterstitialLoading(const std::string&) override { return false; }
  bool CanShowInterstitial(const std::string&) override { return true; }
  void EnableRewardedVideo() override {}
  void PrepareRewardedVideo(const std::string& id) override { calls.push_back("PrepareRewardedVideo " + id); }
  // The reload flag is visible in the text only when it is set.
  void ShowRewardedVideo(const std::string& id, bool reload) override {
    calls.push_back("ShowRewardedVideo " + id + (reload ? " reload" : ""));
  }
  bool IsRewardedVideoLoaded(const std::string&) override { return false; }
  bool IsRewardedVideoLoading(const std::string&) override { return false; }
  bool CanShowRewardedVideo(const std::string&) override { return canShowRewarded; }
  void ResetListeners() override { listeners.Reset(); }
  void AddListener(Ads::AdEvent e, Ads::AdListener l, bool once) override { listeners.Add(e, std::move(l), once); }
  void RemoveListener(Ads::AdEvent e, const Ads::AdListener& l) override { listeners.Remove(e, l); }
};

class AdManagerTest : public AdsFixture {
 protected:
  // The rules go into the configuration before the ad manager is loaded, and mediation starts
  // last, once both services are in the locator.
  void SetUp() override {
    AdsFixture::SetUp();
    config->ads = std::make_shared<Sowmere::AdsConfigData>();
    // Out of order on purpose of the lookup: thresholds 10, 0, 5 show that the list order decides,
    // not the size of the threshold.
    config->ads->adRules = {Rule(10, 30), Rule(0, 90), Rule(5, 60)};
    ads = std::make_shared<RecordingAds>();
    adManager = std::make_shared<Sowmere::AdManager>();
    Services::ServiceLocator::Instance().LoadServices(
        Services::ServiceBatch().Add<Ads::IAdvertising>(ads).Add<Sowmere::AdManager>(adManager));
    StartMediation();
    Run(1.2f);  // the SDK has an interstitial ready once asked
  }
  void TearDown() override {
    // The query is static and outlives the test; left in place, it would refer to a local variable
    // of a finished test.
    Sowmere::AdManager::SetTutorialActiveQuery(nullptr);
    AdsFixture::TearDown();
  }
  // Sets just the two values the tests choose; the order and store thresholds keep their defaults.
  static Sowmere::AdRule Rule(int cot, int time) {
    Sowmere::AdRule r;
    r.completedOrdersThreshold = cot;
    r.timeLimit = time;
    return r;
  }
  std::vector<std::string> Placements() const {
    std::vector<std::string> out;
    // Keeps interstitial shows and loads and drops the SDK's other calls. A rfind from position 0
    // that returns 0 means "starts with".
    for (const auto& c : MediationSdk::Instance().calls())
      if (c.rfind("ShowInterstitial ", 0) == 0 || c == "LoadInterstitial") out.push_back(c);
    return out;
  }

  std::shared_ptr<RecordingAds> ads;
  std::shared_ptr<Sowmere::AdManager> adManager;
};

TEST_F(AdManagerTest, TheFirstRuleWhoseThresholdIsReachedAppliesElseTheFirstRule) {
  struct Case {
    std::vector<int> thresholds;
    int completed;
    int expectedTime;
  };
  // With 3 orders, {10, 0, 5} skips 10 and stops at 0, so the second rule applies. {10, 20} is
  // reached by none and falls back to the first. With 12 orders, 10 already matches. {5} with 0
  // orders is again the fallback.
  for (const Case& c : {Case{{10, 0, 5}, 3, 2}, Case{{10, 20}, 3, 1}, Case{{10, 0, 5}, 12, 1}, Case{{5}, 0, 1}}) {
    config->ads->adRules.clear();
    // Each time limit is the rule's place in the list counted from 1, so the expected time tells
    // which rule was picked.
    for (size_t i = 0; i < c.thresholds.size(); ++i) config->ads->adRules.push_back(Rule(c.thresholds[i], int(i) + 1));
    player().orders->completedOrders = c.completed;
    EXPECT_EQ(adManager->GetAdRule().timeLimit, c.expectedTime) << c.completed;
  }
}

TEST_F(AdManagerTest, OrderCounterStartsHighEachSessionWhenTheFirstOrderOfASessionShowsAnAd) {
  for (bool firstOrder : {false, true}) {
    config->ads->showInterstitialAfterFirstOrderOfSession = firstOrder;
    // Zeroed by hand so that the next check sees only what Initialize sets.
    adManager->orderInterstitialCounter = 0;
    adManager->Initialize();
    EXPECT_EQ(adManager->orderInterstitialCounter, firstOrder ? 999999 : 0);
    // A value that neither outcome of Initialize leaves behind: with the setting off, OnNewSession
    // must keep the 5; with it on, the 5 must be overwritten.
    adManager->orderInterstitialCounter = 5;
    adManager->OnNewSession();
    EXPECT_EQ(adManager->orderInterstitialCounter, firstOrder ? 999999 : 5);
  }
}

TEST_F(AdManagerTest, InterstitialsAfterOrdersAndShopVisitsOutsideTutorialsAndNeverWithRemoveAds) {
  bool tutorial = true;
  // The query reads the local variable by reference, so setting it to false below ends the
  // tutorial without a new query.
  Sowmere::AdManager::SetTutorialActiveQuery([&] { return tutorial; });
  MediationSdk::Instance().ClearCalls();
  Sowmere::AdManagerPort::ShowInterstitialFromStore();  // during a tutorial: counted only
  Sowmere::AdManagerPort::ShowInterstitialFromOrder();  // an order during a tutorial still asks
  // The single load comes from the order. No interstitial had been asked for yet, so the request
  // loads one instead of showing it.
  EXPECT_EQ(Placements(), std::vector<std::string>{"LoadInterstitial"});
  // Gives the SDK time to finish that load, so the next store visit has an ad to show.
  Run(1.2f);
  tutorial = false;
  Sowmere::AdManagerPort::ShowInterstitialFromStore();
  EXPECT_EQ(Placements().back(), "ShowInterstitial storage_click");
  // The shown ad is closed before the next part starts, so it cannot be what holds back the calls
  // below.
  PressAdClose();

  player().hasRemoveAds = true;
  MediationSdk::Instance().ClearCalls();
  Run(1.2f);
  Sowmere::AdManagerPort::ShowInterstitialFromOrder();
  Sowmere::AdManagerPort::ShowInterstitialFromStore();
  EXPECT_TRUE(Placements().empty());
  // Orders were reported twice and store visits three times, counting those in the tutorial and
  // under remove-ads: the counters rise whether or not an ad is shown.
  EXPECT_EQ(adManager->orderInterstitialCounter, 2);
  EXPECT_EQ(adManager->storeInterstitialCounter, 3);

  // From here the manager's direct calls are checked. They go to the recording framework service,
  // not to the mediation SDK that Placements reads.
  ads->calls.clear();
  adManager->ShowBanner();
  adManager->PrepareInterstitial();
  EXPECT_TRUE(ads->calls.empty());
  EXPECT_FALSE(adManager->CanShowInterstitial());
  // The same manager must work again as soon as the flag is off, so the purchase is read at each
  // call and not remembered.
  player().hasRemoveAds = false;
  adManager->ShowBanner();
  adManager->PrepareInterstitial();
  adManager->PrepareRewardedVideo();
  // The position must be set before the banner is shown.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"SetBannerPosition TopCenter", "ShowBanner",
                                                  "PrepareInterstitial INTERSTITIAL", "PrepareRewardedVideo REWARDED_VID"}));
}

TEST_F(AdManagerTest, TheShopWaitsForTheGamesTutorialToEnd) {
  Sowmere::TutorialController tutorial({});
  // No query is set in this test, so TutorialRunning has to find the controller's active tutorial
  // by itself.
  tutorial.activeTutorial = std::make_shared<Sowmere::TutorialData>();
  EXPECT_TRUE(Sowmere::AdManager::TutorialRunning());
  MediationSdk::Instance().ClearCalls();
  Sowmere::AdManagerPort::ShowInterstitialFromStore();
  // During the tutorial the store visit does not even ask for a load.
  EXPECT_TRUE(Placements().empty());
  tutorial.activeTutorial = nullptr;
  Sowmere::AdManagerPort::ShowInterstitialFromStore();
  // The first visit after the tutorial finds nothing loaded, so it loads and shows nothing yet.
  EXPECT_EQ(Placements(), std::vector<std::string>{"LoadInterstitial"});
}

TEST_F(AdManagerTest, OneRewardCallbackIsPendingAndRunsOnce) {
  adManager->Initialize();
  std::vector<std::string> paid;
  Sowmere::AdManagerPort::ShowRewardedVideo([&] { paid.push_back("first"); });
  // The second request comes before any payout and replaces the first callback, which is never
  // run.
  Sowmere::AdManagerPort::ShowRewardedVideo([&] { paid.push_back("second"); });
  EXPECT_EQ(ads->calls.back(), "ShowRewardedVideo REWARDED_VID reload");
  ads->listeners.Fire(Ads::AdEvent::REWARDED_REWARD_RECEIVED, nullptr);
  // The repeated event finds no pending callback, so one video cannot pay twice.
  ads->listeners.Fire(Ads::AdEvent::REWARDED_REWARD_RECEIVED, nullptr);
  EXPECT_EQ(paid, std::vector<std::string>{"second"});

  // Without a video to show it only asks for a load.
  ads->canShowRewarded = false;
  ads->calls.clear();
  Sowmere::AdManagerPort::ShowRewardedVideo([&] { paid.push_back("third"); });
  EXPECT_EQ(ads->calls, std::vector<std::string>{"PrepareRewardedVideo REWARDED_VID"});
  // The refused callback is not stored; otherwise a later reward event would pay for a video that
  // was never shown.
  EXPECT_FALSE(adManager->hasPendingReward());

  // Its listeners go with it (the locator destroys the ad manager first).
  Services::ServiceLocator::Instance().Destroy();
  // The fixture's own pointer keeps the recording service alive after the locator is destroyed, so
  // its listener table can still be read.
  EXPECT_EQ(ads->listeners.PersistentCount(Ads::AdEvent::REWARDED_REWARD_RECEIVED), 0u);
  EXPECT_EQ(Sowmere::AdManagerPort::implementation(), nullptr);
}

// The ads resource: the rule's constructor names in any letter case, or its
// field names; a missing key reads 0; an empty rule list is refused.
class AdsConfigTest : public Platform::Testing::EngineFixture {};

TEST_F(AdsConfigTest, RulesAreReadUnderEitherKeySetAndAnEmptyListIsRefused) {
  Platform::Testing::TempDir assets;
  std::filesystem::create_directories(assets.path() / "Data");
  auto write = [&](const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // root is set and the file is read.
    std::ofstream(assets.path() / "Data" / "ads.json") << text;
    Platform::Resources::SetRoot(assets.str());
  };
  write(R"({"adRules": [{"COT": 3, "OrderLimit": 4, "storeLimit": 5, "TIMELIMIT": 6},
                        {"completedOrdersThreshold": 7, "orderThreshold": 8, "storeThreshold": 9},
                        {}]})");
  auto ads = Sowmere::AdsConfigFactory::CreateDefault("Data/ads");
  ASSERT_EQ(ads->adRules.size(), 3u);
  // Flattens a rule to orders completed, order, store, time, so one comparison covers all four
  // fields.
  auto row = [](const Sowmere::AdRule& r) {
    return std::vector<int>{r.completedOrdersThreshold, r.orderThreshold, r.storeThreshold, r.timeLimit};
  };
  EXPECT_EQ(row(ads->adRules[0]), (std::vector<int>{3, 4, 5, 6}));
  // The second rule names no time limit, so its last number reads 0 while the other three keep
  // their values.
  EXPECT_EQ(row(ads->adRules[1]), (std::vector<int>{7, 8, 9, 0}));
  EXPECT_EQ(row(ads->adRules[2]), (std::vector<int>{0, 0, 0, 0}));
  // An empty list, no list at all and a text that is not JSON must all end in the same exception;
  // the failing text is printed with the check.
  for (const char* bad : {R"({"adRules": []})", R"({"initialCompletedOrderLimit": 3})", "not json"}) {
    write(bad);
    EXPECT_THROW(Sowmere::AdsConfigFactory::CreateDefault("Data/ads"), Sowmere::ConfigLoadError) << bad;
  }
}

}  // namespace
}  // namespace AdsTesting
