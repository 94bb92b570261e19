#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace Sowmere::Host {

std::optional<ScriptLine> ParseLine(const std::string& text, int number) {
  std::string raw = text;
  if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
  std::istringstream words(raw);
  ScriptLine line;
  line.number = number;
  std::string w;
  while (words >> w) (line.command.empty() ? line.command : line.args.emplace_back()) = w;
  if (line.command.empty()) return std::nullopt;
  const auto b = raw.find_first_not_of(" \t\r");
  const auto e = raw.find_last_not_of(" \t\r");
  line.text = raw.substr(b, e - b + 1);
  return line;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  for (char c; in_.get(c);) {
    if (afterCr_) {
      afterCr_ = false;
      if (c == '\n') continue;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      afterCr_ = true;
      return true;
    }
    line += c;
  }
  return !line.empty();  // a last line without its end
}

std::vector<ScriptLine> ParseScript(std::istream& in) {
  std::vector<ScriptLine> out;
  LineReader reader(in);
  std::string raw;
  int number = 0;
  while (reader.Next(raw))
    if (auto line = ParseLine(raw, ++number)) out.push_back(std::move(*line));
  return out;
}

double NumberArg(const ScriptLine& line, size_t index, double min, double max) {
  if (index >= line.args.size())
    throw ScriptError{line.number, "'" + line.command + "' needs a number"};
  const std::string& s = line.args[index];
  double value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value))
    throw ScriptError{line.number, "'" + s + "' is not a number"};
  if (value < min || value > max)
    throw ScriptError{line.number, "'" + s + "' is out of range (" + std::to_string(min) + " to " +
                                       std::to_string(max) + ")"};
  return value;
}

std::optional<double> SecondsOption(const std::string& text, double maxSeconds, std::string& error) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
    error = "'" + text + "' is not a number of seconds";
    return std::nullopt;
  }
  if (value < 0 || value > maxSeconds) {
    error = "'" + text + "' is out of range (0 to " + std::to_string(static_cast<long long>(maxSeconds)) + " seconds)";
    return std::nullopt;
  }
  return value;
}

int IntArg(const ScriptLine& line, size_t index, int min, int max) {
  const double value = NumberArg(line, index, min, max);
  if (value != std::floor(value))
    throw ScriptError{line.number, "'" + line.args[index] + "' is not a whole number"};
  return static_cast<int>(value);
}

const std::string& WordArg(const ScriptLine& line, size_t index, const std::string& what) {
  if (index >= line.args.size()) throw ScriptError{line.number, "'" + line.command + "' needs " + what};
  return line.args[index];
}

}  // namespace Sowmere::Host
