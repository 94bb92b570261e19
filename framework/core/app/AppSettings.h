#pragma once
// The application's build values. This build has no bundle settings to read,
// so they are the fixed values of a build without them.
#include <string>
#include <utility>

namespace TarvellGames::Framework::Core {

class AppSettings {
 public:
  static std::string version() { return ""; }
  static int buildNumber() { return 0; }
  static int applicationIconBadgeNumber() { return 0; }
  static void applicationIconBadgeNumber(int) {}  // no badge on this platform
  static std::string bundleIdentifier() { return ""; }
  // The player's locale: "en_US" unless the host (or a test) sets another one.
  static std::string CurrentLocale() { return currentLocale_; }
  static void SetCurrentLocale(std::string locale) { currentLocale_ = std::move(locale); }

 private:
  static inline std::string currentLocale_ = "en_US";
};

}  // namespace TarvellGames::Framework::Core
