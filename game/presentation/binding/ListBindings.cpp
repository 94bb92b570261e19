/*
 * Rebuilds a list's items whenever its value changes and points the bindings inside each item at
 * that item's path. OnValueChanged clears the old items first, then CreateListObjects makes one
 * item per comma-separated path and gives it the list's context. The created event follows at once
 * and the initialized event at the end of the frame, except for an empty list, which raises both
 * immediately. Item buttons pass their clicks on as events that carry the item.
 */
#include "game/presentation/binding/ListBindings.h"

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace TarvellGames::DataBinding::Components {

using namespace Platform;

// Items destroyed elsewhere are left out, so positions here need not match the entries of the
// value.
std::vector<ListItemComponentBinding*> ListComponentBinding::GetCurrentListItems() const {
  std::vector<ListItemComponentBinding*> out;
  for (const auto& r : listItems)
    if (auto* item = r.get()) out.push_back(item);
  return out;
}

ListItemComponentBinding* ListComponentBinding::GetItemInstance(GameObject* parent) {
  GameObject* go = Templates::Instantiate(itemTemplate, parent);
  if (!go) return nullptr;
  auto* item = go->GetComponent<ListItemComponentBinding>();
  if (!item) {
    Console::LogError("List item template '" + itemTemplate + "' has no list item binding");
    GameObject::DestroyImmediate(go);
  }
  return item;
}

// Nothing is kept for reuse: the object is hidden and destroyed, and GetItemInstance makes a new
// one from the template.
void ListComponentBinding::ReturnItemInstance(ListItemComponentBinding* item) {
  if (!item) return;
  item->gameObject().SetActive(false);
  GameObject::Destroy(&item->gameObject());
}

void ListComponentBinding::ClearListObjects() {
  // Emptied before the teardown, so code that runs during it and asks for the current items gets
  // none.
  auto items = std::move(listItems);
  listItems.clear();
  for (auto& r : items) {
    auto* item = r.get();
    if (!item) continue;
    // Detached first, so the scroll content no longer holds the old items when new ones are added.
    item->gameObject().SetParent(nullptr);
    ReturnItemInstance(item);
  }
}

// Appends to listItems without clearing, so the caller clears first. With "a.1,a.2" the comma at 3
// ends the entry "a.1", start moves to 4, and the last pass takes "a.2" and leaves the loop.
void ListComponentBinding::CreateListObjects(const std::string& value) {
  if (value == "null") {
    if (OnListItemsInitializedEvent.hasListeners()) OnListItemsInitializedEvent.Invoke();
    if (OnListItemsCreatedEvent.hasListeners()) OnListItemsCreatedEvent.Invoke();
    return;
  }
  GameObject* parent = scrollContent.get();
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    const std::string entry = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (auto* item = GetItemInstance(parent)) {
      GameObject& go = item->gameObject();
      go.SetParent(parent);
      listItems.push_back(item->ref<ListItemComponentBinding>());
      go.transform().setLocalPosition(Vector3::zero());
      go.transform().setLocalScale(Vector3::one());
      item->setComponentContext(context.get());
      item->setContextPath(entry);
      go.SetActive(true);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (OnListItemsCreatedEvent.hasListeners()) OnListItemsCreatedEvent.Invoke();
  // Dropped, as a task of this list, when the list is not shown.
  if (gameObject().activeInHierarchy()) StartTask(Notify(ref<ListComponentBinding>()));
}

Task ListComponentBinding::Notify(Ref<ListComponentBinding> self) {
  // The list may be destroyed during this wait, so it is looked up again through the weak
  // reference instead of being used as this.
  co_await EndOfFrame();
  if (auto* list = self.get())
    if (list->OnListItemsInitializedEvent.hasListeners()) list->OnListItemsInitializedEvent.Invoke();
}

void ListComponentBinding::OnValueChanged(const std::string& value) {
  ClearListObjects();
  // Null reads as the empty text, which is one item; null is no item.
  const bool null = bindingObject && bindingObject->value.isNull();
  CreateListObjects(null ? std::string("null") : value);
}

// ---- items ----

void ListItemComponentBinding::Awake() {
  ComponentBinding::Awake();
  UpdateChildComponents();
}

void ListItemComponentBinding::UpdateChildComponents() {
  for (auto* b : gameObject().GetComponentsInChildren<ComponentBinding<>>(true)) {
    // The search also returns this item, whose own path must not be extended by itself.
    if (b == this) continue;
    b->Init();
    // Built from the layout path, not the current one, so repeated calls do not pile up prefixes:
    // "price" moved from "shop.0" to "shop.1" becomes "shop.1.price".
    b->setContextPath(path + "." + b->OriginalPath());
  }
}

void ListItemButton::Start() {
  if (!button) {
    if (auto* b = gameObject().GetComponent<UI::Button>()) button = b->ref<UI::Button>();
  }
  auto* main = button.get();
  // Without a main button the method ends here, so a secondary button alone is not connected
  // either.
  if (!main) {
    Console::LogWarning("Couldn't find any button!");
    return;
  }
  click_ = main->onClick.Subscribe([this] { OnClick(); });
  if (auto* second = secondaryButton.get()) secondaryClick_ = second->onClick.Subscribe([this] { OnSecondaryButtonClick(); });
}

void ListItemButton::OnClick() {
  if (OnClickEvent.hasListeners()) OnClickEvent.Invoke(*this);
}

void ListItemButton::OnSecondaryButtonClick() {
  if (OnSecondaryButtonClickEvent.hasListeners()) OnSecondaryButtonClickEvent.Invoke(*this);
}

}  // namespace TarvellGames::DataBinding::Components
