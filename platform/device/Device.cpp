/*
 * Holds the simulated device's facts and keeps its id on disk. Most facts live in a DeviceState
 * module reached through the current engine, so State() is asked anew on each call. The data path
 * is a process-wide string behind a mutex. uniqueIdentifier joins the two: it takes the path,
 * reads or makes the id file there, and caches the id with its folder. Setting a new screen size
 * updates the state, then the stamp, then raises the event.
 */
#include "platform/device/Device.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace fs = std::filesystem;

namespace Platform {

namespace {

constexpr const char* kDeviceIdFile = "device_id";

std::mutex& PathMutex() {
  static std::mutex m;
  return m;
}
std::string& DataPath() {
  static std::string path;
  return path;
}

}  // namespace

// Stands outside the unnamed namespace because Device befriends Platform::DeviceScreen; a struct
// of that name inside it would be another type without access to the stamp.
struct DeviceScreen {
  static void Changed() { Device::screenStamp_.fetch_add(1, std::memory_order_relaxed); }
};

namespace {

// The device facts of one engine: a fresh engine starts from a plain phone.
struct DeviceState : EngineModule {
  // The stamp outlives the engine, so without this, results worked out for the last engine's size
  // would pass as current.
  DeviceState() { DeviceScreen::Changed(); }
  void OnFrame(FramePhase) override {}
  unsigned framePhases() const override { return 0; }

  int width = 1080;
  int height = 1920;
  float dpi = Device::kDefaultDpi;
  SystemLanguage language = SystemLanguage::English;
  std::string locale = "en-US";
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  Event<> screenChanged;
  std::vector<std::string> openedURLs;
  // The device id read from (or made in) this data directory.
  std::string idFolder;
  std::string id;
};

DeviceState& State() { return Engine::Current().module<DeviceState>(); }

// Accepts exactly the form NewDeviceId makes; uppercase digits are refused.
bool IsDeviceId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewDeviceId() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t word = rd();
    // Four words of eight digits give 32. The lowest four bits come first, so 0x1234abcd becomes
    // "dcba4321".
    for (int j = 0; j < 8; ++j, word >>= 4) id.push_back(hex[word & 0xF]);
  }
  return id;
}

std::string ReadOrMakeDeviceId(const std::string& folder) {
  const fs::path file = fs::path(folder) / kDeviceIdFile;
  std::string text, reason;
  const FileRead read = ReadRegularFile(file, text, reason);
  if (read == FileRead::Unopenable) {
    // A passing failure is no damage: the file stays for the next run.
    Console::LogError("Device: the device id file '" + file.string() + "' cannot be opened (" + reason +
                      "); an id for this run only is made");
    return NewDeviceId();
  }
  if (read != FileRead::Missing) {
    // The file is written with a newline at its end, which has to go before the length check.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
      text.pop_back();
    if (read == FileRead::Read && IsDeviceId(text)) return text;
    // Moved before the new id is written, since that write goes to the same path. If the move
    // fails, the write is still tried.
    auto aside = MoveAside(file);
    Console::LogError("Device: the device id file '" + file.string() + "' is damaged; " +
                      (aside ? "kept as '" + aside->string() + "'" : std::string("it could not be moved aside")) +
                      ", making a new id");
  }
  std::string id = NewDeviceId();
  std::string error;
  // A failed write still returns the id, and uniqueIdentifier caches it for this engine and
  // folder.
  if (!WriteFileAtomically(file, id + "\n", error))
    Console::LogError("Device: the device id could not be kept, it lasts for this run only: " + error);
  return id;
}

}  // namespace

const std::vector<SystemLanguage>& SystemLanguages() {
  static const std::vector<SystemLanguage> all = [] {
    std::vector<SystemLanguage> v;
    // Relies on the numbers running from 0 to Unknown (42) without a gap, which gives 43 values.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) v.push_back(static_cast<SystemLanguage>(i));
    return v;
  }();
  return all;
}

