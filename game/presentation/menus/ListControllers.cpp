/*
 * Turns taps, drags and videos on the bound lists into purchases, crafting and completed orders.
 * ListController subscribes to its list, collects the item buttons after each rebuild and passes
 * clicks to OnItemClicked, where the subclass reads the item's data from the "ui" context by its
 * path. Every registration first drops the previous one, so rebuilt lists never answer twice. The
 * order strip also remembers the open order apart from the button showing it, because a rebuild
 * can replace that button; its timer, order updates and presses all work on that shared selection.
 */
#include "game/presentation/menus/ListControllers.h"

#include <algorithm>
#include <cmath>

#include "framework/core/services/ServiceLocator.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuSupport.h"
#include "game/presentation/menus/Widgets.h"
#include "game/presentation/input/InputController.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Touch.h"
#include "platform/scene/Tween.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"

namespace TarvellGames::Sowmere {

using DataBinding::Core::Context;
using DataBinding::Core::ContextManager;
using namespace MenuSupport;
using Platform::Vector2;

namespace {

// Looked up on each use instead of being kept, and null when there is no such context, so callers
// check it.
Context* Ui() { return ContextManager::Inst()["ui"]; }

// The service is registered under its interface, while the callers need the concrete provider. An
// absent service and one of another class both give null.
OrderProvider* Orders() {
  auto p = Framework::Services::ServiceLocator::Instance().TryGetService<IOrderProvider>();
  return dynamic_cast<OrderProvider*>(p.get());
}

// World x of the screen's left and right edges (main camera); 0 and 0 without one.
void ScreenEdges(float& left, float& right) {
  left = right = 0.0f;
  auto* camera = Platform::Camera::main();
  if (!camera) return;
  left = camera->ScreenToWorldPoint({0.0f, 0.0f, 0.0f}).x;
  right = camera->ScreenToWorldPoint({static_cast<float>(camera->pixelWidth()), 0.0f, 0.0f}).x;
}

// The scale factor of the canvas on the menu manager's object (1 without one).
float ManagerCanvasScale() {
  auto* manager = MenuManager::instance();
  auto* canvas = manager ? manager->gameObject().GetComponent<Platform::UI::Canvas>() : nullptr;
  if (!canvas) canvas = manager ? manager->gameObject().GetComponentInParent<Platform::UI::Canvas>() : nullptr;
  // A factor of 0 or less counts as 1, because GetScreenDistanceToBounds divides by the result.
  return canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
}

void RunBuildingAccelerate() {
  const Entity building = UiUtils::Building::GetCurrentBuilding();
  if (!building.valid() || !building.hasBuilding()) return;
  const auto& data = building.building();
  // Without data the id stays empty and no event is sent, but the speed-up is still asked for.
  const std::string id = data.data ? data.data->id : std::string();
  const bool construction = data.data && data.data->isUnderConstruction;
  if (id == "bakery" || id == "juicery")
    SendUI("rewarded_" + id + (construction ? "_construction" : "_crafting"), "building_menu");
  Sound("uitap");
  BuildingUtils::AccelerateBuilding(building);
}

}  // namespace

// ---- shared wiring ----

ListController::ListController(ListComponentBinding* list) {
  // Buttons are not registered from here: during a base constructor the call would not reach a
  // subclass's override. Each subclass that wants its first registration makes the call in its own
  // constructor.
  if (!list) return;
  list_ = list->ref<ListComponentBinding>();
  created_ = list->OnListItemsCreatedEvent.Subscribe([this] { RegisterButtons(); });
}

// Skips the buttons destroyed since registration, so the result can be shorter than registered_.
// The pointers are for use at once, not for keeping.
std::vector<ListItemButton*> ListController::registeredList() const {
  std::vector<ListItemButton*> out;
  for (const auto& r : registered_)
    if (auto* b = r.get()) out.push_back(b);
  return out;
}

void ListController::UnregisterButtons() {
  itemClicks_.clear();
  registered_.clear();
}

void ListController::RegisterButtons() {
  // Without this, a second build of the list would leave two subscriptions on a reused button, and
  // one tap would buy twice.
  UnregisterButtons();
  auto* list = list_.get();
  if (!list) return;
  for (auto* item : list->GetCurrentListItems()) {
    // Items that are not buttons are left out and get no clicks.
    auto* button = dynamic_cast<ListItemButton*>(item);
    if (!button) continue;
    registered_.push_back(button->ref<ListItemButton>());
    itemClicks_.push_back(button->OnClickEvent.Subscribe([this](ListItemButton& clicked) { OnItemClicked(clicked); }));
  }
}

// For an item at path "list.2" and the suffix ".id" this reads "list.2.id". A missing context or
// value gives an empty string, which the callers take as nothing to act on.
std::string ListController::ItemText(const ListItemButton& item, const std::string& suffix) {
  auto* ui = Ui();
  if (!ui) return {};
  try {
    return ui->GetValue<std::string>(item.ContextPath() + suffix);
  } catch (const std::exception&) {
    return {};
  }
}

// ---- catalogue and shop ----

CatalogueUIController::CatalogueUIController(ListComponentBinding* list) : ListController(list) {
  if (!list) Platform::Console::LogWarning("CatalogueUIController: no list");
  // The list may have been built before this controller subscribed, and that event will not come
  // again.
  RegisterButtons();
}

void CatalogueUIController::OnItemClicked(ListItemButton& item) {
  const std::string id = ItemText(item, ".id"), type = ItemText(item, ".type");
  if (id.empty() || type.empty() || type != "crop") return;
  CropUtils::BuyCrop(id, 1, true);
}

void CatalogueUIController::RegisterButtons() {
  ListController::RegisterButtons();
  // Goes over what the base has just registered, so the base call has to come first.
  for (auto* button : registeredList()) {
    auto& go = button->gameObject();
    // A list item can survive a rebuild with its drag component still on it. A second one would
    // report each drop twice.
    auto* drag = go.GetComponent<CatalogueItemDrag>();
    if (!drag) drag = &go.AddComponent<CatalogueItemDrag>();
    // The button is held by ref, as it can be destroyed before the drop arrives.
    itemDrops_.push_back(drag->OnDropped.Subscribe([this, item = button->ref<ListItemButton>()](const Vector2& p) {
      if (auto* b = item.get()) OnItemDropped(*b, p);
    }));
  }
}

void CatalogueUIController::UnregisterButtons() {
  itemDrops_.clear();
  ListController::UnregisterButtons();
}

void CatalogueUIController::OnItemDropped(ListItemButton& item, const Vector2& screenPosition) {
  const std::string id = ItemText(item, ".id"), type = ItemText(item, ".type");
  if (id.empty() || type != "crop") return;
  // A locked item's button is off: it cannot be bought by a drag either.
  if (auto* button = item.gameObject().GetComponent<Platform::UI::Button>(); button && !button->IsInteractable()) return;
  // Let go over the HUD (the catalogue itself included): nothing is bought.
  if (Platform::UI::EventSystem::IsPointerOverGameObject(screenPosition)) return;
  // The screen point becomes a world point and then a tile; a drop outside the board gives no
  // valid tile and buys nothing.
  const Entity tile = InputUtils::GetTile(InputUtils::GetWorldPosition(screenPosition));
  if (!tile.valid() || !tile.hasTile()) return;
  // The tile's own position is passed, so where exactly on the tile the finger was let go makes no
  // difference.
  CropUtils::BuyCropAt(id, 1, true, tile.tile().position);
}

// The search starts at the parent because this component handles drags itself and would otherwise
// be the first one found. The owner stays null when nothing above handles drags.
Platform::GameObject* CatalogueItemDrag::ScrollOwner() const {
  Platform::GameObject* owner = nullptr;
  if (auto* parent = gameObject().parent()) Platform::UI::FindHandler<Platform::UI::IBeginDragHandler>(parent, &owner);
  return owner;
}

void CatalogueItemDrag::OnBeginDrag(Platform::UI::PointerEventData& data) {
  const Vector2 moved = data.position - data.pressPosition;
  auto* owner = ScrollOwner();
  auto* scroll = owner ? owner->GetComponent<Platform::UI::ScrollRect>() : nullptr;
  // The larger part of the first movement decides. In a horizontal list, a move of 30 across and
  // 10 up scrolls, while 10 across and 30 up drags the item. Equal parts, or no scroll view, also
  // count as dragging the item.
  const bool along = scroll && (scroll->horizontal ? std::abs(moved.x) > std::abs(moved.y)
                                                   : std::abs(moved.y) > std::abs(moved.x));
  // Decided once and kept to the end of the gesture, so a drag that turns midway does not change
  // from scrolling to buying.
  scrolling_ = along;
  if (scrolling_) scroll->OnBeginDrag(data);
}

void CatalogueItemDrag::OnDrag(Platform::UI::PointerEventData& data) {
  // Dragging an item does nothing until it is let go.
  if (!scrolling_) return;
  if (auto* owner = ScrollOwner())
    if (auto* scroll = owner->GetComponent<Platform::UI::ScrollRect>()) scroll->OnDrag(data);
}

void CatalogueItemDrag::OnEndDrag(Platform::UI::PointerEventData& data) {
  if (scrolling_) {
    scrolling_ = false;
    if (auto* owner = ScrollOwner())
      if (auto* scroll = owner->GetComponent<Platform::UI::ScrollRect>()) scroll->OnEndDrag(data);
    // A scroll ends here and never counts as a drop.
    return;
  }
  OnDropped.Invoke(data.position);
}

ShopUIController::ShopUIController(ListComponentBinding* list) : ListController(list) {
  if (!list) Platform::Console::LogWarning("ShopUIController: no list");
  RegisterButtons();
}

void ShopUIController::OnItemClicked(ListItemButton& item) {
  const std::string id = ItemText(item, ".id"), type = ItemText(item, ".type");
  if (id.empty() || type.empty()) return;
  // A refused purchase or an unknown type leaves this false, and the shop stays open.
  bool bought = false;
  if (type == "building")
    bought = BuildingUtils::BuyBuilding(id);
  else if (type == "decoration")
    bought = DecorationUtils::BuyDecoration(id);
  else if (type == "animal")
    bought = AnimalUtils::BuyAnimal(id);
  if (bought)
    if (auto* manager = MenuManager::instance()) manager->Pop();
}

// ---- building recipes ----

BuildingRecipeListController::BuildingRecipeListController(ListComponentBinding* list) : ListController(list) {
  RegisterButtons();
}

void BuildingRecipeListController::RegisterButtons() {
  ListController::RegisterButtons();
  // The second button's subscriptions join itemClicks_, so the base's UnregisterButtons ends them
  // together with the plain clicks.
  for (const auto& r : registered_)
    if (auto* b = r.get())
      itemClicks_.push_back(
          b->OnSecondaryButtonClickEvent.Subscribe([this](ListItemButton& clicked) { OnAccelerateButtonClicked(clicked); }));
  // Newly built rows need their video buttons shown again, now if a video is ready or else when
  // one loads.
  if (MediationManagerPort::IsRewardedReady()) ShowRewardedButton();
  rewardedLoaded_ = MenuSupport::OnRewardedLoaded(this, [this] { ShowRewardedButton(); });
}

void BuildingRecipeListController::UnregisterButtons() {
  // Cancelled with the buttons, so no load event arrives between two registrations.
  rewardedLoaded_.Cancel();
  ListController::UnregisterButtons();
}

void BuildingRecipeListController::OnItemClicked(ListItemButton& item) {
  auto* ui = Ui();
  if (!ui) return;
  std::shared_ptr<RecipeData> recipe;
  try {
    // A value that cannot be read is logged and leaves recipe null, which the check below turns
    // into doing nothing.
    recipe = ui->GetValue<std::shared_ptr<RecipeData>>(item.ContextPath() + ".recipe");
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("BuildingRecipeListController: ") + e.what());
  }
  const Entity building = UiUtils::Building::GetCurrentBuilding();
  if (!recipe || !building.valid()) return;
  BuildingUtils::StartCrafting(building, *recipe);
  // The menu is refreshed whether or not the crafting started.
  UiUtils::Building::UpdateBuildingMenu(building);
}

