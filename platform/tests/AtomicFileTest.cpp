#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/ResourceLimits.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

std::string Version(int writer, int n) {
  // Versions of different lengths, so that a mix of two shows.
  return "{\"writer\": " + std::to_string(writer) + ", \"n\": " + std::to_string(n) + ", \"pad\": \"" +
         std::string(static_cast<size_t>(50 + (n * 37 + writer * 11) % 400), 'a' + writer) + "\"}\n";
}

TEST(AtomicFileTest, TwoWritersOfOneFileNeverLeaveAMixOnTheDisk) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "store.json";
  std::set<std::string> versions;
  for (int w = 0; w < 2; ++w)
    for (int n = 0; n < 300; ++n) versions.insert(Version(w, n));
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, Version(0, 0), error)) << error;

  std::atomic<int> running{2};
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w)
    writers.emplace_back([&, w] {
      std::string e;
      for (int n = 0; n < 300; ++n)
        if (!WriteFileAtomically(file, Version(w, n), e)) ++failures;
      --running;
    });
  int reads = 0, torn = 0;
  while (running > 0) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    ++reads;
    if (versions.count(ss.str()) == 0) ++torn;
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(versions.count([&] {
              std::ifstream in(file, std::ios::binary);
              std::stringstream ss;
              ss << in.rdbuf();
              return ss.str();
            }()),
            1u);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "store.json") << "left behind";
}

TEST(AtomicFileTest, ThePreviousVersionIsKeptInTheSameStep) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, "one", error, &previous));
  EXPECT_FALSE(fs::exists(previous));  // nothing was there to keep
  ASSERT_TRUE(WriteFileAtomically(file, "two", error, &previous));
  ASSERT_TRUE(WriteFileAtomically(file, "three", error, &previous));
  std::ifstream a(file), b(previous);
  std::string current, kept;
  a >> current;
  b >> kept;
  EXPECT_EQ(current, "three");
  EXPECT_EQ(kept, "two");
}

// Content given in pieces is the file in their order, with empty pieces and
// more pieces than one system call takes.
TEST(AtomicFileTest, PiecesAreWrittenInTheirOrder) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f";
  std::vector<std::string> texts;
  std::string whole;
  for (int i = 0; i < 200; ++i) {
    texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + std::string(static_cast<size_t>(i * 13 % 5000), 'x'));
    whole += texts.back();
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string error, read;
  ASSERT_TRUE(WriteFileAtomically(file, pieces, error)) << error;
  ASSERT_EQ(ReadRegularFile(file, read, error), FileRead::Read);
  EXPECT_EQ(read, whole);
  ASSERT_TRUE(WriteFileAtomically(file, std::vector<std::string_view>{}, error)) << error;
  ASSERT_EQ(ReadRegularFile(file, read, error), FileRead::Read);
  EXPECT_EQ(read, "");
}

// A writer killed at any moment leaves the file in place, whole: the last
// version it wrote or the one before, and its previous version beside it.
TEST(AtomicFileTest, AKilledWriterNeverLeavesTheFileMissing) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, Version(0, 0), error, &previous));
  for (int kill = 0; kill < 150; ++kill) {
    SCOPED_TRACE(kill);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string e;
      for (int n = 1;; ++n) (void)WriteFileAtomically(file, Version(1, n), e, &previous);  // killed mid-way
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + (kill * 997) % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("{\"writer\": "), 0u);
    EXPECT_EQ(text.str().back(), '\n');
  }
}

ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Once there is a version before the previous one, a write goes into that
// file and the file it gives way to becomes the spare: no file is made or
// freed, and the file and its previous version are right after every write.
TEST(AtomicFileTest, AWriteWithASpareReusesTheVersionBeforeThePrevious) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  std::string error;
  std::set<ino_t> inodes;
  for (int n = 0; n < 8; ++n) {
    const ino_t spareBefore = Inode(spare), previousBefore = Inode(previous), fileBefore = Inode(file);
    // Versions that grow and shrink: a spare longer than the new text is cut.
    ASSERT_TRUE(WriteFileAtomically(file, Version(0, n * 7), error, &previous, &spare)) << error;
    EXPECT_EQ(Read(file), Version(0, n * 7));
    if (n > 0) {
      EXPECT_EQ(Read(previous), Version(0, (n - 1) * 7));
    }
    if (n >= 3) {
      EXPECT_EQ(Inode(file), spareBefore) << n;
      EXPECT_EQ(Inode(previous), fileBefore) << n;
      EXPECT_EQ(Inode(spare), previousBefore) << n;
      inodes.insert(Inode(file));
    }
  }
  EXPECT_EQ(inodes.size(), 3u);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string().find("f"), std::string::npos) << "left behind";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// Whatever the spare held before (the same text, a longer or a shorter one,
