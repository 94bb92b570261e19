#pragma once
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

#include "framework/core/logger/Plugin/IPlugin.h"

namespace TarvellGames::Framework::Logger::Plugin {

// The logger's outputs, at most one of each concrete plugin class, written in order.
class PluginContainer : public IPlugin {
 public:
  // Throws std::invalid_argument "The plugin of <class> is already added." when a
  // plugin of the same class is present (the list is unchanged), or for a null plugin.
  void AddPlugin(std::shared_ptr<IPlugin> plugin);
  void RemovePlugin(const std::shared_ptr<IPlugin>& plugin);
  void ClearPlugins();

  bool HasPlugin() const;
  bool HasPlugin(std::type_index type) const;
  template <class T>
  bool HasPlugin() const {
    return HasPlugin(typeid(T));
  }
  std::shared_ptr<IPlugin> GetPlugin(std::type_index type) const;
  template <class T>
  std::shared_ptr<T> GetPlugin() const {
    return std::static_pointer_cast<T>(GetPlugin(typeid(T)));
  }

  // Hands the entry to every plugin in list order.
  void Write(const std::shared_ptr<const LogFormatter>& entry) override;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<IPlugin>> plugins_;
};

}  // namespace TarvellGames::Framework::Logger::Plugin