void BuildingRecipeListController::ShowRewardedButton() {
  for (const auto& r : registered_)
    if (auto* b = r.get())
      if (auto* second = b->secondaryButton.get()) second->gameObject().SetActive(true);
}

// The clicked row is not used: the speed-up is for the building, not for one recipe.
void BuildingRecipeListController::OnAccelerateButtonClicked(ListItemButton&) {
  // Asked again at the tap, since a button shown earlier can outlast the video it was shown for.
  if (!MediationManagerPort::IsRewardedReady()) return;
  MediationManagerPort::ShowRewardedVideo([] { RunBuildingAccelerate(); });
}

// ---- order strip ----

void OrderTooltip::Show(float x) {
  float left, right;
  ScreenEdges(left, right);
  // std::clamp requires lo not to exceed hi. When there is no room, as for a tooltip wider than
  // the screen, the value is left alone.
  auto clampX = [](float v, float lo, float hi) { return hi < lo ? v : std::clamp(v, lo, hi); };
  auto* camera = Platform::Camera::main();
  const float screenWidth = camera ? static_cast<float>(camera->pixelWidth()) : 0.0f;
  // The x is the camera's world x; the tooltip lives on a screen canvas, whose
  // positions are pixels, and stays whole on the screen.
  auto place = [&](Platform::GameObject& go, float worldX) {
    float px = camera ? camera->WorldToScreenPoint({worldX, 0.0f, 0.0f}).x : worldX;
    if (auto* rt = go.GetComponent<Platform::UI::RectTransform>(); rt && camera) {
      Platform::Vector3 c[4];
      rt->GetWorldCorners(c);
      // Corners 0 and 2 are opposite, so their distance in x is the full width. On a screen of
      // 1000 pixels, a tooltip 300 wide keeps its centre between 150 and 850, and 920 becomes 850.
      // This assumes a pivot in the middle.
      const float half = std::fabs(c[2].x - c[0].x) * 0.5f;
      px = clampX(px, half, screenWidth - half);
    }
    Platform::Vector3 p = go.transform().position();
    p.x = px;
    go.transform().setPosition(p);
  };
  // The body stays 2.5 units inside the edges while the arrows may reach them, so an arrow still
  // points at an item near the edge. With edges at -5 and 5, an x of 4 puts the body at 2.5 and
  // the arrows at 4, before the pixel clamp.
  place(gameObject(), clampX(x, left + 2.5f, right - 2.5f));
  for (auto* arrow : {readyArrow.get(), notReadyArrow.get()})
    if (arrow) place(*arrow, clampX(x, left, right));
  // Shown last, so it does not flash at its former place.
  gameObject().SetActive(true);
}

