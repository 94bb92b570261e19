#pragma once
// The subscription of one binding component: it listens at one path of one
// context, keeps the last value seen there, and passes new values on to the
// component's listeners. Created and owned (shared) by its component; it
// leaves its node when disposed or destroyed, so a destroyed binding is never
// called again and leaves nothing behind in the tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/binding/Context.h"
#include "game/presentation/binding/DataNode.h"
#include "game/presentation/binding/Value.h"
#include "platform/core/Console.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::DataBinding::Core {

class BindingObject : public std::enable_shared_from_this<BindingObject> {
 public:
  using Listener = ValueListener;

  static std::shared_ptr<BindingObject> Create() { return std::shared_ptr<BindingObject>(new BindingObject()); }
  ~BindingObject();
  BindingObject(const BindingObject&) = delete;
  BindingObject& operator=(const BindingObject&) = delete;

  bool isInited = false;
  std::string path;
  Platform::Ref<Context> targetContext;
  Value value;

  void Init(const std::string& path, Context* context);
  void SetPath(const std::string& path);
  void SetContext(Context* context);

  // The last value as a T: converted when it is another kind; a failed
  // conversion is logged as an error and gives the default of T.
  template <class T>
  T GetValue() const;

  // Adds a listener and then calls every listener with the current value.
  void RegisterValueChangedListener(const Listener& listener);
  void DeregisterValueChangedListener(const Listener& listener);
  size_t listenerCount() const { return onValueChangedEvent_.size(); }

  // Leaves the node (the owner is going away).
  void Dispose();

 private:
  BindingObject() = default;
  void OnValueChanged(const Value& v);
  void Subscribe();
  void Unsubscribe();
  void InvokeListeners();

  std::vector<Listener> onValueChangedEvent_;  // OnValueChangedEvent
  ValueListener handler_;
};

template <class T>
T BindingObject::GetValue() const {
  using Traits = ValueTraits<T>;
  if (value.isNull()) return Traits::Default();
  if (auto exact = Traits::Exact(value)) return *exact;
  try {
    return Traits::Convert(value);
  } catch (const std::exception& e) {
    Platform::Console::LogError(e.what());
    return Traits::Default();
  }
}

}  // namespace TarvellGames::DataBinding::Core
