#include "game/presentation/menus/MenuLayouts.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/presentation/binding/Components.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/binding/ListBindings.h"
#include "game/presentation/input/InputController.h"
#include "game/presentation/menus/GameMenus.h"
#include "game/presentation/menus/ItemPopups.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/Widgets.h"
#include "game/presentation/screenshot/Screenshot.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "game/presentation/menus/LayoutKit.h"
#include "platform/device/Device.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::MenuLayouts {

using namespace Platform;
using namespace Platform::UI;
namespace Comp = DataBinding::Components;

namespace {

using namespace LayoutKit;

Ref<Button> RefOf(Button& b) { return b.ref<Button>(); }
Ref<GameObject> RefOf(GameObject& go) { return go.ref(); }

const Color kReady(0.45f, 0.78f, 0.38f, 1);
const Color kQuiet(0.78f, 0.76f, 0.72f, 1);
const Color kWatch(0.4f, 0.7f, 0.95f, 1);
const Color kCoin(0.98f, 0.8f, 0.2f, 1);

// Shows, for each value at `path`, the objects named for it and hides those of
// the other values (the binding sits on `holder`).
void States(GameObject& holder, const std::string& path,
            const std::vector<std::pair<std::string, std::vector<GameObject*>>>& looks) {
  auto& b = Bind<Comp::StateBinding>(holder, path);
  std::vector<GameObject*> all;
  for (const auto& [id, shown] : looks) all.insert(all.end(), shown.begin(), shown.end());
  for (const auto& [id, shown] : looks) {
    Comp::State state;
    state.stateId = id;
    for (auto* go : all) {
      const bool on = std::find(shown.begin(), shown.end(), go) != shown.end();
      (on ? state.enabledState : state.disabledState).push_back(RefOf(*go));
    }
    b.states.push_back(std::move(state));
  }
}

// Shows `target` while the bool at `path` is true (the binding sits on `holder`, which stays shown).
void Toggle(GameObject& holder, GameObject& target, const std::string& path, bool invert = false) {
  auto& b = Bind<Comp::SceneObjectToggleBinding>(holder, path);
  b.sceneObject = RefOf(target);
  b.invert = invert;
}

// A bar whose fill follows the fraction at `path`.
GameObject& ProgressBar(GameObject& parent, const std::string& name, const std::string& path, Vector2 anchor,
                        Vector2 pos, Vector2 size, const Color& fillColor = kReady) {
  auto& bar = Box(parent, name, anchor, pos, size);
  Paint(bar, Color(0.25f, 0.22f, 0.18f, 1));
  auto& fill = Fill(bar, "Fill", 4);
  auto& image = Paint(fill, fillColor);
  image.type = Image::Type::Filled;
  image.fillMethod = Image::FillMethod::Horizontal;
  Bind<Comp::ProgressBinding>(fill, path);
  return bar;
}

GameObject& BoxOf(Text& label) { return *label.gameObject().parent(); }

// A small picture bound to a sprite path.
GameObject& Picture(GameObject& parent, const std::string& name, const std::string& path, Vector2 anchor, Vector2 pos,
                    Vector2 size) {
  auto& go = Box(parent, name, anchor, pos, size);
  Paint(go, kWhite);
  Bind<Comp::ImageBinding>(go, path);
  return go;
}

// A label in a box of its own.
Text& BoxLabel(GameObject& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos,
               Vector2 size, int fontSize, const Color& color = kInk) {
  return Label(Box(parent, name, anchor, pos, size), "Text", text, fontSize, TextAnchor::MiddleCenter, color, 2);
}

// A horizontal or vertical scroll view whose content grows with its items,
// with a list binding that places items from `itemTemplate`.
Comp::ListComponentBinding& ScrollList(GameObject& view, const std::string& path, const std::string& itemTemplate,
                                       bool horizontal, float spacing, bool grid = false, Vector2 cell = {}) {
  auto& viewport = RectTransform::Of(view);
  auto& content = Fill(view, "Content");
  auto& crt = RectTransform::Of(content);
  if (horizontal) {
    crt.setAnchors({0, 0}, {0, 1});
    crt.setPivot({0, 0.5f});
    crt.setSizeDelta({0, 0});
  } else {
    crt.setAnchors({0, 1}, {1, 1});
    crt.setPivot({0.5f, 1});
    crt.setSizeDelta({0, 0});
  }
  crt.setAnchoredPosition({0, 0});
  auto& fitter = content.AddComponent<ContentSizeFitter>();
  if (grid) {
    auto& g = content.AddComponent<GridLayoutGroup>();
    g.cellSize = cell;
    g.spacing = {spacing, spacing};
    g.padding = {spacing, spacing, spacing, spacing};
    g.childAlignment = TextAnchor::UpperCenter;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else if (horizontal) {
    auto& row = content.AddComponent<HorizontalLayoutGroup>();
    row.spacing = spacing;
    row.padding = {spacing, spacing, 0, 0};
    row.childAlignment = TextAnchor::MiddleLeft;
    fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else {
    auto& column = content.AddComponent<VerticalLayoutGroup>();
    column.spacing = spacing;
    column.padding = {spacing, spacing, spacing, spacing};
    column.childAlignment = TextAnchor::UpperCenter;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  }
  ScrollRect* scroll = view.GetComponent<ScrollRect>();
  if (!scroll) scroll = &view.AddComponent<ScrollRect>();
  scroll->content = crt.ref<RectTransform>();
  scroll->viewport = viewport.ref<RectTransform>();
  scroll->horizontal = horizontal;
  scroll->vertical = !horizontal;
  auto& list = Bind<Comp::ListComponentBinding>(view, path);
  list.itemTemplate = itemTemplate;
  list.scrollContent = content.ref();
  return list;
}

// A popup: a dimmed screen with a panel in the middle, a title and a close button.
GameObject& Popup(GameObject& menu, const std::string& title, Vector2 size, Button** close,
                  const std::string& titlePath = {}) {
  Paint(Fill(menu, "Dim"), kDim);
  auto& panel = Box(menu, "Panel", {0.5f, 0.5f}, {0, 0}, size);
  Paint(panel, kPanel);
  auto& head = Box(panel, "Title", {0.5f, 1}, {0, -70}, {size.x - 200, 100});
  auto& t = Label(head, "Text", title, 60);
  if (!titlePath.empty()) Bind<Comp::TextBinding>(t.gameObject(), titlePath);
  if (close) *close = &MakeButton(panel, "CloseButton", "X", {1, 1}, {-60, -60}, {90, 90}, Color(0.85f, 0.3f, 0.25f, 1));
  return panel;
}

template <class M>
M& MenuObject(GameObject& manager, const std::string& name, MenuType type, bool overlay) {
  auto& go = Fill(manager, name);
  go.SetActive(false);
  auto& m = go.AddComponent<M>();
  m._type = type;
  m._isOverlay = overlay;
  return m;
}

// ---- item templates ----

void ItemBase(GameObject& item, Vector2 size, const Color& color) {
  item.setLayer(LayerMask::NameToLayer("UI"));
  RectTransform::Of(item).setSizeDelta(size);
  auto& le = item.AddComponent<LayoutElement>();
  le.preferredWidth = size.x;
  le.preferredHeight = size.y;
  Paint(item, color);
  item.AddComponent<Button>();
  item.AddComponent<Comp::ListItemButton>();
}

void CatalogueItem(GameObject& item) {
  ItemBase(item, {190, 230}, kWhite);
  auto& image = Box(item, "Image", {0.5f, 1}, {0, -80}, {140, 140});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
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
  locked.SetActive(false);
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
    const std::string slot = "requirement." + std::to_string(j);
    auto& product = Picture(needs, "Need" + std::to_string(j), slot + ".image", {0.5f, 0.5f}, {-63.0f + 63.0f * j, 0},
                            {58, 58});
    Toggle(needs, product, slot + ".active");
  }
  auto& ready = Box(item, "Ready", {0.5f, 0}, {0, 24}, {184, 38});
  Paint(ready, kReady);
  Label(ready, "Text", "Ready!", 30);
  auto& notReady = Box(item, "NotReady", {0.5f, 0}, {0, 24}, {184, 38});
  Label(notReady, "Text", "needs", 26, TextAnchor::MiddleCenter, Color(0.45f, 0.4f, 0.35f, 1));
  ready.SetActive(false);
  selected.SetActive(false);
  States(item, "state",
         {{"ready", {&ready}}, {"notReady", {&notReady}}, {"notReadyActive", {&notReady, &selected}}});
}

void ShopItem(GameObject& item) {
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
  ItemBase(item, {240, 260}, kWhite);
  Bind<Comp::TextBinding>(Label(Box(item, "Name", {0.5f, 1}, {0, -26}, {230, 44}), "Text", "", 30).gameObject(), "name");
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 15}, {130, 130});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "sprite");
  Bind<Comp::TextBinding>(Label(Box(item, "Value", {0.5f, 0}, {0, 30}, {230, 50}), "Text", "", 36).gameObject(), "value");
}

