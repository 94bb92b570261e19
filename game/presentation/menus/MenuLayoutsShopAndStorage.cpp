/*
 * Builds the shop and storage popups, both a panel around a vertical scrolling grid whose items
 * come from a named template and a bound list path. The shop adds a tab bar: each tab carries its
 * id and colours, and a UITabNavigation on their parent manages them. The menu components keep
 * references to the list binding and its view.
 */
#include "game/presentation/menus/MenuLayoutsParts.h"

#include "game/presentation/menus/GameMenus.h"
#include "game/presentation/menus/Widgets.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

void BuildShop(GameObject& manager) {
  auto& menu = MenuObject<ShopMenu>(manager, "ShopMenu", MenuType::Shop, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Shop", {1000, 1500}, &close);
  menu.CloseButton = RefOf(*close);
  auto& tabs = Box(panel, "Tabs", {0.5f, 1}, {0, -190}, {940, 120});
  const char* ids[] = {"building", "decoration", "animal"};
  const char* names[] = {"Buildings", "Decorations", "Animals"};
  for (int i = 0; i < 3; ++i) {
    // The tabs stand at x 160, 470 and 780; a step of 310 for a width of 300 leaves gaps of 10.
    // The first is painted in the active colour from the start.
    auto& tab = MakeButton(tabs, ids[i], "", {0, 0.5f}, {160.0f + i * 310.0f, 0}, {300, 110},
                           i == 0 ? kButton : Color(0.8f, 0.75f, 0.65f, 1));
    auto& label = Label(tab.gameObject(), "Label", names[i], 40);
    auto& t = tab.gameObject().AddComponent<UITab>();
    // Ids have to differ, because UITabNavigation ignores a second tab with the same one.
    t.id = ids[i];
    t.background = tab.gameObject().GetComponent<Image>()->ref<Image>();
    t.text = label.ref<Text>();
    t.activeBackgroundColor = kButton;
    t.deactiveBackgroundColor = Color(0.8f, 0.75f, 0.65f, 1);
    t.activeTextColor = kWhite;
    t.deactiveTextColor = kInk;
  }
  // Added after the loop, so the tabs are already below it when its Awake collects them.
  menu.tabNavigation = tabs.AddComponent<UITabNavigation>().ref<UITabNavigation>();
  auto& view = Box(panel, "ScrollView", {0.5f, 0.5f}, {0, -100}, {940, 1150});
  menu.scrollView = ScrollList(view, "shop.popup.list.content", "ShopItem", false, 15, true, {300, 380})
                        .ref<Comp::ListComponentBinding>();
  menu.shopContainer = RefOf(view);
}

void BuildStorage(GameObject& manager) {
  auto& menu = MenuObject<StorageMenu>(manager, "StorageMenu", MenuType::Storage, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Storage", {1000, 1300}, &close);
  menu.CloseButton = RefOf(*close);
  auto& view = Box(panel, "ScrollView", {0.5f, 0.5f}, {0, -60}, {940, 1100});
  menu.scrollView = ScrollList(view, "storage.popup.list.content", "StorageItem", false, 15, true, {240, 260})
                        .ref<Comp::ListComponentBinding>();
  menu.container = RefOf(view);
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
