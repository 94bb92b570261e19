/*
 * Builds the ads' screens in code and wires their widgets into the menu components that drive
 * them. Build registers the cash sprite template first, then adds the boost menu and the cash
 * parts as children of the menu manager's object. Texts, images and the button action of the boost
 * menu come through binding keys, while the cash parts are reached through references stored in
 * MenuManagerCash and ItemAdsRewardMenu. Both menus start switched off.
 */
#include "game/ads/AdsLayouts.h"

#include <string>

#include "game/ads/RewardBalanceUi.h"
#include "game/ads/RewardedBoosts.h"
#include "game/presentation/binding/Components.h"
#include "game/presentation/menus/LayoutKit.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/WebView.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::AdsLayouts {

using namespace Platform;
using namespace Platform::UI;
namespace Comp = DataBinding::Components;

namespace {

using namespace LayoutKit;

const Color kCash(0.3f, 0.7f, 0.3f, 1.0f);

// The ads' labels sit flush with their parent.
Text& Label(GameObject& parent, const std::string& name, const std::string& text, int size) {
  return LayoutKit::Label(parent, name, text, size, TextAnchor::MiddleCenter, kInk, 0.0f);
}

Button& MakeButton(GameObject& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos,
                   Vector2 size) {
  return LayoutKit::MakeButton(parent, name, text, anchor, pos, size, kButton, 0.0f);
}

// Shared frame of both menus: a dim layer over the whole parent, then a centred panel with a close
// button at its top right corner. The button goes back through the out parameter because each menu
// stores it in a field of its own.
GameObject& Panel(GameObject& parent, Vector2 size, Button** close) {
  Paint(Fill(parent, "Dim"), kDim);
  auto& panel = Box(parent, "Panel", {0.5f, 0.5f}, {0, 0}, size);
  Paint(panel, kPanel);
  *close = &MakeButton(panel, "CloseButton", "X", {1, 1}, {-60, -60}, {90, 90});
  return panel;
}

void BuildRewardedBoost(GameObject& manager) {
  auto& go = Fill(manager, "RewardedBoostMenu");
  // Off before the menu component and its widgets are added, so the half-built screen is not on
  // display.
  go.SetActive(false);
  auto& menu = go.AddComponent<RewardedBoostMenu>();
  menu._type = MenuType::RewardedBoost;
  menu._isOverlay = true;
  Button* close = nullptr;
  auto& panel = Panel(go, {900, 1100}, &close);
  menu.CloseButton = close->ref<Button>();
  Bind<Comp::TextBinding>(Label(Box(panel, "Title", {0.5f, 1}, {0, -70}, {700, 100}), "Text", "", 60).gameObject(),
                          "rewardedboost.rewarded.title");
  // Made before the two pictures and at the same height, 330 below the panel's top, so it forms
  // their backdrop. The pictures are 220 wide and placed at -200 and 200, which leaves a gap of
  // 400 - 220 = 180 between them.
  auto& spin = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -330}, {380, 380});
  Paint(spin, Color(1, 0.9f, 0.5f, 0.6f));
  menu.AnimatedImage = spin.ref();
  auto& from = Box(panel, "From", {0.5f, 1}, {-200, -330}, {220, 220});
  Paint(from, Color::white());
  Bind<Comp::ImageBinding>(from, "rewardedboost.rewarded.from.image");
  auto& to = Box(panel, "To", {0.5f, 1}, {200, -330}, {220, 220});
  Paint(to, Color::white());
  Bind<Comp::ImageBinding>(to, "rewardedboost.rewarded.to.image");
  auto& description = Fill(Box(panel, "Description", {0.5f, 1}, {0, -650}, {820, 300}), "Text");
  auto& rich = description.AddComponent<RichText>();
  rich.fontSize = 40;
  rich.color = kInk;
  rich.raycastTarget = false;
  Bind<Comp::RichTextBinding>(description, "rewardedboost.rewarded.description");
  // The caption is left empty here; the visible text is the bound label added to the button on the
  // next line.
  auto& ok = MakeButton(panel, "OkButton", "", {0.5f, 0}, {0, 120}, {420, 130});
  Bind<Comp::TextBinding>(Label(ok.gameObject(), "Label", "", 48).gameObject(), "rewardedboost.rewarded.button.text");
  Bind<Comp::ButtonListenerBinding>(ok.gameObject(), "rewardedboost.rewarded.button.listener");
  menu.OkButton = ok.ref<Button>();
}

void BuildCash(GameObject& manager) {
  // Sits on the manager's own object, not on a child, and collects the references to everything
  // built below.
  auto& cash = manager.AddComponent<MenuManagerCash>();

  auto& info = Box(manager, "BalanceInfo", {0, 1}, {200, -220}, {300, 90});
  Paint(info, Color(1, 1, 1, 0.85f));
  cash.balanceText = Label(info, "BalanceText", "0$", 48).ref<Text>();
  cash.balanceInfo = info.ref();
  cash.target = info.ref();
  // Read once, at build time; this function does not follow later changes of the setting.
  info.SetActive(MenuManagerCash::IsShowBalance());

  auto& offer = Fill(manager, "ItemAdsRewardMenu");
  offer.SetActive(false);
  auto& offerMenu = offer.AddComponent<ItemAdsRewardMenu>();
  Button* close = nullptr;
  auto& panel = Panel(offer, {900, 700}, &close);
  offerMenu.closeButton = close->ref<Button>();
  auto& sentence = Fill(Box(panel, "AdsText", {0.5f, 0.5f}, {0, 80}, {820, 260}), "Text").AddComponent<RichText>();
  sentence.fontSize = 44;
  sentence.color = kInk;
  sentence.raycastTarget = false;
  offerMenu.adsText = sentence.ref<RichText>();
  offerMenu.watchButton = MakeButton(panel, "WatchButton", "WATCH", {0.5f, 0}, {0, 120}, {420, 130}).ref<Button>();
  // Keeps the menu's object rather than its component, so the holder can switch the whole screen
  // on and off.
  cash.itemAdsRewardMenu = offer.ref();

  auto& web = Fill(manager, "WebView");
  cash.webView = web.AddComponent<WebView>().ref<WebView>();
}

}  // namespace

void RegisterTemplates() {
  // The builder is only stored here under its name; it shapes whatever object it is later given
  // into a 60 by 60 sprite on the UI layer.
  Templates::Register("AnimatedCash", [](GameObject& go) {
    go.setLayer(LayerMask::NameToLayer("UI"));
    RectTransform::Of(go).setSizeDelta({60, 60});
    Paint(go, kCash);
  });
}

void Build(GameObject& manager) {
  RegisterTemplates();
  BuildRewardedBoost(manager);
  BuildCash(manager);
}

}  // namespace TarvellGames::Sowmere::AdsLayouts
