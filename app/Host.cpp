#include "app/Host.h"

#include <cmath>
#include <filesystem>

#include "app/Farm.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "game/presentation/board/BoardPresentation.h"
#include "framework/app/TGApp.h"
#include "platform/Console.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"

namespace Sowmere::Host {

Host::Host(Options options, std::ostream& out) : options_(std::move(options)), out_(out) {
  AddCommand("frames", [](Host& h, const ScriptLine& l) {
    const int n = static_cast<int>(NumberArg(l, 0, 0, 1e7));
    for (int i = 0; i < n && !h.quit(); ++i) Platform::Engine::Current().Step(kFrameSeconds);
  });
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
  AddCommand("state", [](Host& h, const ScriptLine&) { h.out() << h.State().dump() << "\n"; });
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

Host::~Host() { Stop(); }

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
  // The wall clock starts at the real time and then moves with the frames.
  clock_ = std::make_unique<Platform::ManualClock>(Platform::Clock::UtcNowMilliseconds());
  Platform::Console::SetSink([this](Platform::LogType type, const std::string& text) {
    out_ << "[" << Platform::LogTypeName(type) << "] " << text << "\n";
  });
  // The board's templates and systems are handed over before the game starts.
  TarvellGames::Sowmere::BoardPresentation::Register();
  farm_ = std::make_unique<Farm>();
  if (!farm_->Start(*this)) return false;
  StartBoard(*this);
  return true;
}

void Host::Advance(double seconds) {
  const int frames = static_cast<int>(std::llround(seconds / kFrameSeconds));
  for (int i = 0; i < frames && !quit(); ++i) {
    Platform::Engine::Current().Step(kFrameSeconds);
    clock_->Advance(kFrameSeconds);
  }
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

int Host::RunScript(const std::vector<ScriptLine>& lines) {
  for (const auto& line : lines) {
    if (quit()) break;
    auto it = commands_.find(line.command);
    try {
      if (it == commands_.end()) throw ScriptError{line.number, "unknown command '" + line.command + "'"};
      it->second(*this, line);
    } catch (const ScriptError& e) {
      out_ << "sowmere: script line " << e.line << ": " << e.message << " (" << line.text << ")\n";
      return 2;
    } catch (const std::exception& e) {
      // A command the game cannot carry out now (no game loaded yet, say) stops
      // the script with the game's reason instead of ending the process.
      out_ << "sowmere: script line " << line.number << ": " << e.what() << " (" << line.text << ")\n";
      return 2;
    }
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
  Platform::Console::SetSink({});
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
  // As at the first start: the board's templates and systems, then the game, then the touch input.
  TarvellGames::Sowmere::BoardPresentation::Register();
  if (!farm_->Start(*this)) return false;
  StartBoard(*this);
  return true;
}

}  // namespace Sowmere::Host
