#include "game/presentation/menus/MenuLayoutsParts.h"

#include <string>

#include "game/presentation/input/InputController.h"
#include "game/presentation/menus/GameMenus.h"
#include "game/presentation/menus/Widgets.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

namespace {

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

}  // namespace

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

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
