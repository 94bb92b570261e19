#pragma once
// Lists built from one value: a comma list of the context paths of the items.
// Every new value throws the items away and builds one item per path from the
// item template; each item re-roots the bindings inside it below its path, so
// a template's "reward" reads "order.list.item.3.reward" in the item placed at
// "order.list.item.3".
#include <string>
#include <vector>

#include "game/presentation/binding/ComponentBinding.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/ui/UI.h"

namespace TarvellGames::DataBinding::Components {

class ListItemComponentBinding;

// On a scroll view. The value "null" or null is an empty list; any other text,
// the empty one included, is split at every "," (entries are not trimmed; an
// empty entry still makes an item, which keeps the template's path).
class ListComponentBinding : public ComponentBinding<Platform::UI::ScrollRect, std::string> {
 public:
  Platform::Event<> OnListItemsCreatedEvent;      // right after the items of a new value exist
  Platform::Event<> OnListItemsInitializedEvent;  // at the end of the frame they were built in
  std::string itemTemplate;                       // the template name of an item
  Platform::Ref<Platform::GameObject> scrollContent;

  std::vector<ListItemComponentBinding*> GetCurrentListItems() const;
  ListItemComponentBinding* GetItemInstance(Platform::GameObject* parent);
  void ReturnItemInstance(ListItemComponentBinding* item);
  void CreateListObjects(const std::string& value);
  void ClearListObjects();
  void OnValueChanged(const std::string& value) override;

 private:
  static Platform::Task Notify(Platform::Ref<ListComponentBinding> self);
  std::vector<Platform::Ref<ListItemComponentBinding>> listItems;
};

class ListItemComponentBinding : public ComponentBinding<NoTarget, std::string> {
 public:
  // Sets every binding inside the item (inactive ones too) to the item's path
  // followed by "." and the binding's layout path.
  void UpdateChildComponents();
  void Awake() override;
  void OnRefreshComponent() override { UpdateChildComponents(); }
  void OnValueChanged(const std::string&) override {}
};

class ListItemButton : public ListItemComponentBinding {
 public:
  Platform::Event<ListItemButton&> OnClickEvent;
  Platform::Event<ListItemButton&> OnSecondaryButtonClickEvent;
  Platform::Ref<Platform::UI::Button> button;           // taken from the item's object when not set
  Platform::Ref<Platform::UI::Button> secondaryButton;  // may be absent

  void Start() override;
  void OnClick();
  void OnSecondaryButtonClick();

 private:
  Platform::Subscription click_;
  Platform::Subscription secondaryClick_;
};

}  // namespace TarvellGames::DataBinding::Components