void RecipeItem(GameObject& item) {
  ItemBase(item, {820, 190}, kWhite);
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
  States(item, "craftableState", {{"true", {}}, {"false", {&missing}}});
  // Ready to start: what it makes; crafting: the time left and the progress.
  auto& create = Box(item, "Create", {1, 0.5f}, {-190, 30}, {320, 70});
  Paint(create, kButton);
  Bind<Comp::TextBinding>(Label(create, "Text", "", 36).gameObject(), "createText");
  auto& crafting = Box(item, "Crafting", {1, 0.5f}, {-190, 30}, {320, 90});
  Label(Box(crafting, "Caption", {0.5f, 1}, {-70, -20}, {170, 40}), "Text", "Crafting", 30);
  Bind<Comp::TextBinding>(Label(Box(crafting, "Timer", {0.5f, 1}, {85, -20}, {140, 40}), "Text", "", 30).gameObject(),
                          "timer");
  ProgressBar(crafting, "Progress", "timerProgress", {0.5f, 0}, {0, 18}, {300, 28});
  crafting.SetActive(false);
  States(item, "state", {{"selectable", {&create}}, {"crafting", {&crafting}}});
  auto& speed = MakeButton(item, "Accelerate", "Watch", {1, 0.5f}, {-190, -55}, {240, 64}, kWatch);
  speed.gameObject().SetActive(false);
  item.GetComponent<Comp::ListItemButton>()->secondaryButton = RefOf(speed);
}

void ChallengeItem(GameObject& item) {
  ItemBase(item, {240, 260}, kWhite);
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
  Toggle(item, check, "checkmark.enabled");
}

void CropLevelItem(GameObject& item) {
  ItemBase(item, {120, 140}, Color(1, 1, 1, 0));
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 10}, {100, 100});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageColorBinding>(image, "image.color");
  Bind<Comp::ScaleBinding>(image, "image.scale");  // the crop's own level stands out
  Bind<Comp::TextBinding>(Label(Box(item, "Level", {0.5f, 0}, {0, 15}, {110, 30}), "Text", "", 24).gameObject(), "text");
}

// ---- menus ----

