#pragma once
// The headless host: plays the engine's role for the game. It owns the frame
// clock (60 frames per second of game time), the wall clock (which moves with
// the frames, and jumps while the game is away), reads a script and prints.
#include <functional>
#include <map>
#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"

namespace Platform {
class GameObject;
}

namespace Sowmere::Host {

class Farm;

struct Options {
  std::string dataDir;
  std::string assetsDir;
  std::string script;    // a file, "-" for standard input, empty for the demo script
  double seconds = -1;   // run this long when there is no script
  bool testAds = false;   // the mediation SDK serves test ads
  std::string language;  // a locale such as "de_DE": the player's locale and system language
  bool verbose = false;   // the whole console on the output too, not only in the log file
  std::optional<uint32_t> seed;       // of the platform's random source (a random one when not given)
  std::optional<int64_t> startTimeMs;  // the wall clock's start, UTC (the real time when not given)
};

// "2026-12-28T10:00:00Z", "2026-12-28T10:00:00.250+01:00", "2026-12-28T10:00:00" (UTC):
// the instant in milliseconds since the epoch, or nothing for another text.
std::optional<int64_t> ParseIsoTime(const std::string& text);
std::string FormatIsoTime(int64_t utcMilliseconds);

class Host {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  // The longest run of `--seconds`: its frames must fit in an int.
  static constexpr double kMaxSeconds = 35791394.0;

  Host(Options options, std::ostream& out);
  ~Host();

  // Starts the engine and the farm (see Farm.h); returns false when it cannot.
  bool Start();
  // Runs a script; returns the process exit status.
  int RunScript(const std::vector<ScriptLine>& lines);
  // Runs each line as it arrives, the output flushed after each; returns as
  // RunScript. With `answerErrors` (a person at a terminal) a bad line prints
  // its error and the next line is read; otherwise it stops the run (status 2).
  int RunStream(std::istream& in, bool answerErrors = false);
  int RunSeconds(double seconds);
  void Stop();
  // Stops, and gives the process's exit status: the run's own, or 3 when a
  // save failed during the run (named on the output) and the run went well.
  int Finish(int status);
  // The engine quits (the game saves) and a new process starts the game over
  // the same data folder; false when it does not run again.
  bool Restart();
  // Saves of this run (restarts included) that did not reach the disk.
  int failedSaves() const;

  // Runs frames until `seconds` of game time (unscaled) passed or the game quit.
  void Advance(double seconds);
  nlohmann::ordered_json State() const;
  // The seed of the random source and the wall clock's start of this run.
  uint32_t seed() const { return seed_; }
  int64_t startTimeMs() const { return startTimeMs_; }

  // Later parts of the game add script commands and sections of the state line.
  using Command = std::function<void(Host&, const ScriptLine&)>;
  void AddCommand(const std::string& name, Command command);
  using StateSection = std::function<nlohmann::ordered_json()>;
  void AddStateSection(const std::string& name, StateSection section);

  std::ostream& out() { return out_; }
  // One line of the host's own on the output (a console line may come from another thread).
  void Print(const std::string& line);
  // Commands that call the game's rules directly: what the game logs at warning
  // or error level while one runs (its refusal) is printed as well.
  void AddRefusingCommands(const std::vector<std::string>& names);
  // The console's log file in the data folder ("sowmere.log", the one before as "sowmere.log.1").
  static constexpr const char* kLogFile = "sowmere.log";
  std::string logPath() const;
  bool quit() const;

 private:
  Options options_;
  std::ostream& out_;
  Platform::FolderLock dataLock_;
  std::unique_ptr<Platform::ManualClock> clock_;
  std::unique_ptr<Farm> farm_;
  std::map<std::string, Command> commands_;
  std::vector<std::pair<std::string, StateSection>> sections_;
  bool stopped_ = false;
  int failedBeforeRestart_ = 0;
  int RunLine(const ScriptLine& line);
  // The templates the game instantiates, handed over before each start.
  static void RegisterTemplates();
  // Prints the game's popups ("popup: ...") as they open; after the farm started.
  void WatchPopups();
  // True once the output can no longer be written (its reader went away).
  bool OutputClosed();
  void OnConsole(Platform::LogType type, const std::string& text);
  std::unique_ptr<Platform::LogFile> log_;
  std::mutex outMutex_;
  std::set<std::string> refusing_;
  std::atomic<bool> inRefusingCommand_{false};  // read by console lines of any thread
  uint32_t seed_ = 0;
  int64_t startTimeMs_ = 0;
  bool firstState_ = true;
  int failedAtStop_ = 0;  // the engine's count when the host stopped
  bool ran_ = false;      // the host held the data folder and started the game
};

// The board's script commands (BoardCommands.cpp).
void AddBoardCommands(Host& host);
// Touch input from the script (TouchCommands.cpp).
// Steps frames until every reported touch was applied (at least one frame).
void StepUntilTouchesApplied(Host& host);
void AddTouchCommands(Host& host);
// snapshot FILE.png and press NAME (ScreenCommands.cpp).
void AddScreenCommands(Host& host);
// The "consent" state section (ConsentCommands.cpp).
void AddConsentCommands(Host& host);
// The consent dialogs' template, which ships with the host as the engine's
// assets would; registered at every start (a process's templates go with it).
void RegisterConsentDialogs();
// Sets the locale ("de_DE") and the system language of its language part;
// false for a text of another form or a language the host does not know.
bool ApplyLanguage(const std::string& locale);
// The screen size and dpi from the settings "Device.ScreenWidth", "Device.ScreenHeight", "Device.Dpi".
void ApplyScreenSettings();

}  // namespace Sowmere::Host
