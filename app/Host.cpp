#include "app/Host.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "app/Farm.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "game/start/PopupWatch.h"
#include "game/start/StartScene.h"
#include "framework/app/TGApp.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/core/FrameClock.h"
#include "platform/storage/Preferences.h"
#include "platform/core/Random.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"

namespace Sowmere::Host {

std::optional<int64_t> ParseIsoTime(const std::string& text) {
  Platform::CivilTime t;
  int n = 0;
  // Digits exactly where the form has them (no signs or blanks that the scan would take).
  if (text.size() < 19) return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (text[static_cast<size_t>(i)] < '0' || text[static_cast<size_t>(i)] > '9') return std::nullopt;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                  &t.second, &n) != 6 || n != 19)
    return std::nullopt;
  size_t i = 19;
  if (i < text.size() && text[i] == '.') {
    int digits = 0, ms = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      if (digits < 3) ms = ms * 10 + (text[i] - '0');
    if (digits == 0) return std::nullopt;
    for (int d = digits; d < 3; ++d) ms *= 10;
    t.millisecond = ms;
  }
  int64_t offsetMinutes = 0;
  if (i < text.size() && text[i] == 'Z') {
    ++i;
  } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    // "+HH:MM", its four digits exactly where the form has them.
    if (text.size() < i + 6 || text[i + 3] != ':') return std::nullopt;
    for (size_t d : {i + 1, i + 2, i + 4, i + 5})
      if (text[d] < '0' || text[d] > '9') return std::nullopt;
    const int hh = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
    const int mm = (text[i + 4] - '0') * 10 + (text[i + 5] - '0');
    if (hh > 23 || mm > 59) return std::nullopt;
    offsetMinutes = (text[i] == '-' ? -1 : 1) * (hh * 60 + mm);
    i += 6;
  }
  if (i != text.size()) return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 60)
    return std::nullopt;
  const int64_t ms = Platform::Clock::FromUtc(t) - offsetMinutes * 60000;
  // A day the month does not have (31 April) comes back as another date.
  const Platform::CivilTime back = Platform::Clock::ToUtc(ms + offsetMinutes * 60000);
  if (back.day != t.day || back.month != t.month) return std::nullopt;
  // Only an instant the state can print back in this form (years 0000 to 9999 in UTC).
  const int year = Platform::Clock::ToUtc(ms).year;
  if (year < 0 || year > 9999) return std::nullopt;
  return ms;
}