// one that differs at its start, its end or past the first 64 KB), the file
// is exactly the new text, given in pieces cut anywhere.
TEST(AtomicFileTest, AWriteIntoTheSpareLeavesExactlyTheNewText) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  std::string big;
  for (int i = 0; big.size() < 70000; ++i) big += "{\"tile\":" + std::to_string(i) + "},";
  auto changed = [](std::string text, size_t at) {
    text[at] = text[at] == 'x' ? 'y' : 'x';
    return text;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {big, big},
      {big, big.substr(0, 1000)},
      {big.substr(0, 1000), big},
      {big, changed(big, 0)},
      {big, changed(big, big.size() - 1)},
      {big, changed(big, 65535)},
      {big, changed(big, 65536)},
      {big, changed(big, 65539)},
      {big + "tail", big},
      {"", big},
      {big, ""},
  };
  std::string error;
  for (size_t c = 0; c < cases.size(); ++c) {
    const auto& [before, after] = cases[c];
    SCOPED_TRACE(c);
    // Three writes: the first one's file is the spare that the next write goes into.
    for (const std::string& text : {before, std::string("second"), std::string("third")})
      ASSERT_TRUE(WriteFileAtomically(file, text, error, &previous, &spare)) << error;
    ASSERT_EQ(Read(spare), before);
    std::vector<std::string_view> pieces;
    const std::string_view whole(after);
    for (size_t at = 0, step = 1; at < whole.size(); at += step, step = step * 3 % 70001) {
      pieces.push_back(whole.substr(at, step));
      pieces.emplace_back();
    }
    ASSERT_TRUE(WriteFileAtomically(file, pieces, error, &previous, &spare)) << error;
    EXPECT_EQ(Read(file), after);
    EXPECT_EQ(Read(previous), "third");
  }
}

// A spare that is also another name of a file (a process ended between two
// links, or a link made by hand) is never written into: that file keeps what it holds.
TEST(AtomicFileTest, ASpareWithASecondNameIsNeverWrittenInto) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  const fs::path other = dir.path() / "other";
  std::string error;
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(WriteFileAtomically(file, Version(0, n), error, &previous, &spare)) << error;
  fs::remove(spare);
  ASSERT_EQ(::link(previous.c_str(), spare.c_str()), 0);
  ASSERT_EQ(::link(previous.c_str(), other.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(file, Version(0, 4), error, &previous, &spare)) << error;
  EXPECT_EQ(Read(other), Version(0, 2));
  EXPECT_EQ(Read(file), Version(0, 4));
  EXPECT_EQ(Read(previous), Version(0, 3));
}

// What the name gave, read whole while it stayed the same file, unchanged;
// nothing when a save renamed or rewrote it meanwhile. A spare is an old
// version's storage written again, so a reader that still holds that version
// open (two saves after it opened it) sees it change: what must hold is the
// text a name gives.
std::optional<std::string> ReadUnderItsName(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat before {}, after {}, named {};
  std::string text;
  bool ok = ::fstat(fd, &before) == 0;
  char buffer[4096];
  for (ssize_t n; ok && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) ok = false;
    else text.append(buffer, static_cast<size_t>(n));
  }
  ok = ok && ::fstat(fd, &after) == 0 && ::lstat(path.c_str(), &named) == 0;
  ::close(fd);
  const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  if (!ok || named.st_ino != before.st_ino || named.st_dev != before.st_dev || !same(before.st_ctim, after.st_ctim) ||
      !same(before.st_mtim, after.st_mtim) || before.st_size != after.st_size)
    return std::nullopt;
  return text;
}

