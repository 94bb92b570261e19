/*
 * Fills a singleton store from its initializer and keeps the registry of factories in one map,
 * built on first use. The map shares ownership, so a factory taken out of it lives on while a
 * caller still holds it.
 */
#include "framework/core/factory/Factory.h"

#include <stdexcept>

namespace TarvellGames::Framework::Factory {

SingletonFactory::SingletonFactory(
    std::shared_ptr<IFactoryInitalizer<std::shared_ptr<ISingletonInstance>>> init) {
  initializer = std::move(init);
  instanceFactory = true;
}

bool SingletonFactory::Init(bool storeAsSingletonFlag) {
  // The base call must come first: it makes the store, and Add ignores values while there is none.
  // A repeated Init starts again from an empty store.
  AbstractFactory::Init(storeAsSingletonFlag);
  if (initializer)
    for (auto& instance : initializer->GetAllData())
      if (instance) Add(instance->GetSingletonKey(), instance);
  return true;
}

namespace {
std::unordered_map<std::string, std::shared_ptr<IFactory>>& Map() {
  static std::unordered_map<std::string, std::shared_ptr<IFactory>> factoryMap;
  return factoryMap;
}
}  // namespace

bool FactoryContainer::Register(const std::string& key, std::shared_ptr<IFactory> factory, bool override) {
  if (key.empty() || !factory) return false;
  auto& map = Map();
  auto it = map.find(key);
  if (it != map.end()) {
    if (!override) return false;
    // The replaced factory loses this reference without its Destroy being called.
    it->second = std::move(factory);
    return true;
  }
  map.emplace(key, std::move(factory));
  return true;
}

std::shared_ptr<IFactory> FactoryContainer::Get(const std::string& key) {
  auto it = Map().find(key);
  return it == Map().end() ? nullptr : it->second;
}

std::shared_ptr<IFactory> FactoryContainer::Remove(const std::string& key) {
  auto it = Map().find(key);
  if (it == Map().end()) throw std::out_of_range("The given key '" + key + "' was not present in the dictionary.");
  auto factory = std::move(it->second);
  Map().erase(it);
  return factory;
}

bool FactoryContainer::Remove(const std::string& key, bool destroyFactory) {
  auto it = Map().find(key);
  if (it == Map().end()) return false;
  // This copy keeps the factory alive while Destroy runs. The later erase goes by key, not by
  // iterator, so it stays valid even if Destroy changes the map.
  auto factory = it->second;
  if (destroyFactory && factory) factory->Destroy();
  Map().erase(key);
  return true;
}

void FactoryContainer::Clear() { Map().clear(); }

int FactoryContainer::Size() { return static_cast<int>(Map().size()); }

}  // namespace TarvellGames::Framework::Factory
