#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/logger/Category.h"
#include "framework/core/logger/Configuration.h"
#include "framework/core/logger/LogLevel.h"
#include "platform/core/Clock.h"

namespace TarvellGames::Framework::Logger {

// One log entry and the means to render it as a line. Made per write; the line
// is only built by a backend that outputs it.
class LogFormatter {
 public:
  LogFormatter(const Configuration& configuration, int64_t timestampUtcMilliseconds, LogLevel logLevel,
               std::shared_ptr<Category> category, std::string message, std::string color);

  const Configuration& configuration() const { return *configuration_; }
  // The local date and time of the write.
  Platform::CivilTime timestamp() const;
  int64_t timestampUtcMilliseconds() const { return timestampUtcMilliseconds_; }
  LogLevel logLevel() const { return logLevel_; }
  const Category& category() const { return *category_; }
  const std::string& message() const { return message_; }
  // Empty when the entry has no colour.
  const std::string& color() const { return color_; }

  // The master switch and the category's flag for the level.
  bool isEnabled() const;

  // "[TG] " + time + " " + "[Level] " + "[Category] " + message, in a colour tag when coloured.
  std::string BuildMessage() const;

 private:
  const Configuration* configuration_;
  int64_t timestampUtcMilliseconds_;
  LogLevel logLevel_;
  std::shared_ptr<Category> category_;
  std::string message_;
  std::string color_;
};

// Applies a composite format with one date-time argument ("[{0:yyyy-MM-dd HH:mm:ss}]").
std::string FormatTimestamp(const std::string& format, const Platform::CivilTime& time);

}  // namespace TarvellGames::Framework::Logger
