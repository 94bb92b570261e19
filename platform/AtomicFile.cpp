/*
 * Replaces files as a whole and moves damaged ones out of the way. WriteFileAtomically fills,
 * syncs and closes a temporary file and only then renames it over the target, so a failure before
 * that point leaves the old content in place.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Platform {

namespace {
// write may take only part of the bytes, so the loop goes on from "done"; an interrupted call is
// tried again.
bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

bool WriteFileAtomically(const fs::path& path, const std::string& content, std::string& error) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      error = "cannot create the folder '" + path.parent_path().string() + "': " + ec.message();
      return false;
    }
  }
  // Beside the target, so the rename stays within one folder; a leftover from an earlier run is
  // truncated.
  const fs::path temp = fs::path(path.string() + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write '" + temp.string() + "': " + std::strerror(errno);
    return false;
  }
  // The data must be on the disk before the rename makes it the file.
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  // Kept because close can overwrite errno.
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = "cannot write '" + temp.string() + "': " + std::strerror(written ? errno : writeErrno);
    fs::remove(temp, ec);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace '" + path.string() + "': " + std::strerror(errno);
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<fs::path> MoveAside(const fs::path& path) {
  std::error_code ec;
  // Tries ".damaged", then ".damaged-2" up to ".damaged-999", and then gives up.
  for (int n = 1; n < 1000; ++n) {
    fs::path target(path.string() + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)));
    if (fs::exists(target, ec) || ec) continue;
    fs::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

}  // namespace Platform
