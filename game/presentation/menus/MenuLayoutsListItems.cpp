/*
 * Fills in the item templates for the lists: each builder takes an object, gives it a common base
 * through ItemBase and then adds pictures, texts and state-dependent parts below it. The binding
 * paths carry no screen prefix ("price", "image"), unlike those of the screens. Parts that exclude
 * each other share one place, and a States or Toggle binding picks which of them is shown. Such
 * parts are switched off by hand first, so they don't cover each other before a value arrives.
 */
#include "game/presentation/menus/MenuLayoutsParts.h"

#include <string>

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

namespace {

// The size is set twice: sizeDelta shapes the rect itself, and the LayoutElement tells a row or
// column layout how much room to give it. Keep both in step.
void ItemBase(GameObject& item, Vector2 size, const Color& color) {
  item.setLayer(LayerMask::NameToLayer("UI"));
  RectTransform::Of(item).setSizeDelta(size);
  auto& le = item.AddComponent<LayoutElement>();
  le.preferredWidth = size.x;
  le.preferredHeight = size.y;
  Paint(item, color);
  item.AddComponent<Button>();
  // RecipeItem fetches this component again and uses it without a null check, so ItemBase has to
  // run before the rest of a builder.
  item.AddComponent<Comp::ListItemButton>();
}

}  // namespace

void CatalogueItem(GameObject& item) {
  ItemBase(item, {190, 230}, kWhite);
  auto& image = Box(item, "Image", {0.5f, 1}, {0, -80}, {140, 140});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  // Sprite and tint come from separate paths, so an item can be recoloured without changing its
  // picture.
  Bind<Comp::ImageColorBinding>(image, "image.color");
  // Bought: the price; not yet open: "locked" and the level that opens it.
  auto& price = Box(item, "Price", {0.5f, 0}, {0, 35}, {180, 50});
  Bind<Comp::TextBinding>(Label(price, "Text", "", 36).gameObject(), "price");
  auto& locked = Box(item, "Locked", {0.5f, 0}, {0, 35}, {180, 56});
  Bind<Comp::TextBinding>(Label(Box(locked, "Desc", {0, 0.5f}, {50, 0}, {96, 50}), "Text", "", 26).gameObject(), "desc");
  auto& level = Box(locked, "Level", {1, 0.5f}, {-42, 0}, {80, 50});
  Paint(level, Color(0.95f, 0.8f, 0.25f, 1));
  Label(Box(level, "Caption", {0, 0.5f}, {20, 0}, {38, 44}), "Text", "Lv", 22, TextAnchor::MiddleCenter, kInk, 1);
  Bind<Comp::TextBinding>(Label(Box(level, "Value", {1, 0.5f}, {-21, 0}, {42, 44}), "Text", "", 30).gameObject(),
                          "unlockLevel");
  // Price and lock box stand at the same spot, so one starts hidden until the binding applies a
  // state.
  locked.SetActive(false);
  // States pools the objects of all entries and hides those a state doesn't name: "locked" shows
  // the lock box and hides the price, "unlocked" does the reverse.
  States(item, "state", {{"unlocked", {&price}}, {"locked", {&locked}}});
  // A crop the player's level has not opened cannot be bought from here.
  Bind<Comp::ButtonStateBinding>(item, "state").buttonStates = {{"locked", {}, {}, false}, {"unlocked", {}, {}, true}};
}

