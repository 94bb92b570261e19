/*
 * Sends log lines to one replaceable sink, or to stderr when none is set. LogFile appends lines to
 * a file that rolls over at a size limit, and ConsoleCapture installs itself as the sink and keeps
 * the lines in memory.
 */
#include "platform/Console.h"

#include <cstdio>
#include <filesystem>

namespace Platform {

namespace {
// Created on first use, so logging also works while other static objects are still being
// constructed.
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
  // Copied under the lock and called outside it, so a sink may itself log or call SetSink without
  // a deadlock.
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

// The caller can put the returned sink back later; an empty one means output to stderr.
Console::Sink Console::SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

LogFile::LogFile(std::string path, int64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) { Open(); }

void LogFile::Open() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  // A missing file counts as 0 bytes; an existing one is continued, and its size counts towards
  // the limit.
  size_ = ec ? 0 : static_cast<int64_t>(size);
  out_.open(path_, std::ios::app | std::ios::binary);
}

bool LogFile::ok() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return out_.is_open() && out_.good();
}

void LogFile::Write(LogType type, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested before the write, so the last line may pass the limit: with a limit of 100 and 95 bytes
  // used, a 20-byte line makes 115, and the next call rolls over.
  if (size_ >= maxBytes_) {
    // The full file becomes the previous one; a new one starts.
    out_.close();
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    // When the rename fails the old lines are given up, so the file cannot keep growing.
    if (ec) std::filesystem::remove(path_, ec);
    size_ = 0;
    out_.clear();
    out_.open(path_, std::ios::trunc | std::ios::binary);
  }
  if (!out_.is_open()) return;
  const std::string line = std::string("[") + LogTypeName(type) + "] " + text + "\n";
  // Written through at once: a person follows the file while the game runs, and a crash keeps its last lines.
  out_ << line << std::flush;
  size_ += static_cast<int64_t>(line.size());
}

void LogFile::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out_.is_open()) out_.flush();
}

// While the capture lives, lines do not reach the previous sink. Nested captures must end in
// reverse order, since each puts back the sink it found.
ConsoleCapture::ConsoleCapture() {
  previous_ = Console::SetSink([this](LogType type, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({type, text});
  });
}

ConsoleCapture::~ConsoleCapture() { Console::SetSink(std::move(previous_)); }

// Returns a copy, so the caller can walk it while new lines arrive.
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