void OrderTooltip::Hide() { gameObject().SetActive(false); }

OrderUIController::OrderUIController(ListComponentBinding* list, Platform::GameObject* tooltip,
                                     Platform::GameObject* orderTimer, Platform::GameObject* orderRewarded,
                                     Platform::GameObject* rewardedTooltip, Platform::GameObject* dailyChallengeItem,
                                     Platform::Component* taskHost)
    : ListController(nullptr) {
  // The base was given no list, so it did not subscribe. Here the created event only puts the
  // strip in order, and the buttons are registered on the initialized event instead.
  if (list)
    list_ = list->ref<ListComponentBinding>();
  else
    Platform::Console::LogWarning("OrderUIController: no list");
  if (orderTimer) orderTimer_ = orderTimer->ref();
  if (orderRewarded) orderRewarded_ = orderRewarded->ref();
  if (dailyChallengeItem) dailyChallengeItem_ = dailyChallengeItem->ref();
  if (tooltip)
    if (auto* t = tooltip->GetComponent<OrderTooltip>()) tooltip_ = t->ref<OrderTooltip>();
  if (rewardedTooltip)
    if (auto* t = rewardedTooltip->GetComponent<RewardedTooltip>()) rewardedTooltip_ = t->ref<RewardedTooltip>();
  if (taskHost) taskHost_ = taskHost->ref<Platform::Component>();
  if (list) {
    held_.push_back(list->OnListItemsCreatedEvent.Subscribe([this] { OnListItemsCreated(); }));
    held_.push_back(list->OnListItemsInitializedEvent.Subscribe([this] { RegisterButtons(); }));
    if (auto* scroll = list->gameObject().GetComponent<ScrollRectWithEvents>())
      held_.push_back(scroll->OnDragEvent.Subscribe([this] { OnScroll(); }));
  }
  MenuSupport::Clicks clicks;
  // Skips an object that is null or has no button, so an incomplete strip still gets the rest of
  // its wiring.
  auto hold = [this](Platform::GameObject* go, std::function<void()> fn) {
    if (auto* b = go ? go->GetComponent<Platform::UI::Button>() : nullptr) held_.push_back(b->onClick.Subscribe(std::move(fn)));
  };
  hold(tooltip, [this] { OnClickedTooltip(); });
  hold(orderRewarded, [this] { OnClickedRewarded(); });
  hold(rewardedTooltip, [this] { OnClickedRewardedTooltip(); });
  held_.push_back(OrderProvider::OnOrdersUpdated.AddScoped([this] {
    UpdateOrders();
    if (auto* r = rewardedTooltip_.get()) r->Hide();
  }));
  UpdateOrders();
  // The controller is no component and cannot run a task itself. Without a host the strip still
  // works but gets no refresh each second.
  if (auto* host = taskHost_.get()) timerTask_ = host->StartTask(EverySecond(this, alive_));
  held_.push_back(Platform::Fingers::OnFingerDown().Subscribe(
      [this](const Platform::Finger& finger) { OnFingerDown(finger.screenPosition); }));
}