const char* SystemLanguageName(SystemLanguage language) {
  static const char* names[] = {
      "Afrikaans", "Arabic",     "Basque",   "Belarusian", "Bulgarian", "Catalan",   "Chinese",
      "Czech",     "Danish",     "Dutch",    "English",    "Estonian",  "Faroese",   "Finnish",
      "French",    "German",     "Greek",    "Hebrew",     "Hungarian", "Icelandic", "Indonesian",
      "Italian",   "Japanese",   "Korean",   "Latvian",    "Lithuanian", "Norwegian", "Polish",
      "Portuguese", "Romanian",  "Russian",  "SerboCroatian", "Slovak", "Slovenian", "Spanish",
      "Swedish",   "Thai",       "Turkish",  "Ukrainian",  "Vietnamese", "ChineseSimplified",
      "ChineseTraditional", "Unknown"};
  // Checks the number of names, not their order: a language added to the enum needs its name at
  // the same position.
  static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(SystemLanguage::Unknown) + 1);
  const int i = static_cast<int>(language);
  if (i < 0 || i > static_cast<int>(SystemLanguage::Unknown)) return "Unknown";
  return names[i];
}

std::optional<SystemLanguage> ParseSystemLanguage(const std::string& name) {
  // The name "Unknown" is found too and gives SystemLanguage::Unknown, not an empty result.
  for (SystemLanguage l : SystemLanguages())
    if (name == SystemLanguageName(l)) return l;
  return std::nullopt;
}

void Device::SetDataPath(const std::string& folder) {
  std::error_code ec;
  // Made absolute now, so a later change of working directory does not move the folder. If that
  // fails, the path is kept as given.
  std::string path = folder.empty() ? std::string() : fs::absolute(folder, ec).lexically_normal().string();
  if (ec) path = folder;
  std::lock_guard<std::mutex> lock(PathMutex());
  DataPath() = path;
}

std::string Device::dataPath() {
  std::lock_guard<std::mutex> lock(PathMutex());
  // The default is worked out on each call and so follows the working directory.
  if (DataPath().empty()) {
    std::error_code ec;
    fs::path fallback = fs::absolute("data", ec);
    return ec ? std::string("data") : fallback.string();
  }
  return DataPath();
}

std::string Device::uniqueIdentifier() {
  DeviceState& s = State();
  // Taken once, so the id and the folder cached with it match even if the path is changed
  // meanwhile.
  const std::string folder = dataPath();
  if (s.id.empty() || s.idFolder != folder) {
    s.id = ReadOrMakeDeviceId(folder);
    s.idFolder = folder;
  }
  return s.id;
}

std::string Device::model() { return "Headless Phone"; }
std::string Device::operatingSystem() { return "Headless OS 1.0"; }

int Device::screenWidth() { return State().width; }
int Device::screenHeight() { return State().height; }
float Device::dpi() { return State().dpi; }

void Device::SetScreen(int width, int height) {
  DeviceState& s = State();
  // Negative sizes become 0, so (-5, 800) is stored as 0 by 800. The comparison below uses these
  // values, and an unchanged size neither stamps nor raises the event.
  const int w = width < 0 ? 0 : width, h = height < 0 ? 0 : height;
  if (w == s.width && h == s.height) return;
  s.width = w;
  s.height = h;
  // Stamped before the event, so a handler that compares stamps already sees the change.
  DeviceScreen::Changed();
  s.screenChanged.Invoke();
}

Event<>& Device::screenChanged() { return State().screenChanged; }

// NaN also fails the test and becomes 0, the unknown density. The screen stamp is left as it was.
void Device::SetDpi(float dpi) { State().dpi = dpi > 0.0f ? dpi : 0.0f; }

SystemLanguage Device::systemLanguage() { return State().language; }
void Device::SetSystemLanguage(SystemLanguage language) { State().language = language; }
std::string Device::locale() { return State().locale; }
void Device::SetLocale(const std::string& locale) { State().locale = locale; }

NetworkReachability Device::internetReachability() { return State().reachability; }
void Device::SetInternetReachability(NetworkReachability reachability) { State().reachability = reachability; }

void Device::OpenURL(const std::string& url) {
  if (!url.empty()) State().openedURLs.push_back(url);
}

std::vector<std::string> Device::openedURLs() { return State().openedURLs; }

void Device::Quit() { Engine::Current().RequestQuit(); }

}  // namespace Platform
