/*
 * Builds the popups for a single item, such as a plant, animal pen, building or decoration, along
 * with the discovery and custom message popups. Each builder follows one pattern: create the menu
 * object, let Popup make the panel and its close button, fill the panel with widgets bound to
 * context paths, and store the buttons the menu needs as references. What is shown later is
 * decided by the values at those paths, so a path renamed here must also be renamed where it is
 * set.
 */
#include "game/presentation/menus/MenuLayoutsParts.h"

#include <string>

#include "game/presentation/menus/ItemPopups.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

namespace {

// A label bound to a path, in a box of the panel.
Text& BoundLabel(GameObject& panel, const std::string& name, const std::string& path, Vector2 anchor, Vector2 pos,
                 Vector2 size, int fontSize) {
  // The text sits in a child of the box and carries the binding, so the box keeps its place and
  // size whatever the text becomes.
  auto& t = Label(Box(panel, name, anchor, pos, size), "Text", "", fontSize);
  Bind<Comp::TextBinding>(t.gameObject(), path);
  return t;
}

// Like BoundLabel, but the image and its binding sit on the box itself. The white tint leaves the
// colours of the bound picture unchanged.
GameObject& BoundImage(GameObject& panel, const std::string& name, const std::string& path, Vector2 anchor,
                       Vector2 pos, Vector2 size) {
  auto& go = Box(panel, name, anchor, pos, size);
  Paint(go, kWhite);
  Bind<Comp::ImageBinding>(go, path);
  return go;
}

// One panel serves several kinds of item: optional parts get a container with its own toggle, and
// hiding a container hides everything in it.
void BuildItemInfo(GameObject& manager) {
  auto& menu = MenuObject<ItemInfoMenu>(manager, "ItemInfoMenu", MenuType::ItemInfo, true);
  Button* close = nullptr;
  // The size comes to 900 by 1137. The title is empty here because its text comes from the bound
  // path.
  auto& panel = Popup(menu.gameObject(), "", {600 * 1.5f, 758 * 1.5f}, &close, "itemInfoPanel.title");
  menu.CloseButton = RefOf(*close);
  auto& single = BoundImage(panel, "Image", "itemInfoPanel.plantImage", {0.5f, 1}, {0, -300}, {280, 280});
  Toggle(panel, single, "itemInfoPanel.imageContainer.single");
  // Shares its anchor and position with the single picture above, so only one of the "single" and
  // "multiple" paths should be true at a time.
  auto& levels = Box(panel, "CropLevels", {0.5f, 1}, {0, -300}, {840, 160});
  ScrollList(levels, "itemInfoPanel.cropLevels.content", "CropLevelItem", true, 6);
  Toggle(panel, levels, "itemInfoPanel.imageContainer.multiple");
  BoundLabel(panel, "FruitInfo", "itemInfoPanel.fruitInfo", {0.5f, 1}, {0, -490}, {800, 70}, 44);
  BoundLabel(panel, "YieldInfo", "itemInfoPanel.yieldInfo", {0.5f, 1}, {0, -570}, {800, 70}, 40);
  auto& harvest = Box(panel, "HarvestInfo", {0.5f, 1}, {0, -670}, {800, 110});
  BoundLabel(harvest, "Text", "itemInfoPanel.harvestInfo", {0.5f, 0.5f}, {0, 0}, {800, 110}, 40);
  Toggle(panel, harvest, "itemInfoPanel.harvestInfoContainer");
  auto& timer = Box(panel, "Timer", {0.5f, 1}, {0, -780}, {400, 80});
  BoundLabel(timer, "Text", "itemInfoPanel.timer", {0.5f, 0.5f}, {0, 0}, {400, 80}, 48);
  Toggle(panel, timer, "itemInfoPanel.timerContainer");
  auto& sell = MakeButton(panel, "SellButton", "", {0.5f, 0}, {-200, 100}, {360, 120});
  BoundLabel(sell.gameObject(), "Label", "itemInfoPanel.sellText", {0.5f, 0.5f}, {0, 15}, {340, 60}, 40);
  auto& reward = Box(sell.gameObject(), "Reward", {0.5f, 0}, {0, 25}, {340, 50});
  BoundLabel(reward, "Text", "itemInfoPanel.reward", {0.5f, 0.5f}, {0, 0}, {340, 50}, 34);
  // The reward is a child of the sell button, so it shows only when both this path and the
  // button's own are true. With the reward off, the button still shows its label.
  Toggle(panel, reward, "itemInfoPanel.rewardInfo");
  Toggle(panel, sell.gameObject(), "itemInfoPanel.sellButtonContainer");
  menu.SellButton = RefOf(sell);
  // Centred 400 apart from the sell button and 360 wide like it, which leaves a gap of 40 between
  // the two.
  auto& speed = MakeButton(panel, "AccelerateButton", "Grow now", {0.5f, 0}, {200, 100}, {360, 120},
                           Color(0.4f, 0.7f, 0.95f, 1));
  Toggle(panel, speed.gameObject(), "itemInfoPanel.accelerateButtonContainer");
  menu.AccelerateButton = RefOf(speed);
}

// The sell button and the food meter have no toggle and stay in every state of the pen; the
// product, timer, feed and speed-up parts come and go by their paths.
void BuildAnimalInfo(GameObject& manager) {
  auto& menu = MenuObject<AnimalInfoMenu>(manager, "AnimalInfoMenu", MenuType::AnimalInfo, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {900, 1300}, &close, "animalInfoPanel.title");
  menu.CloseButton = RefOf(*close);
  BoundImage(panel, "Image", "animalInfoPanel.image", {0.5f, 1}, {0, -280}, {240, 240});
  // "Harvestable" (or "Under Construction") over the picture's foot.
  auto& harvestable = Box(panel, "Harvestable", {0.5f, 1}, {0, -430}, {500, 60});
  Paint(harvestable, kReady);
  BoundLabel(harvestable, "Text", "animalInfoPanel.harvestableText.text", {0.5f, 0.5f}, {0, 0}, {490, 56}, 38);
  Toggle(panel, harvestable, "animalInfoPanel.harvestableText.active");
  BoundLabel(panel, "Info", "animalInfoPanel.infotext", {0.5f, 1}, {0, -510}, {820, 80}, 38);
  // What the pen makes and how many are waiting.
  auto& product = Box(panel, "ProductInfo", {0.5f, 1}, {0, -640}, {820, 170});
  BoundLabel(product, "Yield", "animalInfoPanel.yieldInfo", {0.5f, 1}, {0, -35}, {820, 66}, 36);
  // Picture and amount live inside ProductInfo, so its one toggle below removes them together with
  // the yield text.
  Picture(product, "ProductImage", "animalInfoPanel.productTypeImage", {0.5f, 0}, {-90, 50}, {80, 80});
  BoundLabel(product, "Products", "animalInfoPanel.productAmountText", {0.5f, 0}, {60, 50}, {200, 70}, 40);
  Toggle(panel, product, "animalInfoPanel.productinfo.active");
  auto& timer = Box(panel, "Timer", {0.5f, 1}, {0, -770}, {400, 70});
  BoundLabel(timer, "Text", "animalInfoPanel.produceTimeLeftText", {0.5f, 0.5f}, {0, 0}, {400, 70}, 42);
  Toggle(panel, timer, "animalInfoPanel.timerContainer");
  // How much feed is left.
  auto& meter = Box(panel, "FoodMeter", {0.5f, 1}, {0, -850}, {620, 60});
  Picture(meter, "FoodImage", "animalInfoPanel.foodTypeImage", {0, 0.5f}, {30, 0}, {56, 56});
  ProgressBar(meter, "Meter", "animalInfoPanel.foodMeter", {1, 0.5f}, {-270, 0}, {530, 36});
  // Feeding: the feed's picture and its cost.
  auto& feed = MakeButton(panel, "FeedButton", "", {0.5f, 0}, {0, 250}, {480, 130}, kReady);
  BoxLabel(feed.gameObject(), "Label", "Feed", {0, 0.5f}, {95, 0}, {170, 100}, 44);
  // Reads the same path as the picture beside the meter, so the two cannot show different feeds.
  Picture(feed.gameObject(), "FoodImage", "animalInfoPanel.foodTypeImage", {0.5f, 0.5f}, {40, 0}, {80, 80});
  BoundLabel(feed.gameObject(), "Cost", "animalInfoPanel.foodCostText", {1, 0.5f}, {-75, 0}, {130, 100}, 44);
  Toggle(panel, feed.gameObject(), "animalInfoPanel.feedButtonContainer");
  menu.FeedButton = RefOf(feed);
  auto& sell = MakeButton(panel, "SellButton", "", {0.5f, 0}, {-200, 100}, {360, 120});
  BoxLabel(sell.gameObject(), "Label", "Sell", {0, 0.5f}, {80, 0}, {140, 90}, 40);
  Paint(Box(sell.gameObject(), "Coin", {0.5f, 0.5f}, {30, 0}, {50, 50}), kCoin);
  BoundLabel(sell.gameObject(), "Reward", "animalInfoPanel.reward", {1, 0.5f}, {-60, 0}, {110, 90}, 40);
  menu.SellButton = RefOf(sell);
  auto& speed = MakeButton(panel, "AccelerateButton", "Speed up", {0.5f, 0}, {200, 100}, {360, 120}, kWatch);
  Toggle(panel, speed.gameObject(), "animalInfoPanel.accelerateButtonContainer");
  menu.AccelerateButton = RefOf(speed);
}

// Two views share the panel, construction and recipes, and one state value picks between them. The
// sell and speed-up buttons belong to neither view: sell stays in both states, and speed-up
// follows its own path.
void BuildBuilding(GameObject& manager) {
  auto& menu = MenuObject<BuildingMenu>(manager, "BuildingMenu", MenuType::Building, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {950, 1400}, &close, "building.popup.title");
  menu.CloseButton = RefOf(*close);
  // The panel is as tall as its state needs: construction, a few recipes or many.
  Bind<Comp::CustomBuildingMenuSizeBinding>(panel, "building.popup.panelSize");
  // Under construction: its picture, the time left and the progress.
  auto& construction = Box(panel, "Construction", {0.5f, 1}, {0, -440}, {880, 600});
  BoundImage(construction, "Image", "building.popup.image", {0.5f, 1}, {0, -150}, {260, 260});
  BoxLabel(construction, "Caption", "Under construction", {0.5f, 1}, {0, -330}, {800, 70}, 44);
  BoundLabel(construction, "Timer", "building.popup.timer", {0.5f, 1}, {0, -410}, {400, 70}, 44);
  ProgressBar(construction, "Progress", "building.popup.timerProgress", {0.5f, 1}, {0, -490}, {600, 40});
  // Built: its recipes, in a list from under the title to above the buttons.
  auto& view = Box(panel, "Recipes", {0.5f, 0.5f}, {0, 0}, {880, 0});
  auto& vrt = RectTransform::Of(view);
  // The anchors span the full height of the panel, so the list follows whatever height the size
  // binding gives it. With stretched anchors the size delta is added to the parent's height: a
  // panel of 1400 gives a list of 1400 - 340 = 1060. Across, both anchors sit at the middle, so
  // 880 is the plain width.
  vrt.setAnchors({0.5f, 0}, {0.5f, 1});
  vrt.setSizeDelta({880, -340});
  vrt.setAnchoredPosition({0, 0});
  // The menu keeps the list's binding component as well, so it can reach the list directly and not
  // only through the path.
  menu.listScrollView =
      ScrollList(view, "building.popup.list", "RecipeItem", false, 12).ref<Comp::ListComponentBinding>();
  // The names "construction" and "ready" are matched against the value at the path, so they must
  // stay equal to what is written there.
  States(panel, "building.popup.state", {{"construction", {&construction}}, {"ready", {&view}}});
  auto& sell = MakeButton(panel, "SellButton", "", {0.5f, 0}, {-200, 90}, {360, 120});
  BoxLabel(sell.gameObject(), "Label", "Sell", {0, 0.5f}, {80, 0}, {140, 90}, 40);
  Paint(Box(sell.gameObject(), "Coin", {0.5f, 0.5f}, {30, 0}, {50, 50}), kCoin);
  // This path and the speed-up toggle's start with "building." and not "building.popup." like the
  // others, so they have to be set separately from the popup's own values.
  BoundLabel(sell.gameObject(), "Reward", "building.reward", {1, 0.5f}, {-60, 0}, {110, 90}, 40);
  menu.SellButton = RefOf(sell);
  auto& speed = MakeButton(panel, "AccelerateButton", "Speed up", {0.5f, 0}, {200, 90}, {360, 120}, kWatch);
  Toggle(panel, speed.gameObject(), "building.accelerateButtonContainer");
  menu.AccelerateButton = RefOf(speed);
}

// The sell button has no fixed caption: its whole label comes from the reward path.
void BuildDecoration(GameObject& manager) {
  auto& menu = MenuObject<DecorationInfoMenu>(manager, "DecorationInfoMenu", MenuType::DecorationInfo, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {900, 1000}, &close, "decoration.popup.title");
  menu.CloseButton = RefOf(*close);
  BoundImage(panel, "Image", "decoration.popup.image", {0.5f, 1}, {0, -300}, {280, 280});
  BoundLabel(panel, "Info", "decoration.popup.infotext", {0.5f, 1}, {0, -520}, {820, 120}, 40);
  auto& sell = MakeButton(panel, "SellButton", "", {0.5f, 0}, {0, 100}, {400, 120});
  BoundLabel(sell.gameObject(), "Label", "decoration.popup.reward", {0.5f, 0.5f}, {0, 0}, {380, 100}, 40);
  menu.SellButton = RefOf(sell);
}

void BuildItemDiscovered(GameObject& manager) {
  auto& menu = MenuObject<ItemDiscoveredMenu>(manager, "ItemDiscoveredMenu", MenuType::ItemDiscovered, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "New item!", {900, 1000}, &close);
  menu.CloseButton = RefOf(*close);
  // Made before the picture at the same position, so it is drawn behind it. Being 360 wide against
  // 260, it shows around the picture's edges.
  auto& glow = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -340}, {360, 360});
  Paint(glow, Color(1, 0.9f, 0.5f, 0.6f));
  menu.AnimatedImage = RefOf(glow);
  BoundImage(panel, "Image", "itemdiscovered.image", {0.5f, 1}, {0, -340}, {260, 260});
  BoundLabel(panel, "Text", "itemdiscovered.text", {0.5f, 1}, {0, -600}, {820, 100}, 48);
  // This text and the OK button's label are not bound; the menu receives references to both and
  // can change them. "COOL" is only the starting caption.
  menu.adsText = Label(Box(panel, "Ads", {0.5f, 0}, {0, 260}, {820, 70}), "Text", "", 34).ref<Text>();
  auto& ok = MakeButton(panel, "OkButton", "", {0.5f, 0}, {0, 120}, {420, 130});
  menu.watchText = Label(ok.gameObject(), "Label", "COOL", 48).ref<Text>();
  menu.OkButton = RefOf(ok);
}

