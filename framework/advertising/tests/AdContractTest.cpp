// The listener table shared by the adapters, the "ad_request" event and the
// stand-alone adapter.
#include <gtest/gtest.h>

#include <functional>

#include "framework/advertising/AdListeners.h"
#include "framework/advertising/AdUtility.h"
#include "framework/advertising/DummyAdAdapter.h"
#include "framework/advertising/tests/AdTestSupport.h"

namespace AdTests {
namespace {

using namespace TarvellGames::Framework::Advertising;

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class AdContractTest : public AdFixture {};

// A listener that writes its name into a shared trace.
AdListener Named(std::vector<std::string>& trace, const std::string& name) {
  // The key is the trace's address plus the name, so two calls with the same arguments give equal
  // listeners although their lambdas are separate objects. The trace is captured by reference and
  // must outlive the table; the name is copied.
  return AdListener(&trace, name, [&trace, name](AdEvent, const AdEventData*) { trace.push_back(name); });
}

TEST_F(AdContractTest, SingleFireRunsFirstThenPersistentAndListenersChangedDuringAFiringAreSafe) {
  AdListeners table(true);
  std::vector<std::string> trace;
  table.Add(AdEvent::REWARDED_LOADED, Named(trace, "p1"), false);
  table.Add(AdEvent::REWARDED_LOADED, Named(trace, "once1"), true);
  // p2 removes p3 and adds p4 while the event fires; once1 queues once2.
  table.Add(AdEvent::REWARDED_LOADED, AdListener(&trace, "p2", [&](AdEvent, const AdEventData*) {
              trace.push_back("p2");
              // A listener without a callback is enough here, because removal compares only the
              // key. p3 was registered after p2, so it is taken out before its turn comes.
              table.Remove(AdEvent::REWARDED_LOADED, AdListener(&trace, "p3"));
              table.Add(AdEvent::REWARDED_LOADED, Named(trace, "p4"), false);
            }), false);
  table.Add(AdEvent::REWARDED_LOADED, Named(trace, "p3"), false);
  // Registered after three persistent listeners, yet it runs before them, since single-fire
  // callbacks go first. The once2 it queues has a key that has not run yet, so it still joins this
  // firing.
  table.Add(AdEvent::REWARDED_LOADED, AdListener(&trace, "once0", [&](AdEvent, const AdEventData*) {
              trace.push_back("once0");
              table.Add(AdEvent::REWARDED_LOADED, Named(trace, "once2"), true);
            }), true);

  // The single-fire part gives once1, once0, once2. Then p1 and p2 run; p3 is already removed, and
  // p4, added by p2 during the persistent part, has to wait for the next firing.
  table.Fire(AdEvent::REWARDED_LOADED, nullptr);
  // once2, queued during the firing, runs in it.
  EXPECT_EQ(trace, (std::vector<std::string>{"once1", "once0", "once2", "p1", "p2"}));

  trace.clear();
  table.Fire(AdEvent::REWARDED_LOADED, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"p1", "p2", "p4"}));
  // p2 ran twice and so added p4 twice, but the table was built with deduplication. That leaves
  // p1, p2 and p4; the second removal of p3 found nothing and did no harm.
  EXPECT_EQ(table.PersistentCount(AdEvent::REWARDED_LOADED), 3u);  // p4 is kept once
  EXPECT_EQ(table.SingleFireCount(AdEvent::REWARDED_LOADED), 0u);
}

