// sowmere: the game, played headless. See `sowmere --help`.
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/Host.h"
#include "app/Script.h"

namespace {

const char* kUsage =
    "usage: sowmere [--data DIR] [--assets DIR] [--script FILE|-] [--seconds N] [--language LOCALE] [--test-ads]\n"
    "               [--verbose] [--seed N] [--start-time ISO-8601]\n"
    "  --data DIR     data folder of the game (default: $XDG_DATA_HOME/sowmere)\n"
    "  --assets DIR   the shipped assets (default: ./assets)\n"
    "  --script FILE  script to play, '-' for standard input, each line run as it comes\n"
    "                 (default: the demo script); at a terminal a bad line is answered\n"
    "                 and play goes on, elsewhere the first one stops the run\n"
    "  --seconds N    without a script: run N seconds of game time\n"
    "exit status: 0 done, 1 cannot start, 2 bad option or script line, 3 a save failed\n"
    "  --language LOCALE  the player's locale and system language, e.g. de_DE (default: en_US)\n"
    "  --test-ads     the ad SDK serves test ads (ready a second after a request, a rewarded\n"
    "                 video pays after five seconds, `press TestAdClose` closes an ad)\n"
    "  --verbose      the engine's whole console on the output too (it is always in\n"
    "                 sowmere.log in the data folder)\n"
    "  --seed N       seed of the random source, 0 to 4294967295 (default: a random one)\n"
    "  --start-time T the wall clock's start, e.g. 2026-12-28T09:00:00Z (default: now);\n"
    "                 both are shown in the first `state`\n"
    "script lines: frames N | wait SECONDS | pause | resume | away SECONDS | state | quit\n"
    "  buy-tile X Y | buy-crop ID [LEVEL] | buy-building ID | buy-animal ID | buy-decoration ID\n"
    "  grow X Y | harvest X Y | feed X Y | sell X Y | complete-order ID | save\n";

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/sowmere";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/sowmere";
  return "sowmere-data";
}

}  // namespace

int main(int argc, char** argv) {
  Sowmere::Host::Options options;
  options.dataDir = DefaultDataDir();
  options.assetsDir = "assets";
  bool scriptGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "sowmere: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data") options.dataDir = value();
    else if (a == "--assets") options.assetsDir = value();
    else if (a == "--language") options.language = value();
    else if (a == "--test-ads") options.testAds = true;
    else if (a == "--verbose") options.verbose = true;
    else if (a == "--seed") {
      const std::string v = value();
      uint32_t seed = 0;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (v.empty() || ec != std::errc() || ptr != v.data() + v.size()) {
        std::cerr << "sowmere: --seed needs a whole number from 0 to 4294967295, not '" << v << "'\n";
        return 2;
      }
      options.seed = seed;
    } else if (a == "--start-time") {
      const std::string v = value();
      options.startTimeMs = Sowmere::Host::ParseIsoTime(v);
      if (!options.startTimeMs) {
        std::cerr << "sowmere: --start-time needs an ISO-8601 time such as 2026-12-28T09:00:00Z, not '" << v << "'\n";
        return 2;
      }
    } else if (a == "--script") { options.script = value(); scriptGiven = true; }
    else if (a == "--seconds") {
      std::string error;
      const auto seconds = Sowmere::Host::SecondsOption(value(), Sowmere::Host::Host::kMaxSeconds, error);
      if (!seconds) {
        std::cerr << "sowmere: --seconds: " << error << "\n";
        return 2;
      }
      options.seconds = *seconds;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "sowmere: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }

  // A reader that goes away makes the next print fail instead of ending the
  // process: the host then ends as a `quit` does, saving first.
  std::signal(SIGPIPE, SIG_IGN);
  Sowmere::Host::Host host(options, std::cout);
  if (!host.Start()) return 1;

  if (!scriptGiven && options.seconds >= 0) return host.Finish(host.RunSeconds(options.seconds));

  // Standard input is played line by line, so a person or a program can answer
  // what it prints. At a terminal a bad line is answered and play goes on; a
  // program that pipes its lines is stopped at the first, as a script file is.
  if (options.script == "-") return host.Finish(host.RunStream(std::cin, isatty(STDIN_FILENO) == 1));
  std::vector<Sowmere::Host::ScriptLine> lines;
  {
    const std::string path = scriptGiven ? options.script : options.assetsDir + "/demo.script";
    std::ifstream in(path);
    if (!in) {
      std::cerr << "sowmere: cannot read the script " << path << "\n";
      return host.Finish(2);
    }
    lines = Sowmere::Host::ParseScript(in);
  }
  return host.Finish(host.RunScript(lines));
}