// The flag is cleared before the task is stopped, so a task that resumes anyway ends without
// touching this object. The host may already be gone, and then there is nothing to stop.
OrderUIController::~OrderUIController() {
  *alive_ = false;
  if (auto* host = taskHost_.get()) host->StopTask(timerTask_);
}

Platform::Task OrderUIController::EverySecond(OrderUIController* self, std::shared_ptr<bool> alive) {
  for (;;) {
    co_await Platform::WaitSeconds(1.0f);
    // Tested right after the wait and before self is used. The flag is a shared pointer held by
    // the coroutine, so it can be read even when the controller is destroyed.
    if (!*alive) co_return;
    UiUtils::Order::UpdateOrderTimer();
    // The timer may have begun or stopped showing within this second, which changes its place in
    // the strip.
    self->OnListItemsCreated();
  }
}

void OrderUIController::UpdateOrders() { UiUtils::Order::UpdateOrders(0, nullptr); }

void OrderUIController::OnListItemsCreated() {
  // A rebuild has destroyed the selected button while its order is still open. The new button for
  // it is found by comparing the order pointers, so it must be the very same object and not one
  // with an equal id.
  if (!selected_.get() && openOrder_) {
    if (auto* list = list_.get())
      for (auto* item : list->GetCurrentListItems())
        if (auto* button = dynamic_cast<ListItemButton*>(item); button && OrderOf(*button) == openOrder_)
          selected_ = button->ref<ListItemButton>();
    // Its order is gone: so is its tooltip.
    if (!selected_.get()) CloseTooltips(true);
  }
  auto* timer = orderTimer_.get();
  auto* rewarded = orderRewarded_.get();
  // The timer goes after the rewarded item while it shows nothing, before it
  // otherwise; both end the list. Moved only when they are not there already,
  // since every move relays the list out.
  bool timerAtEnd = false;
  if (timer) {
    const auto& children = timer->children();
    timerAtEnd = children.empty() || !children.front()->activeInHierarchy();
  }
  Platform::GameObject* parent = timer && rewarded ? timer->parent() : nullptr;
  // The places can be compared only under one parent. With the timer showing, the list ends in
  // timer, rewarded; once it shows nothing, rewarded and then timer are moved last, giving
  // rewarded, timer.
  if (parent && parent == rewarded->parent()) {
    auto* first = timerAtEnd ? rewarded : timer;
    auto* second = timerAtEnd ? timer : rewarded;
    const auto& siblings = parent->children();
    const size_t n = siblings.size();
    if (!(n >= 2 && siblings[n - 2] == first && siblings[n - 1] == second)) {
      first->SetAsLastSibling();
      second->SetAsLastSibling();
    }
  } else {
    // Under different parents, or with one of them absent, each just goes to the end of its own.
    if (timer) timer->SetAsLastSibling();
    if (rewarded) rewarded->SetAsLastSibling();
  }
  if (auto* item = dailyChallengeItem_.get()) item->SetAsFirstSibling();
}