// The harvester: a sweep that starts on it harvests what the finger then
// crosses. It sits at the screen's left edge beside the board's middle rows,
// clear of the widest board's cells; its icon shows the harvest multiplier.
void BuildHarvester(GameObject& hud) {
  auto& go = Box(hud, "HarvesterButton", {0, 0.5f}, {0, -3}, {92, 180});
  Paint(go, kButton);
  go.AddComponent<Button>();  // listed and pressable like the HUD's other controls
  auto& icon = Box(go, "CollectorImage", {0.5f, 0.5f}, {0, 0}, {80, 80});
  auto& image = Paint(icon, kWhite);
  image.raycastTarget = false;
  Bind<Comp::ImageBinding>(icon, "harvest.collect.icon");
  go.AddComponent<HarvesterButton>().collectorImage = &icon;
}

void BuildHud(GameObject& manager, Component* orderTaskHost) {
  auto& hud = MenuObject<InGameMenu>(manager, "InGameMenu", MenuType::InGame, false);
  auto& go = hud.gameObject();
  if (orderTaskHost) hud.orderTaskHost = orderTaskHost->ref<Component>();

  // Top bar: gold, level and experience, settings.
  auto& bar = Box(go, "TopBar", {0.5f, 1}, {0, -80}, {kWidth, 160});
  Paint(bar, kBar);
  auto& gold = Box(bar, "Gold", {0, 0.5f}, {190, 0}, {320, 110});
  Paint(gold, Color(0.2f, 0.35f, 0.15f, 1));
  Bind<Comp::TextBinding>(Label(gold, "Text", "0", 56, TextAnchor::MiddleCenter, kWhite).gameObject(), "player.gold");
  auto& level = Box(bar, "Level", {0.5f, 0.5f}, {-60, 0}, {110, 110});
  Paint(level, Color(0.95f, 0.8f, 0.25f, 1));
  Bind<Comp::TextBinding>(Label(level, "Text", "1", 56).gameObject(), "player.xpLevel");
  auto& xp = Box(bar, "XpBar", {0.5f, 0.5f}, {160, 0}, {300, 50});
  Paint(xp, Color(0.2f, 0.35f, 0.15f, 1));
  auto& fill = Fill(xp, "Fill", 4);
  auto& fillImage = Paint(fill, Color(0.6f, 0.85f, 1.0f, 1));
  fillImage.type = Image::Type::Filled;
  Bind<Comp::ProgressBinding>(fill, "player.xpProgress");
  hud.SettingsButton = RefOf(MakeButton(bar, "SettingsButton", "", {1, 0.5f}, {-90, 0}, {150, 120}));
  Label(hud.SettingsButton->gameObject(), "Label", "Settings", 30, TextAnchor::MiddleCenter, kInk, 4);

  // The order strip: the daily challenge, the orders, the next-order timer and the rewarded orders.
  auto& strip = Box(go, "OrderScrollRect", {0.5f, 1}, {0, -300}, {kWidth, 230});
  Paint(strip, Color(1, 1, 1, 0.35f));
  strip.AddComponent<ScrollRectWithEvents>();
  auto& orders = ScrollList(strip, "order.list.content", "OrderItem", true, 15);
  hud.OrderScrollRect = RefOf(strip);
  auto& content = *orders.scrollContent;
  auto& challenge = Box(content, "DailyChallengeItem", {0, 0.5f}, {0, 0}, {200, 200});
  challenge.AddComponent<LayoutElement>().preferredWidth = 200;
  Paint(challenge, Color(0.75f, 0.55f, 0.95f, 1));
  challenge.AddComponent<Button>();
  // Its background and timer icon turn to their "completed" look once the farm has every plant.
  auto& challengeBg = Fill(challenge, "Background", 6);
  Paint(challengeBg, kWhite);
  Bind<Comp::ImageBinding>(challengeBg, "dailychallenge.button.bg");
  BoxLabel(challenge, "Title", "Daily", {0.5f, 0.5f}, {0, 10}, {180, 60}, 40);
  Picture(challenge, "TimerIcon", "dailychallenge.button.timer", {0, 0}, {36, 36}, {48, 48});
  hud.DailyChallengeTimer = Label(Box(challenge, "Timer", {1, 0}, {-76, 36}, {136, 48}), "Text", "", 30).ref<Text>();
  challenge.SetActive(false);
  hud.DailyChallengeItem = RefOf(challenge);
  auto& timer = Box(content, "OrderTimer", {0, 0.5f}, {0, 0}, {200, 200});
  timer.AddComponent<LayoutElement>().preferredWidth = 200;
  auto& shown = Fill(timer, "Visible");
  Paint(shown, Color(0.9f, 0.9f, 0.9f, 1));
  Bind<Comp::TextBinding>(Label(shown, "Text", "", 40).gameObject(), "order.timer.text");
  Bind<Comp::ActiveBinding>(timer, "order.timer.active");
  hud.OrderTimer = RefOf(timer);
  auto& rewarded = Box(content, "OrderRewarded", {0, 0.5f}, {0, 0}, {200, 200});
  rewarded.AddComponent<LayoutElement>().preferredWidth = 200;
  rewarded.AddComponent<Button>();
  auto& offer = Fill(rewarded, "Visible");
  Paint(offer, Color(0.4f, 0.7f, 0.95f, 1));
  Label(offer, "Text", "+3 orders", 36);
  Bind<Comp::ActiveBinding>(rewarded, "order.rewarded.active");
  // A button only while its offer shows: hidden, it would be an empty slot
  // that a finger cannot see and the strip takes the touch of.
  Bind<Comp::ButtonInteractiveBinding>(rewarded, "order.rewarded.active");
  hud.OrderRewarded = RefOf(rewarded);

  // The order tooltip and the rewarded-orders tooltip.
  auto& tip = Box(go, "OrderToolTip", {0.5f, 1}, {0, -665}, {760, 440});
  Paint(tip, kPanel);
  tip.AddComponent<Button>();
  auto& tooltip = tip.AddComponent<OrderTooltip>();
  // The pointer up to the order, in its ready and its waiting look.
  auto& readyArrow = Box(tip, "ReadyArrow", {0.5f, 1}, {0, 18}, {70, 36});
  Paint(readyArrow, kReady);
  auto& waitingArrow = Box(tip, "NotReadyArrow", {0.5f, 1}, {0, 18}, {70, 36});
  Paint(waitingArrow, kQuiet);
  tooltip.readyArrow = RefOf(readyArrow);
  tooltip.notReadyArrow = RefOf(waitingArrow);
  Bind<Comp::TextBinding>(Label(Box(tip, "Story", {0.5f, 1}, {0, -55}, {720, 90}), "Text", "", 34).gameObject(),
                          "order.tooltip.text");
  // Each product: its picture and the amount asked (green when the storage has it),
  // and below it how many the storage holds, with a mark; the products shown sit centred.
  auto& needs = Box(tip, "Requirements", {0.5f, 1}, {0, -205}, {740, 210});
  auto& row = needs.AddComponent<HorizontalLayoutGroup>();
  row.spacing = 15;
  row.childAlignment = TextAnchor::MiddleCenter;
  for (int j = 0; j < 3; ++j) {
    const std::string need = "order.tooltip.requirement." + std::to_string(j);
    const std::string have = "order.tooltip.storage." + std::to_string(j);
    auto& slot = Box(needs, "Requirement" + std::to_string(j), {0.5f, 0.5f}, {0, 0}, {230, 210});
    auto& element = slot.AddComponent<LayoutElement>();
    element.preferredWidth = 230;
    element.preferredHeight = 210;
    Picture(slot, "Image", need + ".image", {0, 1}, {50, -50}, {90, 90});
    auto& amount = Label(Box(slot, "Amount", {1, 1}, {-65, -50}, {120, 70}), "Text", "", 44);
    Bind<Comp::TextBinding>(amount.gameObject(), need + ".text");
    Bind<Comp::TextColorBinding>(amount.gameObject(), need + ".text.color");
    auto& stock = Box(slot, "Storage", {0.5f, 0}, {0, 45}, {226, 80});
    Paint(stock, Color(1, 1, 1, 1));
    Picture(stock, "Image", have + ".image", {0, 0.5f}, {36, 0}, {56, 56});
    Bind<Comp::TextBinding>(Label(Box(stock, "Text", {0.5f, 0.5f}, {6, 0}, {100, 60}), "Text", "", 34).gameObject(),
                            have + ".text");
    auto& ok = Box(stock, "Ready", {1, 0.5f}, {-30, 0}, {48, 48});
    Paint(ok, kReady);
    Label(ok, "Text", "\u2713", 36, TextAnchor::MiddleCenter, kWhite, 2);
    auto& missing = Box(stock, "NotReady", {1, 0.5f}, {-30, 0}, {48, 48});
    Paint(missing, Color(0.86f, 0.32f, 0.26f, 1));
    Label(missing, "Text", "\u2717", 36, TextAnchor::MiddleCenter, kWhite, 2);
    missing.SetActive(false);
    States(slot, have + ".state", {{"ready", {&ok}}, {"notReady", {&missing}}});
    Toggle(tip, slot, need + ".active");
  }
  // Ready: the button that completes the order for its reward; waiting: what is missing.
  auto& complete = Box(tip, "Complete", {0.5f, 0}, {0, 55}, {400, 80});
  Paint(complete, kButton);
  Paint(Box(complete, "Coin", {0, 0.5f}, {45, 0}, {54, 54}), kCoin);
  Bind<Comp::TextBinding>(Label(Box(complete, "Reward", {0.5f, 0.5f}, {30, 0}, {300, 70}), "Text", "", 40).gameObject(),
                          "order.tooltip.reward");
  tooltip.coinImage = RefOf(complete);
  auto& waiting = Box(tip, "Waiting", {0.5f, 0}, {0, 55}, {600, 70});
  Label(waiting, "Text", "Not enough in storage yet", 34, TextAnchor::MiddleCenter, Color(0.45f, 0.4f, 0.35f, 1));
  waiting.SetActive(false);
  States(tip, "order.tooltip.state",
         {{"ready", {&readyArrow, &complete}}, {"notReady", {&waitingArrow, &waiting}}});
  tip.SetActive(false);
  hud.OrderToolTip = RefOf(tip);
  auto& watch = Box(go, "RewardedTooltip", {0.5f, 1}, {0, -560}, {600, 200});
  Paint(watch, kPanel);
  watch.AddComponent<Button>();
  watch.AddComponent<RewardedTooltip>();
  Label(watch, "Text", "Watch a video for 3 new orders", 40);
  watch.SetActive(false);
  hud.RewardedTooltip = RefOf(watch);

  // The crop catalogue and the bottom buttons.
  auto& catalogue = Box(go, "CatalogueScrollRect", {0.5f, 0}, {0, 330}, {kWidth, 250});
  Paint(catalogue, Color(1, 1, 1, 0.35f));
  ScrollList(catalogue, "catalogue.content", "CatalogueItem", true, 12);
  hud.CatalogueScrollRect = RefOf(catalogue);
  auto& bottom = Box(go, "BottomBar", {0.5f, 0}, {0, 100}, {kWidth, 200});
  Paint(bottom, kBar);
  hud.ShopButton = RefOf(MakeButton(bottom, "ShopButton", "Shop", {0, 0.5f}, {120, 0}, {190, 150}));
  hud.StorageButton = RefOf(MakeButton(bottom, "StorageButton", "Storage", {0, 0.5f}, {330, 0}, {190, 150}));
  // The tutorial's placeholders and the harvested products' flights find the storage button here.
  auto& references = hud.StorageButton->gameObject().AddComponent<Comp::TutorialReferenceBinding>();
  references.references.push_back({"storageButton", hud.StorageButton->gameObject().ref()});
  hud.ScreenshotButton = RefOf(MakeButton(bottom, "ScreenshotButton", "Photo", {0, 0.5f}, {540, 0}, {190, 150}));
  // The boosts: a video to watch (ready), running with its time left (active), or nothing to offer (disabled).
  auto& harvest = MakeButton(bottom, "HarvestAccelerateButton", "", {0, 0.5f}, {750, 0}, {190, 150}, kWatch);
  {
    auto& b = harvest.gameObject();
    const Color grey(0.45f, 0.45f, 0.45f, 1);
    Picture(b, "Icon", "harvest.collect.icon", {0, 1}, {40, -40}, {64, 64});
    auto look = [&](const char* name, const char* text, const Color& color) -> GameObject& {
      return BoxOf(BoxLabel(b, name, text, {1, 1}, {-58, -40}, {108, 64}, 40, color));
    };
    auto& readyX2 = look("ReadyX2", "x2", kInk);
    auto& readyX4 = look("ReadyX4", "x4", kInk);
    auto& activeX2 = look("ActiveX2", "x2 on", kWhite);
    auto& activeX4 = look("ActiveX4", "x4 on", kWhite);
    auto& off = look("Disabled", "x2", grey);
    auto& watch = BoxOf(BoxLabel(b, "Watch", "Watch", {0.5f, 0}, {0, 40}, {176, 56}, 34));
    auto& timer = BoxLabel(b, "Timer", "", {0.5f, 0}, {0, 40}, {176, 56}, 34, kWhite);
    Bind<Comp::TextBinding>(timer.gameObject(), "harvest.accelerate.timer");
    auto& none = BoxOf(BoxLabel(b, "NoVideo", "no video", {0.5f, 0}, {0, 40}, {176, 56}, 34, grey));
    States(b, "harvest.accelerate",
           {{"readyX2", {&readyX2, &watch}},
            {"readyX4", {&readyX4, &watch}},
            {"activeX2", {&activeX2, &BoxOf(timer)}},
            {"activeX4", {&activeX4, &BoxOf(timer)}},
            {"disabled", {&off, &none}}});
  }
  hud.HarvestAccelerateButton = RefOf(harvest.gameObject());
  auto& seed = MakeButton(bottom, "SeedBoostButton", "", {0, 0.5f}, {960, 0}, {190, 150}, kWatch);
  {
    auto& b = seed.gameObject();
    BoxLabel(b, "Label", "Seeds", {0.5f, 1}, {0, -42}, {176, 64}, 40);
    auto& watch = BoxOf(BoxLabel(b, "Watch", "Watch", {0.5f, 0}, {0, 40}, {176, 56}, 34));
    auto& off =
        BoxOf(BoxLabel(b, "Disabled", "no video", {0.5f, 0}, {0, 40}, {176, 56}, 34, Color(0.45f, 0.45f, 0.45f, 1)));
    auto& timer = BoxLabel(b, "Timer", "", {0.5f, 0}, {0, 40}, {176, 56}, 34, kWhite);
    Bind<Comp::TextBinding>(timer.gameObject(), "catalogue.boostbutton.timer");
    States(b, "catalogue.boostbutton.state", {{"ready", {&watch}}, {"active", {&BoxOf(timer)}}, {"disabled", {&off}}});
  }
  hud.SeedBoostButton = RefOf(seed.gameObject());
  BuildHarvester(go);
}

