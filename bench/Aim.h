#pragma once
// The goal a benchmark's figure is held to, printed beside it. ReportAim sets
// the counters "ratio", "aim" and "aim_met" (1 or 0) on the benchmark's row,
// and when the program ends it prints one line per aim, the last figure each
// reached, so that a run shows at a glance which goal is missed:
//   aim: frame with views / without <= 3x: 2.10x OK
// A ratio of two timed parts (Timing) is held to its goal in thread CPU time,
// which a shared machine does not stretch, with the wall-clock ratio beside it:
//   aim: persisted write / the same bytes written plainly <= 1.5x: 1.21x OK (CPU; wall 2.40x)
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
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
  std::string note;  // after the verdict, in parentheses
};
inline std::map<std::string, AimLine>& AimLines() {
  static std::map<std::string, AimLine> lines;
  return lines;
}
// Other lines printed after the aims (what a figure is made of).
inline std::map<std::string, std::string>& NoteLines() {
  static std::map<std::string, std::string> lines;
  return lines;
}
inline void PrintAims() {
  for (const auto& [what, l] : AimLines()) {
    const bool ok = l.aim == Aim::AtMost ? l.figure <= l.goal : l.figure >= l.goal;
    std::printf("aim: %s %s %g%s: %.2f%s %s%s%s%s\n", what.c_str(), l.aim == Aim::AtMost ? "<=" : ">=", l.goal,
                l.unit.c_str(), l.figure, l.unit.c_str(), ok ? "OK" : "MISSED", l.note.empty() ? "" : " (",
                l.note.c_str(), l.note.empty() ? "" : ")");
  }
  for (const auto& [what, text] : NoteLines()) std::printf("%s: %s\n", what.c_str(), text.c_str());
}
inline void PrintAtExit() {
  // The lines are made first, so that they are destroyed only after the printing.
  static const bool registered = (AimLines(), NoteLines(), std::atexit(PrintAims), true);
  (void)registered;
}
}  // namespace Detail

// `what` names the figure ("with views / without"), `unit` follows the numbers ("x", " ns", "%").
inline void ReportAim(benchmark::State& state, const std::string& what, double figure, Aim aim, double goal,
                      const std::string& unit = "x", const std::string& note = "") {
  const bool ok = aim == Aim::AtMost ? figure <= goal : figure >= goal;
  state.counters["ratio"] = figure;
  state.counters["aim"] = goal;
  state.counters["aim_met"] = ok ? 1.0 : 0.0;
  Detail::PrintAtExit();
  Detail::AimLines()[what] = {aim, goal, figure, unit, note};
}

// A line printed after the aims: "what: text".
inline void ReportNote(const std::string& what, const std::string& text) {
  Detail::PrintAtExit();
  Detail::NoteLines()[what] = text;
}

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The wall-clock and thread CPU seconds of one part of a measure, summed over its runs.
struct Timing {
  double wall = 0;
  double cpu = 0;
  // Runs `part` and adds its times; the wall seconds of this run.
  template <class F>
  double Add(F&& part) {
    const double c0 = ThreadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    part();
    const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    wall += w;
    cpu += ThreadCpuSeconds() - c0;
    return w;
  }
};

// The ratio work / baseline held to its goal in CPU time, the wall ratio beside it
// (counters "ratio" (CPU) and "wall_ratio").
inline void ReportAim(benchmark::State& state, const std::string& what, const Timing& work, const Timing& baseline,
                      Aim aim, double goal) {
  const double cpu = baseline.cpu > 0 ? work.cpu / baseline.cpu : 0.0;
  const double wall = baseline.wall > 0 ? work.wall / baseline.wall : 0.0;
  state.counters["wall_ratio"] = wall;
  char note[64];
  std::snprintf(note, sizeof note, "CPU; wall %.2fx", wall);
  ReportAim(state, what, cpu, aim, goal, "x", note);
}

}  // namespace Bench
