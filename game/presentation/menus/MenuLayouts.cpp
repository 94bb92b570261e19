#include "game/presentation/menus/MenuLayouts.h"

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
#include "platform/Graphics.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::MenuLayouts {

using namespace Platform;
using namespace Platform::UI;
namespace Comp = DataBinding::Components;

namespace {

using namespace LayoutKit;

Ref<Button> RefOf(Button& b) { return b.ref<Button>(); }
Ref<GameObject> RefOf(GameObject& go) { return go.ref(); }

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
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 25}, {150, 150});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageColorBinding>(image, "image.color");
  Bind<Comp::TextBinding>(Label(Box(item, "Price", {0.5f, 0}, {0, 30}, {180, 50}), "Text", "", 36).gameObject(), "price");
  // A crop the player's level has not opened cannot be bought from here.
  Bind<Comp::ButtonStateBinding>(item, "state").buttonStates = {{"locked", {}, {}, false}, {"unlocked", {}, {}, true}};
}

void OrderItem(GameObject& item) {
  ItemBase(item, {200, 200}, Color(1, 0.97f, 0.9f, 1));
  auto& face = Box(item, "Customer", {0.5f, 0.5f}, {0, 25}, {130, 130});
  Paint(face, kWhite);
  Bind<Comp::ImageBinding>(face, "customerImage");
  Bind<Comp::TextBinding>(Label(Box(item, "Reward", {0.5f, 0}, {0, 30}, {190, 50}), "Text", "", 34).gameObject(), "reward");
}

void ShopItem(GameObject& item) {
  ItemBase(item, {300, 380}, kWhite);
  Bind<Comp::TextBinding>(Label(Box(item, "Name", {0.5f, 1}, {0, -35}, {290, 60}), "Text", "", 36).gameObject(), "name");
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 10}, {220, 220});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageColorBinding>(image, "image.color");
  Bind<Comp::TextBinding>(Label(Box(item, "Price", {0.5f, 0}, {0, 35}, {290, 60}), "Text", "", 40).gameObject(), "price");
}

void StorageItem(GameObject& item) {
  ItemBase(item, {240, 260}, kWhite);
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 30}, {160, 160});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "sprite");
  Bind<Comp::TextBinding>(Label(Box(item, "Value", {0.5f, 0}, {0, 30}, {230, 50}), "Text", "", 36).gameObject(), "value");
}

void RecipeItem(GameObject& item) {
  ItemBase(item, {820, 200}, kWhite);
  auto& input = Box(item, "Input", {0, 0.5f}, {100, 0}, {140, 140});
  Paint(input, kWhite);
  Bind<Comp::ImageBinding>(input, "inputImage");
  Bind<Comp::TextBinding>(Label(Box(item, "Amount", {0, 0.5f}, {230, 0}, {100, 80}), "Text", "", 40).gameObject(),
                          "inputAmount");
  auto& output = Box(item, "Output", {0.5f, 0.5f}, {20, 0}, {140, 140});
  Paint(output, kWhite);
  Bind<Comp::ImageBinding>(output, "outputImage");
  Bind<Comp::TextBinding>(Label(Box(item, "Create", {1, 0.5f}, {-170, 30}, {300, 70}), "Text", "", 36).gameObject(),
                          "createText");
  auto& speed = MakeButton(item, "Accelerate", "Watch", {1, 0.5f}, {-170, -50}, {240, 70}, Color(0.4f, 0.7f, 0.95f, 1));
  speed.gameObject().SetActive(false);
  item.GetComponent<Comp::ListItemButton>()->secondaryButton = RefOf(speed);
}

void ChallengeItem(GameObject& item) {
  ItemBase(item, {240, 260}, kWhite);
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 30}, {160, 160});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::TextBinding>(Label(Box(item, "Name", {0.5f, 0}, {0, 30}, {230, 50}), "Text", "", 30).gameObject(), "name");
}

void CropLevelItem(GameObject& item) {
  ItemBase(item, {120, 140}, Color(1, 1, 1, 0));
  auto& image = Box(item, "Image", {0.5f, 0.5f}, {0, 10}, {100, 100});
  Paint(image, kWhite);
  Bind<Comp::ImageBinding>(image, "image");
  Bind<Comp::ImageColorBinding>(image, "image.color");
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
  hud.SettingsButton = RefOf(MakeButton(bar, "SettingsButton", "", {1, 0.5f}, {-90, 0}, {120, 120}));
  Label(hud.SettingsButton->gameObject(), "Label", "Settings", 30);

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
  Label(challenge, "Title", "Daily", 36);
  hud.DailyChallengeTimer = Label(Box(challenge, "Timer", {0.5f, 0}, {0, 30}, {190, 50}), "Text", "", 30).ref<Text>();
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
  hud.OrderRewarded = RefOf(rewarded);

  // The order tooltip and the rewarded-orders tooltip.
  auto& tip = Box(go, "OrderToolTip", {0.5f, 1}, {0, -560}, {700, 260});
  Paint(tip, kPanel);
  tip.AddComponent<Button>();
  auto& tooltip = tip.AddComponent<OrderTooltip>();
  Bind<Comp::TextBinding>(Label(Box(tip, "Story", {0.5f, 1}, {0, -70}, {660, 120}), "Text", "", 36).gameObject(),
                          "order.tooltip.text");
  auto& complete = Box(tip, "Complete", {0.5f, 0}, {0, 60}, {360, 90});
  Paint(complete, kButton);
  Bind<Comp::TextBinding>(Label(complete, "Text", "", 40).gameObject(), "order.tooltip.reward");
  tooltip.coinImage = RefOf(complete);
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
  auto& harvest = MakeButton(bottom, "HarvestAccelerateButton", "x2", {0, 0.5f}, {750, 0}, {190, 150});
  hud.HarvestAccelerateButton = RefOf(harvest.gameObject());
  auto& seed = MakeButton(bottom, "SeedBoostButton", "Seeds", {0, 0.5f}, {960, 0}, {190, 150});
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
  auto& view = Box(panel, "List", {0.5f, 0.5f}, {0, -40}, {900, 300});
  ScrollList(view, "dailychallenge.list", "ChallengeItem", true, 15);
  auto& sell = MakeButton(panel, "CompleteButton", "", {0.5f, 0}, {0, 140}, {500, 140});
  menu.sellButton = RefOf(sell.gameObject());
  menu.priceText = Label(sell.gameObject(), "Price", "", 48).ref<Text>();
  auto& disabled = Box(panel, "Disabled", {0.5f, 0}, {0, 280}, {500, 70});
  menu.priceTextDisabled = Label(disabled, "Price", "", 36).ref<Text>();
}

