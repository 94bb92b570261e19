// The facade's customer orders and shop lists, read back from the "ui" context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/presentation/menus/Widgets.h"
#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/simulation/orders/OrderProvider.h"
#include "platform/core/Clock.h"

using namespace UiFacadeTesting;
using Sowmere::OrderData;
using Sowmere::UiFacade;

namespace {

// Each test starts with no open orders, adds its own, calls the facade through UiUtils and reads
// the written keys back from the "ui" context. The readers below keep the Value in a local while
// they look through the pointer it hands out, and they turn a missing key or a value of another
// type into a fixed answer instead of dereferencing null.
class UiFacadeOrdersTest : public UiFacadeFixture {
 protected:
  void SetUp() override {
    UiFacadeFixture::SetUp();
    // With the list empty, the number of a strip item equals the position of the AddOrder call
    // that made it.
    player().orders->activeOrders.clear();
  }
  // Appends the order and returns the same shared record, so a test can compare identity with what
  // the context holds or change the story afterwards. Customer numbers count from zero: 0 is Ann,
  // and 1 and 2 have the images of Bruno and Clara.
  std::shared_ptr<OrderData> AddOrder(int id, Sowmere::Dictionary<int> requirements, int customer = 1,
                                      const std::string& story = "{0} wants a salad.") {
    auto order = std::make_shared<OrderData>();
    order->id = id;
    order->requirements = std::move(requirements);
    order->customer = customer;
    order->rewardGold = 1234;
    order->rewardXp = 12;
    order->story = story;
    player().orders->activeOrders.push_back(order);
    return order;
  }
  // Adds to whatever is already open, so a test that fills the list repeatedly has to clear it in
  // between.
  void FillWithOrders(int count) {
    for (int i = 0; i < count; ++i) AddOrder(100 + i, {{"tomato", 1}});
  }
  // Builds a strip key: Item(0, ".state") gives "order.list.item.0.state".
  std::string Item(int n, const std::string& rest) { return "order.list.item." + std::to_string(n) + rest; }
  // False means either a stored false or no boolean at all. Where the difference matters, the
  // tests ask IsBool as well.
  bool Bool(const std::string& path) {
    const auto v = At(path);
    return v.AsBool() && *v.AsBool();
  }
  bool IsBool(const std::string& path) {
    const auto v = At(path);
    return v.AsBool() != nullptr;
  }
  // -999 stands for "no integer here", so a key that was not written cannot pass for a real 0.
  int Int(const std::string& path) {
    const auto v = At(path);
    return v.AsInt() ? *v.AsInt() : -999;
  }
  // The negative channels match no colour the tests expect, so a missing colour fails the
  // comparison.
  Platform::Color Color(const std::string& path) {
    const auto v = At(path);
    return v.AsColor() ? *v.AsColor() : Platform::Color(-1, -1, -1, -1);
  }
};

TEST_F(UiFacadeOrdersTest, TheOrderStripShowsEachOrderWithItsRequirementSlots) {
  auto salad = AddOrder(7, {{"tomato", 3}, {"wheat", 2}});   // stock: tomato 3, wheat 2 -> ready
  auto bread = AddOrder(8, {{"bread", 1}}, 2);               // bread 0 -> not ready
  // The first argument decides what happens to the active order: 0 leaves it alone, 1 makes the
  // given order the active one, and 2 with null clears it. The calls further down go through all
  // three.
  UiUtils::Order::UpdateOrders(0, nullptr);
  EXPECT_EQ(Text("order.list.content"), "order.list.item.0,order.list.item.1");
  // Compares pointers: the strip publishes the shared OrderData and not a copy with equal fields.
  EXPECT_EQ(At(Item(0, ".data")).AsObject<OrderData>(), salad) << "the record itself";
  EXPECT_EQ(Text(Item(0, ".reward")), Sowmere::UiFormats::FormatGold(1234));
  EXPECT_EQ(SpriteName(Item(0, ".customerImage")), "customer_bruno");
  EXPECT_EQ(SpriteName(Item(1, ".customerImage")), "customer_clara");
  EXPECT_EQ(Text(Item(0, ".state")), "ready");
  EXPECT_EQ(Text(Item(1, ".state")), "notReady");
  EXPECT_TRUE(Bool(Item(0, ".requirement.0.active")));
  EXPECT_EQ(SpriteName(Item(0, ".requirement.0.image")), "product_tomato");
  EXPECT_TRUE(Bool(Item(0, ".requirement.1.active")));
  EXPECT_EQ(SpriteName(Item(0, ".requirement.1.image")), "product_wheat");
  EXPECT_FALSE(Bool(Item(0, ".requirement.2.active")));
  // The check above would also pass for a key never written. This one proves that an unused slot
  // is switched off explicitly, which is what hides a slot left over from an order with more
  // requirements.
  ASSERT_TRUE(IsBool(Item(0, ".requirement.2.active")));
  EXPECT_TRUE(Bool(Item(1, ".requirement.0.active")));
  EXPECT_FALSE(Bool(Item(1, ".requirement.1.active")));

  // The open tooltip's order shows as the active one while it is not ready;
  // a ready one shows ready even while its tooltip is open.
  UiUtils::Order::UpdateOrders(1, bread);
  EXPECT_EQ(Text(Item(1, ".state")), "notReadyActive");
  UiUtils::Order::UpdateOrders(1, salad);
  EXPECT_EQ(Text(Item(0, ".state")), "ready");
  EXPECT_EQ(Text(Item(1, ".state")), "notReady");
  // The order passed along with 0 is ignored: bread is given, yet salad stays active from the call
  // before.
  UiUtils::Order::UpdateOrders(0, bread);
  EXPECT_EQ(facade->activeOrder, salad) << "0 keeps the tooltip's order";
  UiUtils::Order::UpdateOrders(2, nullptr);
  EXPECT_EQ(facade->activeOrder, nullptr);
}

TEST_F(UiFacadeOrdersTest, NoOrderShowsAnEmptyStripAndLeavesTheRewardedButtonAlone) {
  SetTutorials(true);
  mediation->rewardedReady = true;
  // Two open orders, a ready video and the finished tutorial together show the button, so the flag
  // is true before the list is emptied.
  FillWithOrders(2);
  UiUtils::Order::UpdateOrders(0, nullptr);
  EXPECT_TRUE(Bool("order.rewarded.active"));
  player().orders->activeOrders.clear();
  UiUtils::Order::UpdateOrders(0, nullptr);
  // This is the string "null", not an empty value: Text would put angle brackets around anything
  // that is not a string.
  EXPECT_EQ(Text("order.list.content"), "null");
  EXPECT_TRUE(Bool("order.rewarded.active")) << "kept from the last call";
}

TEST_F(UiFacadeOrdersTest, TheRewardedButtonOffersOrdersWhileFewAreOpen) {
  struct Case {
    int orders;
    bool videoReady, tutorialDone, shown;
  };
  // The first two cases fix the limit, with five open orders still offering the button and six
  // not. The last two have a single order and take away the video or the tutorial, so each
  // condition is seen to block the button by itself.
  for (Case c : {Case{5, true, true, true}, Case{6, true, true, false}, Case{1, false, true, false},
                 Case{1, true, false, false}}) {
    player().orders->activeOrders.clear();
    FillWithOrders(c.orders);
    mediation->rewardedReady = c.videoReady;
    SetTutorials(c.tutorialDone);
    UiUtils::Order::UpdateOrders(0, nullptr);
    // The first case leaves the flag true, so the false expected for six orders has to be written
    // by the second call.
    EXPECT_EQ(Bool("order.rewarded.active"), c.shown) << c.orders << " orders";
  }
}

TEST_F(UiFacadeOrdersTest, TheTooltipNamesTheCustomerAndComparesEachRequirementWithTheStock) {
  // The stock holds 3 tomatoes and 2 wheat. The first requirement is therefore short by two and
  // the second is met exactly, which counts as ready.
  auto order = AddOrder(3, {{"tomato", 5}, {"wheat", 2}}, 0, "{0} is cooking tonight.");
  UiUtils::Order::UpdateTooltip(order);
  EXPECT_EQ(Text("order.tooltip.text"), "Ann is cooking tonight.");
  EXPECT_EQ(Int("order.tooltip.reward"), 1234);
  EXPECT_EQ(Text("order.tooltip.state"), "notReady");
  // Green marks a requirement the stock covers, brown one it does not.
  const Platform::Color green(101.0f / 255.0f, 176.0f / 255.0f, 61.0f / 255.0f, 1.0f);
  const Platform::Color brown(81.0f / 255.0f, 56.0f / 255.0f, 38.0f / 255.0f, 1.0f);
  EXPECT_EQ(Color("order.tooltip.requirement.0.text.color"), brown) << "3 tomatoes of 5";
  EXPECT_EQ(Text("order.tooltip.storage.0.state"), "notReady");
  // The requirement text is the amount asked for and the storage text the amount in stock, here 5
  // against 3. Both are stored as integers, not as formatted strings.
  EXPECT_EQ(Int("order.tooltip.requirement.0.text"), 5);
  EXPECT_EQ(Int("order.tooltip.storage.0.text"), 3);
  EXPECT_EQ(SpriteName("order.tooltip.requirement.0.image"), "product_tomato");
  EXPECT_EQ(SpriteName("order.tooltip.storage.0.image"), "product_tomato");
  EXPECT_TRUE(Bool("order.tooltip.requirement.0.active"));
  EXPECT_EQ(Color("order.tooltip.requirement.1.text.color"), green);
  EXPECT_EQ(Text("order.tooltip.storage.1.state"), "ready");
  EXPECT_EQ(Int("order.tooltip.storage.1.text"), 2);
  EXPECT_FALSE(Bool("order.tooltip.requirement.2.active"));
  // A slot without a requirement gets its active flag set to false, but its stock text is never
  // written.
  EXPECT_FALSE(Written("order.tooltip.storage.2.text"));

  struct Case {
    std::string story, text;
  };
  // A story that starts with "'s" gets the name put in front, and every {0} is replaced, not just
  // the first. Other braces, even an unclosed one, pass through as plain text, so a story is not
  // handled as a strict format string that could fail on them.
  for (const Case& c : {Case{"'s order", "Ann's order"}, Case{"{0} and {0}'s dog", "Ann and Ann's dog"},
                        Case{"{name} wants {1} things {", "{name} wants {1} things {"}}) {
    // The story changes in the record that the player's list shares, so each round needs no new
    // order.
    order->story = c.story;
    UiUtils::Order::UpdateTooltip(order);
    EXPECT_EQ(Text("order.tooltip.text"), c.text) << c.story;
  }
}

TEST_F(UiFacadeOrdersTest, ACustomerOutsideTheCatalogueIsLoggedNotThrown) {
  // Customer 999 has no catalogue entry, so looking up the name or the image fails in both calls
  // below. An exception that escaped either of them would fail the test before the log is checked.
  auto order = AddOrder(3, {{"tomato", 1}}, 999);
  Platform::ConsoleCapture log;
  UiUtils::Order::UpdateTooltip(order);
  UiUtils::Order::UpdateOrders(0, nullptr);
  // Each function logs under its own name, so the two checks show that both met the failure and
  // handled it separately.
  EXPECT_TRUE(log.Contains("UiUtils.Order.UpdateTooltip", Platform::LogType::Error));
  EXPECT_TRUE(log.Contains("UiUtils.Order.UpdateOrders", Platform::LogType::Error));
}

TEST_F(UiFacadeOrdersTest, TheTimerShowsTheWaitForTheNextOrder) {
  // Time stands still until the test advances it. UtcNow follows this clock, so the remaining wait
  // is exact and does not depend on how fast the test runs.
  Platform::ManualClock clock(Platform::DateTime(2026, 6, 1, 12, 0, 0, 0, Platform::DateTimeKind::Utc)
                                  .ToUnixMilliseconds());
  UiUtils::Order::UpdateOrderTimer();
  EXPECT_FALSE(Bool("order.timer.active")) << "no orders service";

  // The provider is registered only now, because the first check needs the timer to run without
  // one.
  auto orders = std::make_shared<Sowmere::OrderProvider>(nullptr);
  Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<Sowmere::OrderProvider>(orders));
  SetTutorials(true);
  FillWithOrders(3);
  // Taken from the manual clock, so the wait is exactly 75.5 seconds when the timer is updated
  // next.
  player().orders->nextGenerationTime = Platform::DateTime::UtcNow() + Platform::TimeSpan::FromSeconds(75.5);
  UiUtils::Order::UpdateOrderTimer();
  EXPECT_TRUE(Bool("order.timer.active"));
  EXPECT_EQ(Text("order.timer.text"), Sowmere::UiFormats::FormatTime(Platform::TimeSpan::FromSeconds(75.5)));