// Null stands for a missing context or an unreadable value. The second is logged, unlike in
// ItemText.
std::shared_ptr<OrderData> OrderUIController::OrderOf(const ListItemButton& item) {
  auto* ui = Ui();
  if (!ui) return nullptr;
  try {
    return ui->GetValue<std::shared_ptr<OrderData>>(item.ContextPath() + ".data");
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("OrderUIController: ") + e.what());
    return nullptr;
  }
}

void OrderUIController::OnItemClicked(ListItemButton& item) {
  SendUI("order", "ingame_menu");
  // A second tap on the open item closes it. When the selected button has been destroyed the ref
  // gives null, which no item equals, so the tap opens.
  if (&item != selected_.get())
    OpenTooltip(item);
  else
    CloseTooltips(true);
}

// How far, in world units, the item must move to be whole on the screen: positive is to the right,
// 0 means it fits. With the left edge at -5, half a width of 1 and x at -4.5, the item begins at
// -5.5 and the result is 0.5.
float OrderUIController::GetWorldDistanceToBounds(ListItemButton& item) const {
  float left, right;
  ScreenEdges(left, right);
  auto* camera = Platform::Camera::main();
  if (!camera) return 0.0f;
  const float widthPixels = Platform::UI::RectTransform::Of(item.gameObject()).rect().width * ManagerCanvasScale();
  // Pixel 0 lies at left in the world, so the world x of pixel widthPixels minus left is the
  // item's width in world units.
  const float half = (camera->ScreenToWorldPoint({widthPixels, 0.0f, 0.0f}).x - left) * 0.5f;
  const float x = camera->ScreenToWorldPoint(item.transform().position()).x;
  if (x - half < left) return left - (x - half);
  if (x + half > right) return right - (x + half);
  return 0.0f;
}