void BuildLevelUp(GameObject& manager) {
  auto& menu = MenuObject<LevelUpMenu>(manager, "LevelUpMenu", MenuType::LevelUp, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Level up!", {900, 1100}, &close);
  menu.CloseButton = RefOf(*close);
  auto& star = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -300}, {260, 260});
  Paint(star, Color(1, 0.85f, 0.3f, 1));
  menu.AnimatedImage = RefOf(star);
  Bind<Comp::TextBinding>(Label(star, "Level", "", 110).gameObject(), "levelup.level");
  Bind<Comp::TextBinding>(Label(Box(panel, "Gold", {0.5f, 1}, {0, -520}, {700, 90}), "Text", "", 56).gameObject(),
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

// Shows `target` while the bool at `path` is true (the binding sits on `holder`, which stays shown).
void Toggle(GameObject& holder, GameObject& target, const std::string& path) {
  Bind<Comp::SceneObjectToggleBinding>(holder, path).sceneObject = RefOf(target);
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
  auto& panel = Popup(menu.gameObject(), "", {900, 1200}, &close, "animalInfoPanel.title");
  menu.CloseButton = RefOf(*close);
  BoundImage(panel, "Image", "animalInfoPanel.image", {0.5f, 1}, {0, -300}, {280, 280});
  BoundLabel(panel, "Info", "animalInfoPanel.infotext", {0.5f, 1}, {0, -490}, {820, 80}, 40);
  BoundLabel(panel, "Yield", "animalInfoPanel.yieldInfo", {0.5f, 1}, {0, -570}, {820, 70}, 38);
  BoundLabel(panel, "Products", "animalInfoPanel.productAmountText", {0.5f, 1}, {0, -650}, {820, 70}, 38);
  auto& timer = Box(panel, "Timer", {0.5f, 1}, {0, -740}, {400, 80});
  BoundLabel(timer, "Text", "animalInfoPanel.produceTimeLeftText", {0.5f, 0.5f}, {0, 0}, {400, 80}, 44);
  Toggle(panel, timer, "animalInfoPanel.timerContainer");
  auto& feed = MakeButton(panel, "FeedButton", "", {0.5f, 0}, {0, 250}, {420, 120}, Color(0.5f, 0.8f, 0.4f, 1));
  BoundLabel(feed.gameObject(), "Label", "animalInfoPanel.foodCostText", {0.5f, 0.5f}, {0, 0}, {400, 100}, 40);
  Toggle(panel, feed.gameObject(), "animalInfoPanel.feedButtonContainer");
  menu.FeedButton = RefOf(feed);
  auto& sell = MakeButton(panel, "SellButton", "Sell", {0.5f, 0}, {-200, 100}, {360, 120});
  menu.SellButton = RefOf(sell);
  auto& speed = MakeButton(panel, "AccelerateButton", "Speed up", {0.5f, 0}, {200, 100}, {360, 120},
                           Color(0.4f, 0.7f, 0.95f, 1));
  Toggle(panel, speed.gameObject(), "animalInfoPanel.accelerateButtonContainer");
  menu.AccelerateButton = RefOf(speed);
}

void BuildBuilding(GameObject& manager) {
  auto& menu = MenuObject<BuildingMenu>(manager, "BuildingMenu", MenuType::Building, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "", {950, 1400}, &close, "building.popup.title");
  menu.CloseButton = RefOf(*close);
  BoundImage(panel, "Image", "building.popup.image", {0.5f, 1}, {0, -260}, {240, 240});
  BoundLabel(panel, "Timer", "building.popup.timer", {0.5f, 1}, {0, -420}, {500, 70}, 44);
  auto& view = Box(panel, "Recipes", {0.5f, 0.5f}, {0, -120}, {880, 640});
  menu.listScrollView =
      ScrollList(view, "building.popup.list", "RecipeItem", false, 12).ref<Comp::ListComponentBinding>();
  auto& sell = MakeButton(panel, "SellButton", "Sell", {0.5f, 0}, {-200, 90}, {360, 120});
  menu.SellButton = RefOf(sell);
  auto& speed = MakeButton(panel, "AccelerateButton", "Speed up", {0.5f, 0}, {200, 90}, {360, 120},
                           Color(0.4f, 0.7f, 0.95f, 1));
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
  auto& picture = Box(panel, "Picture", {0.5f, 0.5f}, {0, 40}, {850, 850});
  Paint(picture, kWhite);
  Bind<Comp::ImageBinding>(picture, "screenshotshare.image");
  auto& share = MakeButton(panel, "ShareButton", "Share", {0.5f, 0}, {0, 110}, {420, 130});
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
