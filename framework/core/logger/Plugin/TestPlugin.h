#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "framework/core/logger/Plugin/IPlugin.h"

namespace TarvellGames::Framework::Logger::Plugin {

// Records the enabled entries it is given, for tests.
class TestPlugin : public IPlugin {
 public:
  void Write(const std::shared_ptr<const LogFormatter>& entry) override;
  // The most recent entry (it stays recorded), or null.
  std::shared_ptr<const LogFormatter> Pop() const;
  void Clear();
  std::vector<std::shared_ptr<const LogFormatter>> stack() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const LogFormatter>> stack_;
};

}  // namespace TarvellGames::Framework::Logger::Plugin
