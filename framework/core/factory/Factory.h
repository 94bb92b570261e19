#pragma once
// An in-memory registry of factories by name, each a keyed store of values.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/common/KeyValueContainer.h"

namespace TarvellGames::Framework::Factory {

class IFactory {
 public:
  virtual ~IFactory() = default;
  virtual bool Init(bool singletonFactory) = 0;
  virtual bool Destroy() = 0;
  virtual bool IsInitialized() const = 0;
};

template <class V>
class IFactoryInitalizer {
 public:
  virtual ~IFactoryInitalizer() = default;
  virtual void Init() = 0;
  virtual std::vector<V> GetAllData() = 0;
};

class ISingletonInstance {
 public:
  virtual ~ISingletonInstance() = default;
  virtual std::string GetSingletonKey() const = 0;
};

template <class K, class V>
class AbstractFactory : public IFactory {
 public:
  // A new empty store; always true.
  bool Init(bool storeAsSingleton) override {
    factoryDataMap = std::make_unique<Common::KeyValueContainer<K, V>>();
    initialized = true;
    this->storeAsSingleton = storeAsSingleton;
    return true;
  }
  // Ignored before Init; an existing key is never replaced.
  void Add(const K& key, V value) {
    if (factoryDataMap) factoryDataMap->Put(key, std::move(value), false);
  }
  // The value, or an empty V before Init or for an unknown key.
  V Get(const K& key) const { return factoryDataMap ? factoryDataMap->Get(key) : V{}; }
  void Remove(const K& key) {
    if (factoryDataMap) factoryDataMap->Remove(key);
  }
  bool Contains(const K& key) const { return factoryDataMap && factoryDataMap->Contains(key); }
  int Count() const { return factoryDataMap ? factoryDataMap->Count() : 0; }
  bool IsInitialized() const override { return initialized; }
  bool Destroy() override { return true; }

 protected:
  std::unique_ptr<Common::KeyValueContainer<K, V>> factoryDataMap;
  bool initialized = false;
  bool storeAsSingleton = false;
  bool instanceFactory = false;
  std::shared_ptr<IFactoryInitalizer<V>> initializer;
};

// A factory of single instances, filled by its initializer under each instance's key.
class SingletonFactory : public AbstractFactory<std::string, std::shared_ptr<ISingletonInstance>> {
 public:
  explicit SingletonFactory(std::shared_ptr<IFactoryInitalizer<std::shared_ptr<ISingletonInstance>>> initializer);
  bool Init(bool storeAsSingleton) override;
};

// The process-wide registry. It has no instances: nothing can wipe it by
// constructing one.
class FactoryContainer {
 public:
  FactoryContainer() = delete;

  static bool Register(const std::string& key, std::shared_ptr<IFactory> factory) {
    return Register(key, std::move(factory), true);
  }
  // False for an empty key, a null factory, or a key already taken when override is false.
  static bool Register(const std::string& key, std::shared_ptr<IFactory> factory, bool override);
  static std::shared_ptr<IFactory> Get(const std::string& key);
  // Removes the factory without destroying it and returns it. Throws
  // std::out_of_range for a key that is not registered.
  static std::shared_ptr<IFactory> Remove(const std::string& key);
  // Removes the factory, destroying it first when asked; true when one was removed.
  static bool Remove(const std::string& key, bool destroyFactory);
  static void Clear();
  static int Size();
};

}  // namespace TarvellGames::Framework::Factory
