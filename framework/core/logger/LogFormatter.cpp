/*
 * Captures what a write was given and renders it as text later, when BuildMessage is called. The
 * UTC time becomes local time at that point, and FormatTimestamp walks the composite format,
 * handing each placeholder's pattern to FormatDateTime. The configuration and the category's flags
 * are also read at call time, so changes made after the write still count.
 */
#include "framework/core/logger/LogFormatter.h"

#include <cstdio>

namespace TarvellGames::Framework::Logger {

// Only the address of the configuration is kept, so it must outlive the entry; the category is
// shared and stays alive with it.
LogFormatter::LogFormatter(const Configuration& configuration, int64_t timestampUtcMilliseconds, LogLevel logLevel,
                           std::shared_ptr<Category> category, std::string message, std::string color)
    : configuration_(&configuration),
      timestampUtcMilliseconds_(timestampUtcMilliseconds),
      logLevel_(logLevel),
      category_(std::move(category)),
      message_(std::move(message)),
      color_(std::move(color)) {}

Platform::CivilTime LogFormatter::timestamp() const { return Platform::Clock::ToLocal(timestampUtcMilliseconds_); }

bool LogFormatter::isEnabled() const { return configuration_->enabled && category_->IsEnabled(logLevel_); }

std::string LogFormatter::BuildMessage() const {
  const std::string categoryPart =
      configuration_->formatCategoryManually ? std::string() : "[" + category_->GetName() + "] ";
  // The line grows from the inside out, so the colour tag ends up around all of it. With
  // timestamps off, an Info entry "up" of category Net gives "[TG] [Info] [Net] up".
  std::string body = std::string("[") + LogLevelLineName(logLevel_) + "] " + categoryPart + message_;
  if (configuration_->timestamp) body = FormatTimestamp(configuration_->timestampFormat, timestamp()) + " " + body;
  std::string line = "[TG] " + body;
  if (!color_.empty()) line = "<color=" + color_ + ">" + line + "</color>";
  return line;
}

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Pad(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// Custom date-time patterns: y, M, d, H, h, m, s, f, t, quoted literals and "\" escapes.
std::string FormatDateTime(const std::string& f, const Platform::CivilTime& t) {
  std::string out;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    // The length of a run of one letter picks the form: for March, "MM" gives "03" and "MMM" gives
    // "Mar".
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    const int w = static_cast<int>(n);
    switch (c) {
      case 'y':
        // Year 2005 gives "5" for y, "05" for yy and "2005" for yyyy.
        out += w == 2 ? Pad(t.year % 100, 2) : w == 1 ? std::to_string(t.year % 100) : Pad(t.year, w);
        break;
      case 'M':
        if (w >= 4)
          out += kMonths[(t.month - 1) % 12];
        else if (w == 3)
          out += std::string(kMonths[(t.month - 1) % 12]).substr(0, 3);
        else
          out += Pad(t.month, w);
        break;
      case 'd':
        if (w >= 4)
          out += kDays[t.dayOfWeek % 7];
        else if (w == 3)
          out += std::string(kDays[t.dayOfWeek % 7]).substr(0, 3);
        else
          out += Pad(t.day, w);
        break;
      case 'H': out += Pad(t.hour, std::min(w, 2)); break;
      // On the twelve-hour clock 0 and 12 both print as 12, and 13 as 1.
      case 'h': out += Pad(t.hour % 12 == 0 ? 12 : t.hour % 12, std::min(w, 2)); break;
      case 'm': out += Pad(t.minute, std::min(w, 2)); break;
      case 's': out += Pad(t.second, std::min(w, 2)); break;
      case 'f':
      case 'F': {
        // Seven digits are built and cut to the run's length: 45 ms is "0450000", so fff prints
        // "045".
        std::string ms = Pad(t.millisecond, 3) + "0000";
        out += ms.substr(0, std::min<size_t>(n, 7));
        break;
      }
      case 't': out += std::string(t.hour < 12 ? "AM" : "PM").substr(0, std::min<size_t>(n, 2)); break;
      case '\'':
      case '"': {
        // Quoted text is copied literally and i moves past the closing quote itself, whatever the
        // run length; without a closing quote the rest of the pattern is literal.
        const auto end = f.find(c, i + 1);
        out += f.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? f.size() : end + 1;
        continue;
      }
      case '\\':
        if (i + 1 < f.size()) out += f[i + 1];
        i += 2;
        continue;
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string FormatTimestamp(const std::string& format, const Platform::CivilTime& time) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    // Tested before the placeholder, so "{{0}}" prints the text "{0}" and no date.
    if (format.compare(i, 2, "{{") == 0 || format.compare(i, 2, "}}") == 0) {
      out += format[i];
      i += 2;
      continue;
    }
    if (format[i] == '{' && format.compare(i, 2, "{0") == 0) {
      const auto close = format.find('}', i);
      if (close != std::string::npos) {
        // For "{0:HH}" this is ":HH". Other non-empty text after the 0 that does not begin with a
        // colon, such as ",5", leaves the placeholder in the output unchanged.
        const std::string spec = format.substr(i + 2, close - i - 2);
        if (spec.empty())
          out += FormatDateTime("MM/dd/yyyy HH:mm:ss", time);
        else if (spec[0] == ':')
          out += FormatDateTime(spec.substr(1), time);
        else
          out += format.substr(i, close - i + 1);
        i = close + 1;
        continue;
      }
    }
    out += format[i++];
  }
  return out;
}

}  // namespace TarvellGames::Framework::Logger