// "Wait for the next event too": a single-fire callback that queues itself
// again runs once per event, in the table and through an adapter.
TEST_F(AdContractTest, ASingleFireListenerThatQueuesItselfAgainRunsOncePerEvent) {
  for (const bool dedupe : {true, false}) {
    AdListeners table(dedupe);
    int calls = 0;
    // Declared before it is assigned so that the lambda can capture it by reference and call it
    // again. It has to stay in scope as long as the table may still fire.
    std::function<void()> addSelf;
    addSelf = [&] {
      table.Add(AdEvent::BANNER_SHOWN, AdListener(&calls, "again", [&](AdEvent, const AdEventData*) {
                  if (++calls > 50) return;  // bounds the old endless loop
                  addSelf();
                }), true);
    };
    addSelf();
    table.Fire(AdEvent::BANNER_SHOWN, nullptr);
    EXPECT_EQ(calls, 1) << dedupe;
    // The registration made inside the callback is neither run in the same firing nor lost: one is
    // left waiting, and the next firing raises calls from 1 to 2.
    EXPECT_EQ(table.SingleFireCount(AdEvent::BANNER_SHOWN), 1u) << dedupe;
    table.Fire(AdEvent::BANNER_SHOWN, nullptr);
    EXPECT_EQ(calls, 2) << dedupe;
  }

  DummyAdAdapter dummy;
  int calls = 0;
  std::function<void()> addSelf;
  addSelf = [&] {
    dummy.AddListener(AdEvent::BANNER_SHOWN, AdListener(&calls, "again", [&](AdEvent, const AdEventData*) {
                        if (++calls > 50) return;
                        addSelf();
                      }), true);
  };
  addSelf();
  // The dummy fires BANNER_SHOWN before ShowBanner returns, so the count can be checked straight
  // away.
  dummy.ShowBanner();
  EXPECT_EQ(calls, 1);
  dummy.ShowBanner();
  EXPECT_EQ(calls, 2);
}

// Callbacks queued during a firing run in it, each key once: a chain of
// different callbacks runs whole, and the first one queued again by the chain
// (or a callback without a key) waits for the next event.
TEST_F(AdContractTest, ACallbackQueuedDuringAFiringRunsInItUnlessItsKeyRanAlready) {
  for (const bool dedupe : {true, false}) {
    SCOPED_TRACE(dedupe);
    AdListeners table(dedupe);
    std::vector<std::string> trace;
    // a queues b, b queues c and a again, c queues a keyless d.
    auto queue = [&](const std::string& name, std::vector<AdListener> then) {
      // The followers are captured by value, so each listener carries copies of those it will
      // queue. That is why the listeners below are built from the end of the chain backwards: d
      // before c, and c and a before b.
      return AdListener(&trace, name, [&trace, &table, name, then](AdEvent, const AdEventData*) {
        trace.push_back(name);
        for (const auto& l : then) table.Add(AdEvent::BANNER_SHOWN, l, true);
      });
    };
    // With an empty key the table cannot tell whether this callback has already run, so it is put
    // off to the next event to keep a firing from going on without end.
    const AdListener d(ListenerKey(), [&](AdEvent, const AdEventData*) { trace.push_back("d"); });
    const AdListener c = queue("c", {d});
    // Has the same key as the a registered below but no followers, so the second firing shows
    // which of the two ran: the first a would have queued b again.
    const AdListener a = queue("a", {});
    const AdListener b = queue("b", {c, a});
    table.Add(AdEvent::BANNER_SHOWN, queue("a", {b}), true);
    table.Fire(AdEvent::BANNER_SHOWN, nullptr);
    // a queues b, b queues c and the second a, and c queues d. The key of a has already run and d
    // has none, so these two stay behind, which is the count of 2 checked next.
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.SingleFireCount(AdEvent::BANNER_SHOWN), 2u);
    trace.clear();
    table.Fire(AdEvent::BANNER_SHOWN, nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(table.SingleFireCount(AdEvent::BANNER_SHOWN), 0u);
  }
}

