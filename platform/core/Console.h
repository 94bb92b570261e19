#pragma once
// The engine's own log (distinct from the framework's category logger). Lines
// go to standard error unless a sink is installed; tests install a capture.
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

enum class LogType { Info, Warning, Error };

const char* LogTypeName(LogType type);

struct ConsoleLine {
  LogType type;
  std::string text;
};

class Console {
 public:
  using Sink = std::function<void(LogType, const std::string&)>;

  static void Log(const std::string& text);
  static void LogWarning(const std::string& text);
  static void LogError(const std::string& text);
  static void Write(LogType type, const std::string& text);

  // Replaces the output; an empty sink restores standard error. Returns the previous sink.
  static Sink SetSink(Sink sink);
};

// The console kept in a file, as an engine keeps its log apart from the screen:
// lines are appended as "[type] text"; once the file holds `maxBytes` or more it
// becomes `path + ".1"` (replacing the one before) and a new file starts, so
// the two never hold much more than twice `maxBytes`.
class LogFile {
 public:
  static constexpr int64_t kDefaultMaxBytes = 4 * 1024 * 1024;

  LogFile(std::string path, int64_t maxBytes = kDefaultMaxBytes);
  // False when the file cannot be opened (its lines are then dropped).
  bool ok() const;
  const std::string& path() const { return path_; }
  void Write(LogType type, const std::string& text);
  void Flush();

 private:
  void Open();
  mutable std::mutex mutex_;
  std::string path_;
  int64_t maxBytes_;
  int64_t size_ = 0;
  std::ofstream out_;
};

// Records every console line while it lives, and restores the previous sink after.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<ConsoleLine> lines() const;
  // True when some line of the given type contains the text.
  bool Contains(const std::string& text, LogType type) const;
  bool Contains(const std::string& text) const;
  size_t Count(LogType type) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ConsoleLine> lines_;
  Console::Sink previous_;
};

}  // namespace Platform