  // Advance counts in seconds: 100 is more than the 75.5 of the wait, so the next order is already
  // due.
  clock.Advance(100);
  UiUtils::Order::UpdateOrderTimer();
  EXPECT_FALSE(Bool("order.timer.active")) << "the time has passed";
  // Only the active flag changes once the wait is over, so a reader of the text must look at the
  // flag too.
  EXPECT_EQ(Text("order.timer.text"), Sowmere::UiFormats::FormatTime(Platform::TimeSpan::FromSeconds(75.5)))
      << "the text is left as it was";
}

TEST_F(UiFacadeOrdersTest, EachTimerTickReachesTheContextShownAndItsListenersAfterAContextIsReplaced) {
  Platform::ManualClock clock(Platform::DateTime(2026, 6, 1, 12, 0, 0, 0, Platform::DateTimeKind::Utc)
                                  .ToUnixMilliseconds());
  auto orders = std::make_shared<Sowmere::OrderProvider>(nullptr);
  Services::ServiceLocator::Instance().LoadServices(Services::ServiceBatch().Add<Sowmere::OrderProvider>(orders));
  SetTutorials(true);
  FillWithOrders(3);
  player().orders->nextGenerationTime = Platform::DateTime::UtcNow() + Platform::TimeSpan::FromSeconds(90);
  // Formats the expected text with the same function the facade's text is compared to elsewhere,
  // so the test checks the remaining seconds and not the layout of the string.
  auto wait = [](double seconds) { return Sowmere::UiFormats::FormatTime(Platform::TimeSpan::FromSeconds(seconds)); };
  // Writes the text for 90 seconds before anyone listens. The list expected below starts at 89, so
  // registering a listener does not replay the current value.
  UiUtils::Order::UpdateOrderTimer();
  // A binding that follows the text from now on hears every tick that changes it, once.
  std::vector<std::string> heard;
  // The handle is kept because the same object is needed to deregister it later.
  auto listener = Core::MakeListener([&heard](const Core::Value& v) { heard.push_back(v.AsString() ? *v.AsString() : "?"); });
  ui->RegisterListener("order.timer.text", listener);
  for (int tick = 1; tick <= 3; ++tick) {
    clock.Advance(1);
    UiUtils::Order::UpdateOrderTimer();
    EXPECT_EQ(Text("order.timer.text"), wait(90 - tick));
  }
  UiUtils::Order::UpdateOrderTimer();  // the same second: nothing new to hear
  // Three ticks give three entries. The fourth update writes an equal text, which listeners do not
  // hear.
  EXPECT_EQ(heard, (std::vector<std::string>{wait(89), wait(88), wait(87)}));
  // Done while the old context still exists, since that context is destroyed next.
  ui->DeregisterListener("order.timer.text", listener);

  // The scene's "ui" context is replaced: the next tick writes into the new one.
  Platform::GameObject::DestroyImmediate(&ui->gameObject());
  auto& root = Platform::GameObject::Create("UI2");
  auto& fresh = root.AddComponent<Core::Context>();
  fresh.contextName = "ui";
  // The old pointer dangles after the destruction, and the fixture's readers go through this
  // member, so it must point at the new context before any key is read.
  ui = &fresh;
  clock.Advance(1);
  UiUtils::Order::UpdateOrderTimer();
  EXPECT_TRUE(Bool("order.timer.active"));
  // Four seconds have passed since the start, three in the loop and one here: 90 - 4 = 86. The
  // text is found in the new context, so the facade does not hold on to the destroyed one.
  EXPECT_EQ(Text("order.timer.text"), wait(86));
  clock.Advance(100);
  UiUtils::Order::UpdateOrderTimer();
  EXPECT_FALSE(Bool("order.timer.active"));
}