// A general message popup: title, text, captions, button actions and even the close button's
// visibility all come from context paths, so one menu can serve many messages.
void BuildCustomPopup(GameObject& manager) {
  auto& menu = MenuObject<CustomPopupMenu>(manager, "CustomPopupMenu", MenuType::CustomPopup, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {900, 700}, &close, "custompopup.title");
  menu.CloseButton = RefOf(*close);
  // With the close button hidden, the numbered buttons are the ones left in the panel, so at least
  // one of them should be active then.
  Toggle(panel, close->gameObject(), "custompopup.closebutton.active");
  auto& text = BoundLabel(panel, "Text", "custompopup.text", {0.5f, 0.5f}, {0, 40}, {820, 260}, 44);
  // The lower limit for best-fit text, which lets a long message shrink below 44 but not past 20.
  text.resizeTextMinSize = 20;
  // Counts from 1 because the number becomes part of the paths, as in "custompopup.button1.text"
  // and "custompopup.button2.text". Button 1 goes to the left at -210 and button 2 to the right at
  // 210; at 380 wide they stand 40 apart.
  for (int i = 1; i <= 2; ++i) {
    const std::string key = "custompopup.button" + std::to_string(i);
    auto& b = MakeButton(panel, "Button" + std::to_string(i), "", {0.5f, 0}, {i == 1 ? -210.0f : 210.0f, 100},
                         {380, 120}, i == 1 ? Color(0.8f, 0.75f, 0.65f, 1) : kButton);
    auto& label = Label(b.gameObject(), "Label", "", 40);
    Bind<Comp::TextBinding>(label.gameObject(), key + ".text");
    // The action is taken from the context, which is why no reference to these buttons is stored
    // in the menu.
    Bind<Comp::ButtonListenerBinding>(b.gameObject(), key + ".listener");
    Toggle(panel, b.gameObject(), key + ".active");
  }
}

}  // namespace

// The order of the calls is the order of drawing: later menus lie over earlier ones, so the custom
// popup can appear above an item's popup.
void BuildItemPopups(GameObject& manager) {
  BuildItemInfo(manager);
  BuildAnimalInfo(manager);
  BuildBuilding(manager);
  BuildDecoration(manager);
  BuildItemDiscovered(manager);
  BuildCustomPopup(manager);
  BuildShareScreenshot(manager);
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
