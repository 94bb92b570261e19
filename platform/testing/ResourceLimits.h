#pragma once
// Test support: the process's limits lowered for a scope, so that a real file
// operation fails as on a full disk, with every file descriptor in use, or on
// a file system that refuses hard links.
#include <sys/resource.h>

#include <csignal>

namespace Platform::Testing {

// Files cannot grow past `bytes` while it lives: a write beyond fails (EFBIG)
// instead of raising SIGXFSZ, which is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
};

// No new file descriptor can be opened while it lives (the soft limit is set to
// the lowest free descriptor). Only for code that runs on this thread alone.
class NoFreeFileDescriptors {
 public:
  NoFreeFileDescriptors();
  ~NoFreeFileDescriptors();
  NoFreeFileDescriptors(const NoFreeFileDescriptors&) = delete;
  NoFreeFileDescriptors& operator=(const NoFreeFileDescriptors&) = delete;

 private:
  rlimit saved_{};
};

// Every hard link fails (EPERM) while it lives, as on FAT or exFAT, on some
// network shares, or for another user's file under protected hard links.
class NoHardLinks {
 public:
  NoHardLinks();
  ~NoHardLinks();
  NoHardLinks(const NoHardLinks&) = delete;
  NoHardLinks& operator=(const NoHardLinks&) = delete;
  // How many links were refused.
  int refused() const;
};

}  // namespace Platform::Testing