TEST_F(UiFacadeOrdersTest, TheOfferSwitchFlipsOnEachCall) {
  // No value exists yet and the first call gives true, so a missing switch counts as off.
  UiUtils::Order::UpdateOffer();
  EXPECT_TRUE(Bool("order.offer.active"));
  UiUtils::Order::UpdateOffer();
  // Makes sure that the false below was written and is not just the reader's answer for a missing
  // key.
  ASSERT_TRUE(IsBool("order.offer.active"));
  EXPECT_FALSE(Bool("order.offer.active"));
}

TEST_F(UiFacadeOrdersTest, ShopListsShowEachFamilyWithItsLocks) {
  EXPECT_EQ(UiUtils::Shop::GetCurrentTab(), "none");
  // Level 2 splits the buildings: the bakery is open, while the juicery waits for level 4.
  player().xpLevel = 2;
  UiUtils::Shop::UpdateShopList("building");
  EXPECT_EQ(UiUtils::Shop::GetCurrentTab(), "building");
  EXPECT_EQ(Text(UiFacade::SHOP_CONTENT_KEY), "shop.popup.list.item.0,shop.popup.list.item.1");
  const std::string bakery = "shop.popup.list.item.0", juicery = "shop.popup.list.item.1";
  EXPECT_EQ(Text(bakery + ".id"), "bakery");
  EXPECT_EQ(Text(bakery + ".name"), "bakery") << "a building shows its id";
  EXPECT_EQ(SpriteName(bakery + ".image"), "bakery_preview_1");
  EXPECT_EQ(Text(bakery + ".type"), "building");
  EXPECT_EQ(Text(bakery + ".state"), "unlocked");
  EXPECT_EQ(Int(bakery + ".price"), 500);
  EXPECT_EQ(Color(bakery + ".image.color"), Platform::Color(1, 1, 1, 1));
  // The two states write different keys: an unlocked item has a price and no description, a locked
  // one a description and an unlock level but no price.
  EXPECT_FALSE(Written(bakery + ".desc"));
  EXPECT_EQ(Text(juicery + ".state"), "locked");
  EXPECT_EQ(Text(juicery + ".desc"), "locked");
  EXPECT_EQ(Int(juicery + ".unlockLevel"), 4);
  EXPECT_EQ(Color(juicery + ".image.color"), UiFacade::lockedImageColor);
  EXPECT_FALSE(Written(juicery + ".price"));

  // All families share the same item keys, so this call overwrites the values the buildings left
  // in items 0 and 1.
  UiUtils::Shop::UpdateShopList("animal");
  EXPECT_EQ(Text("shop.popup.list.item.0.name"), "Chicken");
  EXPECT_EQ(SpriteName("shop.popup.list.item.0.image"), "chicken_preview_1");
  EXPECT_EQ(Text("shop.popup.list.item.0.type"), "animal");
  EXPECT_EQ(Text("shop.popup.list.item.0.state"), "unlocked");
  EXPECT_EQ(Text("shop.popup.list.item.1.state"), "locked");
  EXPECT_EQ(Int("shop.popup.list.item.1.unlockLevel"), 5);

  UiUtils::Shop::UpdateShopList("decoration");
  EXPECT_EQ(Text(UiFacade::SHOP_CONTENT_KEY), "shop.popup.list.item.0");
  EXPECT_EQ(Text("shop.popup.list.item.0.name"), "Bench");
  EXPECT_EQ(Text("shop.popup.list.item.0.type"), "decoration");
  // The single decoration replaces only item 0. Item 1 still holds the cow's values, and the
  // shorter content list is what keeps it off the screen.
  EXPECT_EQ(Text("shop.popup.list.item.1.type"), "animal") << "items of a longer earlier list stay";

  // "none" is remembered as the current tab, but no list is built for it, so the content of the
  // decorations stays.
  UiUtils::Shop::UpdateShopList("none");
  EXPECT_EQ(UiUtils::Shop::GetCurrentTab(), "none");
  EXPECT_EQ(Text(UiFacade::SHOP_CONTENT_KEY), "shop.popup.list.item.0") << "nothing written";
  config->decoration.clear();
  UiUtils::Shop::UpdateShopList("decoration");
  EXPECT_EQ(Text(UiFacade::SHOP_CONTENT_KEY), "shop.popup.list.item.0") << "an empty family writes nothing";
  UiUtils::Shop::SetCurrentTab("animal");
  EXPECT_EQ(UiUtils::Shop::GetCurrentTab(), "animal");
}

