#include "game/ads/AdServices.h"

#include "framework/advertising/AdUnitIDStore.h"
#include "framework/advertising/NetworkAdAdapter.h"
#include "game/ads/AdsLayouts.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardedBoosts.h"
#include "game/presentation/menus/MenuLayouts.h"

namespace TarvellGames::Sowmere {

namespace {
namespace Ads = Framework::Advertising;
struct State {
  bool installed = false;
  int layouts = 0;
  Ads::GDPRManager gdpr;
  Platform::Subscription consent;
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
  S().consent = S().gdpr.FollowDataPolicyConsent();
  S().adManager = std::make_shared<AdManager>();
}

void AdServices::Uninstall() {
  if (!S().installed) return;
  S().installed = false;
  RewardedUi::Unregister();
  MenuLayouts::RemoveExtension(S().layouts);
  S().consent.Cancel();
  S().adManager.reset();
}

std::shared_ptr<Ads::IAdvertising> AdServices::InitAdProvider() {
  return std::make_shared<Ads::NetworkAdAdapter>(Ads::NetworkAdConfig::IDs(), "BANNER", true,
                                                 std::vector<std::string>{}, std::vector<std::string>{},
                                                 Ads::NetworkAdConfig::TestMode, std::nullopt, false);
}

std::shared_ptr<AdManager> AdServices::adManager() {
  if (!S().adManager) S().adManager = std::make_shared<AdManager>();
  return S().adManager;
}

void AdServices::AddAdService(Framework::Services::ServiceBatch& batch) {
  batch.Add<Ads::IAdvertising>(InitAdProvider());
}

void AdServices::AddAdManager(Framework::Services::ServiceBatch& batch) { batch.Add<AdManager>(adManager()); }

void AdServices::RegisterProvider(std::shared_ptr<Framework::Services::Analytics::IAnalyticsService> analytics) {
  if (auto ads = Framework::Services::ServiceLocator::Instance().TryGetService<Ads::IAdvertising>())
    ads->RegisterProvider(std::move(analytics));
}

Platform::GameObject& AdServices::CreateMediationManager() {
  auto& go = Platform::GameObject::Create("MediationManager");
  Platform::GameObject::DontDestroyOnLoad(&go);
  go.AddComponent<MediationManager>();
  return go;
}

Ads::GDPRManager& AdServices::gdprManager() { return S().gdpr; }

}  // namespace TarvellGames::Sowmere
