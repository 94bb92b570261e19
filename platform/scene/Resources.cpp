/*
 * Reads text assets from files under one root folder and keeps a table of sprites by name, filled
 * from the asset "Sprites/index" and from code. LoadText checks the name, tries the extensions in
 * turn and hands each candidate to ReadConfined, which checks the opened file before reading it.
 * LoadSprite and SpriteNames go through EnsureIndex first, which itself uses LoadText. One mutex
 * guards the root, its change counter and the table; it is not recursive, so a function lets go of
 * it before calling another that locks.
 */
#include "platform/scene/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Console.h"

namespace fs = std::filesystem;

namespace Platform {

namespace {
std::mutex& ResMutex() {
  static std::mutex m;
  return m;
}
std::string& Root() {
  static std::string root = "assets";
  return root;
}
uint64_t g_rootChanges = 0;  // under ResMutex
struct SpriteCache {
  bool indexLoaded = false;
  std::map<std::string, std::shared_ptr<Sprite>> sprites;
};
SpriteCache& Sprites() {
  static SpriteCache c;
  return c;
}
}  // namespace

void Resources::SetRoot(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(ResMutex());
    Root() = folder;
    ++g_rootChanges;
  }
  // This drops sprites registered in code along with the index, so they have to be registered
  // again after a change of root.
  ClearCache();
}

std::string Resources::root() {
  std::lock_guard<std::mutex> lock(ResMutex());
  return Root();
}

uint64_t Resources::rootChanges() {
  std::lock_guard<std::mutex> lock(ResMutex());
  return g_rootChanges;
}

bool Resources::IsSafeName(const std::string& name) {
  // Joining a path with an absolute one discards the left side, so a leading '/' would throw the
  // root away.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  // The name reaches open() as a C string, which would end at the null and open a shorter name
  // than the one checked.
  if (name.find('\0') != std::string::npos) return false;
  // Parts are compared whole: "a..b" passes, "a/../b" does not.
  for (const auto& part : fs::path(name))
    if (part == ".." || part == ".") return false;
  return true;
}

namespace {

struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Missing lets LoadText try the next extension, and also stands for a file that is not regular or
// fails while being read. Outside ends the search.
enum class Opened { Missing, Outside, Text };

// Where an open file really is. The kernel's name of the open file is exact;
// without it, the real path of the name counts only while it still leads to
// the same file.
std::optional<fs::path> RealPathOf(int fd, const fs::path& name, const struct stat& opened) {
  std::error_code ec;
  const fs::path link = fs::path("/proc/self/fd") / std::to_string(fd);
  fs::path real = fs::read_symlink(link, ec);
  if (!ec) return real;
  real = fs::canonical(name, ec);
  struct stat named {};
  if (ec || ::stat(real.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    return std::nullopt;
  return real;
}

// Opens first, then checks what was opened: the file's real path must lie
// inside the root. A name swapped for a link in between therefore cannot make
// it read a file outside.
Opened ReadConfined(const fs::path& root, const fs::path& candidate, std::string& text) {
  // Non-blocking, so that a FIFO in the assets folder cannot hold the open.
  FileCloser file{::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return Opened::Missing;
  struct stat opened {};
  // Opening a directory read-only succeeds, so this is where a folder name tried with the empty
  // extension becomes Missing.
  if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return Opened::Missing;

  const auto real = RealPathOf(file.fd, candidate, opened);
  if (!real) return Opened::Outside;
  // Compared part by part: with root /a/assets, /a/assets/Data/p.json gives Data/p.json, while
  // /a/assets2/p.json gives ../assets2/p.json and is refused.
  const auto rel = real->lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") return Opened::Outside;

  text.clear();
  char buffer[16384];
  // A read may return less than the buffer holds, so only 0 means the end. A read interrupted by a
  // signal is tried again.
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return Opened::Text;
    } else if (errno != EINTR) {
      return Opened::Missing;
    }
  }
}

}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& name) {
  if (!IsSafeName(name)) {
    Console::LogError("Resources: refused resource name '" + name + "'");
    return std::nullopt;
  }
  std::error_code ec;
  // ReadConfined compares this with a real path by text alone, so links in the root must be
  // resolved here or files inside it would seem to lie outside.
  const fs::path root = fs::weakly_canonical(fs::path(Resources::root()), ec);
  // The first file found wins, and the name as given comes last: "notes.txt" is tried as
  // notes.txt.json, notes.txt.txt and notes.txt.md before notes.txt.
  for (const char* ext : {".json", ".txt", ".md", ""}) {
    std::string text;
    switch (ReadConfined(root, root / (name + ext), text)) {
      case Opened::Missing: continue;
      case Opened::Outside:
        Console::LogError("Resources: refused resource outside the assets folder '" + name + "'");
        return std::nullopt;
      case Opened::Text: return text;
    }
  }
  return std::nullopt;
}

namespace {
// Reads the sprite index once; the text is read without the lock held.
void EnsureIndex() {
  {
    std::lock_guard<std::mutex> lock(ResMutex());
    if (Sprites().indexLoaded) return;
  }
  // LoadText locks ResMutex through root(), so holding it here would deadlock. Two threads may
  // both read the index; the later one finds indexLoaded set below and drops its copy.
  auto text = Resources::LoadText("Sprites/index");
  // A missing index counts as an empty one, without an error. Text that does not parse gives a
  // discarded value, which fails the object test below.
  nlohmann::json json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json::object();
  if (!json.is_object()) {
    Console::LogError("Resources: the sprite index is not a JSON object");
    json = nlohmann::json::object();
  }
  std::lock_guard<std::mutex> lock(ResMutex());
  auto& cache = Sprites();
  if (cache.indexLoaded) return;
  cache.indexLoaded = true;
  for (auto& [key, value] : json.items()) {
    auto s = std::make_shared<Sprite>();
    s->name = key;
    // An entry of another shape still makes the name known, with the size a new Sprite starts
    // with.
    if (value.is_array() && value.size() >= 2 && value[0].is_number() && value[1].is_number()) {
      s->width = value[0].get<float>();
      s->height = value[1].get<float>();
    }
    cache.sprites.emplace(key, s);  // sprites registered in code win
  }
}
}  // namespace

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& name) {
  EnsureIndex();
  std::lock_guard<std::mutex> lock(ResMutex());
  auto it = Sprites().sprites.find(name);
  return it == Sprites().sprites.end() ? nullptr : it->second;
}

// Puts a new object in the table instead of editing the old one, so a caller still holding the
// earlier sprite sees no change.
void Resources::RegisterSprite(const std::string& name, float width, float height) {
  std::lock_guard<std::mutex> lock(ResMutex());
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->width = width;
  s->height = height;
  Sprites().sprites[name] = s;
}

std::vector<std::string> Resources::SpriteNames() {
  EnsureIndex();
  std::lock_guard<std::mutex> lock(ResMutex());
  std::vector<std::string> out;
  for (auto& [k, v] : Sprites().sprites) out.push_back(k);
  return out;
}

void Resources::ClearCache() {
  std::lock_guard<std::mutex> lock(ResMutex());
  // Also resets indexLoaded, so the next lookup reads the index again.
  Sprites() = SpriteCache{};
}

}  // namespace Platform
