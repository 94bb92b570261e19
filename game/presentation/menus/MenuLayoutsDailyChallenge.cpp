/*
 * Builds the daily challenge popup: a timer, the list of wanted plants and one button that
 * completes the challenge. Part of the state arrives through "dailychallenge." paths, while the
 * timer and both prices are handed to the menu as direct references. The button holds an enabled
 * and a disabled version of its price and caption, and bindings choose which of them show.
 */
#include "game/presentation/menus/MenuLayoutsParts.h"

#include "game/presentation/menus/GameMenus.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

void BuildDailyChallenge(GameObject& manager) {
  auto& menu = MenuObject<DailyChallengeMenu>(manager, "DailyChallengeMenu", MenuType::DailyChallenge, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Daily challenge", {950, 1200}, &close);
  // Popup hands the button back through the pointer, so this can only follow that call.
  menu.CloseButton = RefOf(*close);
  auto& sun = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -220}, {180, 180});
  Paint(sun, Color(1, 0.85f, 0.3f, 1));
  menu.AnimatedImage = RefOf(sun);
  // No path is bound to this text; the menu gets the reference to write the time itself.
  menu.timer = Label(Box(panel, "Timer", {0.5f, 1}, {0, -360}, {600, 80}), "Text", "", 48).ref<Text>();
  BoxLabel(panel, "Hint", "Grow these plants. Completing hands them in for the reward.", {0.5f, 1}, {0, -440},
           {860, 70}, 34);
  auto& view = Box(panel, "List", {0.5f, 0.5f}, {0, -60}, {900, 300});
  ScrollList(view, "dailychallenge.list", "ChallengeItem", true, 15);
  // Every plant there: the coloured button to complete; otherwise a grey one that says what is missing.
  auto& sell = MakeButton(panel, "CompleteButton", "", {0.5f, 0}, {0, 150}, {560, 150});
  Bind<Comp::ImageMaterialBinding>(sell.gameObject(), "dailychallenge.button.material");
  menu.sellButton = RefOf(sell.gameObject());
  auto& coin = Box(sell.gameObject(), "Coin", {0, 0.5f}, {60, 0}, {70, 70});
  Paint(coin, kCoin);
  Bind<Comp::ImageMaterialBinding>(coin, "dailychallenge.button.coin.material");
  // This box and PriceDisabled have the same anchor, position and size, so showing both at once
  // would print one price over the other. The two captions below are paired in the same way.
  auto& price = Box(sell.gameObject(), "Price", {0, 0.5f}, {175, 0}, {140, 90});
  menu.priceText = Label(price, "Text", "", 48).ref<Text>();
  auto& priceOff = Box(sell.gameObject(), "PriceDisabled", {0, 0.5f}, {175, 0}, {140, 90});
  menu.priceTextDisabled = Label(priceOff, "Text", "", 48, TextAnchor::MiddleCenter, Color(0.4f, 0.4f, 0.4f, 1)).ref<Text>();
  auto& sellText = BoxOf(BoxLabel(sell.gameObject(), "SellText", "Complete", {1, 0.5f}, {-130, 0}, {240, 90}, 44));
  auto& sellTextOff = BoxOf(BoxLabel(sell.gameObject(), "SellTextDisabled", "Not yet", {1, 0.5f}, {-130, 0},
                                     {240, 90}, 44, Color(0.4f, 0.4f, 0.4f, 1)));
  // Four separate paths drive the two looks, so whoever sets them has to keep each enabled flag
  // opposite to its disabled one.
  Toggle(sell.gameObject(), price, "dailychallenge.button.priceTextEnabled");
  Toggle(sell.gameObject(), priceOff, "dailychallenge.button.priceTextDisabled");
  Toggle(sell.gameObject(), sellText, "dailychallenge.button.sellTextEnabled");
  Toggle(sell.gameObject(), sellTextOff, "dailychallenge.button.sellTextDisabled");
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
