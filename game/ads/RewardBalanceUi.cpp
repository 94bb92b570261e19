/*
 * Shows the paid-video balance, pops up the cash offer, flies cash sprites to the balance and
 * opens the withdraw page. Calls from the simulation reach the living MenuManagerCash through the
 * port adapter, which looks it up on each call. A watched video runs through Watch: when it pays,
 * the first offer is reported, added to the balance, drawn on the label and sent off as sprites
 * from an idle queue. The queue is filled in Start, so flights need Start to have run. OnDestroy
 * gives back the port and the display callback that Awake set.
 */
#include "game/ads/RewardBalanceUi.h"

#include <cstdio>

#include "game/ads/MediationManager.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"

namespace TarvellGames::Sowmere {

namespace {
// Returned by reference so that Awake and OnDestroy can assign through it. The pointer owns
// nothing and is null while no cash part lives.
MenuManagerCash*& Current() {
  static MenuManagerCash* current = nullptr;
  return current;
}
}  // namespace

// Holds no pointer to the cash part, so a port kept by a caller stays usable after the part is
// destroyed: the menu calls then do nothing.
class RewardBalancePortAdapter : public IRewardBalancePort {
 public:
  void ShowAdsRewardMenu() override {
    if (auto* cash = MenuManagerCash::instance()) cash->ShowAdsRewardMenu();
  }
  void OnWithdraw() override {
    if (auto* cash = MenuManagerCash::instance()) cash->OnWithdraw();
  }
  bool IsShowBalance() override { return MenuManagerCash::IsShowBalance(); }
  std::string OfferSentence() override { return MenuManagerCash::OfferSentence(); }
  void WatchCashOffer(const Platform::Vector3& from, std::function<void()> onPaid) override {
    MenuManagerCash::Watch(from, std::move(onPaid));
  }
};

MenuManagerCash* MenuManagerCash::instance() { return Current(); }

void MenuManagerCash::Awake() {
  Current() = this;
  // Kept as a member so that OnDestroy can tell its own port from one set later.
  port_ = std::make_shared<RewardBalancePortAdapter>();
  RewardBalancePort::SetImplementation(port_);
  balance_ = MediationManager::BalanceUpdated().Subscribe([this](float b) { OnUpdateBalance(b); });
  // The analytics manager shows the balance when the remote switch says so;
  // without a service there is no balance to show.
  AnalyticsManager::SetBalanceDisplay([](bool show) {
    // The callback captures nothing and asks for the instance on each call, since it may be called
    // when the part or its balance panel is gone.
    if (auto* cash = MenuManagerCash::instance())
      if (auto* info = cash->balanceInfo.get()) info->SetActive(show && RewardBalanceClient::Configured());
  });
}

void MenuManagerCash::OnEnable() { ListenToWebView(); }

void MenuManagerCash::ListenToWebView() {
  // OnEnable and Start both come here; an existing subscription is kept, so one page message is
  // handled once.
  if (messages_.active()) return;
  if (auto* view = webView.get())
    messages_ = view->OnMessageReceived.Subscribe(
        [this](Platform::WebView& v, const Platform::WebViewMessage& m) { OnMessageReceived(v, m); });
}

void MenuManagerCash::OnDisable() { messages_.Cancel(); }

void MenuManagerCash::Start() {
  ListenToWebView();  // the view may have been set after this part was enabled
  if (auto* view = webView.get()) {
    view->SetFrame({0, 0, static_cast<float>(Platform::Device::screenWidth()),
                    static_cast<float>(Platform::Device::screenHeight())});
    view->AddUrlScheme(URL_SCHEME);
  }
  // The position is copied once, and flights end at this copy: a target that moves later is not
  // followed.
  if (auto* t = target.get()) targetPosition = t->transform().position();
  PrepareCash();
}

void MenuManagerCash::OnDestroy() {
  messages_.Cancel();
  balance_.Cancel();
  // If another cash part awoke in the meantime, the port and the display callback are its own and
  // must stay, hence both comparisons.
  if (RewardBalancePort::implementation() == port_) RewardBalancePort::SetImplementation(nullptr);
  if (Current() == this) {
    Current() = nullptr;
    AnalyticsManager::SetBalanceDisplay(nullptr);
  }
}

void MenuManagerCash::PrepareCash() {
  for (int i = 0; i < maxCash; ++i) {
    auto* cash = Platform::Templates::Instantiate(animatedCashTemplate, &gameObject());
    if (!cash) {
      Platform::Console::LogError("MenuManager: the cash template \"" + animatedCashTemplate + "\" is missing.");
      // A missing template would fail on every round, so the first failure ends the loop with a
      // single log line.
      return;
    }
    cash->SetActive(false);
    cashesQueue.push_back(cash->ref());
  }
}

bool MenuManagerCash::IsShowBalance() {
  return AnalyticsManagerPort::isShowBalance() && RewardBalanceClient::Configured();
}

std::string MenuManagerCash::OfferSentence() {
  auto* mediation = MediationManager::instance();
  const AdsDataInfo* offer = mediation ? mediation->rewardBalance().FirstOffer() : nullptr;
  // The empty text also serves as the "no offer" answer that ShowAdsRewardMenu tests.
  if (!offer) return "";
  return "Would you like to watch a short video for <b><color=#ff0000ff>" +
         Platform::NumberText::General(offer->reward) + "$</color></b>";
}

void MenuManagerCash::ShowAdsRewardMenu() {
  if (!IsShowBalance()) return;
  // Starting from 0, four calls raise the count to 4 and the fifth opens the offer and resets it.
  // Calls made while the balance is hidden do not count. Without an offer the count stays at 4, so
  // the next call tries again.
  if (adsCount > 3) {
    auto* offerObject = itemAdsRewardMenu.get();
    // No paid placement yet: the offer waits for the next upgrade.
    if (!offerObject || OfferSentence().empty()) return;
    offerObject->SetActive(true);
    if (auto* menu = offerObject->GetComponent<ItemAdsRewardMenu>()) menu->InitText();
    adsCount = 0;
  } else {
    ++adsCount;
  }
}

std::string MenuManagerCash::BalanceText(float balance) {
  char digits[64];
  // 64 characters are enough for any float: the largest has 39 digits before the point, plus sign,
  // point, two decimals and the end mark.
  std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(balance));
  std::string text = digits;
  // Zeros are dropped only behind a point, which also stops the loop: "100.00" becomes "100." and
  // then "100", never "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A tiny negative such as -0.001 prints as "-0.00" and is cut to "-0".
  if (text == "-0") text = "0";
  return text + "$";
}