// Two writers that share one spare never mix their versions in the file.
TEST(AtomicFileTest, TwoWritersWithOneSpareNeverLeaveAMix) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  std::set<std::string> versions;
  for (int w = 0; w < 2; ++w)
    for (int n = 0; n < 300; ++n) versions.insert(Version(w, n));
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, Version(0, 0), error, &previous, &spare)) << error;
  std::atomic<int> running{2};
  std::atomic<int> failures{0};
  std::string errors[2];
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w)
    writers.emplace_back([&, w] {
      std::string e;
      for (int n = 0; n < 300; ++n)
        if (!WriteFileAtomically(file, Version(w, n), e, &previous, &spare)) {
          ++failures;
          errors[w] = e;
        }
      --running;
    });
  int reads = 0, torn = 0;
  while (running > 0) {
    const auto text = ReadUnderItsName(file);
    if (!text) continue;
    ++reads;
    if (versions.count(*text) == 0) ++torn;
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures, 0) << errors[0] << " / " << errors[1];
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(versions.count(Read(file)), 1u);
  EXPECT_EQ(versions.count(Read(previous)), 1u);
}

// A writer with a spare, killed at any moment: the file is whole and never
// older than the last write it finished, and the previous version is whole.
TEST(AtomicFileTest, AKilledWriterWithASpareLeavesTheLastFinishedVersion) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  std::set<std::string> versions;
  for (int n = 0; n < 100000; ++n) versions.insert(Version(1, n));
  std::string error;
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(WriteFileAtomically(file, Version(1, n), error, &previous, &spare));
  int last = 2;  // the last version a writer finished
  for (int kill = 0; kill < 100; ++kill) {
    SCOPED_TRACE(kill);
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(done[0]);
      std::string e;
      for (int n = last + 1;; ++n) {
        if (!WriteFileAtomically(file, Version(1, n), e, &previous, &spare)) continue;
        [[maybe_unused]] const ssize_t ignored = ::write(done[1], &n, sizeof n);
      }
    }
    ::close(done[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + (kill * 997) % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int n; ::read(done[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) last = n;
    ::close(done[0]);
    const std::string text = Read(file);
    ASSERT_EQ(versions.count(text), 1u) << text;
    const int at = std::stoi(text.substr(text.find("\"n\": ") + 5));
    EXPECT_GE(at, last);
    EXPECT_LE(at, last + 1);
    last = at;
    EXPECT_EQ(versions.count(Read(previous)), 1u);
  }
  // After the last kill the next write takes up as usual.
  ASSERT_TRUE(WriteFileAtomically(file, Version(1, last + 1), error, &previous, &spare)) << error;
  EXPECT_EQ(Read(file), Version(1, last + 1));
  EXPECT_EQ(Read(previous), Version(1, last));
}

// Where the file system refuses hard links every write still succeeds, and
// the file, its previous version and the spare are what they are with links.
TEST(AtomicFileTest, WhereHardLinksAreRefusedEveryWriteKeepsItsPreviousVersion) {
  for (const bool withSpare : {false, true}) {
    SCOPED_TRACE(withSpare ? "with a spare" : "without a spare");
    Testing::TempDir dir;
    const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
    Testing::NoHardLinks noLinks;
    std::string error;
    for (int n = 0; n < 6; ++n) {
      ASSERT_TRUE(WriteFileAtomically(file, Version(0, n), error, &previous, withSpare ? &spare : nullptr)) << n << ": " << error;
      EXPECT_EQ(Read(file), Version(0, n));
      if (n > 0) {
        EXPECT_EQ(Read(previous), Version(0, n - 1)) << n;
      }
      if (withSpare && n > 1) {
        EXPECT_EQ(Read(spare), Version(0, n - 2)) << n;
      }
    }
    EXPECT_GT(noLinks.refused(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), withSpare ? 3 : 2) << "left behind";
  }
}

// Runs `step` in a child process as another user (nobody) when this one is
// root, else as this user; its exit status: 0 when it returned true, 77 when
// the user could not be changed.
template <class Step>
int InAnotherProcess(Step step) {
  const pid_t child = fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(77);
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A real refusal: the file belongs to another user, and the system's
// protected hard links refuse to link it. The writer still replaces it and
// keeps it as its previous version.
TEST(AtomicFileTest, AnotherUsersFileIsReplacedAndKeptAsThePreviousVersion) {
  std::ifstream setting("/proc/sys/fs/protected_hardlinks");
  int protectedLinks = 0;
  if (::geteuid() != 0 || !(setting >> protectedLinks) || protectedLinks != 1)
    GTEST_SKIP() << "needs root and protected hard links to make another user's file";
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, Version(0, 0), error, &previous, &spare)) << error;
  fs::permissions(dir.path(), fs::perms::all);
  const int status = InAnotherProcess([&] {
    std::string e;
    for (int n = 1; n < 4; ++n)
      if (!WriteFileAtomically(file, Version(0, n), e, &previous, &spare)) return false;
    return true;
  });
  ASSERT_NE(status, 77);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read(file), Version(0, 3));
  EXPECT_EQ(Read(previous), Version(0, 2));
  EXPECT_EQ(Read(spare), Version(0, 1));
}

