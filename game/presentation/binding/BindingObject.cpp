/*
 * Moves a single handler between context nodes as the path or context changes, and relays what it
 * receives to the component's listeners. Each move deregisters under the old path and context
 * before either is overwritten, since they are needed to find the old node.
 */
#include "game/presentation/binding/BindingObject.h"

#include <algorithm>

namespace TarvellGames::DataBinding::Core {

BindingObject::~BindingObject() { Unsubscribe(); }

void BindingObject::Subscribe() {
  if (!handler_) {
    // A weak pointer keeps the handler, which the node holds, from keeping this object alive.
    std::weak_ptr<BindingObject> weak = weak_from_this();
    handler_ = MakeListener([weak](const Value& v) {
      if (auto self = weak.lock()) self->OnValueChanged(v);
    });
  }
  // Registering also returns the present value, so value is current without a notification.
  if (auto* ctx = targetContext.get()) value = ctx->RegisterListener(path, handler_);
}

void BindingObject::Unsubscribe() {
  if (!handler_) return;
  if (auto* ctx = targetContext.get()) ctx->DeregisterListener(path, handler_);
}

void BindingObject::Init(const std::string& p, Context* context) {
  path = p;
  targetContext = context ? context->ref<Context>() : Platform::Ref<Context>();
  Subscribe();
  isInited = true;
}

void BindingObject::SetPath(const std::string& p) {
  Unsubscribe();
  path = p;
  Subscribe();
}

void BindingObject::SetContext(Context* context) {
  Unsubscribe();
  targetContext = context ? context->ref<Context>() : Platform::Ref<Context>();
  Subscribe();
}

void BindingObject::Dispose() {
  Unsubscribe();
  targetContext.reset();
}

void BindingObject::OnValueChanged(const Value& v) {
  value = v;
  if (!onValueChangedEvent_.empty()) InvokeListeners();
}

void BindingObject::InvokeListeners() {
  // Iterates over a copy because a listener may add or remove listeners while it runs.
  const auto snapshot = onValueChangedEvent_;
  const Value current = value;
  for (const auto& l : snapshot) (*l)(current);
}

void BindingObject::RegisterValueChangedListener(const Listener& listener) {
  if (listener) onValueChangedEvent_.push_back(listener);
  InvokeListeners();
}

void BindingObject::DeregisterValueChangedListener(const Listener& listener) {
  // Searches from the back, so only the latest registration of a repeated listener goes.
  auto it = std::find(onValueChangedEvent_.rbegin(), onValueChangedEvent_.rend(), listener);
  if (it != onValueChangedEvent_.rend()) onValueChangedEvent_.erase(std::next(it).base());
}

}  // namespace TarvellGames::DataBinding::Core
