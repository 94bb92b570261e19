/*
 * Decides whether an advert may be prepared or shown and passes permitted requests to the
 * advertising service, or to the mediation port for interstitials after orders and store visits.
 * Start publishes the object as the port's implementation, Initialize subscribes it to the
 * rewarded video events, and Destroy undoes both. A rewarded video's callback waits in
 * showCallback until the reward event pays it. Owning ad removal blocks interstitials and banners,
 * while rewarded videos stay available.
 */
#include "game/ads/AdManager.h"

#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {
namespace Ads = Framework::Advertising;
// One query shared by the whole process, created at first use so it does not depend on the
// initialization order of other statics.
std::function<bool()>& TutorialActive() {
  static std::function<bool()> query;
  return query;
}
}  // namespace

// An empty function brings back the default, which asks the current tutorial controller.
void AdManager::SetTutorialActiveQuery(std::function<bool()> query) { TutorialActive() = std::move(query); }

bool AdManager::TutorialRunning() {
  if (const auto& query = TutorialActive()) return query();
  const auto* controller = TutorialController::current();
  return controller && controller->activeTutorial != nullptr;
}

std::shared_ptr<Ads::IAdvertising> AdManager::Ads() const {
  // Looked up at every use: at the end of a run it may be gone already.
  return Framework::Services::ServiceLocator::Instance().TryGetService<Ads::IAdvertising>();
}

// A game, player or flag that cannot be read counts as not owning ad removal, so errors leave
// adverts on.
bool AdManager::RemoveAds() {
  try {
    auto game = PlayerUtils::game();
    return game && game->player && game->player->hasRemoveAds;
  } catch (const std::exception&) {
    return false;
  }
}

// The object must already be owned by a shared_ptr, or shared_from_this throws.
void AdManager::Start() { AdManagerPort::SetImplementation(shared_from_this()); }

void AdManager::Destroy() {
  if (auto ads = Ads()) {
    // The listener is named by owner and handler text alone, so these names must match those used
    // in Initialize.
    ads->RemoveListener(Ads::AdEvent::REWARDED_LOADED, Ads::AdListener(this, "HandleOnVideoLoaded"));
    ads->RemoveListener(Ads::AdEvent::REWARDED_REWARD_RECEIVED, Ads::AdListener(this, "HandleOnRewardedReceived"));
  }
  listening_ = false;
  flagListener_ = false;
  // Clears the port only if it still points here; a manager that has taken over since is left in
  // place.
  if (AdManagerPort::implementation().get() == this) AdManagerPort::SetImplementation(nullptr);
}

void AdManager::Initialize() {
  // Without a service listening_ stays false, so a later call can still subscribe; once it is
  // true, repeated calls add no second listener.
  if (auto ads = Ads(); ads && !listening_) {
    listening_ = true;
    ads->AddListener(Ads::AdEvent::REWARDED_LOADED,
                     Ads::AdListener(this, "HandleOnVideoLoaded",
                                     [this](Ads::AdEvent e, const Ads::AdEventData* d) { HandleOnVideoLoaded(e, d); }),
                     false);
    ads->AddListener(Ads::AdEvent::REWARDED_REWARD_RECEIVED,
                     Ads::AdListener(this, "HandleOnRewardedReceived",
                                     [this](Ads::AdEvent e, const Ads::AdEventData* d) { HandleOnRewardedReceived(e, d); }),
                     false);
  }
  // Dates the last show back by the rule's limit: with a timeLimit of 60 it lies 60 seconds ago,
  // so the first wait has already passed.
  previousIntersitialShowTime = Platform::DateTime::Now().AddSeconds(-static_cast<double>(GetAdRule().timeLimit));
  SetInitialOrderInterstitialCounter();
}

void AdManager::OnNewSession() { SetInitialOrderInterstitialCounter(); }

void AdManager::SetInitialOrderInterstitialCounter() {
  auto ads = ConfigUtils::config()->ads;
  if (ads && ads->showInterstitialAfterFirstOrderOfSession) orderInterstitialCounter = 999999;
}