void OrderItem(GameObject& item) {
  ItemBase(item, {200, 200}, Color(1, 0.97f, 0.9f, 1));
  // The open order's item is marked along its top.
  auto& selected = Box(item, "Selected", {0.5f, 1}, {0, -5}, {200, 10});
  Paint(selected, kButton);
  auto& face = Box(item, "Customer", {0, 1}, {50, -52}, {80, 80});
  Paint(face, kWhite);
  Bind<Comp::ImageBinding>(face, "customerImage");
  auto& reward = Box(item, "Reward", {1, 1}, {-52, -52}, {96, 60});
  Paint(reward, kCoin);
  Bind<Comp::TextBinding>(Label(reward, "Text", "", 34).gameObject(), "reward");
  // What the order asks for: up to three products.
  auto& needs = Box(item, "Needs", {0.5f, 0}, {0, 78}, {192, 60});
  for (int j = 0; j < 3; ++j) {
    // Slot 0 reads "requirement.0.image" and "requirement.0.active" and stands at x -63, slot 1 at
    // 0 and slot 2 at 63. The step of 63 leaves 5 between pictures 58 wide.
    const std::string slot = "requirement." + std::to_string(j);
    auto& product = Picture(needs, "Need" + std::to_string(j), slot + ".image", {0.5f, 0.5f}, {-63.0f + 63.0f * j, 0},
                            {58, 58});
    // The toggle is held by the row, because a binding on the product itself would be switched off
    // together with it.
    Toggle(needs, product, slot + ".active");
  }
  auto& ready = Box(item, "Ready", {0.5f, 0}, {0, 24}, {184, 38});
  Paint(ready, kReady);
  Label(ready, "Text", "Ready!", 30);
  auto& notReady = Box(item, "NotReady", {0.5f, 0}, {0, 24}, {184, 38});
  Label(notReady, "Text", "needs", 26, TextAnchor::MiddleCenter, Color(0.45f, 0.4f, 0.35f, 1));
  ready.SetActive(false);
  selected.SetActive(false);
  // The top mark is named only under "notReadyActive", so the other two states hide it. The
  // "needs" caption is named under both states that are not ready, so it stays when the order is
  // opened.
  States(item, "state",
         {{"ready", {&ready}}, {"notReady", {&notReady}}, {"notReadyActive", {&notReady, &selected}}});
}

void ShopItem(GameObject& item) {
  // Equals the 300 by 380 grid cell that BuildShop passes to ScrollList; change both together.
  ItemBase(item, {300, 380}, kWhite);
  Bind<Comp::TextBinding>(Label(Box(item, "Name", {0.5f, 1}, {0, -35}, {290, 60}), "Text", "", 36).gameObject(), "name");
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 15}, {200, 200});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageColorBinding>(image, "image.color");
  // Open: the price with a coin; not yet: "locked" and the level that opens it.
  auto& price = Box(item, "Price", {0.5f, 0}, {0, 45}, {280, 70});
  Paint(Box(price, "Coin", {0, 0.5f}, {40, 0}, {56, 56}), kCoin);
  Bind<Comp::TextBinding>(Label(Box(price, "Amount", {1, 0.5f}, {-110, 0}, {200, 64}), "Text", "", 44).gameObject(),
                          "price");
  auto& locked = Box(item, "Locked", {0.5f, 0}, {0, 45}, {280, 70});
  Bind<Comp::TextBinding>(Label(Box(locked, "Desc", {0, 0.5f}, {70, 0}, {130, 60}), "Text", "", 32).gameObject(), "desc");
  auto& level = Box(locked, "Level", {1, 0.5f}, {-70, 0}, {130, 64});
  Paint(level, Color(0.95f, 0.8f, 0.25f, 1));
  Label(Box(level, "Caption", {0, 0.5f}, {38, 0}, {72, 56}), "Text", "Lvl", 30);
  Bind<Comp::TextBinding>(Label(Box(level, "Value", {1, 0.5f}, {-30, 0}, {56, 56}), "Text", "", 36).gameObject(),
                          "unlockLevel");
  locked.SetActive(false);
  States(item, "state", {{"unlocked", {&price}}, {"locked", {&locked}}});
}

void StorageItem(GameObject& item) {
  // Equals the 240 by 260 grid cell in BuildStorage; change both together.
  ItemBase(item, {240, 260}, kWhite);
  Bind<Comp::TextBinding>(Label(Box(item, "Name", {0.5f, 1}, {0, -26}, {230, 44}), "Text", "", 30).gameObject(), "name");
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 15}, {130, 130});
  Paint(image, kWhite);
  // The picture path is "sprite" here, where the catalogue, shop, challenge and crop templates use
  // "image"; the data behind this list has to offer that name.
  Bind<Comp::ImageBinding>(image, "sprite");
  Bind<Comp::TextBinding>(Label(Box(item, "Value", {0.5f, 0}, {0, 30}, {230, 50}), "Text", "", 36).gameObject(), "value");
}

