#pragma once
// What the device tells about itself, and the few things the application asks
// of the system (open an address, quit). Headless, every fact has a plausible
// phone's default and can be set by the host or a test.
//
// The persistent data directory is process-wide: it outlives Engine::Reset, as a
// device's storage outlives a process. Every other fact belongs to the running
// engine and starts from the defaults with a fresh one.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace Platform {

// The system languages an engine names; the numbers are fixed.
enum class SystemLanguage {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6,
  Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13,
  French = 14, German = 15, Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19,
  Indonesian = 20, Italian = 21, Japanese = 22, Korean = 23, Latvian = 24, Lithuanian = 25,
  Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31,
  Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37, Ukrainian = 38,
  Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42,
};

// Every value, in number order.
const std::vector<SystemLanguage>& SystemLanguages();
// "English", "ChineseSimplified", ...
const char* SystemLanguageName(SystemLanguage language);
// The language of that exact (case-sensitive) name, or nothing.
std::optional<SystemLanguage> ParseSystemLanguage(const std::string& name);

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

class Device {
 public:
  // The dpi to assume where the screen reports 0 (unknown).
  static constexpr float kDefaultDpi = 420.0f;

  // The folder for files that survive a restart (preferences, databases, the
  // device id). Defaults to "data" in the working directory; an empty path
  // restores that. The preferences follow a change at their next use.
  static void SetDataPath(const std::string& folder);
  static std::string dataPath();

  // A 32-digit hex id made once and kept in the data directory.
  static std::string uniqueIdentifier();

  static std::string model();
  static std::string operatingSystem();

  // Screen size in pixels and density; a dpi of 0 means the density is unknown.
  static int screenWidth();
  static int screenHeight();
  static float dpi();
  static void SetScreen(int width, int height);
  static void SetDpi(float dpi);
  // Changes whenever the screen size may have changed (a new size is set, or a
  // fresh engine starts from the default one): what is worked out from the size
  // is kept while this stays the same. Read without asking the engine.
  static uint64_t screenStamp() { return screenStamp_.load(std::memory_order_relaxed); }
  // Raised after a new screen size was set (what rests while the screen stays wakes on it).
  static Event<>& screenChanged();

  static SystemLanguage systemLanguage();
  static void SetSystemLanguage(SystemLanguage language);
  // A language tag such as "en-US".
  static std::string locale();
  static void SetLocale(const std::string& locale);

  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability reachability);

  // Headless, opening an address records it; nothing is logged, since an
  // address may carry an id.
  static void OpenURL(const std::string& url);
  static std::vector<std::string> openedURLs();

  // Asks the engine to quit.
  static void Quit();

 private:
  friend struct DeviceScreen;
  static inline std::atomic<uint64_t> screenStamp_{1};
};

}  // namespace Platform
