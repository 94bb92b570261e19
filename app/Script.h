#pragma once
// The host's script language: one command per line, "#" starts a comment.
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Sowmere::Host {

struct ScriptLine {
  int number = 0;
  std::string text;               // the whole line, trimmed
  std::string command;            // the first word
  std::vector<std::string> args;  // the other words
};

// Thrown for a line that cannot be run; the host names the line and exits with 2.
struct ScriptError {
  int line;
  std::string message;
};

// Reads the lines of a stream. A line ends at LF, at CR, or at CRLF (one end);
// after a CR nothing more is read until the next line is asked for, so a
// writer that waits for the answer to its line is never waited for.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}
  // The next line, without its end; false when the stream has no more.
  bool Next(std::string& line);

 private:
  std::istream& in_;
  bool afterCr_ = false;  // an LF that comes next belongs to the CR before it
};

// One line of a script: nothing for a blank line or a comment.
std::optional<ScriptLine> ParseLine(const std::string& raw, int number);
// Splits a script into its lines, without comments and blank lines.
std::vector<ScriptLine> ParseScript(std::istream& in);

// Reads a number argument or throws a ScriptError naming the line.
double NumberArg(const ScriptLine& line, size_t index, double min, double max);
// A whole number in [min, max], or a ScriptError naming the line.
int IntArg(const ScriptLine& line, size_t index, int min, int max);
// The value of "--seconds": a plain decimal number of 0 up to maxSeconds (no
// NaN, infinity, hex or blanks); nothing, with the reason, otherwise.
std::optional<double> SecondsOption(const std::string& text, double maxSeconds, std::string& error);
// A word argument (an id), or a ScriptError naming the line when it is missing.
const std::string& WordArg(const ScriptLine& line, size_t index, const std::string& what);

}  // namespace Sowmere::Host
