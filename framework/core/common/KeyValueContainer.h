#pragma once
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace TarvellGames::Framework::Common {

// A named map of entries; an entry holding an empty value still counts as present.
template <class K, class V>
class KeyValueContainer {
 public:
  struct DataObject {
    DataObject() = default;
    DataObject(K key, V value) : key_(std::move(key)), value_(std::move(value)) {}
    const K& Key() const { return key_; }
    void Key(K key) { key_ = std::move(key); }
    const V& Value() const { return value_; }
    void Value(V value) { value_ = std::move(value); }

   private:
    K key_{};
    V value_{};
  };

  KeyValueContainer() = default;
  explicit KeyValueContainer(K containerKey) : containerKey_(std::move(containerKey)) {}

  const K& ContainerKey() const { return containerKey_; }
  void ContainerKey(K key) { containerKey_ = std::move(key); }

  // The value, or a default V when the key is absent.
  V Get(const K& key) const {
    auto it = dataMap_.find(key);
    return it == dataMap_.end() ? V{} : it->second.Value();
  }
  // The stored entry, or null.
  const DataObject* Find(const K& key) const {
    auto it = dataMap_.find(key);
    return it == dataMap_.end() ? nullptr : &it->second;
  }
  // A new key is added; an existing one is overwritten only when asked.
  void Put(const K& key, V value, bool updateIfExists) {
    auto it = dataMap_.find(key);
    if (it == dataMap_.end())
      dataMap_.emplace(key, DataObject(key, std::move(value)));
    else if (updateIfExists)
      it->second.Value(std::move(value));
  }
  void Remove(const K& key) { dataMap_.erase(key); }
  bool Contains(const K& key) const { return dataMap_.count(key) != 0; }
  void Clear() { dataMap_.clear(); }
  int Count() const { return static_cast<int>(dataMap_.size()); }

 private:
  K containerKey_{};
  std::unordered_map<K, DataObject> dataMap_;
};

}  // namespace TarvellGames::Framework::Common
