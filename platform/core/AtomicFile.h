#pragma once
// Whole-file writes that a crash cannot leave half done, reads that never block
// on what stands in a file's place, and keeping a damaged file aside instead of
// overwriting it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Writes `content` to a temporary file of its own beside `path` (a name no
// other writer uses), flushes it to the disk and renames it over `path`
// (creating the folder when needed). With `previous`, the file that was at
// `path` is first given the second name `previous` (a hard link; a synced copy
// where the file system refuses links), so the one
// rename replaces the file atomically and the last good version survives any
// later damage of `path`. With `spare` too, the version that `previous` held
// before is not freed but kept as `spare`, and the next write goes into the
// spare's own blocks, writing only from the first byte that differs from what
// it holds (then renamed to a temporary name and in as above): a save then
// neither makes nor frees a file, which on a disk that discards freed blocks
// is most of its cost. A reader may start from the spare as a last resort. On
// failure returns false with the reason in `error`, and `path` is untouched,
// unless only the folder's sync failed (the new file is in place but may not
// survive a power cut).
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content,
                                       std::string& error, const std::filesystem::path* previous = nullptr,
                                       const std::filesystem::path* spare = nullptr);
// The same with the content in pieces, written one after the other (no joined copy of a large file).
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::string_view>& pieces,
                                       std::string& error, const std::filesystem::path* previous = nullptr,
                                       const std::filesystem::path* spare = nullptr);

// Puts the folder's entries of `path` (a file made or renamed there) on the
// disk: a rename is durable only once its folder is synced. False, with the
// reason in `error`, when the folder cannot be opened or synced.
[[nodiscard]] bool SyncFolder(const std::filesystem::path& path, std::string& error);

// The call that gives a file a second name (the system's hard link by
// default). A test puts in one that fails as a file system without hard links
// does; null puts the system's back. Where links fail, a write keeps the
// previous version as a synced copy and moves the spare by rename instead.
using HardLinkCall = int (*)(const char* existing, const char* name);
void SetHardLinkCall(HardLinkCall call);

// The second half of WriteFileAtomically: a complete, synced `temp` replaces
// `path` (keeping the file it replaces as `previous`, and the one `previous`
// held as `spare`, when given).
bool InstallFile(const std::filesystem::path& temp, const std::filesystem::path& path,
                 const std::filesystem::path* previous, std::string& error,
                 const std::filesystem::path* spare = nullptr);

// The temporary files of `path` (of any kind) left by writers that no longer
// run (a crash before the rename), the newest first. A file with this
// process's own id counts when it is older than this process.
std::vector<std::filesystem::path> StaleTemporaryFiles(const std::filesystem::path& path);

// What a temporary file of `path` that is not taken up is renamed to: `path`
// + kSetAsideInfix + the rest of its name ("preferences.json.set-aside.PID.N",
// "-2", ... when taken). It is never removed, and no longer looks like a
// temporary file. Returns the new name; nothing when it could not be moved.
inline constexpr const char* kSetAsideInfix = ".set-aside.";
std::optional<std::filesystem::path> SetAsideTemporaryFile(const std::filesystem::path& temp,
                                                          const std::filesystem::path& path);

// What ReadRegularFile found.
enum class FileRead {
  Read,        // `content` holds the whole file
  Missing,     // nothing at the path (a link that leads nowhere included)
  NotRegular,  // a folder, pipe, device or socket stands there: it is not opened for reading
  Unopenable,  // it exists but cannot be opened or read now (no permission, too many open files, ...)
};

// Reads a whole regular file. The file is opened without blocking and checked
// after the open, so nothing that stands in its place can hold the caller.
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& content, std::string& error);

// Renames `path` to `path` + ".damaged" (or ".damaged-2", ... when that is
// taken) and returns the new name; nothing when it could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path);

// An exclusive lock on a folder, held by this process until it is released or
// destroyed (a lock on the file ".lock" in the folder; the system drops it when
// the process ends, however it ends).
class FolderLock {
 public:
  static constexpr const char* kFileName = ".lock";

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False, with the reason, when another holder has the folder or the lock
  // file cannot be made.
  bool Acquire(const std::filesystem::path& folder, std::string& error);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace Platform