// A write neither fails on nor replaces a file that an earlier process with
// this process's id left under one of the names it makes for itself.
TEST(AtomicFileTest, AWriteNeverMeetsTheTemporaryFilesOfAnEarlierProcessWithItsId) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "f", previous = dir.path() / "f.previous", spare = dir.path() / "f.spare";
  std::vector<fs::path> planted;
  for (int n = 0; n < 100; n += 2) {
    planted.push_back(dir.path() / ("f.tmp." + std::to_string(::getpid()) + "." + std::to_string(n)));
    std::ofstream(planted.back()) << "planted " << n;
  }
  std::string error;
  for (int n = 0; n < 8; ++n) ASSERT_TRUE(WriteFileAtomically(file, Version(0, n), error, &previous, &spare)) << n << ": " << error;
  EXPECT_EQ(Read(file), Version(0, 7));
  EXPECT_EQ(Read(previous), Version(0, 6));
  for (size_t i = 0; i < planted.size(); ++i) EXPECT_EQ(Read(planted[i]), "planted " + std::to_string(i * 2));
}

// A folder whose entries cannot be put on the disk fails the write, as a file
// that cannot be synced does: the rename alone is not durable.
TEST(AtomicFileTest, AFolderThatCannotBeSyncedFailsTheWrite) {
  Testing::TempDir dir;
  const fs::path folder = dir.path() / "unreadable";
  fs::create_directory(folder);
  fs::permissions(dir.path(), fs::perms::all);
  // Its names can be made and renamed, but it cannot be opened to be synced.
  fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_write | fs::perms::others_exec);
  const int status = InAnotherProcess([&] {
    std::string e;
    if (WriteFileAtomically(folder / "f", "text", e)) return false;
    return e.find("cannot sync the folder") != std::string::npos;
  });
  ASSERT_NE(status, 77);
  EXPECT_EQ(status, 0);
  std::string e;
  EXPECT_FALSE(SyncFolder(dir.path() / "none" / "f", e));
  EXPECT_NE(e.find("none"), std::string::npos) << e;
  EXPECT_TRUE(SyncFolder(dir.path() / "f", e)) << e;
}

TEST(AtomicFileTest, ReadingNeverWaitsOnWhatStandsInTheFilesPlace) {
  Testing::TempDir dir;
  const fs::path pipe = dir.path() / "pipe", folder = dir.path() / "folder", text = dir.path() / "text";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  fs::create_directory(folder);
  std::ofstream(text) << "hello";
  std::string content, error;
  EXPECT_EQ(ReadRegularFile(pipe, content, error), FileRead::NotRegular);
  EXPECT_EQ(ReadRegularFile(folder, content, error), FileRead::NotRegular);
  EXPECT_EQ(ReadRegularFile(dir.path() / "none", content, error), FileRead::Missing);
  EXPECT_EQ(ReadRegularFile("/dev/zero", content, error), FileRead::NotRegular);
  ASSERT_EQ(ReadRegularFile(text, content, error), FileRead::Read);
  EXPECT_EQ(content, "hello");
}

TEST(AtomicFileTest, AFolderLockIsHeldByOneHolderAtATime) {
  Testing::TempDir dir;
  std::string error;
  FolderLock first, second;
  ASSERT_TRUE(first.Acquire(dir.path(), error)) << error;
  EXPECT_FALSE(second.Acquire(dir.path(), error));
  EXPECT_NE(error.find("in use by another process"), std::string::npos) << error;
  // Another process is refused as well.
  const pid_t child = fork();
  if (child == 0) {
    FolderLock other;
    std::string e;
    _exit(other.Acquire(dir.path(), e) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), error)) << error;
}

}  // namespace
