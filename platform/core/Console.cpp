#include "platform/core/Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Platform {

namespace {
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
Console::Sink& CurrentSink() {
  static Console::Sink sink;
  return sink;
}
}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
  }
  return "info";
}

void Console::Log(const std::string& text) { Write(LogType::Info, text); }
void Console::LogWarning(const std::string& text) { Write(LogType::Warning, text); }
void Console::LogError(const std::string& text) { Write(LogType::Error, text); }

void Console::Write(LogType type, const std::string& text) {
  Sink sink;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    sink = CurrentSink();
  }
  if (sink) {
    sink(type, text);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
}

Console::Sink Console::SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

namespace {
// A line longer than this is cut (the cut marked), so that one line cannot
// grow the two files past their bound.
constexpr size_t kMaxLineBytes = 64 * 1024;

// Opens `out` for appending to `path` when a regular file stands under the name
// (or none, and one is made), without blocking and without following a link:
// a pipe with no reader would hold the open for good, and a link would send
// the lines elsewhere. The stream is unbuffered, so that a line is written
// whole or dropped whole. Returns the file's size, or -1 when it is refused.
int64_t OpenRegular(std::ofstream& out, const std::string& path, bool fresh) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
                        0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (fresh && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return -1;
  }
  // The stream opens the file that the descriptor holds, whatever the name
  // holds by now (by its name where the system shows no descriptors).
  out.rdbuf()->pubsetbuf(nullptr, 0);
  out.open("/proc/self/fd/" + std::to_string(fd), std::ios::app | std::ios::binary);
  if (!out.is_open()) out.open(path, std::ios::app | std::ios::binary);
  ::close(fd);
  if (!out.is_open()) return -1;
  return fresh ? 0 : static_cast<int64_t>(st.st_size);
}
}  // namespace

LogFile::LogFile(std::string path, int64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) { Open(); }

void LogFile::Open() { size_ = std::max<int64_t>(OpenRegular(out_, path_, false), 0); }

bool LogFile::ok() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return out_.is_open();
}

void LogFile::Write(LogType type, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!out_.is_open()) return;
  if (size_ >= maxBytes_) {
    // The full file becomes the previous one; a new one starts. What stands
    // under the previous name and is no regular file is left as it is.
    out_.close();
    out_.clear();
    struct stat st {};
    const std::string previous = path_ + ".1";
    const bool replaceable = ::lstat(previous.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    if (!replaceable || ::rename(path_.c_str(), previous.c_str()) != 0) ::unlink(path_.c_str());
    size_ = 0;
    if (OpenRegular(out_, path_, true) < 0) return;
  }
  std::string line = std::string("[") + LogTypeName(type) + "] ";
  constexpr size_t kMarkRoom = 40;  // " [cut: N more bytes]" for any N
  if (line.size() + text.size() + 1 > kMaxLineBytes) {
    const size_t keep = kMaxLineBytes - 1 - line.size() - kMarkRoom;
    line.append(text, 0, keep);
    line += " [cut: " + std::to_string(text.size() - keep) + " more bytes]";
  } else {
    line += text;
  }
  line += '\n';
  // Written through at once: a person follows the file while the game runs,
  // and a crash keeps its last lines. A line that cannot be written (a full
  // disk) is dropped, and the next one is tried again.
  out_.clear();
  out_ << line << std::flush;
  if (out_.good()) size_ += static_cast<int64_t>(line.size());
}

void LogFile::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out_.is_open()) out_.flush();
}

ConsoleCapture::ConsoleCapture() {
  previous_ = Console::SetSink([this](LogType type, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({type, text});
  });
}

ConsoleCapture::~ConsoleCapture() { Console::SetSink(std::move(previous_)); }

std::vector<ConsoleLine> ConsoleCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool ConsoleCapture::Contains(const std::string& text, LogType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& l : lines_)
    if (l.type == type && l.text.find(text) != std::string::npos) return true;
  return false;
}

bool ConsoleCapture::Contains(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

size_t ConsoleCapture::Count(LogType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.type == type) ++n;
  return n;
}

void ConsoleCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace Platform