TEST_F(UiFacadeOrdersTest, TheShopsTabBarsFollowTheTabEvent) {
  UiUtils::Shop::UpdateTabs("building");  // no listener: nothing happens
  std::vector<std::string> raised;
  // The scoped subscription lasts as long as this local. It is declared after the vector its
  // callback writes to, so it ends before the vector is destroyed.
  auto subscription = UiFacade::ShopOnTabChanged().AddScoped([&](const std::string& id) { raised.push_back(id); });
  UiUtils::Shop::UpdateTabs("animal");
  // The "building" raised before the subscription does not arrive later: the event keeps no last
  // value.
  EXPECT_EQ(raised, (std::vector<std::string>{"animal"}));
}

// A tab bar follows the event whether it woke before or after the facade was
// registered.
TEST_F(UiFacadeOrdersTest, TabBarsFollowTheTabEventWhateverTheOrderOfRegistration) {
  // SetUp has already registered the facade, which covers the first round. The second round takes
  // it away, builds the bar without it and registers it again after a frame has run.
  for (bool registeredFirst : {true, false}) {
    SCOPED_TRACE(registeredFirst ? "facade registered first" : "tab bar first");
    if (!registeredFirst) UiFacade::Unregister();
    auto& bar = Platform::GameObject::Create("ShopTabs");
    for (const std::string id : {"building", "decoration", "animal"}) {
      auto& tabObject = Platform::GameObject::Create(id, &bar);
      tabObject.AddComponent<Platform::UI::Button>();
      tabObject.AddComponent<Sowmere::UITab>().id = id;
    }
    auto& navigation = bar.AddComponent<Sowmere::UITabNavigation>();
    Step();
    // Keeps the fixture's member on the facade that is registered now, not on the one removed
    // above.
    if (!registeredFirst) facade = UiFacade::Register();
    // No tab has been chosen yet, so the bar stands on "building", the first of its children.
    EXPECT_EQ(navigation.GetActiveTab(), "building");
    UiUtils::Shop::UpdateTabs("animal");
    auto* animalTab = bar.FindChild("animal");
    ASSERT_NE(animalTab, nullptr);
    EXPECT_FALSE(animalTab->GetComponent<Platform::UI::Button>()->interactable) << "painted as the active tab";
    // Each round builds its own bar. Removing this one keeps it from answering the event in the
    // next round, and the count at the end shows that no bar left a subscription behind.
    Platform::GameObject::DestroyImmediate(&bar);
  }
  EXPECT_EQ(UiFacade::ShopOnTabChanged().Count(), 0u);
}

}  // namespace
