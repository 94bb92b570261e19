#pragma once
// A configuration resource that is missing, not JSON or of the wrong shape.
// The message names the resource and the key path.
#include <stdexcept>
#include <string>

namespace TarvellGames::Sowmere {

class ConfigLoadError : public std::runtime_error {
 public:
  ConfigLoadError(const std::string& resource, const std::string& key, const std::string& problem)
      : std::runtime_error("Could not load \"" + resource + "\"" + (key.empty() ? "" : " at '" + key + "'") + ": " +
                           problem),
        resource_(resource), key_(key) {}
  const std::string& resource() const { return resource_; }
  const std::string& key() const { return key_; }

 private:
  std::string resource_;
  std::string key_;
};

}  // namespace TarvellGames::Sowmere
