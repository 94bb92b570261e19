#pragma once
// Binding components: each follows one path of a binding context and drives
// one property of one widget from the value there.
//
// Lifecycle (engine hooks):
//   Awake      creation: find the context (set in the layout, else the first
//              binding on this object or above it, else the nearest Context
//              above), subscribe (a BindingObject) and show the current value;
//   OnEnable   listen to the subscription; the current value is delivered at once;
//   OnDisable  stop listening (values are still recorded, the latest is shown
//              on the next enabling);
//   OnDestroy  leave the node: a destroyed binding is never called again.
//
// A text beginning with "@" is a resource link: the binding loads the resource
// (sprites, for image and sprite bindings; nothing for the others), writes it
// at its own path in place of the link, and every binding on the path shows it.
#include <memory>
#include <string>
#include <type_traits>

#include "game/presentation/binding/BindingObject.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/binding/Value.h"
#include "platform/core/Console.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::DataBinding::Components {

using Core::BindingObject;
using Core::Value;

// The target of bindings that drive their own scene object.
struct NoTarget {};

template <class TComponent = void, class TData = void>
class ComponentBinding;

// The untyped base of every binding component.
template <>
class ComponentBinding<void, void> : public Platform::Component {
 public:
  ~ComponentBinding() override;

  std::string origPath;  // the layout path, taken by the first Init (list items re-root from it)
  std::string path;      // the full path in the context
  Platform::Ref<Core::Context> context;
  std::shared_ptr<BindingObject> bindingObject;
  Platform::Ref<ComponentBinding<>> parentComponent;
  bool isInitialized = false;

  const std::string& ContextPath() const { return path; }
  // Moves the binding to another path (a null or empty one is ignored) and redraws.
  void setContextPath(const std::string& value);
  Core::Context* ComponentContext() const { return context.get(); }
  // Moves the binding to another context (subscribing if it had none) and redraws.
  void setComponentContext(Core::Context* value);
  const std::string& OriginalPath() const { return origPath; }
  // On the first call only, remembers the layout path.
  void Init();

  // Redraws from the stored value.
  virtual void OnRefreshComponent() {}

  void OnDestroy() override;

 protected:
  void ResolveContext();
  void SetupBinding();
};

using ComponentBindingBase = ComponentBinding<>;

// How a binding finds its target on its own scene object.
template <class TC>
struct BindingTarget {
  using Holder = Platform::Ref<TC>;
  static Holder Find(Platform::GameObject& go) {
    auto* c = go.GetComponent<TC>();
    return c ? c->template ref<TC>() : Holder();
  }
  static TC* Get(const Holder& h) { return h.get(); }
};
template <>
struct BindingTarget<Platform::Transform> {
  using Holder = Platform::Transform*;
  static Holder Find(Platform::GameObject& go) { return &go.transform(); }
  static Platform::Transform* Get(Holder h) { return h; }
};
template <>
struct BindingTarget<NoTarget> {
  using Holder = std::nullptr_t;
  static Holder Find(Platform::GameObject&) { return nullptr; }
  static NoTarget* Get(Holder) { return nullptr; }
};

// The typed base: a target component and a value type.
template <class TComponent, class TData>
class ComponentBinding : public ComponentBinding<> {
 public:
  using Traits = Core::ValueTraits<TData>;

  TComponent* component() const { return BindingTarget<TComponent>::Get(component_); }

  // The resource a link names; the default of the value type unless a binding loads one.
  virtual TData LoadResource(const std::string&) { return Traits::Default(); }
  TData ProcessPointerPath(const std::string& p) { return LoadResource(p); }

  // A new value at the path (and the current one on every enabling).
  virtual void OnBindingValueChangedEvent(const Value& value);
  virtual void OnValueChanged(const TData& value) = 0;

  void OnRefreshComponent() override {
    if (bindingObject) OnValueChanged(bindingObject->GetValue<TData>());
  }

  void Awake() override {
    ResolveContext();
    SetupBinding();
    component_ = BindingTarget<TComponent>::Find(gameObject());
    setContextPath(path);
  }

  void OnEnable() override {
    if (!bindingObject) {
      Platform::Console::LogWarning("Warning: BindingObject is NULL in object: " + gameObject().name());
      SetupBinding();
      if (!bindingObject) return;
    }
    bindingObject->RegisterValueChangedListener(Listener());
  }

  void OnDisable() override {
    if (!bindingObject) {
      Platform::Console::LogWarning("Warning: BindingObject is NULL in object: " + gameObject().name());
      return;
    }
    bindingObject->DeregisterValueChangedListener(Listener());
  }

 private:
  // The change handler registered with the binding object: it reaches this
  // component only while it is alive.
  const Core::ValueListener& Listener() {
    if (!listener_) {
      std::weak_ptr<Platform::Component> weak = weak_from_this();
      listener_ = Core::MakeListener([weak](const Value& v) {
        auto self = weak.lock();
        if (self && !self->isDestroyed()) static_cast<ComponentBinding*>(self.get())->OnBindingValueChangedEvent(v);
      });
    }
    return listener_;
  }

  typename BindingTarget<TComponent>::Holder component_{};
  Core::ValueListener listener_;
};

template <class TComponent, class TData>
void ComponentBinding<TComponent, TData>::OnBindingValueChangedEvent(const Value& value) {
  if (auto* text = value.AsString(); text && !text->empty() && (*text)[0] == '@') {
    const std::string link = *text;
    const Value loaded = Traits::ResourceValue(ProcessPointerPath(link.substr(1)));
    if (auto* ctx = context.get()) ctx->SetValue(path, loaded);
    Platform::Console::Log("Processing resource link string: " + link + " in Context");
    return;
  }
  if (auto exact = Traits::Exact(value)) {
    OnValueChanged(*exact);
    return;
  }
  OnValueChanged(bindingObject ? bindingObject->GetValue<TData>() : Traits::Default());
}

}  // namespace TarvellGames::DataBinding::Components
