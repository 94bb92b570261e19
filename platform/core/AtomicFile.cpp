#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Platform {

namespace {
bool WriteAll(int fd, std::vector<std::string_view> pieces) {
  size_t next = 0;  // the first piece not written whole yet
  while (next < pieces.size()) {
    iovec iov[64];
    int count = 0;
    for (size_t i = next; i < pieces.size() && count < 64; ++i)
      if (!pieces[i].empty()) iov[count++] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
    if (count == 0) return true;
    const ssize_t n = ::writev(fd, iov, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    size_t left = static_cast<size_t>(n);
    while (next < pieces.size() && left >= pieces[next].size()) left -= pieces[next++].size();
    if (left > 0) pieces[next].remove_prefix(left);
  }
  return true;
}

std::string TemporaryPrefix(const fs::path& path) { return path.filename().string() + ".tmp."; }

std::atomic<HardLinkCall> hardLinkCall{nullptr};

int HardLink(const fs::path& existing, const fs::path& name) {
  const HardLinkCall call = hardLinkCall.load();
  return call != nullptr ? call(existing.c_str(), name.c_str()) : ::link(existing.c_str(), name.c_str());
}

// When this process began, on the clock that stamps the files it writes: a
// temporary file with this process's id from before then is an earlier
// process's that had the same id.
timespec StartOfProcess() {
  timespec now {};
#if defined(CLOCK_REALTIME_COARSE)
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
  ::clock_gettime(CLOCK_REALTIME, &now);
#endif
  return now;
}
const timespec processStart = StartOfProcess();

bool Before(const timespec& a, const timespec& b) { return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec; }

// A name stays fresh for this many tries; each one taken is a file of an
// earlier process with this process's id.
constexpr int kNameAttempts = 1000;

// A name for a temporary file beside `path`: the process id and a counter.
fs::path TemporaryName(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  temp.replace_filename(TemporaryPrefix(path) + std::to_string(::getpid()) + "." + std::to_string(counter++));
  return temp;
}

// Opens a new temporary file beside `path`; O_EXCL makes sure no other writer holds it.
int OpenTemporary(const fs::path& path, fs::path& temp) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = TemporaryName(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// How many leading bytes of the file already hold the text of `pieces`
// (read through the system's cache, which the sync that follows puts on the
// disk as it is).
size_t SamePrefix(int fd, off_t fileSize, const std::vector<std::string_view>& pieces) {
  char buffer[65536];
  size_t same = 0, piece = 0, at = 0;  // `at`: the offset within pieces[piece]
  const size_t limit = static_cast<size_t>(std::max<off_t>(fileSize, 0));
  while (same < limit) {
    const ssize_t n = ::pread(fd, buffer, std::min(sizeof buffer, limit - same), static_cast<off_t>(same));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (size_t i = 0; i < static_cast<size_t>(n);) {
      while (piece < pieces.size() && at == pieces[piece].size()) ++piece, at = 0;
      if (piece == pieces.size()) return same + i;
      const size_t run = std::min(static_cast<size_t>(n) - i, pieces[piece].size() - at);
      const char* text = pieces[piece].data() + at;
      if (std::memcmp(buffer + i, text, run) != 0) {
        size_t k = 0;
        while (buffer[i + k] == text[k]) ++k;
        return same + i + k;
      }
      i += run;
      at += run;
    }
    same += static_cast<size_t>(n);
  }
  return same;
}

// The pieces without their first `skip` bytes.
std::vector<std::string_view> Without(const std::vector<std::string_view>& pieces, size_t skip) {
  std::vector<std::string_view> rest;
  rest.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    const size_t cut = std::min(skip, piece.size());
    skip -= cut;
    if (cut < piece.size()) rest.push_back(piece.substr(cut));
  }
  return rest;
}

// Opens the spare file for writing over it in place, locked, or -1 (the
// caller then writes a new temporary file). The lock is held until the spare
// is renamed away, and the file is checked after locking to still be the one
// under the name and to have no other name: another writer's file, or one that
// is also the file or its previous version, is never written into.
int OpenSpare(const fs::path& spare, off_t& size) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(spare.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return -1;
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0) {
      ::close(fd);
      return -1;
    }
    const bool same = ::lstat(spare.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    if (same && S_ISREG(opened.st_mode) && opened.st_nlink == 1) {
      size = opened.st_size;
      return fd;
    }
    // Another name shares it (left by a process that ended between two
    // links): this name is dropped, while locked, so that no writer holds it meanwhile.
    const bool dropped = same && S_ISREG(opened.st_mode) && ::unlink(spare.c_str()) == 0;
    ::close(fd);
    if (same && !dropped) return -1;
    // Otherwise it was renamed away by another writer meanwhile: the name holds another file now.
  }
  return -1;
}

// The data and the size: all that a reader of the file needs (its times are not).
bool SyncData(int fd) {
#if defined(__linux__)
  return ::fdatasync(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

// Renames `from` to `to` only while nothing is at `to` (else EEXIST). Where
// the file system cannot refuse in the same step it is not renamed (EOPNOTSUPP).
bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
#endif
  errno = EOPNOTSUPP;
  return false;
}

// The same where the file system cannot refuse in one step: a name found free
// is taken. Only for names that no one else makes meanwhile (this process's
// own temporary names, the names things are set aside under).
bool RenameToFreeName(const fs::path& from, const fs::path& to) {
  if (RenameWithoutReplacing(from, to)) return true;
  if (errno != EOPNOTSUPP) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Renames `from` to a temporary name of `path` that no file holds: what an
// earlier process with this process's id left under such a name stays.
bool RenameToFreshTemporary(const fs::path& from, const fs::path& path, fs::path& temp) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = TemporaryName(path);
    if (RenameToFreeName(from, temp)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// A whole copy of `path` in a new temporary file, synced: the second name of
// the file where the file system refuses hard links.
bool CopyToTemporary(const fs::path& path, fs::path& copy, std::string& error) {
  std::string text;
  if (ReadRegularFile(path, text, error) != FileRead::Read) {
    if (error.empty()) error = "it is gone";
    return false;
  }
  const int fd = OpenTemporary(path, copy);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, {text}) && SyncData(fd);
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = std::strerror(written ? errno : writeErrno);
    ::unlink(copy.c_str());
    return false;
  }
  return true;
}

// Gives the file at `path` a second, temporary name: a hard link, or where
// links are refused (FAT, exFAT, some network shares, another user's file
// under protected hard links) a synced copy.
bool GiveSecondName(const fs::path& path, fs::path& second, std::string& error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    second = TemporaryName(path);
    if (HardLink(path, second) == 0) return true;
    if (errno != EEXIST) return CopyToTemporary(path, second, error);
  }
  error = std::strerror(EEXIST);
  return false;
}

// The version that the previous one gives way to becomes the spare instead of
// being freed: linked, or moved where links are refused. A spare already there
// (another writer's, or none was asked of the write) stays, and this one is freed.
void KeepAsSpare(const fs::path& previous, const fs::path& spare) {
  if (HardLink(previous, spare) == 0 || errno == EEXIST || errno == ENOENT) return;
  struct stat st {};
  if (::lstat(previous.c_str(), &st) == 0 && S_ISREG(st.st_mode)) RenameWithoutReplacing(previous, spare);
}
}  // namespace

