#pragma once
// The binding library's silent logger: it takes its arguments and writes
// nothing. Everything else the library reports goes to the engine console.
namespace TarvellGames::DataBinding::Utils {

struct DBLogger {
  template <class... Args>
  static void LogFormat(const char*, const Args&...) {}
  template <class... Args>
  static void LogWarningFormat(const char*, const Args&...) {}
  static void LogWarning(const char*) {}
};

}  // namespace TarvellGames::DataBinding::Utils