void MenuManagerCash::OnUpdateBalance(float balance) {
  if (auto* label = balanceText.get()) label->text = BalanceText(balance);
}

// The amount counts sprites, not money, and a fraction rounds up: 2.5 starts three flights, for k
// = 0, 1 and 2. Zero or less starts none.
void MenuManagerCash::AddCash(const Platform::Vector3& position, float amount) {
  for (int k = 0; static_cast<float>(k) < amount; ++k) {
    if (cashesQueue.empty()) continue;  // every sprite is flying: a smaller flight
    Platform::Ref<Platform::GameObject> cash = cashesQueue.front();
    // A flying sprite is out of the queue until it lands, so no second flight can take it.
    cashesQueue.pop_front();
    auto* go = cash.get();
    // A sprite destroyed elsewhere is not put back, so the pool shrinks by one.
    if (!go) continue;
    go->SetActive(true);
    go->transform().setPosition(
        {position.x + Platform::Random::Range(-spread, spread), position.y, position.z});
    const float duration = Platform::Random::Range(minAnimDuration, maxAnimDuration);
    Platform::Tweens::Move(*go, targetPosition, duration).SetEase(easeType).OnComplete([this, cash] {
      if (auto* arrived = cash.get()) {
        arrived->SetActive(false);
        cashesQueue.push_back(cash);
      }
    });
  }
}

