#pragma once
// The reward balance on screen: the balance label, the cash offer that pops up
// on every fifth upgrade, the cash sprites that fly to the balance, and the
// withdraw page in the web view. MenuManagerCash is the menu manager's cash
// part and lives on its object; it serves RewardBalancePort while it lives.
//
// The balance and its offers show only while the remote switch is on and a
// reward-balance service is set; an offer needs a paid placement in the
// service's list, and hides while there is none.
#include <deque>
#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Tween.h"
#include "platform/ui/WebView.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

class MenuManagerCash : public Platform::Component {
 public:
  static constexpr const char* URL_SCHEME = "ascheme";
  static constexpr float WEB_VIEW_SECONDS = 0.4f;
  static constexpr int REWARD_CASH_SPRITES = 10;

  static MenuManagerCash* instance();

  Platform::Ref<Platform::WebView> webView;
  Platform::Ref<Platform::UI::Text> balanceText;
  Platform::Ref<Platform::GameObject> balanceInfo;
  std::string animatedCashTemplate = "AnimatedCash";
  Platform::Ref<Platform::GameObject> target;
  Platform::Ref<Platform::GameObject> itemAdsRewardMenu;
  int maxCash = 10;
  float minAnimDuration = 0.5f;
  float maxAnimDuration = 1.0f;
  float spread = 0.5f;
  Platform::Ease easeType = Platform::Ease::InOutQuad;
  int adsCount = 0;
  Platform::Vector3 targetPosition{};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  // After an upgrade that reaches no new level.
  void ShowAdsRewardMenu();
  void OnUpdateBalance(float balance);
  void AddCash(const Platform::Vector3& position, float amount);
  void OnWithdraw();
  void OnMessageReceived(Platform::WebView& view, const Platform::WebViewMessage& message);

  // "2.5$", "2$", "0.12$": two decimals (exact halves to even), trailing zeros dropped.
  static std::string BalanceText(float balance);
  static std::string Base64Encode(const std::string& plainText);
  // The balance and its offers show (the remote switch and a service address).
  static bool IsShowBalance();
  // "Would you like to watch a short video for <b>...$</b>", or "" without an offer.
  static std::string OfferSentence();
  // The watch steps: the video, and when it pays, the credit, the balance, ten
  // sprites from `from`, then onPaid.
  static void Watch(const Platform::Vector3& from, std::function<void()> onPaid);

  size_t idleCash() const { return cashesQueue.size(); }

 private:
  void PrepareCash();
  void ListenToWebView();
  std::deque<Platform::Ref<Platform::GameObject>> cashesQueue;
  Platform::Subscription messages_;
  Platform::Subscription balance_;
  std::shared_ptr<class RewardBalancePortAdapter> port_;
};

// The cash offer over the HUD: shown by activating its object.
class ItemAdsRewardMenu : public Platform::Component {
 public:
  Platform::Ref<Platform::UI::RichText> adsText;
  Platform::Ref<Platform::UI::Button> closeButton, watchButton;

  void Start() override;
  void OnDestroy() override;
  void InitText();
  void OnWatchAds();
  void OnClose();

 private:
  Platform::Subscription close_, watch_;
};

}  // namespace TarvellGames::Sowmere