void RecipeItem(GameObject& item) {
  ItemBase(item, {820, 190}, kWhite);
  // Whether the row reacts to clicks has a path of its own, apart from "craftableState" and
  // "state" below, which only choose the parts shown.
  Bind<Comp::ButtonInteractiveBinding>(item, "isSelectable");
  auto& input = Box(item, "Input", {0, 0.5f}, {85, 10}, {120, 120});
  Paint(input, kWhite);
  Bind<Comp::ImageBinding>(input, "inputImage");
  Bind<Comp::TextBinding>(Label(Box(item, "Amount", {0, 0.5f}, {85, -70}, {120, 44}), "Text", "", 34).gameObject(),
                          "inputAmount");
  Label(Box(item, "Arrow", {0, 0.5f}, {185, 10}, {70, 70}), "Text", ">", 56);
  auto& output = Box(item, "Output", {0, 0.5f}, {285, 10}, {120, 120});
  Paint(output, kWhite);
  Bind<Comp::ImageBinding>(output, "outputImage");
  Bind<Comp::TextBinding>(Label(Box(item, "Title", {0, 0.5f}, {285, -70}, {170, 44}), "Text", "", 30).gameObject(),
                          "title");
  // Not enough of the input in stock.
  auto& missing = Box(item, "Missing", {0, 0.5f}, {85, 72}, {160, 34});
  Paint(missing, Color(0.86f, 0.32f, 0.26f, 1));
  Label(missing, "Text", "not enough", 24, TextAnchor::MiddleCenter, kWhite);
  missing.SetActive(false);
  // The "true" entry names no object but is still needed: it makes a state whose hidden list holds
  // the "not enough" label. Without it nothing here would hide the label once the stock suffices.
  States(item, "craftableState", {{"true", {}}, {"false", {&missing}}});
  // Ready to start: what it makes; crafting: the time left and the progress.
  auto& create = Box(item, "Create", {1, 0.5f}, {-190, 30}, {320, 70});
  Paint(create, kButton);
  Bind<Comp::TextBinding>(Label(create, "Text", "", 36).gameObject(), "createText");
  auto& crafting = Box(item, "Crafting", {1, 0.5f}, {-190, 30}, {320, 90});
  Label(Box(crafting, "Caption", {0.5f, 1}, {-70, -20}, {170, 40}), "Text", "Crafting", 30);
  Bind<Comp::TextBinding>(Label(Box(crafting, "Timer", {0.5f, 1}, {85, -20}, {140, 40}), "Text", "", 30).gameObject(),
                          "timer");
  // The bar fills by the fraction at "timerProgress", while the text above it reads "timer"; the
  // data has to update both.
  ProgressBar(crafting, "Progress", "timerProgress", {0.5f, 0}, {0, 18}, {300, 28});
  crafting.SetActive(false);
  States(item, "state", {{"selectable", {&create}}, {"crafting", {&crafting}}});
  // No binding made here shows this button. It starts hidden and is reached through
  // secondaryButton on the row's ListItemButton.
  auto& speed = MakeButton(item, "Accelerate", "Watch", {1, 0.5f}, {-190, -55}, {240, 64}, kWatch);
  speed.gameObject().SetActive(false);
  item.GetComponent<Comp::ListItemButton>()->secondaryButton = RefOf(speed);
}

void ChallengeItem(GameObject& item) {
  ItemBase(item, {240, 260}, kWhite);
  // This material goes to the image that ItemBase painted on the item itself, and
  // "product.material" below goes to the picture, so background and product can differ.
  Bind<Comp::ImageMaterialBinding>(item, "bg.material");
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 30}, {160, 160});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageMaterialBinding>(image, "product.material");
  Bind<Comp::TextBinding>(Label(Box(item, "Name", {0.5f, 0}, {0, 30}, {230, 50}), "Text", "", 30).gameObject(), "name");
  // A plant of the challenge that the farm has.
  auto& check = Box(item, "Checkmark", {1, 1}, {-30, -30}, {52, 52});
  Paint(check, kReady);
  Label(check, "Text", "\u2713", 40, TextAnchor::MiddleCenter, kWhite, 2);
  check.SetActive(false);
  // The item holds the toggle, so the binding stays active while the check mark is off.
  Toggle(item, check, "checkmark.enabled");
}

void CropLevelItem(GameObject& item) {
  // With alpha 0 the base is invisible and only the picture and the number are seen, but the item
  // keeps its layout size and button parts.
  ItemBase(item, {120, 140}, Color(1, 1, 1, 0));
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 10}, {100, 100});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageColorBinding>(image, "image.color");
  // Scaling the picture and not the item leaves the layout size from ItemBase unchanged, so
  // neighbours don't move.
  Bind<Comp::ScaleBinding>(image, "image.scale");  // the crop's own level stands out
  Bind<Comp::TextBinding>(Label(Box(item, "Level", {0.5f, 0}, {0, 15}, {110, 30}), "Text", "", 24).gameObject(), "text");
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
