#pragma once
// Counts the syncs (fsync, fdatasync) a measured part makes, by the file they
// sync, so a bench can name each one. It takes the place of the C library's
// two calls in the program that includes it (include it in one bench program
// only): the game's code and SQLite (its shared library finds the program's
// definition first) call these, which count and then call the real ones.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

namespace Bench::Syncs {

struct Counter {
  bool counting = false;
  std::map<std::string, long> calls;  // "fdatasync preferences.json.spare" -> count
};
inline Counter& Get() {
  static Counter counter;
  return counter;
}

// The file behind `fd` by its name in its folder; a temporary file's process
// id and counter are left out ("preferences.json.tmp"); a folder is "folder".
inline std::string NameOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return "folder";
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return "?";
  std::string name(path, static_cast<size_t>(n));
  name = name.substr(name.find_last_of('/') + 1);
  const size_t temp = name.find(".tmp.");
  if (temp != std::string::npos) name.resize(temp + 4);
  return name;
}

inline void Record(const char* call, int fd) {
  Counter& c = Get();
  if (c.counting) ++c.calls[std::string(call) + " " + NameOf(fd)];
}

// Counts the syncs of `part`, added to `into`.
template <class F>
void Count(std::map<std::string, long>& into, F&& part) {
  Counter& c = Get();
  c.calls.clear();
  c.counting = true;
  part();
  c.counting = false;
  for (const auto& [name, n] : c.calls) into[name] += n;
}

// "3.00 per run: 1.00 fdatasync x (why), ..." for `runs` runs; `why` names each file's sync.
inline std::string Describe(const std::map<std::string, long>& calls, double runs,
                            const std::map<std::string, std::string>& why) {
  double total = 0;
  std::string parts;
  for (const auto& [name, n] : calls) {
    total += static_cast<double>(n);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2f ", static_cast<double>(n) / runs);
    const auto file = name.substr(name.find(' ') + 1);
    auto reason = why.find(file);
    parts += std::string(parts.empty() ? "" : "; ") + figure + name +
             (reason != why.end() ? " (" + reason->second + ")" : std::string());
  }
  char head[32];
  std::snprintf(head, sizeof head, "%.2f per run", total / runs);
  return std::string(head) + (parts.empty() ? "" : ": " + parts);
}

}  // namespace Bench::Syncs

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  Bench::Syncs::Record("fdatasync", fd);
  return real(fd);
}

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  Bench::Syncs::Record("fsync", fd);
  return real(fd);
}
