/*
 * Puts the ads area into the running game and takes it out again, keeping what it installed in one
 * function-local record. Install registers the boost menus, adds the screen builder and tells the
 * game's service setup how to fetch the ad manager; Uninstall undoes these steps. The mediation
 * scene object is not part of Install: CreateMediationManager has to be called for it.
 */
#include "game/ads/AdServices.h"

#include "game/ads/AdsLayouts.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardedBoosts.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "game/simulation/entry/GameServices.h"

namespace TarvellGames::Sowmere {

namespace {
namespace Ads = Framework::Advertising;
struct State {
  bool installed = false;
  int layouts = 0;
  std::shared_ptr<AdManager> adManager;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void AdServices::Install() {
  if (S().installed) return;
  S().installed = true;
  RewardedUi::Register();
  S().layouts = MenuLayouts::AddExtension([](Platform::GameObject& manager) { AdsLayouts::Build(manager); });
  S().adManager = std::make_shared<AdManager>();
  ::GameServices::SetAdManager([](Framework::Services::ServiceBatch& batch) { AddAdManager(batch); },
                               Framework::Common::Type::Of<AdManager>());
}

void AdServices::Uninstall() {
  if (!S().installed) return;
  S().installed = false;
  RewardedUi::Unregister();
  // Needs the id that AddExtension returned, which is why Install keeps it.
  MenuLayouts::RemoveExtension(S().layouts);
  ::GameServices::SetAdManager(nullptr);
  S().adManager.reset();
}

std::shared_ptr<AdManager> AdServices::adManager() {
  // Covers a call made while nothing is installed.
  if (!S().adManager) S().adManager = std::make_shared<AdManager>();
  return S().adManager;
}

void AdServices::AddAdManager(Framework::Services::ServiceBatch& batch) { batch.Add<AdManager>(adManager()); }

Platform::GameObject& AdServices::CreateMediationManager() {
  auto& go = Platform::GameObject::Create("MediationManager");
  Platform::GameObject::DontDestroyOnLoad(&go);
  go.AddComponent<MediationManager>();
  return go;
}

}  // namespace TarvellGames::Sowmere
