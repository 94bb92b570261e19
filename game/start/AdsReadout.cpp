// The ads' section of the readout. The ads themselves are played by touches
// (the boost buttons, the boost menu's "RewardedBoostMenu/OkButton", a test
// ad's "TestAdClose").
#include "game/start/FarmReadout.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "framework/advertising/IAdvertising.h"
#include "framework/advertising/NetworkAdAdapter.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardBalanceUi.h"
#include "game/simulation/components/GameComponents.h"
#include "platform/ads/MediationSdk.h"

namespace TarvellGames::Sowmere::FarmReadout {

namespace Sim = TarvellGames::Sowmere;
namespace Adv = TarvellGames::Framework::Advertising;

namespace {
// Keeps one decimal, so 12.34 is shown as 12.3. The value is widened first so the division happens
// in double; a float result would print with stray digits.
double Seconds(float s) { return std::round(static_cast<double>(s) * 10.0) / 10.0; }
}  // namespace

// Keys appear in the order they are assigned. A part that does not exist yet is left out or
// reported as null, so this can be called at any stage of the start.
nlohmann::ordered_json Ads() {
  nlohmann::ordered_json j;
  auto& sdk = Platform::Ads::MediationSdk::Instance();
  j["network"] = sdk.mode() == Platform::Ads::MediationSdk::Mode::TestAds ? "test ads" : "none";
  // Consent has three states, and the presence test has to come before the dereference.
  j["consent"] = !sdk.consent() ? "unknown" : *sdk.consent() ? "granted" : "revoked";
  j["interstitialReady"] = sdk.IsInterstitialReady();
  j["rewardedReady"] = sdk.IsRewardedVideoAvailable();
  j["showing"] = sdk.showing();
  if (sdk.showing() == "rewarded") j["rewardedSecondsLeft"] = Seconds(sdk.rewardedSecondsLeft());
  auto* mediation = Sim::MediationManager::instance();
  j["rewardPending"] = mediation && mediation->hasPendingReward();
  auto service = TarvellGames::Framework::Services::ServiceLocator::Instance().TryGetService<Adv::IAdvertising>();
  // The cast gives null both for no registered service and for another implementation, and
  // "adapter" is then left out.
  if (auto network = std::dynamic_pointer_cast<Adv::NetworkAdAdapter>(service)) {
    j["adapter"] = {{"sdkReady", network->sdkReady()}, {"queued", network->lateQueueLength()}};
  }
  if (auto pool = Sim::Pools::sharedInstance().game) {
    // Null means the pool exists but no boost runs; without a pool both boost keys are missing.
    // The explicit wrapping gives the two branches a common type.
    j["seedBoost"] = pool->hasSeedBoost() ? nlohmann::ordered_json(Seconds(pool->seedBoost().timer)) : nullptr;
    j["harvestBoost"] =
        pool->hasHarvestAccelerate() ? nlohmann::ordered_json(Seconds(pool->harvestAccelerate().timer)) : nullptr;
  }
  nlohmann::ordered_json balance;
  balance["shown"] = Sim::MenuManagerCash::IsShowBalance();
  if (mediation) balance["amount"] = Sim::MenuManagerCash::BalanceText(mediation->rewardBalance().currentBalance);
  // "withdrawPageShown" appears only once the web view has been created, so a missing key differs
  // from false.
  if (auto* cash = Sim::MenuManagerCash::instance()) {
    if (auto* view = cash->webView.get()) balance["withdrawPageShown"] = view->isShown();
  }
  j["balance"] = balance;
  return j;
}

}  // namespace TarvellGames::Sowmere::FarmReadout
