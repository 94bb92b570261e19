#pragma once
// A set of entities that keeps insertion order, with constant-time add, remove
// and lookup. Removal leaves a hole that is closed the next time the order is
// read, so removing many entities stays linear. Members are told apart by
// record and generation: a destroyed member that is still held (a collector
// keeps them) never hides a new entity that reuses its record.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ecs/Entity.h"

namespace Platform::Ecs {

namespace Detail {
// Entity -> place, addressed by the entity's block and place in it: one page of
// entries per block the set has held, so a lookup is two loads with nothing to
// hash or chase, and entities met in creation order read their entries side by
// side. A record holds one entity at a time, so an entry of another generation
// of the same record (a destroyed member still held, a collector keeps them)
// waits in a short list beside the pages.
class EntityIndex {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Null when absent; valid until the next insert or erase.
  uint32_t* Find(const Entity& e) {
    if (size_ == 0) return nullptr;
    if (Entry* entry = EntryOf(e); entry && entry->gen == e.gen_) return &entry->value;
    return others_.empty() ? nullptr : FindOther(e);
  }
  const uint32_t* Find(const Entity& e) const { return const_cast<EntityIndex*>(this)->Find(e); }
  // False (and nothing changed) when present.
  bool Insert(const Entity& e, uint32_t value) {
    Entry* entry = e.isNull() ? nullptr : &PageFor(e)[e.place_];
    if (entry && entry->gen == e.gen_) return false;
    if (entry && entry->gen == 0) {
      *entry = Entry{e.gen_, value};
    } else {
      if (FindOther(e)) return false;
      others_.push_back({e, value});
    }
    ++size_;
    return true;
  }
  bool Erase(const Entity& e) {
    if (size_ == 0) return false;
    if (Entry* entry = EntryOf(e); entry && entry->gen == e.gen_) {
      entry->gen = 0;
    } else {
      auto it = std::find_if(others_.begin(), others_.end(), [&](const Other& o) { return o.entity == e; });
      if (it == others_.end()) return false;
      *it = others_.back();
      others_.pop_back();
    }
    --size_;
    return true;
  }
  // Empties the index, given every key it holds (and maybe ones it does not).
  void Clear(const std::vector<Entity>& keys) {
    if (size_ == 0) return;
    for (const Entity& e : keys)
      if (Entry* entry = EntryOf(e); entry && entry->gen == e.gen_) entry->gen = 0;
    others_.clear();
    size_ = 0;
  }

 private:
  struct Entry {
    uint32_t gen = 0;  // of the entity held; 0 (no generation is) when none
    uint32_t value = 0;
  };
  struct Other {
    Entity entity;
    uint32_t value;
  };
  // The entity's entry when its block has a page, else null.
  Entry* EntryOf(const Entity& e) const {
    if (e.isNull()) return nullptr;
    const uint32_t id = e.block().id;
    return id < pages_.size() && pages_[id] ? &pages_[id][e.place_] : nullptr;
  }
  Entry* PageFor(const Entity& e) {
    const uint32_t id = e.block().id;
    if (id >= pages_.size()) pages_.resize(id + 1);
    if (!pages_[id]) pages_[id] = std::make_unique<Entry[]>(kBlockEntities);
    return pages_[id].get();
  }
  uint32_t* FindOther(const Entity& e) {
    for (auto& o : others_)
      if (o.entity == e) return &o.value;
    return nullptr;
  }

  std::vector<std::unique_ptr<Entry[]>> pages_;  // by block id
  std::vector<Other> others_;
  size_t size_ = 0;
};
}  // namespace Detail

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
    if (!index_.Insert(e, static_cast<uint32_t>(items_.size()))) return false;
    items_.push_back(e);
    snapshot_.reset();
    ++version_;
    return true;
  }
  bool Remove(const Entity& e) {
    const uint32_t* place = index_.Find(e);
    if (!place) return false;
    items_[*place] = Entity();
    index_.Erase(e);
    ++holes_;
    snapshot_.reset();
    ++version_;
    return true;
  }
  bool Contains(const Entity& e) const {
    return index_.Find(e) != nullptr;
  }
  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  void Clear() {
    index_.Clear(items_);
    items_.clear();
    holes_ = 0;
    snapshot_.reset();
    ++version_;
  }
  // Hands the members over in insertion order and empties the set; `out` is
  // cleared first and its storage kept for the set's next members.
  void TakeItems(std::vector<Entity>& out) {
    if (holes_) Compact();
    index_.Clear(items_);
    out.clear();
    out.swap(items_);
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
      *index_.Find(items_[w]) = static_cast<uint32_t>(w);
      ++w;
    }
    items_.resize(w);
    holes_ = 0;
  }

  mutable std::vector<Entity> items_;
  mutable Detail::EntityIndex index_;
  mutable size_t holes_ = 0;
  uint64_t version_ = 0;
  mutable std::shared_ptr<const std::vector<Entity>> snapshot_;
};

}  // namespace Platform::Ecs
