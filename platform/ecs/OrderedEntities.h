#pragma once
// A set of entities that keeps insertion order, with constant-time add, remove
// and lookup. Removal leaves a hole that is closed the next time the order is
// read, so removing many entities stays linear. Members are told apart by
// record and generation: a destroyed member that is still held (a collector
// keeps them) never hides a new entity that reuses its record.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ecs/Entity.h"

namespace Platform::Ecs {

// An immutable snapshot of entities, cheap to copy; safe to iterate while the
// set it came from changes.
class EntityList {
 public:
  EntityList() : v_(Empty()) {}
  explicit EntityList(std::shared_ptr<const std::vector<Entity>> v) : v_(std::move(v)) {}
  auto begin() const { return v_->begin(); }
  auto end() const { return v_->end(); }
  size_t size() const { return v_->size(); }
  bool empty() const { return v_->empty(); }
  const Entity& operator[](size_t i) const { return (*v_)[i]; }
  const Entity& front() const { return v_->front(); }
  const std::vector<Entity>& vector() const { return *v_; }

 private:
  static const std::shared_ptr<const std::vector<Entity>>& Empty() {
    static const auto e = std::make_shared<const std::vector<Entity>>();
    return e;
  }
  std::shared_ptr<const std::vector<Entity>> v_;
};

class OrderedEntities {
 public:
  bool Add(const Entity& e) {
    if (!index_.emplace(e, items_.size()).second) return false;
    items_.push_back(e);
    snapshot_.reset();
    ++version_;
    return true;
  }
  bool Remove(const Entity& e) {
    auto it = index_.find(e);
    if (it == index_.end()) return false;
    items_[it->second] = Entity();
    index_.erase(it);
    ++holes_;
    snapshot_.reset();
    ++version_;
    return true;
  }
  bool Contains(const Entity& e) const {
    return index_.count(e) != 0;
  }
  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  void Clear() {
    items_.clear();
    index_.clear();
    holes_ = 0;
    snapshot_.reset();
    ++version_;
  }
  // Counts the changes of the members (their order included).
  uint64_t version() const { return version_; }
  // The members in insertion order (valid until the next change).
  const std::vector<Entity>& Items() const {
    if (holes_) Compact();
    return items_;
  }
  EntityList Snapshot() const {
    if (!snapshot_) snapshot_ = std::make_shared<const std::vector<Entity>>(Items());
    return EntityList(snapshot_);
  }
  const Entity* First() const {
    for (const auto& e : items_)
      if (!e.isNull()) return &e;
    return nullptr;
  }

 private:
  void Compact() const {
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
      if (items_[r].isNull()) continue;
      if (w != r) items_[w] = items_[r];
      index_[items_[w]] = w;
      ++w;
    }
    items_.resize(w);
    holes_ = 0;
  }

  mutable std::vector<Entity> items_;
  mutable std::unordered_map<Entity, size_t> index_;
  mutable size_t holes_ = 0;
  uint64_t version_ = 0;
  mutable std::shared_ptr<const std::vector<Entity>> snapshot_;
};

}  // namespace Platform::Ecs
