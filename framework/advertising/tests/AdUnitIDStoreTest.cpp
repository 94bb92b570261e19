// Ad unit lookup by device class and info id, test mode, reverse lookup.
#include <gtest/gtest.h>

#include "framework/advertising/AdUnitIDStore.h"
#include "framework/advertising/tests/AdTestSupport.h"
#include "platform/device/Device.h"

namespace AdTests {
namespace {

using namespace TarvellGames::Framework::Advertising;

// The tests whose result depends on the device class set screen size and dpi before they build a
// store, because the device settings are shared by the whole process.
class AdUnitIDStoreTest : public AdFixture {};

// The cases fit sqrt(w*w + h*h) / dpi with a tablet strictly above 6 inches: 600 x 0 at 100 dpi
// gives 6.0 and stays a phone, 601 x 0 gives 6.01 and is a tablet, and 1536 x 2048 at 264 dpi
// gives 2560 / 264, about 9.7.
TEST_F(AdUnitIDStoreTest, TellsATabletByTheScreenDiagonal) {
  struct Case {
    int w, h;
    float dpi;
    bool tablet;
  };
  // 5.51 in; exactly 6.0 in (3.6 x 4.8); 6.01 in; an unknown dpi counts as a phone.
  for (const Case c : {Case{1080, 1920, 400, false}, Case{600, 0, 100, false}, Case{601, 0, 100, true},
                       Case{2048, 2732, 0, false}, Case{1536, 2048, 264, true}}) {
    Platform::Device::SetScreen(c.w, c.h);
    Platform::Device::SetDpi(c.dpi);
    // Cleared before the store is built, since a verdict logged by an earlier case would otherwise
    // satisfy the Contains check below.
    console.Clear();
    AdUnitIDStore store(NetworkAdConfig::IDs(), false);
    EXPECT_EQ(store.isTablet(), c.tablet) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_TRUE(console.Contains(c.tablet ? "[AdUnitIDStore] We are tablet!" : "[AdUnitIDStore] We are not a tablet!"));
    EXPECT_EQ(store.GetAdUnitInfo("BANNER")->deviceType, c.tablet ? AdDeviceType::TABLET : AdDeviceType::MOBILE);
  }
}

TEST_F(AdUnitIDStoreTest, LooksUpUnitsByDeviceAndInfoIdWithTestMode) {
  Platform::Device::SetScreen(1536, 2048);
  Platform::Device::SetDpi(264);  // a tablet
  AdUnitList units = NetworkAdConfig::IDs();
  // The empty network id makes this unit registered but unusable, which the SPARE row needs.
  units.push_back(std::make_shared<AdUnitInfo>(AdDeviceType::TABLET, "SPARE", "", AdType::INTERSTITIAL));
  AdUnitIDStore store(units, false);

  struct Case {
    bool testMode;
    std::string infoId;
    bool found;                 // a unit comes back
    // Tells whether the info id is in the regular table for this device, not whether a unit comes
    // back: SPARE matches but yields null, while TEST_BANNER in test mode yields a unit without a
    // match.
    bool foundMatch;
    std::string expectedInfoId;  // of the unit that comes back
  };
  const std::vector<Case> cases = {
      {false, "REWARDED_VID", true, true, "REWARDED_VID"},
      {false, "NOPE", false, false, ""},
      {false, "SPARE", false, true, ""},                 // registered without a network id
      {false, "TEST_BANNER", false, false, ""},          // no test table outside test mode
      {true, "REWARDED_VID", true, true, "TEST_REWARDED_VID"},
      {true, "TEST_BANNER", true, false, "TEST_BANNER"},  // found only in the test table
      {true, "", false, false, ""},
  };
  for (const auto& c : cases) {
    // One store serves all rows, so switching the mode has to take effect on the very next lookup.
    store.SetTestMode(c.testMode);
    bool match = false;
    auto unit = store.GetAdUnitInfo(c.infoId, match);
    EXPECT_EQ(unit != nullptr, c.found) << c.infoId << " test " << c.testMode;
    EXPECT_EQ(match, c.foundMatch) << c.infoId << " test " << c.testMode;
    if (unit) {
      EXPECT_EQ(unit->infoId, c.expectedInfoId);
      EXPECT_EQ(unit->deviceType, AdDeviceType::TABLET);
    }
  }
}

TEST_F(AdUnitIDStoreTest, ReverseLookupFollowsTestModeAndTheTableRefusesDuplicates) {
  AdUnitIDStore store(NetworkAdConfig::IDs(), true);
  // Index 1 has to stay the TEST_INTERSTITIAL entry; the first lookup below fails if the table is
  // reordered.
  const std::string testId = TestAdConfig::IDs()[1]->adUnitId;
  ASSERT_FALSE(testId.empty());
  EXPECT_EQ(store.GetAdUnitInfoByAdUnitId(testId)->infoId, "TEST_INTERSTITIAL");
  EXPECT_EQ(store.GetStringTypeOfAdUnit(testId), "INTERSTITIAL");
  store.SetTestMode(false);
  // The same id is unknown once test mode is off, because the reverse lookup then leaves the test
  // table out.
  EXPECT_EQ(store.GetAdUnitInfoByAdUnitId(testId), nullptr);
  console.Clear();
  EXPECT_EQ(store.GetStringTypeOfAdUnit(testId), std::nullopt);
  EXPECT_TRUE(console.Contains("[AdUnitIDStore] Cannot found AdUnitInfo of ad unit id: " + testId));

  // Switching test mode on by a restore writes only the change.
  console.Clear();
  store.RestoreTestModeIdList();
  EXPECT_TRUE(store.GetTestMode());
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].text, "[AdUnitIDStoreBackendAndroid] Test Mode Value Has Changed: True");