AdRule AdManager::GetAdRule() const {
  auto ads = ConfigUtils::config()->ads;
  if (!ads || ads->adRules.empty()) {
    // The configuration loader refuses such a file; a rule of zeros limits nothing.
    Platform::Console::LogError("AdManager: the ads configuration has no ad rules.");
    return AdRule{};
  }
  int completed = 0;
  if (auto game = PlayerUtils::game(); game && game->player && game->player->orders)
    completed = game->player->orders->completedOrders;
  // The first rule in list order that fits wins: with thresholds 50, 10, 0 and 12 completed orders
  // it is the one of 10. If none fits, the front rule is used.
  for (const auto& rule : ads->adRules)
    if (rule.completedOrdersThreshold <= completed) return rule;
  return ads->adRules.front();
}

bool AdManager::CanShowInterstitial() {
  if (RemoveAds()) return false;
  auto ads = Ads();
  return ads && ads->CanShowInterstitial(INTERSTITIAL);
}

bool AdManager::CanShowRewardedVideo() {
  auto ads = Ads();
  return ads && ads->CanShowRewardedVideo(REWARDED_VID);
}

void AdManager::PrepareInterstitial() {
  if (RemoveAds()) return;
  auto ads = Ads();
  // A loaded or loading advert is left alone, so repeated calls do not request another.
  if (!ads || ads->IsInterstitialLoaded(INTERSTITIAL) || ads->IsInterstitialLoading(INTERSTITIAL)) return;
  ads->PrepareInterstitial(INTERSTITIAL);
}

void AdManager::PrepareRewardedVideo() {
  auto ads = Ads();
  if (!ads || ads->IsRewardedVideoLoaded(REWARDED_VID) || ads->IsRewardedVideoLoading(REWARDED_VID)) return;
  ads->PrepareRewardedVideo(REWARDED_VID);
}

// When no video can be shown the callback is dropped, not kept for later; the call only starts
// loading one for a next attempt.
void AdManager::ShowRewardedVideo(std::function<void()> callback) {
  if (!CanShowRewardedVideo()) {
    PrepareRewardedVideo();
    return;
  }
  // Stored before the show, so a reward event raised during it finds the callback. An earlier
  // unpaid callback is replaced.
  showCallback = std::move(callback);
  SessionUtils::SetEndGameType("rewarded");
  Ads()->ShowRewardedVideo(REWARDED_VID, true);
}

void AdManager::HandleOnRewardedReceived(Ads::AdEvent, const Ads::AdEventData*) {
  // The callback is taken out before it runs, so a second event pays nothing and the callback
  // itself may start another video.
  if (auto pay = std::exchange(showCallback, nullptr)) pay();
}

void AdManager::ShowBanner() {
  if (RemoveAds()) return;
  SetBannerPosition(Ads::BannerPosition::TopCenter);
  if (auto ads = Ads()) ads->ShowBanner();
  flagListener_ = true;  // registered once, however often the banner is shown
}

// Hides the banner once ad removal is owned, but only if ShowBanner got past its own check
// earlier.
void AdManager::OnPlayerFlagsChanged() {
  if (flagListener_ && RemoveAds()) HideBanner();
}

void AdManager::HideBanner() {
  if (auto ads = Ads()) ads->HideBanner();
}

bool AdManager::IsBannerShown() {
  auto ads = Ads();
  return ads && ads->IsBannerShown();
}

void AdManager::SetBannerPosition(Ads::BannerPosition position) {
  if (auto ads = Ads()) ads->SetBannerPosition(position);
}

void AdManager::ShowInterstitialFromOrder() {
  // Counted before the ad removal check, so orders of players without adverts count too.
  ++orderInterstitialCounter;
  if (RemoveAds()) return;
  MediationManagerPort::ShowInterstitial("order_click");
}

void AdManager::ShowInterstitialFromStore() {
  ++storeInterstitialCounter;
  if (RemoveAds()) return;
  if (TutorialRunning()) return;
  MediationManagerPort::ShowInterstitial("storage_click");
}

std::string AdManager::LogAdEventData(const Ads::AdEventData& data) {
  // A missing ad unit or network name becomes empty text, leaving the separator and line break in
  // place.
  std::string text = (data.adUnitInfo ? data.adUnitInfo->ToString() : std::string()) + "; " +
                     data.networkName.value_or("") + "\n";
  if (data.networkData)
    for (const auto& [key, value] : *data.networkData) text += key + ": " + Ads::NetworkDataValueText(value);
  return text;
}

}  // namespace TarvellGames::Sowmere
