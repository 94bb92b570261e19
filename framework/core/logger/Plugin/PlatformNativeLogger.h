#pragma once
// The default output: forwards enabled entries to the platform backend. The
// factory always picks the silent backend, so framework lines reach no output.
#include <functional>
#include <memory>
#include <string>

#include "framework/core/logger/Plugin/IPlugin.h"

namespace TarvellGames::Framework::Logger::Plugin {

class PlatformNativeLoggerPlugin : public IPlugin {
 public:
  PlatformNativeLoggerPlugin();
  void Write(const std::shared_ptr<const LogFormatter>& entry) override;
  const std::shared_ptr<IPlugin>& platformBackend() const { return platformBackend_; }

 private:
  std::shared_ptr<IPlugin> platformBackend_;
};

// The silent backend.
class PlatformNativeLoggerMock : public IPlugin {
 public:
  void Write(const std::shared_ptr<const LogFormatter>&) override {}
};

class PlatformNativeLoggerFactory {
 public:
  static std::shared_ptr<IPlugin> Create();
};

// The device-console backend: one call per entry of the platform's log class,
// by level ("v", "d", "i", "w", "e", "wtf"), with the category as tag. It is
// never selected; the platform's log class is given as a function.
class PlatformNativeLoggerAndroid : public IPlugin {
 public:
  using NativeLog = std::function<void(const std::string& method, const std::string& tag,
                                       const std::string& message)>;
  explicit PlatformNativeLoggerAndroid(NativeLog pluginClass);
  // Writes every entry it is given: the enabled check belongs to the plugin in front.
  void Write(const std::shared_ptr<const LogFormatter>& entry) override;

  static const char* MethodName(int level);

 private:
  NativeLog pluginClass_;
};

}  // namespace TarvellGames::Framework::Logger::Plugin