void SetHardLinkCall(HardLinkCall call) { hardLinkCall = call; }

bool SyncFolder(const fs::path& path, std::string& error) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  const int syncErrno = errno;
  if (fd >= 0) ::close(fd);
  if (!synced) error = "cannot sync the folder '" + folder.string() + "': " + std::strerror(syncErrno);
  return synced;
}

bool WriteFileAtomically(const fs::path& path, const std::string& content, std::string& error,
                         const fs::path* previous, const fs::path* spare) {
  return WriteFileAtomically(path, std::vector<std::string_view>{content}, error, previous, spare);
}

bool WriteFileAtomically(const fs::path& path, const std::vector<std::string_view>& pieces, std::string& error,
                         const fs::path* previous, const fs::path* spare) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      error = "cannot create the folder '" + path.parent_path().string() + "': " + ec.message();
      return false;
    }
  }
  fs::path temp;
  off_t spareSize = 0;
  int fd = spare != nullptr ? OpenSpare(*spare, spareSize) : -1;
  const bool inSpare = fd >= 0;
  if (!inSpare) fd = OpenTemporary(path, temp);
  const fs::path& target = inSpare ? *spare : temp;
  if (fd < 0) {
    error = "cannot write '" + target.string() + "': " + std::strerror(errno);
    return false;
  }
  size_t size = 0;
  for (const auto& piece : pieces) size += piece.size();
  // The data must be on the disk before a rename makes it the file. Of the
  // spare (an older version) only what differs is written, from the first
  // byte that differs on (a save of what barely changed syncs a page or two),
  // and a longer one is cut to the new size.
  const size_t same = inSpare ? SamePrefix(fd, spareSize, pieces) : 0;
  const bool cut = inSpare && spareSize > static_cast<off_t>(size);
  bool written = (same == 0 || ::lseek(fd, static_cast<off_t>(same), SEEK_SET) >= 0) &&
                 WriteAll(fd, same == 0 ? pieces : Without(pieces, same)) &&
                 (!cut || ::ftruncate(fd, static_cast<off_t>(size)) == 0) && SyncData(fd);
  int writeErrno = errno;
  if (written && inSpare) {
    // Renamed while still locked: from now on no writer takes it for a spare.
    written = RenameToFreshTemporary(*spare, path, temp);
    writeErrno = errno;
  }
  const bool closed = ::close(fd) == 0 || (inSpare && written);  // synced and renamed: the close loses nothing
  if (!written || !closed) {
    error = "cannot write '" + target.string() + "': " + std::strerror(written ? errno : writeErrno);
    if (!inSpare) fs::remove(temp, ec);
    return false;
  }
  if (!InstallFile(temp, path, previous, error, spare)) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool InstallFile(const fs::path& temp, const fs::path& path, const fs::path* previous, std::string& error,
                 const fs::path* spare) {
  std::error_code ec;
  // The file stays in place while a second name keeps it, and that name
  // replaces the previous version in one rename; then the new file replaces
  // the file in one more. So there is never a moment without a file or
  // without a previous version.
  if (previous != nullptr && fs::is_regular_file(path, ec)) {
    fs::path second;
    std::string reason;
    if (!GiveSecondName(path, second, reason)) {
      error = "cannot keep '" + path.string() + "' as '" + previous->string() + "': " + reason;
      return false;
    }
    if (spare != nullptr) KeepAsSpare(*previous, *spare);
    if (::rename(second.c_str(), previous->c_str()) != 0) {
      error = "cannot keep '" + path.string() + "' as '" + previous->string() + "': " + std::strerror(errno);
      ::unlink(second.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace '" + path.string() + "': " + std::strerror(errno);
    return false;
  }
  return SyncFolder(path, error);
}

namespace {
// The process id in a temporary file's name, when the name is one.
std::optional<long> WriterOf(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string rest = name.substr(prefix.size());
  const size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos) return std::nullopt;
  char* stop = nullptr;
  const long pid = std::strtol(rest.c_str(), &stop, 10);
  if (stop != rest.c_str() + dot || pid <= 0) return std::nullopt;
  return pid;
}

bool Gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// A writer that runs no more: its process is gone, or the file carries this
// process's own id from before this process began (pid 1 in a container, an
// id used again after a restart). This process's own newer files are its own.
bool WriterEnded(long pid, const struct stat& st) {
  if (pid == static_cast<long>(::getpid())) return Before(st.st_mtim, processStart);
  return Gone(pid);
}
}  // namespace

std::vector<fs::path> StaleTemporaryFiles(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(path);
  std::vector<std::pair<timespec, fs::path>> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto pid = WriterOf(it->path().filename().string(), prefix);
    struct stat st {};
    if (!pid || ::lstat(it->path().c_str(), &st) != 0 || !WriterEnded(*pid, st)) continue;
    found.emplace_back(st.st_mtim, it->path());
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return Before(b.first, a.first); });
  std::vector<fs::path> paths;
  for (auto& [time, p] : found) paths.push_back(std::move(p));
  return paths;
}

