/*
 * Stores a context's values as a tree and passes changed values to the listeners of their path.
 * FindDataNode resolves a dotted path to a node; SetValue stores there before it notifies, so a
 * listener that reads the node back sees the new value. An equal value stops at once, which also
 * ends loops of listeners writing the same value back.
 */
#include "game/presentation/binding/DataNode.h"

#include <algorithm>

namespace TarvellGames::DataBinding::Core {

DataNode::DataNode(std::string nodeId, DataNode* parent) : nodeId_(std::move(nodeId)), parent_(parent) {}

Value DataNode::GetValue(int index) const {
  if (index < 0) return Value();
  const auto i = static_cast<size_t>(index);
  if (auto arr = value_.AsObject<const std::vector<std::string>>()) return i < arr->size() ? Value((*arr)[i]) : Value();
  if (auto* s = value_.AsString()) return i < s->size() ? Value(std::string(1, (*s)[i])) : Value();
  return Value();
}

void DataNode::SetValue(const Value& value) {
  if (value_ == value) return;
  value_ = value;
  typeInfo_ = value.type();
  if (listeners_.empty()) return;
  // The listeners as they are now: one added or removed meanwhile counts from
  // the next notice. A listener that writes here runs a whole nested notice.
  const auto snapshot = listeners_;
  // A copy, so a nested write cannot change what the remaining listeners of this notice receive.
  const Value current = value_;
  for (const auto& l : snapshot) (*l)(current);
}

// An empty segment names a child with an empty id, but a trailing dot adds nothing: "a." gives
// "a", while "a..b" passes through a node with an empty id.
DataNode& DataNode::FindDataNode(const std::string& path) {
  DataNode* node = this;
  std::string rest = path;
  do {
    const auto dot = rest.find(pathSeparator);
    std::string segment;
    if (dot == std::string::npos) {
      segment = rest;
      rest.clear();
    } else {
      segment = rest.substr(0, dot);
      rest = rest.substr(dot + pathSeparator.size());
    }
    DataNode* next = nullptr;
    for (auto& c : node->children_)
      if (c->nodeId_ == segment) {
        next = c.get();
        break;
      }
    if (!next) {
      node->children_.push_back(std::make_unique<DataNode>(segment, node));
      next = node->children_.back().get();
    }
    node = next;
  } while (!rest.empty());
  return *node;
}

void DataNode::AddListener(const ValueListener& listener) {
  if (listener) listeners_.push_back(listener);
}

void DataNode::RemoveListener(const ValueListener& listener) {
  auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  // A reverse iterator's base() lies one past its element, hence the step: removing a from [a, b,
  // a] leaves [a, b].
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

}  // namespace TarvellGames::DataBinding::Core
