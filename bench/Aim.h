#pragma once
// The goal a benchmark's figure is held to, printed beside it. ReportAim sets
// the counters "ratio", "aim" and "aim_met" (1 or 0) on the benchmark's row,
// and when the program ends it prints one line per aim, the last figure each
// reached, so that a run shows at a glance which goal is missed:
//   aim: frame with views / without <= 3x: 2.10x OK
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace Bench {

enum class Aim { AtMost, AtLeast };

namespace Detail {
struct AimLine {
  Aim aim;
  double goal;
  double figure;
  std::string unit;
};
inline std::map<std::string, AimLine>& AimLines() {
  static std::map<std::string, AimLine> lines;
  return lines;
}
inline void PrintAims() {
  for (const auto& [what, l] : AimLines()) {
    const bool ok = l.aim == Aim::AtMost ? l.figure <= l.goal : l.figure >= l.goal;
    std::printf("aim: %s %s %g%s: %.2f%s %s\n", what.c_str(), l.aim == Aim::AtMost ? "<=" : ">=", l.goal,
                l.unit.c_str(), l.figure, l.unit.c_str(), ok ? "OK" : "MISSED");
  }
}
}  // namespace Detail

// `what` names the figure ("with views / without"), `unit` follows the numbers ("x", " ns", "%").
inline void ReportAim(benchmark::State& state, const std::string& what, double figure, Aim aim, double goal,
                      const std::string& unit = "x") {
  const bool ok = aim == Aim::AtMost ? figure <= goal : figure >= goal;
  state.counters["ratio"] = figure;
  state.counters["aim"] = goal;
  state.counters["aim_met"] = ok ? 1.0 : 0.0;
  auto& lines = Detail::AimLines();
  if (lines.empty()) std::atexit(Detail::PrintAims);
  lines[what] = {aim, goal, figure, unit};
}

}  // namespace Bench