  AdUnitIDStoreStack table;
  table.Add(std::make_shared<AdUnitInfo>(AdDeviceType::MOBILE, "BANNER", "a", AdType::BANNER));
  // Device type and info id together form the key, so a different network id ("b") does not make
  // the entry new. The refused entry leaves the table as it was, with "a" still in place.
  EXPECT_THROW(table.Add(std::make_shared<AdUnitInfo>(AdDeviceType::MOBILE, "BANNER", "b", AdType::BANNER)),
               std::invalid_argument);
  EXPECT_EQ(table.stackList().size(), 1u);
  EXPECT_EQ(table.Find(AdDeviceType::MOBILE, "BANNER")->adUnitId, "a");
}

TEST_F(AdUnitIDStoreTest, ATabletWithoutBannerSpaceFallsBackToThePhoneBanner) {
  Platform::Device::SetScreen(1536, 2048);
  Platform::Device::SetDpi(264);
  AdUnitIDStore store(NetworkAdConfig::IDs(), false);
  // Set after the store is built: the lookups ask the backend each time instead of fixing the
  // answer at construction.
  store.backend().SetScreenHasEnoughSpaceToShowBanner(false);
  EXPECT_EQ(store.GetAdUnitInfo("BANNER")->deviceType, AdDeviceType::MOBILE);
  auto banners = store.GetAllAdUnitIds(AdType::BANNER);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0], NetworkAdConfig::IDs()[2]->adUnitId);  // the MOBILE banner
  // Without a phone unit behind it, nothing comes back.
  AdUnitIDStore bare({std::make_shared<AdUnitInfo>(AdDeviceType::TABLET, "BANNER", "t", AdType::BANNER)}, false);
  bare.backend().SetScreenHasEnoughSpaceToShowBanner(false);
  bool match = false;
  // The flag still reports a match, because the tablet banner is registered; only the fallback to
  // a phone unit finds nothing.
  EXPECT_EQ(bare.GetAdUnitInfo("BANNER", match), nullptr);
  EXPECT_TRUE(match);
}

}  // namespace
}  // namespace AdTests
