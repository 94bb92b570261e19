#pragma once
// A dictionary that keeps insertion order, as the game's dictionaries do when
// they are walked (weighted draws, order requirements, saved records). Lookup
// is by hash; erasing is linear in the size.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

template <class K, class V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> items) {
    for (const auto& kv : items) insert_or_assign(kv.first, kv.second);
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() {
    items_.clear();
    index_.clear();
  }

  bool contains(const K& key) const { return index_.count(key) != 0; }
  iterator find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? items_.end() : items_.begin() + static_cast<std::ptrdiff_t>(it->second);
  }
  const_iterator find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? items_.end() : items_.begin() + static_cast<std::ptrdiff_t>(it->second);
  }
  // The value of a key; std::out_of_range naming the key when it is absent.
  V& at(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range(MissingText(key));
    return items_[it->second].second;
  }
  const V& at(const K& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range(MissingText(key));
    return items_[it->second].second;
  }
  // Adds a default value at the end when the key is new.
  V& operator[](const K& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return items_[it->second].second;
    index_.emplace(key, items_.size());
    items_.emplace_back(key, V{});
    return items_.back().second;
  }
  // A new key goes at the end; an existing one keeps its place.
  void insert_or_assign(const K& key, V value) { (*this)[key] = std::move(value); }
  bool erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t pos = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i < items_.size(); ++i) index_[items_[i].first] = i;
    return true;
  }
  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(items_.size());
    for (const auto& kv : items_) out.push_back(kv.first);
    return out;
  }

  bool operator==(const OrderedMap& o) const { return items_ == o.items_; }

 private:
  static std::string MissingText(const K& key) {
    if constexpr (std::is_convertible_v<K, std::string>)
      return "The given key '" + std::string(key) + "' was not present in the dictionary.";
    else
      return "The given key was not present in the dictionary.";
  }
  std::vector<value_type> items_;
  std::unordered_map<K, size_t> index_;
};

}  // namespace Platform