std::string FormatIsoTime(int64_t ms) {
  const Platform::CivilTime t = Platform::Clock::ToUtc(ms);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

Host::Host(Options options, std::ostream& out) : options_(std::move(options)), out_(out) {
  AddCommand("frames", [](Host& h, const ScriptLine& l) {
    const int n = static_cast<int>(NumberArg(l, 0, 0, 1e7));
    for (int i = 0; i < n && !h.quit(); ++i) Platform::Engine::Current().Step(kFrameSeconds);
  });
  // While the game is in the background no frame runs: the wall clock moves, and
  // the game gives the board that time when it comes back.
  AddCommand("wait", [](Host& h, const ScriptLine& l) { h.Advance(NumberArg(l, 0, 0, 1e6)); });
  AddCommand("pause", [](Host&, const ScriptLine&) { Platform::Engine::Current().Pause(); });
  AddCommand("resume", [](Host&, const ScriptLine&) { Platform::Engine::Current().Resume(); });
  AddCommand("away", [](Host& h, const ScriptLine& l) {
    // The player leaves: the game is paused, the wall clock moves on, the game resumes.
    const double seconds = NumberArg(l, 0, 0, 1e12);
    Platform::Engine& e = Platform::Engine::Current();
    const bool wasPaused = e.isPaused();
    e.Pause();
    h.clock_->Advance(seconds);
    if (!wasPaused) e.Resume();
  });
  AddCommand("state", [](Host& h, const ScriptLine&) {
    auto j = h.State();
    // What makes the run repeatable, once: the same two values replay it.
    if (h.firstState_) j["run"] = {{"seed", h.seed_}, {"startTime", FormatIsoTime(h.startTimeMs_)}};
    h.firstState_ = false;
    h.Print(j.dump());
  });
  AddCommand("quit", [](Host& h, const ScriptLine&) { h.Stop(); });
  // The engine quits and the game starts again over the same data folder.
  AddCommand("restart", [](Host& h, const ScriptLine& l) {
    if (!h.Restart()) throw ScriptError{l.number, "the game did not start again"};
  });
  AddTouchCommands(*this);
  AddScreenCommands(*this);
  AddConsentCommands(*this);
  AddBoardCommands(*this);
  // Saves of this run that did not reach the disk (the exit status is then 3).
  AddStateSection("saving", [this] { return nlohmann::ordered_json{{"failed", failedSaves()}}; });
  // Whether the framework's start-up ("tgapp-init-complete") has completed.
  AddStateSection("framework", [] {
    return nlohmann::ordered_json{{"initialized", TarvellGames::Framework::Core::App::TGApp::Initialized()}};
  });
  // The event SDK's buffer (files "tarvell_analytics_*" in the data folder); null without the analytics service.
  AddStateSection("analytics", [] {
    const auto counts = TarvellGames::Framework::Services::Analytics::TarvellAnalyticsAdapter::LoadedCounts();
    if (!counts) return nlohmann::ordered_json(nullptr);
    return nlohmann::ordered_json{{"sdk", counts->running}, {"queued", counts->queued}, {"sent", counts->sent},
                                  {"dropped", counts->dropped}, {"session", counts->session}};
  });
}

Host::~Host() {
  Stop();
  if (clock_) Platform::FrameClock::Set(nullptr);
}

bool Host::quit() const { return stopped_ || Platform::Engine::Current().quitRequested(); }

void Host::AddCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

void Host::AddStateSection(const std::string& name, StateSection section) {
  sections_.emplace_back(name, std::move(section));
}

bool Host::Start() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!options_.assetsDir.empty()) Platform::Resources::SetRoot(options_.assetsDir);
  if (!fs::is_directory(Platform::Resources::root(), ec)) {
    out_ << "sowmere: no assets folder at " << Platform::Resources::root() << "\n";
    return false;
  }
  fs::create_directories(options_.dataDir, ec);
  if (ec) {
    out_ << "sowmere: cannot use the data folder " << options_.dataDir << ": " << ec.message() << "\n";
    return false;
  }
  // One process per data folder: a second one would write its saves beside the first's.
  std::string lockError;
  if (!dataLock_.Acquire(options_.dataDir, lockError)) {
    out_ << "sowmere: cannot use the data folder " << options_.dataDir << ": " << lockError << "\n";
    return false;
  }
  ran_ = true;
  Platform::Device::SetDataPath(options_.dataDir);
  if (!options_.language.empty() && !ApplyLanguage(options_.language)) {
    out_ << "sowmere: --language needs a locale such as de_DE, not " << options_.language << "\n";
    return false;
  }
  ApplyScreenSettings();
  if (options_.testAds) Platform::Settings::Set("MediationSdk.TestAds", "true");
  // The wall clock starts at the given instant (the real time by default) and
  // then moves with every frame, however it is stepped (`frames`, `wait`, a
  // touch); the random source starts from the given seed.
  startTimeMs_ = options_.startTimeMs ? *options_.startTimeMs : Platform::Clock::UtcNowMilliseconds();
  clock_ = std::make_unique<Platform::ManualClock>(startTimeMs_);
  Platform::FrameClock::Set(clock_.get());
  seed_ = options_.seed ? *options_.seed : std::random_device{}();
  Platform::Random::InitState(seed_);
  // The console goes to the log file; the output shows the host's own lines.
  log_ = std::make_unique<Platform::LogFile>(logPath());
  // Anything but a regular file under its name is refused: the game goes on without a log file.
  if (!log_->ok()) {
    std::error_code ec;
    const auto kind = std::filesystem::symlink_status(logPath(), ec).type();
    const bool other = !ec && kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular;
    out_ << "sowmere: cannot write the log " << logPath() << (other ? ": it is not a regular file" : "")
         << "; playing on without it\n";
  }
  Platform::Console::SetSink([this](Platform::LogType type, const std::string& text) { OnConsole(type, text); });
  RegisterTemplates();
  farm_ = std::make_unique<Farm>();
  if (!farm_->Start(*this)) return false;
  TarvellGames::Sowmere::StartScene::StartBoard();
  WatchPopups();
  return true;
}

void Host::WatchPopups() {
  TarvellGames::Sowmere::PopupWatch::Watch([this](const std::string& line) { Print(line); });
}

void Host::RegisterTemplates() {
  // The board's templates and systems, and the consent dialogs.
  TarvellGames::Sowmere::StartScene::RegisterTemplates();
  RegisterConsentDialogs();
}

std::string Host::logPath() const { return (std::filesystem::path(options_.dataDir) / kLogFile).string(); }

void Host::Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(outMutex_);
  out_ << line << "\n";
}

void Host::AddRefusingCommands(const std::vector<std::string>& names) { refusing_.insert(names.begin(), names.end()); }

void Host::OnConsole(Platform::LogType type, const std::string& text) {
  if (log_) log_->Write(type, text);
  // Besides its own lines the output shows what the game refused a command,
  // and what the store could not read or write (a save that failed).
  const bool refusal = inRefusingCommand_ && type != Platform::LogType::Info;
  const bool store = type == Platform::LogType::Error && text.rfind("Preferences: ", 0) == 0;
  if (options_.verbose || refusal || store) Print("[" + std::string(Platform::LogTypeName(type)) + "] " + text);
}

