#pragma once
// One node of a binding context's tree: a path segment, a value and the
// listeners of that path.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "game/presentation/binding/Value.h"

namespace TarvellGames::DataBinding::Core {

// A listener of a path. Its identity is the shared callback object: adding the
// same one twice makes it run twice, removing takes out its last occurrence.
using ValueListener = std::shared_ptr<const std::function<void(const Value&)>>;

inline ValueListener MakeListener(std::function<void(const Value&)> fn) {
  return std::make_shared<const std::function<void(const Value&)>>(std::move(fn));
}

class DataNode {
 public:
  DataNode(std::string nodeId, DataNode* parent);
  DataNode(const DataNode&) = delete;
  DataNode& operator=(const DataNode&) = delete;

  const std::string pathSeparator = ".";

  const std::string& NodeId() const { return nodeId_; }
  DataNode* parent() const { return parent_; }
  const std::vector<std::unique_ptr<DataNode>>& children() const { return children_; }
  // The type of the last value stored; none after a null value.
  const std::optional<std::type_index>& typeInfo() const { return typeInfo_; }

  const Value& GetValue() const { return value_; }
  // The value as a T: itself when it is one, the default for null, else
  // converted; a refused conversion throws InvalidCastException naming the node.
  template <class T>
  T GetValue() const;
  // Element `index` of a stored text array (or character of a text), else null.
  Value GetValue(int index) const;

  // Stores the value and notifies the listeners, unless it equals the one stored.
  void SetValue(const Value& value);

  // The node at `path` below this one, creating every missing node on the way.
  DataNode& FindDataNode(const std::string& path);

  void AddListener(const ValueListener& listener);
  void RemoveListener(const ValueListener& listener);
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::unique_ptr<DataNode>> children_;
  std::vector<ValueListener> listeners_;  // OnValueChanged, in the order added
  Value value_;
  std::string nodeId_;
  DataNode* parent_;
  std::optional<std::type_index> typeInfo_;
};

template <class T>
T DataNode::GetValue() const {
  using Traits = ValueTraits<T>;
  if (auto exact = Traits::Exact(value_)) return *exact;
  if (value_.isNull()) return Traits::Default();
  try {
    return Traits::Convert(value_);
  } catch (const InvalidCastException&) {
    throw InvalidCastException("Can't cast value '" + value_.ToString() + "' of node '" + nodeId_ + "' to type '" +
                               TargetTypeName<T>::Get() + "'");
  }
}

}  // namespace TarvellGames::DataBinding::Core