float OrderUIController::GetScreenDistanceToBounds(ListItemButton& item) const {
  auto* camera = Platform::Camera::main();
  const float screenWidth = camera ? static_cast<float>(camera->pixelWidth()) : 0.0f;
  const float scale = ManagerCanvasScale();
  // Under a screen canvas the item's world position is its screen position.
  const float halfPixels = Platform::UI::RectTransform::Of(item.gameObject()).rect().width * scale * 0.5f;
  const float x = item.transform().position().x;
  // Divided by the scale because the result is added to an anchored position, which is in canvas
  // units. At scale 2, an item centred at pixel 40 with half a width of 100 sticks out by 60
  // pixels and needs to move 30.
  if (x - halfPixels < 0.0f) return (0.0f - (x - halfPixels)) / scale;
  if (x + halfPixels > screenWidth) return (screenWidth - (x + halfPixels)) / scale;
  return 0.0f;
}

void OrderUIController::OpenTooltip(ListItemButton& item) {
  selected_ = item.ref<ListItemButton>();
  if (auto* list = list_.get()) {
    if (auto* scroll = list->gameObject().GetComponent<Platform::UI::ScrollRect>()) {
      if (auto* content = scroll->content.get()) {
        // An earlier scroll is stopped before measuring, so the distance counts from where the
        // content now stands and two tweens do not pull at it.
        Platform::Tweens::Kill(content->gameObject());
        const float dx = GetScreenDistanceToBounds(item);
        if (dx != 0.0f) {
          const Platform::Vector2 from = content->anchoredPosition();
          Platform::Ref<Platform::UI::RectTransform> target = content->ref<Platform::UI::RectTransform>();
          // Only x is driven; y is read anew at every step. The ref covers content destroyed
          // before the tween ends.
          Platform::Tweens::Value(&content->gameObject(), from.x, from.x + dx, 0.1f, [target](float v) {
            if (auto* c = target.get()) c->setAnchoredPosition({v, c->anchoredPosition().y});
          });
        }
      }
    }
  }
  if (auto* tip = tooltip_.get()) {
    float x = item.transform().position().x;
    if (auto* camera = Platform::Camera::main()) x = camera->ScreenToWorldPoint(item.transform().position()).x;
    // The scroll has only just begun, so the distance still to go is added and the tooltip opens
    // where the item will come to rest.
    tip->Show(x + GetWorldDistanceToBounds(item));
  }
  auto order = OrderOf(item);
  // Set before the strip is updated below: if that rebuild replaces the button, OnListItemsCreated
  // finds the new one through this order.
  openOrder_ = order;
  UiUtils::Order::UpdateTooltip(order);
  UiUtils::Order::UpdateOrders(1, order);
}