void BuildSettings(GameObject& manager) {
  auto& menu = MenuObject<SettingsMenu>(manager, "SettingsMenu", MenuType::Settings, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Settings", {900, 1300}, &close);
  menu.CloseButton = RefOf(*close);
  auto row = [&](const std::string& name, const std::string& text, float y) {
    return &MakeButton(panel, name, text, {0.5f, 1}, {-120, y}, {520, 120});
  };
  menu.SoundButton = RefOf(*row("SoundButton", "Sound", -220));
  menu.MusicButton = RefOf(*row("MusicButton", "Music", -370));
  menu.NotificationsButton = RefOf(*row("NotificationsButton", "Notifications", -520));
  auto onOff = [&](Button& b, Ref<GameObject>& on, Ref<GameObject>& off) {
    auto& onGo = Box(b.gameObject(), "On", {1, 0.5f}, {120, 0}, {160, 100});
    Paint(onGo, Color(0.4f, 0.8f, 0.4f, 1));
    Label(onGo, "Text", "ON", 40);
    auto& offGo = Box(b.gameObject(), "Off", {1, 0.5f}, {120, 0}, {160, 100});
    Paint(offGo, Color(0.6f, 0.6f, 0.6f, 1));
    Label(offGo, "Text", "OFF", 40);
    offGo.SetActive(false);
    on = RefOf(onGo);
    off = RefOf(offGo);
  };
  onOff(*menu.SoundButton, menu.SoundOnImage, menu.SoundOffImage);
  onOff(*menu.MusicButton, menu.MusicOnImage, menu.MusicOffImage);
  onOff(*menu.NotificationsButton, menu.NotificationOnImage, menu.NotificationOffImage);
  menu.CreditsButton = RefOf(MakeButton(panel, "CreditsButton", "Credits", {0.5f, 1}, {0, -690}, {700, 110}));
  menu.PrivacyPolicyButton =
      RefOf(MakeButton(panel, "PrivacyPolicyButton", "Privacy", {0.5f, 1}, {0, -820}, {700, 110}));
  menu.RateUsButton = RefOf(MakeButton(panel, "RateUsButton", "Rate us", {0.5f, 1}, {0, -950}, {700, 110}));
  menu.ContactUsButton = RefOf(MakeButton(panel, "ContactUsButton", "Contact us", {0.5f, 1}, {0, -1080}, {700, 110}));
  menu.withDrawBtn = RefOf(MakeButton(panel, "WithdrawButton", "Withdraw", {0.5f, 1}, {0, -1210}, {700, 110}));
}

void BuildShop(GameObject& manager) {
  auto& menu = MenuObject<ShopMenu>(manager, "ShopMenu", MenuType::Shop, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Shop", {1000, 1500}, &close);
  menu.CloseButton = RefOf(*close);
  auto& tabs = Box(panel, "Tabs", {0.5f, 1}, {0, -190}, {940, 120});
  const char* ids[] = {"building", "decoration", "animal"};
  const char* names[] = {"Buildings", "Decorations", "Animals"};
  for (int i = 0; i < 3; ++i) {
    auto& tab = MakeButton(tabs, ids[i], "", {0, 0.5f}, {160.0f + i * 310.0f, 0}, {300, 110},
                           i == 0 ? kButton : Color(0.8f, 0.75f, 0.65f, 1));
    auto& label = Label(tab.gameObject(), "Label", names[i], 40);
    auto& t = tab.gameObject().AddComponent<UITab>();
    t.id = ids[i];
    t.background = tab.gameObject().GetComponent<Image>()->ref<Image>();
    t.text = label.ref<Text>();
    t.activeBackgroundColor = kButton;
    t.deactiveBackgroundColor = Color(0.8f, 0.75f, 0.65f, 1);
    t.activeTextColor = kWhite;
    t.deactiveTextColor = kInk;
  }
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

void BuildDailyChallenge(GameObject& manager) {
  auto& menu = MenuObject<DailyChallengeMenu>(manager, "DailyChallengeMenu", MenuType::DailyChallenge, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Daily challenge", {950, 1200}, &close);
  menu.CloseButton = RefOf(*close);
  auto& sun = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -220}, {180, 180});
  Paint(sun, Color(1, 0.85f, 0.3f, 1));
  menu.AnimatedImage = RefOf(sun);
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
  auto& price = Box(sell.gameObject(), "Price", {0, 0.5f}, {175, 0}, {140, 90});
  menu.priceText = Label(price, "Text", "", 48).ref<Text>();
  auto& priceOff = Box(sell.gameObject(), "PriceDisabled", {0, 0.5f}, {175, 0}, {140, 90});
  menu.priceTextDisabled = Label(priceOff, "Text", "", 48, TextAnchor::MiddleCenter, Color(0.4f, 0.4f, 0.4f, 1)).ref<Text>();
  auto& sellText = BoxOf(BoxLabel(sell.gameObject(), "SellText", "Complete", {1, 0.5f}, {-130, 0}, {240, 90}, 44));
  auto& sellTextOff = BoxOf(BoxLabel(sell.gameObject(), "SellTextDisabled", "Not yet", {1, 0.5f}, {-130, 0},
                                     {240, 90}, 44, Color(0.4f, 0.4f, 0.4f, 1)));
  Toggle(sell.gameObject(), price, "dailychallenge.button.priceTextEnabled");
  Toggle(sell.gameObject(), priceOff, "dailychallenge.button.priceTextDisabled");
  Toggle(sell.gameObject(), sellText, "dailychallenge.button.sellTextEnabled");
  Toggle(sell.gameObject(), sellTextOff, "dailychallenge.button.sellTextDisabled");
}

void BuildLevelUp(GameObject& manager) {
  auto& menu = MenuObject<LevelUpMenu>(manager, "LevelUpMenu", MenuType::LevelUp, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Level up!", {900, 1100}, &close);
  menu.CloseButton = RefOf(*close);
  auto& star = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -300}, {260, 260});
  Paint(star, Color(1, 0.85f, 0.3f, 1));
  menu.AnimatedImage = RefOf(star);
  Bind<Comp::TextBinding>(Label(star, "Level", "", 90, TextAnchor::MiddleCenter, kInk, 10).gameObject(), "levelup.level");
  auto& gold = Box(panel, "Gold", {0.5f, 1}, {0, -520}, {400, 90});
  Paint(Box(gold, "Coin", {0, 0.5f}, {45, 0}, {70, 70}), kCoin);
  Bind<Comp::TextBinding>(Label(Box(gold, "Amount", {0.5f, 0.5f}, {40, 0}, {300, 90}), "Text", "", 56).gameObject(),
                          "levelup.goldamount");
  auto& unlocked = Box(panel, "Unlocked", {0.5f, 1}, {0, -700}, {800, 220});
  Bind<Comp::SceneObjectToggleBinding>(panel, "levelup.unlockedcontainer").sceneObject = RefOf(unlocked);
  const char* kinds[] = {"plant", "building", "animal"};
  for (int i = 0; i < 3; ++i) {
    auto& box = Box(unlocked, std::string(kinds[i]) + "Container", {0, 0.5f}, {140.0f + i * 260.0f, 0}, {240, 220});
    auto& image = Box(box, "Image", {0.5f, 0.5f}, {0, 25}, {150, 150});
    Paint(image, kWhite);
    Bind<Comp::ImageBinding>(image, std::string("levelup.") + kinds[i] + "image");
    Bind<Comp::TextBinding>(Label(Box(box, "Name", {0.5f, 0}, {0, 25}, {230, 50}), "Text", "", 30).gameObject(),
                            std::string("levelup.") + kinds[i] + "name");
    Bind<Comp::SceneObjectToggleBinding>(unlocked, std::string("levelup.") + kinds[i] + "container").sceneObject =
        RefOf(box);
  }
  menu.OkButton = RefOf(MakeButton(panel, "OkButton", "OK", {0.5f, 0}, {0, 120}, {420, 130}));
}

void BuildCredits(GameObject& manager) {
  auto& menu = MenuObject<CreditsMenu>(manager, "CreditsMenu", MenuType::Credits, false);
  Paint(Fill(menu.gameObject(), "Background"), kBar);
  auto& label = Box(menu.gameObject(), "Credits", {0.5f, 0.5f}, {0, 0}, {900, 1400});
  auto& text = label.AddComponent<Text>();
  text.fontSize = 44;
  text.alignment = TextAnchor::UpperCenter;
  text.color = kWhite;
  menu.Credits = text.ref<Text>();
  menu.BackButton = RefOf(MakeButton(menu.gameObject(), "BackButton", "Back", {0, 1}, {130, -90}, {220, 110}));
}

// A label bound to a path, in a box of the panel.
Text& BoundLabel(GameObject& panel, const std::string& name, const std::string& path, Vector2 anchor, Vector2 pos,
                 Vector2 size, int fontSize) {
  auto& t = Label(Box(panel, name, anchor, pos, size), "Text", "", fontSize);
  Bind<Comp::TextBinding>(t.gameObject(), path);
  return t;
}

GameObject& BoundImage(GameObject& panel, const std::string& name, const std::string& path, Vector2 anchor,
                       Vector2 pos, Vector2 size) {
  auto& go = Box(panel, name, anchor, pos, size);
  Paint(go, kWhite);
  Bind<Comp::ImageBinding>(go, path);
  return go;
}


void BuildItemInfo(GameObject& manager) {
  auto& menu = MenuObject<ItemInfoMenu>(manager, "ItemInfoMenu", MenuType::ItemInfo, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {600 * 1.5f, 758 * 1.5f}, &close, "itemInfoPanel.title");
  menu.CloseButton = RefOf(*close);
  auto& single = BoundImage(panel, "Image", "itemInfoPanel.plantImage", {0.5f, 1}, {0, -300}, {280, 280});
  Toggle(panel, single, "itemInfoPanel.imageContainer.single");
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
  Toggle(panel, reward, "itemInfoPanel.rewardInfo");
  Toggle(panel, sell.gameObject(), "itemInfoPanel.sellButtonContainer");
  menu.SellButton = RefOf(sell);
  auto& speed = MakeButton(panel, "AccelerateButton", "Grow now", {0.5f, 0}, {200, 100}, {360, 120},
                           Color(0.4f, 0.7f, 0.95f, 1));
  Toggle(panel, speed.gameObject(), "itemInfoPanel.accelerateButtonContainer");
  menu.AccelerateButton = RefOf(speed);
}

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
  vrt.setAnchors({0.5f, 0}, {0.5f, 1});
  vrt.setSizeDelta({880, -340});
  vrt.setAnchoredPosition({0, 0});
  menu.listScrollView =
      ScrollList(view, "building.popup.list", "RecipeItem", false, 12).ref<Comp::ListComponentBinding>();
  States(panel, "building.popup.state", {{"construction", {&construction}}, {"ready", {&view}}});
  auto& sell = MakeButton(panel, "SellButton", "", {0.5f, 0}, {-200, 90}, {360, 120});
  BoxLabel(sell.gameObject(), "Label", "Sell", {0, 0.5f}, {80, 0}, {140, 90}, 40);
  Paint(Box(sell.gameObject(), "Coin", {0.5f, 0.5f}, {30, 0}, {50, 50}), kCoin);
  BoundLabel(sell.gameObject(), "Reward", "building.reward", {1, 0.5f}, {-60, 0}, {110, 90}, 40);
  menu.SellButton = RefOf(sell);
  auto& speed = MakeButton(panel, "AccelerateButton", "Speed up", {0.5f, 0}, {200, 90}, {360, 120}, kWatch);
  Toggle(panel, speed.gameObject(), "building.accelerateButtonContainer");
  menu.AccelerateButton = RefOf(speed);
}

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
  auto& glow = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -340}, {360, 360});
  Paint(glow, Color(1, 0.9f, 0.5f, 0.6f));
  menu.AnimatedImage = RefOf(glow);
  BoundImage(panel, "Image", "itemdiscovered.image", {0.5f, 1}, {0, -340}, {260, 260});
  BoundLabel(panel, "Text", "itemdiscovered.text", {0.5f, 1}, {0, -600}, {820, 100}, 48);
  menu.adsText = Label(Box(panel, "Ads", {0.5f, 0}, {0, 260}, {820, 70}), "Text", "", 34).ref<Text>();
  auto& ok = MakeButton(panel, "OkButton", "", {0.5f, 0}, {0, 120}, {420, 130});
  menu.watchText = Label(ok.gameObject(), "Label", "COOL", 48).ref<Text>();
  menu.OkButton = RefOf(ok);
}

