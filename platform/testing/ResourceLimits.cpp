/*
 * Makes file operations fail for one scope: a constructor lowers a process-wide limit or replaces
 * the hard link call, and the destructor puts it back.
 */
#include "platform/testing/ResourceLimits.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "platform/core/AtomicFile.h"

namespace Platform::Testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // Ignored before the limit drops, since the signal's default action ends the process.
  sigaction(SIGXFSZ, &ignore, &savedAction_);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit lowered = saved_;
  // Only the soft limit moves; the untouched hard limit lets the destructor raise it again.
  lowered.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("cannot lower the file size limit");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  sigaction(SIGXFSZ, &savedAction_, nullptr);
}

NoFreeFileDescriptors::NoFreeFileDescriptors() {
  getrlimit(RLIMIT_NOFILE, &saved_);
  // dup gives the lowest free number. With 0 to 6 open it gives 7, and a limit of 7 allows no
  // descriptor above 6.
  const int lowest = dup(0);
  if (lowest < 0) throw std::runtime_error("no file descriptor to probe with");
  close(lowest);
  rlimit lowered = saved_;
  lowered.rlim_cur = static_cast<rlim_t>(lowest);
  if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) throw std::runtime_error("cannot lower the open file limit");
}

NoFreeFileDescriptors::~NoFreeFileDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }

namespace {
// Shared by all instances and zeroed by each constructor.
std::atomic<int> refusedLinks{0};
int RefuseLink(const char*, const char*) {
  ++refusedLinks;
  errno = EPERM;
  return -1;
}
}  // namespace

NoHardLinks::NoHardLinks() {
  refusedLinks = 0;
  SetHardLinkCall(RefuseLink);
}

NoHardLinks::~NoHardLinks() { SetHardLinkCall(nullptr); }

int NoHardLinks::refused() const { return refusedLinks; }

}  // namespace Platform::Testing