TEST_F(AdContractTest, RegistrationsAreKeyedByReceiverAndOperation) {
  struct Case {
    bool dedupe;
    bool singleFire;
    size_t callsFirst;
    size_t callsSecond;
  };
  // Without deduplication both registrations of x run in one firing, even as single-fire ones: the
  // rule of one run per key limits only callbacks queued during the firing. The last number is 0
  // for single-fire cases because the first firing used them up.
  for (const Case c : {Case{true, true, 1, 0}, Case{false, true, 2, 0}, Case{true, false, 1, 1},
                       Case{false, false, 2, 2}}) {
    AdListeners table(c.dedupe);
    std::vector<std::string> trace;
    table.Add(AdEvent::BANNER_SHOWN, Named(trace, "x"), c.singleFire);
    table.Add(AdEvent::BANNER_SHOWN, Named(trace, "x"), c.singleFire);
    table.Fire(AdEvent::BANNER_SHOWN, nullptr);
    EXPECT_EQ(trace.size(), c.callsFirst) << c.dedupe << c.singleFire;
    trace.clear();
    table.Fire(AdEvent::BANNER_SHOWN, nullptr);
    EXPECT_EQ(trace.size(), c.callsSecond) << c.dedupe << c.singleFire;
  }
  // A newly built callback of the same receiver and operation removes it; a
  // single-fire registration is not touched by a removal.
  AdListeners table(true);
  std::vector<std::string> trace;
  table.Add(AdEvent::BANNER_SHOWN, Named(trace, "x"), false);
  table.Add(AdEvent::BANNER_SHOWN, Named(trace, "y"), true);
  table.Remove(AdEvent::BANNER_SHOWN, AdListener(&trace, "x"));
  table.Remove(AdEvent::BANNER_SHOWN, AdListener(&trace, "y"));
  table.Fire(AdEvent::BANNER_SHOWN, nullptr);
  // x was persistent and is gone; y was registered as single-fire, so its removal had no effect
  // and it still runs.
  EXPECT_EQ(trace, std::vector<std::string>{"y"});
}

TEST_F(AdContractTest, TrackAdEventBuildsTheAdRequestEvent) {
  // This short name becomes the prefix of the ad unit key, giving "nw_adUnitID" in the third case.
  Platform::Settings::Set("AdUtility.NetworkShortName", "nw");
  using P = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::optional<std::string> networkType;
    std::optional<NetworkData> data;
    std::optional<AdUtility::Parameters> extra;
    P expected;
  };
  // Parameters are compared in order. A missing network type is sent as an empty string, network
  // data without "adUnitID" adds nothing, and extra parameters follow at the end in the order
  // given, here b before a, and are not sorted.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, P{{"type", "click"}, {"ad_unit_id", "BANNER"}, {"network_type", ""}}},
      {"admob", NetworkData{{"other", std::string("1")}}, std::nullopt,
       P{{"type", "click"}, {"ad_unit_id", "BANNER"}, {"network_type", "admob"}}},
      {"admob", NetworkData{{"adUnitID", std::string("u-7")}}, AdUtility::Parameters{{"b", "2"}, {"a", "1"}},
       P{{"type", "click"}, {"ad_unit_id", "BANNER"}, {"network_type", "admob"}, {"nw_adUnitID", "u-7"},
         {"b", "2"}, {"a", "1"}}},
  };
  for (const auto& c : cases) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    AdUtility utility;
    // An event tracked before a provider is registered is dropped and not kept for later, which is
    // why exactly one event is expected after the second call.
    utility.TrackAdEvent("click", "BANNER", c.networkType, c.data);  // no service yet: nothing
    utility.RegisterProvider(analytics);
    utility.SetExtraAnalyticParameters(c.extra);
    utility.TrackAdEvent("click", "BANNER", c.networkType, c.data);
    // Has to be an ASSERT, since the next lines read events[0] and must not run on an empty list.
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "ad_request");
    EXPECT_EQ(analytics->events[0].parameters, c.expected);
  }
}