void BuildCustomPopup(GameObject& manager) {
  auto& menu = MenuObject<CustomPopupMenu>(manager, "CustomPopupMenu", MenuType::CustomPopup, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {900, 700}, &close, "custompopup.title");
  menu.CloseButton = RefOf(*close);
  Toggle(panel, close->gameObject(), "custompopup.closebutton.active");
  auto& text = BoundLabel(panel, "Text", "custompopup.text", {0.5f, 0.5f}, {0, 40}, {820, 260}, 44);
  text.resizeTextMinSize = 20;
  for (int i = 1; i <= 2; ++i) {
    const std::string key = "custompopup.button" + std::to_string(i);
    auto& b = MakeButton(panel, "Button" + std::to_string(i), "", {0.5f, 0}, {i == 1 ? -210.0f : 210.0f, 100},
                         {380, 120}, i == 1 ? Color(0.8f, 0.75f, 0.65f, 1) : kButton);
    auto& label = Label(b.gameObject(), "Label", "", 40);
    Bind<Comp::TextBinding>(label.gameObject(), key + ".text");
    Bind<Comp::ButtonListenerBinding>(b.gameObject(), key + ".listener");
    Toggle(panel, b.gameObject(), key + ".active");
  }
}

void BuildShareScreenshot(GameObject& manager) {
  auto& menu = MenuObject<ShareScreenshotMenu>(manager, "ShareScreenshotMenu", MenuType::ScreenshotShare, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Your farm", {950, 1300}, &close);
  menu.CloseButton = RefOf(*close);
  // The facade sizes the frame to the picture's proportions; the picture keeps
  // them inside it (the capture is the screen's size).
  Bind<Comp::RectTransformSizeBinding>(panel, "screenshotshare.size");
  auto& area = Fill(panel, "PictureArea");
  auto& art = RectTransform::Of(area);
  art.setSizeDelta({-40, -340});
  art.setAnchoredPosition({0, 30});
  auto& picture = Fill(area, "Picture");
  Paint(picture, kWhite);
  Bind<Comp::ImageBinding>(picture, "screenshotshare.image");
  auto& fitter = picture.AddComponent<AspectRatioFitter>();
  const float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  fitter.setAspectRatio(w > 0 && h > 0 ? w / h : kWidth / kHeight);
  fitter.setAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  auto& share = MakeButton(panel, "ShareButton", "Share", {0.5f, 0}, {0, 100}, {420, 120});
  Bind<Comp::ButtonListenerBinding>(share.gameObject(), "screenshotshare.sharebutton");
}

// The screenshot object and its picture overlay (shown only in the picture).
void BuildScreenshot(GameObject* parent) {
  auto& go = GameObject::Create("Screenshot", parent);
  go.AddComponent<Screenshot>();
  auto& overlay = GameObject::Create("Canvas", &go);
  overlay.AddComponent<Canvas>().sortingOrder = 50;
  auto& scaler = overlay.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {kWidth, kHeight};
  scaler.matchWidthOrHeight = 0.5f;
  auto& stamp = Box(overlay, "Stamp", {1, 0}, {-180, 60}, {340, 90});
  Paint(stamp, Color(1, 1, 1, 0.8f));
  Label(stamp, "Text", "My Sowmere farm", 40);
  // Drawn by the capture camera, which leaves the "UI" layer out.
  for (auto* o : {&overlay, &stamp, stamp.children().front()}) o->setLayer(0);
  overlay.SetActive(false);
}

void BuildItemPopups(GameObject& manager) {
  BuildItemInfo(manager);
  BuildAnimalInfo(manager);
  BuildBuilding(manager);
  BuildDecoration(manager);
  BuildItemDiscovered(manager);
  BuildCustomPopup(manager);
  BuildShareScreenshot(manager);
}

std::vector<std::pair<int, std::function<void(GameObject&)>>>& Extensions() {
  static std::vector<std::pair<int, std::function<void(GameObject&)>>> list;
  return list;
}

}  // namespace

