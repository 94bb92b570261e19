// The facade's customer orders (the HUD's order strip, the tooltip of the
// selected order, the next-order timer, the rewarded new-orders button) and
// the shop's three lists.
#include <string>
#include <vector>

#include "framework/core/common/Format.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/presentation/ui/UiWriter.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/visuals/VisualCatalogues.h"

namespace TarvellGames::Sowmere {

namespace {

// The strip and the tooltip both fill this fixed number of slots. Slots beyond an order's own
// requirements are switched off, and requirements beyond the third are not written.
constexpr int kRequirementSlots = 3;
const std::string kOrderItem = "order.list.item";
// Tints of the tooltip's required amounts: green when the requirement is met, brown when it is
// not.
const Platform::Color kCoveredColor(101.0f / 255.0f, 176.0f / 255.0f, 61.0f / 255.0f, 1.0f);
const Platform::Color kMissingColor(81.0f / 255.0f, 56.0f / 255.0f, 38.0f / 255.0f, 1.0f);

// Throws without a player, so call it inside a guarded operation. The result may still be null,
// which callers treat as having no orders.
std::shared_ptr<OrdersData> PlayerOrders() {
  auto player = PlayerUtils::game()->player;
  if (!player) throw std::logic_error("the saved game holds no player");
  return player->orders;
}

// The j-th entry of an order's requirements, in their order.
const std::pair<std::string, int>* RequirementAt(const OrderData& order, int j) {
  // Counts entries while iterating. The returned pointer refers into the order itself, so it must
  // not outlive the order or a change to its requirements.
  int i = 0;
  for (const auto& entry : order.requirements)
    if (i++ == j) return &entry;
  // Past the last entry: for an order with two requirements, j = 2 ends here and the caller
  // switches that slot off.
  return nullptr;
}

// Gives the same path as SHOP_ITEM_KEY with the index in place of {0}: index 2 becomes
// shop.popup.list.item.2.
std::string ShopItem(size_t index) { return "shop.popup.list.item." + std::to_string(index); }

}  // namespace

// ---- Order

void UiFacade::OrderUpdateOrders(int isTooltipOn, const std::shared_ptr<OrderData>& order) {
  // 2 forgets the order with the open tooltip, 1 remembers the given one, and any other value
  // keeps the current choice. This comes before the refresh because the item states below depend
  // on it.
  if (isTooltipOn == 2)
    activeOrder = nullptr;
  else if (isTooltipOn == 1)
    activeOrder = order;
  Guarded("Order.UpdateOrders", [this] {
    auto orders = PlayerOrders();
    UiWriter ui("Order.UpdateOrders");
    if (!orders || orders->activeOrders.empty()) {
      // The rewarded-order button keeps its state on this path.
      ui.Set("order.list.content", "null");
      return;
    }
    const auto& active = orders->activeOrders;
    std::vector<std::string> paths;
    for (size_t n = 0; n < active.size(); ++n) paths.push_back(ItemPath(kOrderItem, n));
    ui.Set("order.list.content", JoinList(paths));
    auto& customers = CustomerVisualFactory::Instance();
    auto& products = ProductVisualFactory::Instance();
    for (size_t n = 0; n < active.size(); ++n) {
      const auto& o = active[n];
      // The path of an empty entry stays in the list, so later orders keep their index; its own
      // values are not touched.
      if (!o) continue;
      const std::string item = paths[n];
      ui.Set(item + ".customerImage", SpriteNamed(customers.GetCustomer(o->customer).image));
      ui.Set(item + ".data", o);
      ui.Set(item + ".reward", UiFormats::FormatGold(o->rewardGold));
      // Ready is tested first, so a ready order shows "ready" even while its tooltip is open. The
      // active order is matched by pointer, so another object with equal contents does not count.
      ui.Set(item + ".state", OrderProvider::IsOrderReady(*o) ? "ready"
                              : activeOrder == o               ? "notReadyActive"
                                                               : "notReady");
      // All slots are visited because paths keep old values: an order with one requirement that
      // takes the place of one with three must turn slots 1 and 2 off.
      for (int j = 0; j < kRequirementSlots; ++j) {
        const std::string slot = item + ".requirement." + std::to_string(j);
        if (const auto* requirement = RequirementAt(*o, j)) {
          ui.Set(slot + ".active", true);
          ui.Set(slot + ".image", products.GetProductImage(requirement->first));
        } else {
          ui.Set(slot + ".active", false);
        }
      }
    }
    // The rewarded button depends on the number of active orders, so it is refreshed along with
    // the list.
    OrderUpdateOrderRewarded();
  });
}

// Shows the order it is given and neither reads nor changes activeOrder; a null order leaves the
// tooltip as it was.
void UiFacade::OrderUpdateTooltip(const std::shared_ptr<OrderData>& order) {
  Guarded("Order.UpdateTooltip", [&order] {
    if (!order) return;
    UiWriter ui("Order.UpdateTooltip");
    // With the name "Farmer", both "{0} wants eggs" and " wants eggs" become "Farmer wants eggs";
    // a story without a brace has to bring its own leading space.
    const std::string name = CustomerVisualFactory::Instance().GetCustomer(order->customer).name;
    // A story names its customer with {0}; one without a brace follows the name.
    ui.Set("order.tooltip.text", order->story.find('{') != std::string::npos
                                     ? Framework::Common::FormatComposite(order->story, {name})
                                     : name + order->story);
    // A plain number here, unlike the strip, which receives the reward as text from FormatGold.
    ui.Set("order.tooltip.reward", static_cast<int32_t>(order->rewardGold));
    ui.Set("order.tooltip.state", OrderProvider::IsOrderReady(*order) ? "ready" : "notReady");
    auto& products = ProductVisualFactory::Instance();
    for (int i = 0; i < kRequirementSlots; ++i) {
      const std::string requirement = "order.tooltip.requirement." + std::to_string(i);
      const std::string storage = "order.tooltip.storage." + std::to_string(i);
      const auto* entry = RequirementAt(*order, i);
      if (!entry) {
        // Only the requirement is switched off; the storage paths of this slot keep their last
        // values.
        ui.Set(requirement + ".active", false);
        continue;
      }
      const auto& [product, amount] = *entry;
      // One result drives both the text colour and the storage state, so the two cannot disagree.
      const bool ok = OrderProvider::IsOrderRequirementCompleted(*order, product);
      ui.Set(requirement + ".text.color", ok ? kCoveredColor : kMissingColor);
      ui.Set(storage + ".state", ok ? "ready" : "notReady");
      ui.Set(requirement + ".text", static_cast<int32_t>(amount));
      ui.Set(requirement + ".image", products.GetProductImage(product));
      // Switched on after its text and image are set, so the slot does not appear with the
      // previous order's values.
      ui.Set(requirement + ".active", true);
      ui.Set(storage + ".image", products.GetProductImage(product));
      // The amount in stock, shown beside the amount the order asks for.
      ui.Set(storage + ".text", static_cast<int32_t>(ProductUtils::GetNumberOfProduct(product)));
    }
  });
}

void UiFacade::OrderUpdateOrderTimer() {
  Guarded("Order.UpdateOrderTimer", [this] {
    auto orders = Framework::Services::ServiceLocator::Instance().TryGetService<OrderProvider>();
    // A missing order service is handled like having no next order: the timer is hidden and no
    // error is raised.
    std::optional<Platform::TimeSpan> next = orders ? orders->getCooldownUntilNextOrNull() : std::nullopt;
    UiWriter ui("Order.UpdateOrderTimer");
    // Needed because the context is dereferenced on the next line.
    if (!ui) return;
    auto& context = *ui.context();
    auto& nodes = orderTimerNodes_;
    // The cached nodes belong to one context. When the scene brings another, both pointers are
    // cleared together, so neither can write into the old context.
    if (nodes.context.get() != &context) nodes = {context.ref<DataBinding::Core::Context>(), nullptr, nullptr};
    // The first write of a path goes through the context, later ones to its node.
    auto set = [&context](DataBinding::Core::DataNode*& node, const char* path,
                                  const DataBinding::Core::Value& value) {
      // The node is passed by reference, so the first call for a path fills the cache field and
      // later calls skip the path lookup.
      if (node) {
        node->SetValue(value);
        return;
      }
      context.SetValue(path, value);
      node = &context.GetDataNode(path);
    };
    // Without a next order the text keeps its last value behind the hidden timer. Otherwise whole
    // seconds decide: -0.5 s truncates to 0 and still shows, while -1 s hides the timer.
    if (!next) {
      set(nodes.active, "order.timer.active", false);
      return;
    }
    set(nodes.active, "order.timer.active", next->ticks() / Platform::TimeSpan::TicksPerSecond >= 0);
    set(nodes.text, "order.timer.text", UiFormats::FormatTime(*next));
  });
}

void UiFacade::OrderUpdateOrderRewarded() {
  Guarded("Order.UpdateOrderRewarded", [] {
    UiWriter ui("Order.UpdateOrderRewarded");
    // Hidden first and shown only after every test passes, so an error on the way, such as a
    // missing player, leaves the button hidden.
    ui.Set("order.rewarded.active", false);
    auto orders = PlayerOrders();
    const int active = orders ? static_cast<int>(orders->activeOrders.size()) : 0;
    // At least five places must be free: if MaxOrders were 8, three active orders would pass and
    // four would not. The advert and tutorial tests run only when there is room.
    if (OrderProvider::MaxOrders - active >= 5 && IsRewardedReady() && BoostTutorialCompleted())
      ui.Set("order.rewarded.active", true);
  });
}

// This is a toggle, so calling it twice restores the earlier state. A value that is absent or not
// a boolean counts as not shown, and the first call then shows the offer.
void UiFacade::OrderUpdateOffer() {
  Guarded("Order.UpdateOffer", [] {
    UiWriter ui("Order.UpdateOffer");
    if (!ui) return;
    const DataBinding::Core::Value shown = ui.context()->GetValue("order.offer.active");
    ui.Set("order.offer.active", !(shown.AsBool() && *shown.AsBool()));
  });
}

// ---- Shop

void UiFacade::ShopUpdateShopList(const std::string& type) {
  // The tab is remembered before the type is matched, so an unknown type becomes the current tab
  // without any list being written.
  shopCurrentTab = type;
  if (type == "building")
    ShopUpdateBuildingList();
  else if (type == "decoration")
    ShopUpdateDecorationList();
  else if (type == "animal")
    ShopUpdateAnimalList();
}

// Only announces the tab; it neither records it as current nor rebuilds a list, which
// ShopUpdateShopList does.
void UiFacade::ShopUpdateTabs(const std::string& type) {
  auto& event = ShopOnTabChanged();
  if (event.HasListeners()) event.Invoke(type);
}

namespace {

// One shop item: its id, name and image, then price or lock by the player's level.
struct ShopEntry {
  std::string id;
  std::string name;
  SpritePtr image;
  // The list builders fill these fields by position. Swapping the two integers would still compile
  // but show costs as unlock levels.
  int purchaseCost = 0;
  int unlockLevel = 0;
  // Decides which of the two numbers above is written: the cost when true, the level when false.
  bool unlocked = false;
};

// The three shop lists share the same item paths, so each one overwrites the last. After five
// buildings, three animals list items 0 to 2; items 3 and 4 keep building values but are no longer
// named in the content.
void WriteShopList(const char* operation, const std::string& type, const std::vector<ShopEntry>& items,
                   const Platform::Color& lockedColor) {
  if (items.empty()) return;
  UiWriter ui(operation);
  std::vector<std::string> paths;
  for (size_t i = 0; i < items.size(); ++i) paths.push_back(ShopItem(i));
  ui.Set(UiFacade::SHOP_CONTENT_KEY, JoinList(paths));
  for (size_t i = 0; i < items.size(); ++i) {
    const ShopEntry& e = items[i];
    const std::string& item = paths[i];
    ui.Set(item + ".id", e.id);
    ui.Set(item + ".name", e.name);
    ui.Set(item + ".image", e.image);
    ui.Set(item + ".type", type);
    if (e.unlocked) {
      ui.Set(item + ".price", static_cast<int32_t>(e.purchaseCost));
      ui.Set(item + ".state", "unlocked");
      // White has to be written back, because a locked item of another tab may have left its tint
      // at this index.
      ui.Set(item + ".image.color", Platform::Color(1.0f, 1.0f, 1.0f, 1.0f));
    } else {
      ui.Set(item + ".desc", "locked");
      ui.Set(item + ".state", "locked");
      ui.Set(item + ".image.color", lockedColor);
      ui.Set(item + ".unlockLevel", static_cast<int32_t>(e.unlockLevel));
    }
  }
}

}  // namespace

// Entries are collected completely before the first write, so an error while collecting leaves the
// shop as it was. Each building is pictured at level 1.
void UiFacade::ShopUpdateBuildingList() {
  Guarded("Shop.UpdateBuildingList", [] {
    std::vector<ShopEntry> items;
    auto& sprites = BuildingVisualFactory::Instance();
    // A building has a name per level, none for the shop: its id is shown.
    for (const auto& [id, building] : ConfigUtils::config()->buildings)
      items.push_back({id, id, sprites.GetBuildingSprite(id, 1), building.purchaseCost, building.unlockLevel,
                       BuildingUtils::IsBuildingUnlocked(id)});
    WriteShopList("Shop.UpdateBuildingList", "building", items, lockedImageColor);
  });
}

void UiFacade::ShopUpdateDecorationList() {
  Guarded("Shop.UpdateDecorationList", [] {
    std::vector<ShopEntry> items;
    auto& sprites = DecorationVisualFactory::Instance();
    // Decorations have a single name and sprite, so no level is involved, and the configured name
    // is shown instead of the id.
    for (const auto& [id, decoration] : ConfigUtils::config()->decoration)
      items.push_back({id, decoration.name, sprites.GetDecorationSprite(id), decoration.purchaseCost,
                       decoration.unlockLevel, DecorationUtils::IsDecorationUnlocked(id)});
    WriteShopList("Shop.UpdateDecorationList", "decoration", items, lockedImageColor);
  });
}

void UiFacade::ShopUpdateAnimalList() {
  Guarded("Shop.UpdateAnimalList", [] {
    std::vector<ShopEntry> items;
    auto& sprites = AnimalVisualFactory::Instance();
    for (const auto& [id, animal] : ConfigUtils::config()->animals) {
      const PenVisualData* pen = sprites.GetFence(id);
      // An animal is pictured by the first preview of its pen. Without a pen or previews the image
      // is null, but the animal is still listed with its name and price or lock.
      SpritePtr image = pen && !pen->previewSprites.empty() ? SpriteNamed(pen->previewSprites[0]) : nullptr;
      items.push_back({id, animal.name, image, animal.purchaseCost, animal.unlockLevel,
                       AnimalUtils::IsAnimalUnlocked(id)});
    }
    WriteShopList("Shop.UpdateAnimalList", "animal", items, lockedImageColor);
  });
}

}  // namespace TarvellGames::Sowmere
