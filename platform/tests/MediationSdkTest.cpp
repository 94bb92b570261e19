#include <gtest/gtest.h>

#include "platform/ads/MediationSdk.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;
using Platform::Ads::MediationSdk;
using Platform::Ads::Placement;

namespace {

using MediationSdkTest = Testing::EngineFixture;

void Frames(int n) {
  for (int i = 0; i < n; ++i) Engine::Current().Step(0.25f);
}

// The test ads' loads and plays count down in the frames also after frames in
// which nothing counted, and a pause holds them.
TEST_F(MediationSdkTest, TestAdsCountDownAfterFramesWithNothingToCount) {
  auto& sdk = MediationSdk::Instance();
  Frames(4);  // no network: nothing counts
  sdk.SetMode(MediationSdk::Mode::TestAds);
  sdk.Init("key", {"rewardedvideo", "interstitial"});
  Frames(3);
  EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
  Frames(1);
  EXPECT_TRUE(sdk.IsRewardedVideoAvailable());

  Frames(4);
  sdk.LoadInterstitial();
  sdk.OnApplicationPause(true);
  Frames(8);
  EXPECT_FALSE(sdk.IsInterstitialReady());
  sdk.OnApplicationPause(false);
  Frames(3);
  EXPECT_FALSE(sdk.IsInterstitialReady());
  Frames(1);
  EXPECT_TRUE(sdk.IsInterstitialReady());

  int rewarded = 0;
  Subscription s = sdk.RewardedVideoRewarded.Subscribe([&](const Placement&) { ++rewarded; });
  sdk.ShowRewardedVideo();
  Frames(19);
  EXPECT_EQ(rewarded, 0);
  Frames(1);
  EXPECT_EQ(rewarded, 1);
  Frames(4);
  EXPECT_EQ(rewarded, 1);
  sdk.CloseAd();  // the next video loads by itself
  EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
  Frames(4);
  EXPECT_TRUE(sdk.IsRewardedVideoAvailable());
}

}  // namespace
