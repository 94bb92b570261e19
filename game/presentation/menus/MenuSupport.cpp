/*
 * Gives the menus short calls to analytics, audio, the game record and the services, and keeps
 * their subscriptions. Lookups that find nothing end quietly in null or an empty subscription, so
 * callers check the result and need no exception handling.
 */
#include "game/presentation/menus/MenuSupport.h"

#include "framework/advertising/IAdvertising.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere::MenuSupport {

void SendUI(const std::string& type, const std::string& screen) { AnalyticsUtils::SendUIEvent(type, screen); }

void Sound(const std::string& effect) { GameAudio::PlayEffect(effect); }

void SetInputStatus(const std::string& status) {
  if (auto pool = Pools::sharedInstance().game) pool->ReplaceInputStatus(status);
}

std::shared_ptr<PlayerData> Player() {
  try {
    auto game = PlayerUtils::game();
    return game ? game->player : nullptr;
  } catch (const std::exception&) {
    // An exception from the lookup counts as "no player yet", the same as a missing game record.
    return nullptr;
  }
}

DailyChallengeProvider* Challenges() {
  auto provider = Framework::Services::ServiceLocator::Instance().TryGetService<IDailyChallengeProvider>();
  // Also null when the registered provider is of another class. The raw pointer doesn't keep the
  // provider alive, so fetch it again rather than storing it.
  return dynamic_cast<DailyChallengeProvider*>(provider.get());
}

Platform::Subscription OnRewardedLoaded(const void* receiver, std::function<void()> handler) {
  namespace Ads = Framework::Advertising;
  auto ads = Framework::Services::ServiceLocator::Instance().TryGetService<Ads::IAdvertising>();
  if (!ads || !handler) return {};
  ads->AddListener(Ads::AdEvent::REWARDED_LOADED,
                   Ads::AdListener(receiver, "OnRewardedLoaded", [handler](Ads::AdEvent, const Ads::AdEventData*) { handler(); }),
                   false);
  // A weak pointer, so a held subscription doesn't keep the ad service alive. Removal passes a
  // listener without a handler, so receiver and name have to equal those used in AddListener.
  std::weak_ptr<Ads::IAdvertising> weak = ads;
  return Platform::Subscription([weak, receiver] {
    if (auto a = weak.lock()) a->RemoveListener(Ads::AdEvent::REWARDED_LOADED, Ads::AdListener(receiver, "OnRewardedLoaded"));
  });
}

void Clicks::On(const Platform::Ref<Platform::UI::Button>& button, std::function<void()> handler,
                const std::string& owner) {
  auto* b = button.get();
  if (!b) {
    // Without an owner name a missing button is skipped silently.
    if (!owner.empty()) Platform::Console::LogWarning(owner + ": a button is not set");
    return;
  }
  held_.push_back(b->onClick.Subscribe(std::move(handler)));
}

void Clicks::On(Platform::GameObject* object, std::function<void()> handler, const std::string& owner) {
  auto* b = object ? object->GetComponent<Platform::UI::Button>() : nullptr;
  // A missing object or button becomes an empty reference, so the other overload handles that case
  // for both.
  On(b ? b->ref<Platform::UI::Button>() : Platform::Ref<Platform::UI::Button>(), std::move(handler), owner);
}

}  // namespace TarvellGames::Sowmere::MenuSupport
