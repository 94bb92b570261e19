#pragma once
#include <string>

namespace TarvellGames::Framework::Logger {

// Shared by the logger, every writer and every entry.
struct Configuration {
  bool timestamp = true;
  // A composite format with one placeholder, applied to the entry's local time.
  std::string timestampFormat = "[{0:yyyy-MM-dd HH:mm:ss}]";
  // Master switch: false disables every entry.
  bool enabled = true;
  // Leaves the "[category] " part out, for a backend that shows the category itself.
  bool formatCategoryManually = false;
};

}  // namespace TarvellGames::Framework::Logger
