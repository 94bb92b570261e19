// The static forwarders of the ports. Each call takes a copy of the registered
// implementation first, so an implementation that unregisters itself during a
// call stays alive until the call returns (the per-frame duration call keeps
// a replaced implementation instead, see below).
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"

#include <vector>

namespace TarvellGames::Sowmere {

namespace {

// Routes each static port call to whichever object is registered for that port's interface, or
// falls back to doing nothing or to a neutral answer. Registration stores the object in a slot
// keyed by the interface type, and the forwarders read the same slot, so two classes naming the
// same interface share one registration. Slots of different interfaces are independent: filling
// one enables no other. Arguments and answers pass through without checks or changes. The session
// port has its own registration code because its duration call borrows the object instead of
// sharing it, and the two must work together.
template <typename I>
std::shared_ptr<I>& Slot() {
  // One static exists for each type I. Being local to the function, it is ready on the first use,
  // even when another static's constructor registers an implementation before main.
  static std::shared_ptr<I> slot;
  // Returned by reference so that registration can assign to the slot. Forwarders must copy it
  // with plain auto; binding it with auto& would drop the share that keeps the object alive during
  // the call.
  return slot;
}

}  // namespace

#define SOWMERE_PORT_SLOT(Port, I)                                                                \
  void Port::SetImplementation(std::shared_ptr<I> implementation) { Slot<I>() = std::move(implementation); } \
  std::shared_ptr<I> Port::implementation() { return Slot<I>(); }

// A call that answers nothing.
#define SOWMERE_CALL(I, expr)            \
  do {                                   \
    if (auto impl = Slot<I>()) impl->expr; \
  } while (false)
// A query: the implementation's answer, or the neutral default.
#define SOWMERE_QUERY(I, expr, neutral) \
  if (auto impl = Slot<I>()) return impl->expr; \
  return neutral

// --- UiUtils
SOWMERE_PORT_SLOT(UiUtils, IUiUtils)

Platform::GameObject* UiUtils::GetContextObject(const std::string& path) {
  // SOWMERE_QUERY expands to two statements, the second an unconditional return, so it has to be
  // the last thing in a body and can't sit under an unbraced if. The raw pointer carries no share:
  // the copy of the implementation is dropped on return, and nothing here keeps the scene object
  // alive.
  SOWMERE_QUERY(IUiUtils, GetContextObject(path), nullptr);
}
void UiUtils::UpdateContext() { SOWMERE_CALL(IUiUtils, UpdateContext()); }
void UiUtils::UpdateStorage() { SOWMERE_CALL(IUiUtils, UpdateStorage()); }
void UiUtils::SetCurrentCatalogueTab(const std::string& type) { SOWMERE_CALL(IUiUtils, SetCurrentCatalogueTab(type)); }
// The fallback equals the interface's own default, so a caller can't tell "nothing registered"
// from "no tab shown yet".
std::string UiUtils::GetCurrentCatalogueTab() { SOWMERE_QUERY(IUiUtils, GetCurrentCatalogueTab(), "none"); }
void UiUtils::UpdateCatalogueItems(const std::string& type) { SOWMERE_CALL(IUiUtils, UpdateCatalogueItems(type)); }
void UiUtils::UpdateHarvestAccelerate() { SOWMERE_CALL(IUiUtils, UpdateHarvestAccelerate()); }
void UiUtils::UpdateSeedBoost() { SOWMERE_CALL(IUiUtils, UpdateSeedBoost()); }
void UiUtils::UpdateDailyChallengeButton() { SOWMERE_CALL(IUiUtils, UpdateDailyChallengeButton()); }
void UiUtils::UpdateDailyChallengeMenu(const std::shared_ptr<DailyChallenge>& dailyChallenge) {
  // The pointer is forwarded unchecked, so a null challenge reaches the implementation as null.
  SOWMERE_CALL(IUiUtils, UpdateDailyChallengeMenu(dailyChallenge));
}
void UiUtils::UpdateLevelUpInfoPanel() { SOWMERE_CALL(IUiUtils, UpdateLevelUpInfoPanel()); }
void UiUtils::ShowItemDiscoveredPopup(const std::string& name, const std::shared_ptr<Platform::Sprite>& image) {
  SOWMERE_CALL(IUiUtils, ShowItemDiscoveredPopup(name, image));
}
void UiUtils::ShowCustomPopup(const std::string& title, const std::string& text, const std::string& button1Text,
                              std::function<void()> option1, const std::string& button2Text,
                              std::function<void()> option2, float popupHeight, bool showCloseButton) {
  // The argument expressions sit inside the macro's if, so the moves happen only when an
  // implementation exists. Without one, both options are destroyed when this function returns and
  // neither is run; a caller must not rely on one of them being called.
  SOWMERE_CALL(IUiUtils, ShowCustomPopup(title, text, button1Text, std::move(option1), button2Text,
                                         std::move(option2), popupHeight, showCloseButton));
}
void UiUtils::ShowScreenshotSharePopup(const std::shared_ptr<Platform::Sprite>& screenshot,
                                       std::function<void()> shareAction) {
  // shareAction is handed over by move and is dropped without being run when nothing is
  // registered.
  SOWMERE_CALL(IUiUtils, ShowScreenshotSharePopup(screenshot, std::move(shareAction)));
}
// There is no fallback formatting: with nothing registered, FormatGold(1500) gives an empty
// string, not "1500".
std::string UiUtils::FormatGold(int64_t num) { SOWMERE_QUERY(IUiUtils, FormatGold(num), std::string()); }
std::string UiUtils::FormatTime(const Platform::TimeSpan& timeSpan) {
  SOWMERE_QUERY(IUiUtils, FormatTime(timeSpan), std::string());
}

void UiUtils::Player::UpdateXp() { SOWMERE_CALL(IUiUtils, PlayerUpdateXp()); }
void UiUtils::Player::UpdateGold() { SOWMERE_CALL(IUiUtils, PlayerUpdateGold()); }

// A default-constructed Entity stands for "no current crop", the same value the interface answers
// by default. Callers have to test the entity before using it; the animal, building and decoration
// queries below follow the same rule.
Entity UiUtils::Crop::GetCurrentCrop() { SOWMERE_QUERY(IUiUtils, CropGetCurrentCrop(), Entity()); }
void UiUtils::Crop::SetCurrentCrop(const Entity& e) { SOWMERE_CALL(IUiUtils, CropSetCurrentCrop(e)); }
void UiUtils::Crop::EnableItemInfoPanel(const Entity& item) { SOWMERE_CALL(IUiUtils, CropEnableItemInfoPanel(item)); }
void UiUtils::Crop::UpdateItemInfoPanel() { SOWMERE_CALL(IUiUtils, CropUpdateItemInfoPanel()); }
void UiUtils::Crop::UpdateItemInfoPanelTimer() { SOWMERE_CALL(IUiUtils, CropUpdateItemInfoPanelTimer()); }
void UiUtils::Crop::UpdateCropCatalogue() { SOWMERE_CALL(IUiUtils, CropUpdateCropCatalogue()); }

Entity UiUtils::Animal::GetCurrentAnimal() { SOWMERE_QUERY(IUiUtils, AnimalGetCurrentAnimal(), Entity()); }
void UiUtils::Animal::SetCurrentAnimal(const Entity& e) { SOWMERE_CALL(IUiUtils, AnimalSetCurrentAnimal(e)); }
void UiUtils::Animal::EnableInfoPanel(const Entity& item) { SOWMERE_CALL(IUiUtils, AnimalEnableInfoPanel(item)); }
void UiUtils::Animal::UpdateInfoPanel() { SOWMERE_CALL(IUiUtils, AnimalUpdateInfoPanel()); }

Entity UiUtils::Building::GetCurrentBuilding() { SOWMERE_QUERY(IUiUtils, BuildingGetCurrentBuilding(), Entity()); }
void UiUtils::Building::SetCurrentBuilding(const Entity& e) { SOWMERE_CALL(IUiUtils, BuildingSetCurrentBuilding(e)); }
void UiUtils::Building::EnableBuildingPanel(const Entity& item) {
  SOWMERE_CALL(IUiUtils, BuildingEnableBuildingPanel(item));
}
void UiUtils::Building::UpdateBuildingMenu(const Entity& building) {
  SOWMERE_CALL(IUiUtils, BuildingUpdateBuildingMenu(building));
}
void UiUtils::Building::UpdateBuildingMenuTimer(const Entity& building, const std::shared_ptr<RecipeData>& recipe) {
  // A null recipe is a valid argument here and is passed on as it is.
  SOWMERE_CALL(IUiUtils, BuildingUpdateBuildingMenuTimer(building, recipe));
}

Entity UiUtils::Decoration::GetCurrentDecoration() {
  SOWMERE_QUERY(IUiUtils, DecorationGetCurrentDecoration(), Entity());
}
void UiUtils::Decoration::SetCurrentDecoration(const Entity& e) {
  SOWMERE_CALL(IUiUtils, DecorationSetCurrentDecoration(e));
}
void UiUtils::Decoration::EnableInfoPanel(const Entity& item) {
  SOWMERE_CALL(IUiUtils, DecorationEnableInfoPanel(item));
}
void UiUtils::Decoration::UpdateInfoPanel() { SOWMERE_CALL(IUiUtils, DecorationUpdateInfoPanel()); }

void UiUtils::Order::UpdateOrders(int isTooltipOn, const std::shared_ptr<OrderData>& activeOrder) {
  // The mode number is not range-checked; its meaning is applied by the implementation alone.
  SOWMERE_CALL(IUiUtils, OrderUpdateOrders(isTooltipOn, activeOrder));
}
void UiUtils::Order::UpdateTooltip(const std::shared_ptr<OrderData>& order) {
  SOWMERE_CALL(IUiUtils, OrderUpdateTooltip(order));
}
void UiUtils::Order::UpdateOrderTimer() { SOWMERE_CALL(IUiUtils, OrderUpdateOrderTimer()); }
void UiUtils::Order::UpdateOrderRewarded() { SOWMERE_CALL(IUiUtils, OrderUpdateOrderRewarded()); }
void UiUtils::Order::UpdateOffer() { SOWMERE_CALL(IUiUtils, OrderUpdateOffer()); }

void UiUtils::Shop::UpdateShopList(const std::string& type) { SOWMERE_CALL(IUiUtils, ShopUpdateShopList(type)); }
void UiUtils::Shop::UpdateTabs(const std::string& type) { SOWMERE_CALL(IUiUtils, ShopUpdateTabs(type)); }
void UiUtils::Shop::SetCurrentTab(const std::string& type) { SOWMERE_CALL(IUiUtils, ShopSetCurrentTab(type)); }
// This tab is separate from the catalogue tab, although both answer "none" when nothing is
// registered.
std::string UiUtils::Shop::GetCurrentTab() { SOWMERE_QUERY(IUiUtils, ShopGetCurrentTab(), "none"); }

// --- MenuManagerPort
SOWMERE_PORT_SLOT(MenuManagerPort, IMenuManagerPort)

bool MenuManagerPort::PresentMenu(MenuType type) { SOWMERE_QUERY(IMenuManagerPort, PresentMenu(type), false); }
void MenuManagerPort::Pop() { SOWMERE_CALL(IMenuManagerPort, Pop()); }
void MenuManagerPort::PopToRoot() { SOWMERE_CALL(IMenuManagerPort, PopToRoot()); }
void MenuManagerPort::ShowAdsRewardMenu() { SOWMERE_CALL(IMenuManagerPort, ShowAdsRewardMenu()); }

// --- SessionUtils
namespace {

// The frame's duration call reads the slot without taking a share (two atomic
// counts a frame). An implementation replaced while such a call runs is kept
// here until the outermost call returns, so it stays alive as with a share.
struct SessionCalls {
  // Number of IncreaseDuration calls now running, counting nested ones; 0 means no borrowed
  // pointer is in use.
  int depth = 0;
  // Implementations displaced while depth was above 0. They are only held, never called from here,
  // and the list is emptied when depth returns to 0.
  std::vector<std::shared_ptr<ISessionUtils>> replaced;
};

// constinit makes the compiler reject any initializer that would need to run at start-up, so the
// counter is valid before other statics are constructed. It is not synchronized: session
// registration and duration calls belong on one thread.
constinit SessionCalls runningSessionCalls;

// Out of the call's own path: it runs only after a replacement.
[[gnu::noinline]] void ReleaseReplacedSessions() { runningSessionCalls.replaced.clear(); }

}  // namespace

// Written out instead of using SOWMERE_PORT_SLOT because a plain assignment could destroy the
// object whose IncreaseDuration is still running.
void SessionUtils::SetImplementation(std::shared_ptr<ISessionUtils> implementation) {
  auto& slot = Slot<ISessionUtils>();
  auto& calls = runningSessionCalls;
  // The old object must be parked before the slot is overwritten. Example: A is registered and,
  // inside A's IncreaseDuration, B is set. depth is 1, so A moves to replaced and B takes the
  // slot; A finishes its call, depth falls to 0 and A's share is released. With depth 0 nothing is
  // borrowed and the assignment below may release the old object at once. The test on slot keeps
  // null entries out of the list.
  if (calls.depth > 0 && slot) calls.replaced.push_back(std::move(slot));
  slot = std::move(implementation);
}
std::shared_ptr<ISessionUtils> SessionUtils::implementation() { return Slot<ISessionUtils>(); }

// Null has two causes, no implementation or no record made yet, so callers check the result either
// way. A returned record is shared, so it outlives a later change of implementation.
std::shared_ptr<SessionData> SessionUtils::sessionData() { SOWMERE_QUERY(ISessionUtils, sessionData(), nullptr); }
std::shared_ptr<HarvestData> SessionUtils::harvestData() { SOWMERE_QUERY(ISessionUtils, harvestData(), nullptr); }
void SessionUtils::InitSessionData() { SOWMERE_CALL(ISessionUtils, InitSessionData()); }
int SessionUtils::CalculateBoardSize() { SOWMERE_QUERY(ISessionUtils, CalculateBoardSize(), 0); }
// The neutral size is 1 here but 0 in CalculateBoardSize, each matching its interface default;
// keep the pairs equal when changing either.
int SessionUtils::GetBoardSize() { SOWMERE_QUERY(ISessionUtils, GetBoardSize(), 1); }
float SessionUtils::GetCpmForPlantType(const std::string& id) {
  SOWMERE_QUERY(ISessionUtils, GetCpmForPlantType(id), 0.0f);
}
void SessionUtils::SetEndGameType(const std::string& type) { SOWMERE_CALL(ISessionUtils, SetEndGameType(type)); }
void SessionUtils::IncreaseDuration(float seconds) {
  // Borrowed pointer, valid only because SetImplementation parks a displaced object while depth is
  // above 0. Nothing that could change the slot may come between this read and the increment of
  // depth.
  ISessionUtils* impl = Slot<ISessionUtils>().get();
  // Leaves before depth is touched, so the count stays balanced.
  if (!impl) return;
  auto& calls = runningSessionCalls;
  // Scope guard: the destructor lowers depth on a normal return and also when the implementation
  // throws. A depth left too high would make every later replacement pile up in the list.
  struct Call {
    SessionCalls& calls;
    explicit Call(SessionCalls& c) : calls(c) { ++calls.depth; }
    ~Call() {
      // Only the outermost call releases. With one call nested in another, depth goes 2 to 1 and
      // the list is kept, as the outer object may be in it; then 1 to 0 and it is cleared. depth
      // is lowered first, so a destructor that registers something replaces the slot directly
      // instead of adding to the list being cleared.
      if (--calls.depth == 0 && !calls.replaced.empty()) ReleaseReplacedSessions();
    }
  } call(calls);
  // During this call the slot may come to hold another object or null; impl still points to the
  // one the call began with.
  impl->IncreaseDuration(seconds);
}
void SessionUtils::IncreaseCompletedOrders() { SOWMERE_CALL(ISessionUtils, IncreaseCompletedOrders()); }
void SessionUtils::IncreaseMergeCount() { SOWMERE_CALL(ISessionUtils, IncreaseMergeCount()); }
void SessionUtils::IncreaseLeavesDropped() { SOWMERE_CALL(ISessionUtils, IncreaseLeavesDropped()); }
void SessionUtils::IncreaseLeavesCaught() { SOWMERE_CALL(ISessionUtils, IncreaseLeavesCaught()); }
void SessionUtils::Increasel1LeavesMerged() { SOWMERE_CALL(ISessionUtils, Increasel1LeavesMerged()); }
void SessionUtils::Increasel2LeavesMerged() { SOWMERE_CALL(ISessionUtils, Increasel2LeavesMerged()); }
void SessionUtils::IncreaseTilesBought() { SOWMERE_CALL(ISessionUtils, IncreaseTilesBought()); }
void SessionUtils::IncreaseBoardSize() { SOWMERE_CALL(ISessionUtils, IncreaseBoardSize()); }
void SessionUtils::IncreaseCraft() { SOWMERE_CALL(ISessionUtils, IncreaseCraft()); }
// Amounts are forwarded with their sign and without limits; any clamping is up to the
// implementation.
void SessionUtils::IncreaseGoldSpent(int amount) { SOWMERE_CALL(ISessionUtils, IncreaseGoldSpent(amount)); }
void SessionUtils::IncreaseGoldEarned(int amount) { SOWMERE_CALL(ISessionUtils, IncreaseGoldEarned(amount)); }
void SessionUtils::IncraseXpEarned(int amount) { SOWMERE_CALL(ISessionUtils, IncraseXpEarned(amount)); }
void SessionUtils::InitHarvestData() { SOWMERE_CALL(ISessionUtils, InitHarvestData()); }
void SessionUtils::HarvestItem(const Entity& entity) { SOWMERE_CALL(ISessionUtils, HarvestItem(entity)); }

// --- AnalyticsUtils
SOWMERE_PORT_SLOT(AnalyticsUtils, IAnalyticsUtils)

void AnalyticsUtils::IniitalizeConstantEvents() { SOWMERE_CALL(IAnalyticsUtils, IniitalizeConstantEvents()); }
void AnalyticsUtils::SendUIEvent(const std::string& type, const std::string& screen) {
  SOWMERE_CALL(IAnalyticsUtils, SendUIEvent(type, screen));
}
void AnalyticsUtils::SendStartEvent(const std::string& type) { SOWMERE_CALL(IAnalyticsUtils, SendStartEvent(type)); }
void AnalyticsUtils::SendEndEvent(const std::string& type) { SOWMERE_CALL(IAnalyticsUtils, SendEndEvent(type)); }
void AnalyticsUtils::SendEconEarnEvent(const std::string& type, const std::string& itemId, int itemLevel,
                                       int amount) {
  // The type is sent on as given, even for a "sell" of amount 0; the change of the written type is
  // left to the implementation.
  SOWMERE_CALL(IAnalyticsUtils, SendEconEarnEvent(type, itemId, itemLevel, amount));
}
void AnalyticsUtils::SendEconSpendEvent(const std::string& type, const std::string& itemId, int itemLevel,
                                        int amount) {
  SOWMERE_CALL(IAnalyticsUtils, SendEconSpendEvent(type, itemId, itemLevel, amount));
}
void AnalyticsUtils::SendEconSpendEvent(const std::string& type, int amount) {
  // The overload without an item goes to a virtual with a different name. An implementation that
  // overrides only SendEconSpendEvent inherits an empty body for this one, and the event goes
  // nowhere.
  SOWMERE_CALL(IAnalyticsUtils, SendEconSpendEventWithoutItem(type, amount));
}
void AnalyticsUtils::SendDiscoverEvent(const std::string& itemId, int itemLevel) {
  SOWMERE_CALL(IAnalyticsUtils, SendDiscoverEvent(itemId, itemLevel));
}
void AnalyticsUtils::SendAccelerateEvent(const std::string& itemId, int itemLevel, int currencyAmount,
                                         float ripeness) {
  SOWMERE_CALL(IAnalyticsUtils, SendAccelerateEvent(itemId, itemLevel, currencyAmount, ripeness));
}
void AnalyticsUtils::SendCraftEvent(const std::string& type, int craftedAmount, const std::string& ingredient,
                                    int ingredientAmount) {
  SOWMERE_CALL(IAnalyticsUtils, SendCraftEvent(type, craftedAmount, ingredient, ingredientAmount));
}
// No harvest data is passed, so the implementation has to find it in state of its own.
void AnalyticsUtils::SendHarvestEvent() { SOWMERE_CALL(IAnalyticsUtils, SendHarvestEvent()); }
void AnalyticsUtils::SendNewOrderEvent(int orderId, int rewardGold, uint64_t rewardXp,
                                       const Dictionary<int>& requirementAmounts) {
  // The amounts are passed by reference and not copied here; an implementation that needs them
  // after the call has to copy them.
  SOWMERE_CALL(IAnalyticsUtils, SendNewOrderEvent(orderId, rewardGold, rewardXp, requirementAmounts));
}
void AnalyticsUtils::SendOrderCompleteEvent(int orderId, int rewardGold, uint64_t rewardXp,
                                            const Dictionary<int>& requirementAmounts) {
  SOWMERE_CALL(IAnalyticsUtils, SendOrderCompleteEvent(orderId, rewardGold, rewardXp, requirementAmounts));
}
void AnalyticsUtils::SendDailyChallengeEvent(const std::string& type,
                                             const std::shared_ptr<DailyChallenge>& challenge) {
  SOWMERE_CALL(IAnalyticsUtils, SendDailyChallengeEvent(type, challenge));
}
void AnalyticsUtils::SendTutorialEvent(const std::string& tutorialStep, const std::string& id,
                                       const std::string& type) {
  SOWMERE_CALL(IAnalyticsUtils, SendTutorialEvent(tutorialStep, id, type));
}
void AnalyticsUtils::SendSellEvent(const std::string& itemId, int itemLevel, int amount) {
  SOWMERE_CALL(IAnalyticsUtils, SendSellEvent(itemId, itemLevel, amount));
}

// Uses the IAnalyticsUtils slot, so registering AnalyticsUtils also enables the milestones and
// there is no separate registration. Nothing here limits a milestone to one sending: each call is
// forwarded.
void AttributionEvents::OnLaunch() { SOWMERE_CALL(IAnalyticsUtils, AttributionOnLaunch()); }
void AttributionEvents::OnTutorialComplete() { SOWMERE_CALL(IAnalyticsUtils, AttributionOnTutorialComplete()); }

// --- AnalyticsManagerPort
SOWMERE_PORT_SLOT(AnalyticsManagerPort, IAnalyticsManagerPort)

void AnalyticsManagerPort::LogEvent(const std::string& eventToLog) {
  // Goes through the IAnalyticsManagerPort slot, not the AnalyticsUtils one. The two are
  // registered separately, and an event sent to one is not repeated to the other.
  SOWMERE_CALL(IAnalyticsManagerPort, LogEvent(eventToLog));
}
void AnalyticsManagerPort::LogFromLevelOpen(int level) { SOWMERE_CALL(IAnalyticsManagerPort, LogFromLevelOpen(level)); }
bool AnalyticsManagerPort::isShowBalance() { SOWMERE_QUERY(IAnalyticsManagerPort, isShowBalance(), false); }

// --- AdManagerPort, MediationManagerPort
SOWMERE_PORT_SLOT(AdManagerPort, IAdManagerPort)

void AdManagerPort::Initialize() { SOWMERE_CALL(IAdManagerPort, Initialize()); }
void AdManagerPort::OnNewSession() { SOWMERE_CALL(IAdManagerPort, OnNewSession()); }
void AdManagerPort::PrepareInterstitial() { SOWMERE_CALL(IAdManagerPort, PrepareInterstitial()); }
void AdManagerPort::PrepareRewardedVideo() { SOWMERE_CALL(IAdManagerPort, PrepareRewardedVideo()); }
void AdManagerPort::ShowBanner() { SOWMERE_CALL(IAdManagerPort, ShowBanner()); }
void AdManagerPort::ShowInterstitialFromOrder() { SOWMERE_CALL(IAdManagerPort, ShowInterstitialFromOrder()); }
void AdManagerPort::ShowInterstitialFromStore() { SOWMERE_CALL(IAdManagerPort, ShowInterstitialFromStore()); }
void AdManagerPort::ShowRewardedVideo(std::function<void()> callback) {
  // The callback is moved to the implementation and never run here. With nothing registered it is
  // discarded, so whatever the caller put in it does not happen.
  SOWMERE_CALL(IAdManagerPort, ShowRewardedVideo(std::move(callback)));
}
// Answers false with nothing registered, so a caller that asks first doesn't request a video whose
// callback would be dropped.
bool AdManagerPort::CanShowRewardedVideo() { SOWMERE_QUERY(IAdManagerPort, CanShowRewardedVideo(), false); }

// Only the registration pair belongs to RewardedUiPort; the calls that read this slot are the
// UiUtils::Rewarded members below. Registering an IUiUtils therefore does not enable the boost
// menus.
SOWMERE_PORT_SLOT(RewardedUiPort, IRewardedUiPort)

void UiUtils::Rewarded::ShowRewardedBoostMenu(const std::string& type) {
  SOWMERE_CALL(IRewardedUiPort, ShowRewardedBoostMenu(type));
}
void UiUtils::Rewarded::OnRewardedSeedBoostButtonClicked() {
  SOWMERE_CALL(IRewardedUiPort, OnRewardedSeedBoostButtonClicked());
}
void UiUtils::Rewarded::OnRewardedHarvestBoostButtonClicked() {
  SOWMERE_CALL(IRewardedUiPort, OnRewardedHarvestBoostButtonClicked());
}

// RewardBalancePort and MenuManagerPort both have a ShowAdsRewardMenu, each reading its own slot.
// Neither forwards to the other here.
SOWMERE_PORT_SLOT(RewardBalancePort, IRewardBalancePort)

void RewardBalancePort::ShowAdsRewardMenu() { SOWMERE_CALL(IRewardBalancePort, ShowAdsRewardMenu()); }
void RewardBalancePort::OnWithdraw() { SOWMERE_CALL(IRewardBalancePort, OnWithdraw()); }
bool RewardBalancePort::IsShowBalance() { SOWMERE_QUERY(IRewardBalancePort, IsShowBalance(), false); }
// An empty sentence is the answer when nothing is registered, so text built around it must cope
// with that.
std::string RewardBalancePort::OfferSentence() { SOWMERE_QUERY(IRewardBalancePort, OfferSentence(), std::string()); }
void RewardBalancePort::WatchCashOffer(const Platform::Vector3& from, std::function<void()> onPaid) {
  // onPaid is handed over by move and is dropped without being run when nothing is registered.
  SOWMERE_CALL(IRewardBalancePort, WatchCashOffer(from, std::move(onPaid)));
}

// Independent of the AdManagerPort slot: both ports have a ShowRewardedVideo, and a call to one
// does not pass through the other in these forwarders.
SOWMERE_PORT_SLOT(MediationManagerPort, IMediationManagerPort)

bool MediationManagerPort::IsRewardedReady() { SOWMERE_QUERY(IMediationManagerPort, IsRewardedReady(), false); }
// Readiness is asked afresh on each call and not cached, so an earlier answer says nothing certain
// about a later ShowInterstitial.
bool MediationManagerPort::IsIntersReady() { SOWMERE_QUERY(IMediationManagerPort, IsIntersReady(), false); }
void MediationManagerPort::ShowInterstitial(const std::string& placement) {
  SOWMERE_CALL(IMediationManagerPort, ShowInterstitial(placement));
}
void MediationManagerPort::LoadInterstitial() { SOWMERE_CALL(IMediationManagerPort, LoadInterstitial()); }
void MediationManagerPort::ShowRewardedVideo(std::function<void()> callback) {
  // As with the ad manager, the callback is lost without being run when no mediation
  // implementation is registered.
  SOWMERE_CALL(IMediationManagerPort, ShowRewardedVideo(std::move(callback)));
}

}  // namespace TarvellGames::Sowmere
