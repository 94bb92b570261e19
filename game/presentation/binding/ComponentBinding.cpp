/*
 * Finds a context for a binding, subscribes to it, and keeps the subscription and the displayed
 * value in step when the path or context is changed. Changes redraw explicitly, because moving a
 * subscription does not notify its listeners.
 */
#include "game/presentation/binding/ComponentBinding.h"

namespace TarvellGames::DataBinding::Components {

ComponentBinding<>::~ComponentBinding() {
  if (bindingObject) bindingObject->Dispose();
}

void ComponentBinding<>::OnDestroy() {
  if (bindingObject) bindingObject->Dispose();
}

void ComponentBinding<>::Init() {
  if (isInitialized) return;
  // Taken once, so later path changes cannot overwrite the layout path.
  origPath = path;
  isInitialized = true;
}

void ComponentBinding<>::setContextPath(const std::string& value) {
  if (value.empty()) return;
  path = value;
  if (bindingObject) bindingObject->SetPath(path);
  OnRefreshComponent();
}

void ComponentBinding<>::setComponentContext(Core::Context* value) {
  context = value ? value->ref<Core::Context>() : Platform::Ref<Core::Context>();
  if (bindingObject)
    bindingObject->SetContext(value);
  else
    SetupBinding();
  OnRefreshComponent();
}

void ComponentBinding<>::ResolveContext() {
  if (context) return;
  // The first binding here or above (possibly this one) lends its context.
  if (auto* parent = gameObject().GetComponentInParent<ComponentBinding<>>()) {
    // Recorded even if that binding has no context yet; the search then falls through to the
    // nearest Context.
    parentComponent = parent->ref<ComponentBinding<>>();
    if (parent->context) context = parent->context;
  }
  if (!context)
    if (auto* ctx = gameObject().GetComponentInParent<Core::Context>()) context = ctx->ref<Core::Context>();
  if (!context)
    Platform::Console::LogWarning("Error: Unable to find context object in item: " + gameObject().name() + " ");
}

void ComponentBinding<>::SetupBinding() {
  auto* ctx = context.get();
  // Without a context no subscription is made, and OnEnable tries again.
  if (!ctx) return;
  auto fresh = BindingObject::Create();
  fresh->Init(path, ctx);
  if (bindingObject) bindingObject->Dispose();  // a binding has one subscription
  bindingObject = std::move(fresh);
}

}  // namespace TarvellGames::DataBinding::Components