std::string MenuManagerCash::Base64Encode(const std::string& plainText) {
  return RewardBalanceClient::Base64Encode(plainText);
}

void MenuManagerCash::OnWithdraw() {
  auto url = RewardBalanceClient::WithdrawUrl();
  if (!url) {
    Platform::Console::LogWarning("MenuManager: no reward-balance service is set; no withdraw page.");
    return;
  }
  // The address carries the device id, so only the masked form is logged while the page loads the
  // full one.
  Platform::Console::Log(RewardBalanceClient::Masked(*url));
  auto* view = webView.get();
  if (!view) return;
  view->Load(*url);
  view->Show(true, Platform::WebViewEdge::Right, WEB_VIEW_SECONDS);
}

void MenuManagerCash::OnMessageReceived(Platform::WebView& view, const Platform::WebViewMessage& message) {
  if (message.path == "close") view.Hide(true, Platform::WebViewEdge::Left, WEB_VIEW_SECONDS);
}

void MenuManagerCash::Watch(const Platform::Vector3& from, std::function<void()> onPaid) {
  // Logged before the manager is looked up, so the click counts even when no video can follow.
  AnalyticsManagerPort::LogEvent("CLICK_REWARD_BUTTON_MONEY");
  auto* mediation = MediationManager::instance();
  if (!mediation) return;
  mediation->ShowRewardedVideo([from, onPaid = std::move(onPaid)] {
    // The payout comes later than the click, so the manager and its first offer are looked up
    // afresh instead of being captured.
    auto* m = MediationManager::instance();
    if (!m) return;
    auto& balance = m->rewardBalance();
    const AdsDataInfo* offer = balance.FirstOffer();
    if (!offer) {
      Platform::Console::LogError("MenuManager: the reward list is empty; the watched video credits nothing.");
      if (onPaid) onPaid();
      return;
    }
    // FirstOffer points into the client's list; the copy stays valid whatever the calls below do
    // to that list.
    const AdsDataInfo paid = *offer;
    m->SendCallback(paid.placement_key, static_cast<double>(paid.reward));
    // The balance rises at once, without waiting for a reply: 1.5 with a reward of 0.25 shows as
    // "1.75$". This happens even when no cash part is there to draw it.
    balance.currentBalance += paid.reward;
    if (auto* cash = MenuManagerCash::instance()) {
      cash->OnUpdateBalance(balance.currentBalance);
      cash->AddCash(from, static_cast<float>(REWARD_CASH_SPRITES));
    }
    if (onPaid) onPaid();
  });
  mediation->SendAdsInfo();
}

// --- the offer over the HUD

void ItemAdsRewardMenu::Start() {
  if (auto* b = closeButton.get()) close_ = b->onClick.Subscribe([this] { OnClose(); });
  if (auto* b = watchButton.get()) watch_ = b->onClick.Subscribe([this] { OnWatchAds(); });
}

void ItemAdsRewardMenu::OnDestroy() {
  close_.Cancel();
  watch_.Cancel();
}

void ItemAdsRewardMenu::InitText() {
  if (auto* t = adsText.get()) t->text = MenuManagerCash::OfferSentence();
}

void ItemAdsRewardMenu::OnWatchAds() {
  // The menu may be destroyed while the video plays, so the callback holds a reference it can
  // test, not the raw pointer.
  MenuManagerCash::Watch(transform().position(), [self = ref<ItemAdsRewardMenu>()] {
    if (auto* menu = self.get()) menu->OnClose();
  });
}

// Only hides the object; the button subscriptions last until OnDestroy, so the offer can be shown
// again.
void ItemAdsRewardMenu::OnClose() { gameObject().SetActive(false); }

}  // namespace TarvellGames::Sowmere