// A press elsewhere passes false and leaves the rewarded tooltip alone. Hidden on the press, it
// would be opened again by the click that follows, since OnClickedRewarded toggles it.
void OrderUIController::CloseTooltips(bool closeRewarded) {
  // Forgotten first: the strip's rebuild below must not look for the order.
  selected_.reset();
  openOrder_.reset();
  UiUtils::Order::UpdateOrders(2, nullptr);
  if (auto* tip = tooltip_.get()) tip->Hide();
  if (closeRewarded)
    if (auto* r = rewardedTooltip_.get()) r->Hide();
}

void OrderUIController::OnClickedTooltip() {
  auto* item = selected_.get();
  auto order = item ? OrderOf(*item) : nullptr;
  auto* orders = Orders();
  if (!order || !orders) return;
  // Taken before the order is completed, so the animation shows the reward as it was offered.
  const int gold = order->rewardGold;
  // A refused order leaves the tooltip open and plays no coins.
  if (!orders->tryCompleteQuest(order->id)) return;
  Platform::Vector3 from{};
  // The coin's place is read before the tooltips close. Without a coin image the animation starts
  // from the default position.
  if (auto* tip = tooltip_.get())
    if (auto* coin = tip->coinImage.get()) from = coin->transform().position();
  AnimationUtils::CreateCoinCollectionAnimation(gold, from);
  CloseTooltips(true);
  UiUtils::Order::UpdateOrders(0, nullptr);
}

void OrderUIController::OnClickedRewarded() {
  auto* rewarded = orderRewarded_.get();
  if (!rewarded) return;
  const auto children = rewarded->children();
  // The first child tells whether the item is showing anything; a hidden one makes the tap do
  // nothing.
  if (children.empty() || !children.front()->activeInHierarchy()) return;
  auto* tip = rewardedTooltip_.get();
  if (!tip) return;
  if (tip->isShown()) {
    tip->Hide();
  } else {
    tip->Show();
    SendUI("order_generate_menu", "ingame_menu");
  }
}

void OrderUIController::OnClickedRewardedTooltip() {
  // The tooltips close even when no video is ready.
  CloseTooltips(true);
  if (!MediationManagerPort::IsRewardedReady()) return;
  MediationManagerPort::ShowRewardedVideo([] {
    SendUI("rewarded_order_generate", "order_generate_menu");
    // The provider is looked up again after the video instead of being held through it.
    if (auto* orders = Orders()) orders->bulkGenerate(3);
  });
}

void OrderUIController::OnFingerDown(const Platform::Vector2& screenPosition) {
  auto config = ConfigUtils::config();
  // Entries 1 and 2 are read below, so at least three are needed. Until both are completed, a
  // press closes nothing here.
  if (!config || config->tutorials.size() < 3) return;
  auto completed = [&](size_t i) { return config->tutorials[i] && config->tutorials[i]->isCompleted; };
  if (!completed(1) || !completed(2)) return;
  const auto hits = Platform::UI::EventSystem::RaycastAll(screenPosition);
  // No interface element was hit, so the press was on the board.
  if (hits.empty()) {
    CloseTooltips(false);
    return;
  }
  // What the finger touches is the front-most element, any part of it: a
  // tooltip keeps itself open (its click fills the order), a list item leaves
  // the tooltip to its own click (the open order's closes it), anything else
  // closes it.
  auto* tipObject = tooltip_ ? &tooltip_->gameObject() : nullptr;
  auto* rewardedObject = rewardedTooltip_ ? &rewardedTooltip_->gameObject() : nullptr;
  // Walking up the parents makes a label or icon count as the tooltip or item it belongs to. An
  // absent tooltip is null and never matches, as go is not null inside the loop.
  for (auto* go = hits.front().gameObject; go; go = go->parent())
    if (go == tipObject || go == rewardedObject || go->GetComponent<ListItemButton>()) return;
  CloseTooltips(false);
}

}  // namespace TarvellGames::Sowmere