void Host::Advance(double seconds) {
  if (Platform::Engine::Current().isPaused()) {
    clock_->Advance(seconds);
    return;
  }
  const int frames = static_cast<int>(std::llround(seconds / kFrameSeconds));
  // Each frame moves the wall clock (the engine's frame clock).
  for (int i = 0; i < frames && !quit(); ++i) Platform::Engine::Current().Step(kFrameSeconds);
}

nlohmann::ordered_json Host::State() const {
  const auto& t = Platform::Engine::Current().time();
  nlohmann::ordered_json j;
  j["frame"] = t.frameCount;
  j["time"] = std::round(t.unscaledTime * 1000.0) / 1000.0;
  j["gameTime"] = std::round(t.time * 1000.0) / 1000.0;
  j["timeScale"] = t.timeScale;
  j["paused"] = Platform::Engine::Current().isPaused();
  for (const auto& [name, section] : sections_) {
    // A section whose part of the game is not there yet (before the start) reads as null.
    try {
      j[name] = section();
    } catch (const std::exception&) {
      j[name] = nullptr;
    }
  }
  return j;
}

int Host::RunLine(const ScriptLine& line) {
  auto it = commands_.find(line.command);
  struct Scope {
    std::atomic<bool>& flag;
    ~Scope() { flag = false; }
  } scope{inRefusingCommand_};
  try {
    if (it == commands_.end()) throw ScriptError{line.number, "unknown command '" + line.command + "'"};
    inRefusingCommand_ = refusing_.count(line.command) > 0;
    it->second(*this, line);
    inRefusingCommand_ = false;
    TarvellGames::Sowmere::PopupWatch::Check();
  } catch (const ScriptError& e) {
    Print("sowmere: script line " + std::to_string(e.line) + ": " + e.message + " (" + line.text + ")");
    return 2;
  } catch (const std::exception& e) {
    // A command the game cannot carry out now (no game loaded yet, say) stops
    // the script with the game's reason instead of ending the process.
    Print("sowmere: script line " + std::to_string(line.number) + ": " + e.what() + " (" + line.text + ")");
    return 2;
  }
  return 0;
}

bool Host::OutputClosed() {
  std::lock_guard<std::mutex> lock(outMutex_);
  return !out_.good();
}

int Host::RunScript(const std::vector<ScriptLine>& lines) {
  for (const auto& line : lines) {
    if (quit()) break;
    if (const int status = RunLine(line); status != 0) return status;
    // Nobody reads what the host prints any more: it ends as a `quit` does, saving first.
    if (OutputClosed()) Stop();
  }
  return 0;
}

int Host::RunStream(std::istream& in, bool answerErrors) {
  std::string raw;
  int number = 0;
  auto flush = [this] {
    std::lock_guard<std::mutex> lock(outMutex_);
    out_.flush();
  };
  flush();  // what the start printed, before the first line is read
  LineReader reader(in);
  while (!quit() && reader.Next(raw)) {
    const auto line = ParseLine(raw, ++number);
    if (!line) continue;
    const int status = RunLine(*line);
    flush();
    if (OutputClosed()) Stop();
    else if (status != 0 && !answerErrors) return status;
  }
  return 0;
}

int Host::RunSeconds(double seconds) {
  Advance(seconds);
  return 0;
}

int Host::Finish(int status) {
  Stop();  // the shutdown saves too (a `quit` stopped the host already)
  const int failed = ran_ ? failedSaves() : 0;
  if (failed == 0) return status;
  out_ << "sowmere: " << failed << (failed == 1 ? " save" : " saves")
       << " failed; what was not saved since the last good save is lost\n";
  return status != 0 ? status : 3;
}

void Host::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (!dataLock_.held()) return;  // it never ran: the engine and the folder are another host's
  // The engine quits first (the game saves on the quit notice), then the process ends.
  Platform::Engine::Current().Shutdown();
  failedAtStop_ = Platform::Preferences::failedSaves();
  if (farm_) farm_->Stop();
  TarvellGames::Sowmere::PopupWatch::Unwatch();
  Platform::Console::SetSink({});
  if (log_) log_->Flush();
  dataLock_.Release();
}

int Host::failedSaves() const {
  // Once stopped, the count of the engine's last run is the one taken at the stop.
  return failedBeforeRestart_ + (stopped_ ? failedAtStop_ : Platform::Preferences::failedSaves());
}

bool Host::Restart() {
  Platform::Engine::Current().Shutdown();
  // The count belongs to the engine, which goes: the run keeps it.
  failedBeforeRestart_ += Platform::Preferences::failedSaves();
  farm_->Stop();
  // A new process over the same data folder: a fresh engine with the device's facts.
  Platform::Engine::Reset();
  if (!options_.language.empty()) ApplyLanguage(options_.language);
  ApplyScreenSettings();
  // As at the first start: the templates and systems, then the game, then the touch input.
  RegisterTemplates();
  if (!farm_->Start(*this)) return false;
  TarvellGames::Sowmere::StartScene::StartBoard();
  WatchPopups();
  return true;
}

}  // namespace Sowmere::Host
