#pragma once
// What the screens share: the UI analytics event, the interface sounds, the
// game's input status, click wiring held by the menu, and the daily challenges.
#include <functional>
#include <string>
#include <vector>

#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::MenuSupport {

void SendUI(const std::string& type, const std::string& screen);
// "uitap", "uiclose", ... at volume 1, pitch 1, without loop.
void Sound(const std::string& effect);
// The game's input status ("none", "gridSelecting"); nothing without a game pool.
void SetInputStatus(const std::string& status);
// The player of the current game record, or null before there is one.
std::shared_ptr<PlayerData> Player();
// The loaded daily-challenge provider, or null.
DailyChallengeProvider* Challenges();

// Runs `handler` on every rewarded-video load of the ad service (none while
// no ad service is loaded) until the subscription ends.
Platform::Subscription OnRewardedLoaded(const void* receiver, std::function<void()> handler);

// Click listeners a menu holds: each ends with the holder.
class Clicks {
 public:
  // Nothing (a warning) when the button is not set.
  void On(const Platform::Ref<Platform::UI::Button>& button, std::function<void()> handler,
          const std::string& owner = {});
  void On(Platform::GameObject* objectWithButton, std::function<void()> handler, const std::string& owner = {});
  void Hold(Platform::Subscription s) { held_.push_back(std::move(s)); }
  void Clear() { held_.clear(); }

 private:
  std::vector<Platform::Subscription> held_;
};

}  // namespace TarvellGames::Sowmere::MenuSupport