TEST_F(AdContractTest, AnExtraParameterRepeatingAnEventKeyStopsOnlyThatEvent) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  AdUtility utility;
  utility.RegisterProvider(analytics);
  utility.SetExtraAnalyticParameters(AdUtility::Parameters{{"type", "x"}});
  // The event already has its own "type", so the extra one clashes with it. TrackAdEvent does not
  // let the exception out: nothing is sent and the engine log gets an error that names the key.
  utility.TrackAdEvent("impression", "INTERSTITIAL", "n", std::nullopt);
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_TRUE(console.Contains("type", Platform::LogType::Error));
  // Calling the append step directly shows the same clash as an exception, because p already holds
  // the key that the extra parameters repeat.
  AdUtility::Parameters p{{"type", "impression"}};
  EXPECT_THROW(utility.AppendAnalyticsParameters(p), std::invalid_argument);
}

TEST_F(AdContractTest, DummyAdapterFiresTheWholeLifeOfAnAdWithinTheCall) {
  DummyAdAdapter ads;
  std::vector<std::string> trace;
  // Marks events that carry data. No expected entry below ends in "+data", so the dummy has to
  // pass a null pointer to its listeners.
  auto record = [&](AdEvent e, const AdEventData* d) {
    trace.push_back(std::string(AdEventName(e)) + (d ? "+data" : ""));
  };
  // Before the start step the table exists already.
  ads.AddListener(AdEvent::REWARDED_SHOWN, AdListener(&trace, "a", record), false);
  // The listener "a" does not survive this call: REWARDED_SHOWN appears only once in the trace
  // below, and that entry comes from "p".
  ads.Start();
  // Registered in the reverse of the order expected below, so the trace proves the order in which
  // the dummy fires and not the order of registration.
  for (AdEvent e : {AdEvent::REWARDED_REWARD_RECEIVED, AdEvent::REWARDED_DISMISSED, AdEvent::REWARDED_SHOWN})
    ads.AddListener(e, AdListener(&trace, "p", record), false);
  ads.AddListener(AdEvent::INTERSTITIAL_LOADED, AdListener(&trace, "o", record), true);
  // The same key twice: the dummy's table does not deduplicate, so the first PrepareInterstitial
  // runs both and the second finds none left. With deduplication the trace would hold one entry.
  ads.AddListener(AdEvent::INTERSTITIAL_LOADED, AdListener(&trace, "o", record), true);

  ads.ShowRewardedVideo("REWARDED_VID", true);
  EXPECT_EQ(trace, (std::vector<std::string>{"REWARDED_SHOWN", "REWARDED_DISMISSED", "REWARDED_REWARD_RECEIVED"}));
  trace.clear();
  ads.PrepareInterstitial("INTERSTITIAL");
  ads.PrepareInterstitial("INTERSTITIAL");
  EXPECT_EQ(trace, (std::vector<std::string>{"INTERSTITIAL_LOADED", "INTERSTITIAL_LOADED"}));

  // The calls above may have logged as well, and the comparison below expects exactly one line for
  // each of the seven calls that follow.
  console.Clear();
  ads.ShowBanner();
  ads.HideBanner();
  ads.SetBannerPosition(BannerPosition::TopCenter);
  ads.ShowInterstitial("INTERSTITIAL", false);
  ads.EnableRewardedVideo();
  ads.PrepareRewardedVideo("REWARDED_VID");
  ads.RegisterProvider(nullptr);
  std::vector<std::string> lines;
  for (const auto& l : console.lines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[DummyAdAdapter] Showing banner", "[DummyAdAdapter] Hiding banner",
                       "[DummyAdAdapter] Banner position is set to: TopCenter",
                       "[DummyAdAdapter] Showing interstitial of type: INTERSTITIAL",
                       "[DummyAdAdapter] Enabling rewarded video!", "[DummyAdAdapter] Preparing rewarded video!",
                       "[DummyAdAdapter] Analytics disabled for editor!"}));
  // The dummy answers for an id that was never prepared: a video counts as loaded and ready to
  // show, and no interstitial is ever seen as loading.
  EXPECT_TRUE(ads.IsRewardedVideoLoaded("x") && ads.CanShowRewardedVideo("x") && !ads.IsInterstitialLoading("x"));
}

}  // namespace
}  // namespace AdTests