void RegisterTemplates() {
  Templates::Register("CatalogueItem", CatalogueItem);
  Templates::Register("OrderItem", OrderItem);
  Templates::Register("ShopItem", ShopItem);
  Templates::Register("StorageItem", StorageItem);
  Templates::Register("RecipeItem", RecipeItem);
  Templates::Register("ChallengeItem", ChallengeItem);
  Templates::Register("CropLevelItem", CropLevelItem);
}

GameObject& Build(GameObject* parent) {
  RegisterTemplates();
  auto& root = GameObject::Create("Screens", parent);
  root.SetActive(false);  // every binding wakes with its path set
  root.setLayer(LayerMask::NameToLayer("UI"));
  if (!DataBinding::Core::ContextManager::Inst()["ui"]) root.AddComponent<DataBinding::Core::Context>().contextName = "ui";
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = 0;
  auto& scaler = root.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {kWidth, kHeight};
  scaler.matchWidthOrHeight = 0.5f;
  if (!EventSystem::current()) GameObject::Create("EventSystem", &root).AddComponent<EventSystem>();

  auto& managerGo = Fill(root, "MenuManager");
  auto& manager = managerGo.AddComponent<MenuManager>();
  manager.mainCanvasScaler = scaler.ref<CanvasScaler>();
  auto& main = MenuObject<MainMenu>(managerGo, "MainMenu", MenuType::Main, false);
  manager._rootMenu = main.ref<Menu>();
  BuildHud(managerGo, nullptr);
  // Tutorial overlays go here: over the HUD, under every popup built after it.
  Fill(managerGo, TutorialPanel::kLayerName);
  BuildSettings(managerGo);
  BuildShop(managerGo);
  BuildStorage(managerGo);
  BuildDailyChallenge(managerGo);
  BuildLevelUp(managerGo);
  BuildCredits(managerGo);
  BuildItemPopups(managerGo);
  for (const auto& [id, build] : Extensions()) build(managerGo);
  root.SetActive(true);
  BuildScreenshot(parent);
  return root;
}

int AddExtension(std::function<void(GameObject&)> build) {
  static int next = 0;
  Extensions().emplace_back(++next, std::move(build));
  return next;
}

void RemoveExtension(int id) {
  auto& list = Extensions();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == id) {
      list.erase(it);
      return;
    }
}

}  // namespace TarvellGames::Sowmere::MenuLayouts