std::optional<fs::path> SetAsideTemporaryFile(const fs::path& temp, const fs::path& path) {
  const std::string prefix = TemporaryPrefix(path);
  const std::string name = temp.filename().string();
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string base = (temp.parent_path() / (path.filename().string() + kSetAsideInfix + name.substr(prefix.size()))).string();
  for (int n = 1; n < 1000; ++n) {
    const fs::path target(base + (n == 1 ? std::string() : "-" + std::to_string(n)));
    if (RenameToFreeName(temp, target)) return target;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

FileRead ReadRegularFile(const fs::path& path, std::string& content, std::string& error) {
  content.clear();
  // Without O_NONBLOCK a pipe would hold the open until a writer comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::Missing;
    error = std::strerror(errno);
    return errno == EISDIR ? FileRead::NotRegular : FileRead::Unopenable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return FileRead::Unopenable;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    ::close(fd);
    return FileRead::NotRegular;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      content.clear();
      return FileRead::Unopenable;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return FileRead::Read;
}

std::optional<fs::path> MoveAside(const fs::path& path) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path target(path.string() + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)));
    if (fs::exists(target, ec) || fs::is_symlink(target, ec)) continue;
    fs::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

FolderLock::~FolderLock() { Release(); }

bool FolderLock::Acquire(const fs::path& folder, std::string& error) {
  Release();
  const fs::path file = folder / kFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = "cannot open the lock file '" + file.string() + "': " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    error = e == EWOULDBLOCK ? "the folder '" + folder.string() + "' is in use by another process"
                             : "cannot lock '" + file.string() + "': " + std::strerror(e);
    return false;
  }
  fd_ = fd;
  return true;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace Platform
