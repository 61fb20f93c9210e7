#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <utility>

#include "platform/posix/files_strays.h"
#include "platform/run.h"
#include "platform/signals.h"
#include "refuse_calls.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

int entries_in(const std::string& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// From here on, opening an unnamed file fails as on a file system that has none (EOPNOTSUPP), so
// that the named temporary file is used instead. False when the kernel refuses the filter.
bool refuse_unnamed_files() {
  return refuse(refusals_named("tmpfile", EOPNOTSUPP));
}

bool unnamed_files_can_be_refused() {
  pid_t child = fork();
  if (child == 0) _exit(refuse_unnamed_files() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool holds_temporary_file(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".qorvamel-")) return true;
  return false;
}

class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (mounted_) umount(dir_.c_str());
  }
  TempDir temp_;
  std::string dir_ = temp_.path();
  bool mounted_ = false;
};

}  // namespace

TEST_F(FilesTest, NewFileGetsTheUsualModeAndNothingElseIsLeft) {
  mode_t old_mask = umask(022);
  replace_file(dir_ + "/NEW.pas", "abc\r\n");
  umask(old_mask);
  EXPECT_EQ(read_file(dir_ + "/NEW.pas"), "abc\r\n");
  EXPECT_EQ(fs::status(dir_ + "/NEW.pas").permissions(), fs::perms(0644));
  EXPECT_EQ(entries_in(dir_), 1);
}

TEST_F(FilesTest, ExistingFileIsReplacedAndKeepsItsPermissions) {
  std::ofstream(dir_ + "/OLD.pas") << "a much longer old text";
  chmod((dir_ + "/OLD.pas").c_str(), 0640);
  replace_file(dir_ + "/OLD.pas", "new");
  EXPECT_EQ(read_file(dir_ + "/OLD.pas"), "new");
  EXPECT_EQ(fs::status(dir_ + "/OLD.pas").permissions(), fs::perms(0640));
  EXPECT_EQ(entries_in(dir_), 1);
}

TEST_F(FilesTest, SymbolicLinkIsReplacedAtTheFileItPointsTo) {
  fs::create_directory(dir_ + "/real");
  std::ofstream(dir_ + "/real/U.pas") << "old";
  fs::create_symlink("real/U.pas", dir_ + "/U.pas");
  replace_file(dir_ + "/U.pas", "new");
  EXPECT_TRUE(fs::is_symlink(dir_ + "/U.pas"));
  EXPECT_EQ(read_file(dir_ + "/real/U.pas"), "new");
}

TEST_F(FilesTest, DeviceIsWrittenInPlace) {
  replace_file("/dev/null", "anything");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FilesTest, RefusedWritesEndTheRunWithTheirNumber) {
  fs::create_directory(dir_ + "/sub.pas");
  EXPECT_EXIT(replace_file(dir_ + "/none/U.pas", "x"), ::testing::ExitedWithCode(3), "")
      << "missing directory";
  EXPECT_EXIT(replace_file(dir_ + "/sub.pas", "x"), ::testing::ExitedWithCode(5), "")
      << "a directory as the target";
  EXPECT_EXIT(replace_file("/dev/full", "x"), ::testing::ExitedWithCode(101), "")
      << "a device that is full";
  mkfifo((dir_ + "/pipe.pas").c_str(), 0600);
  EXPECT_EXIT(replace_file(dir_ + "/pipe.pas", "x"), ::testing::ExitedWithCode(152), "")
      << "a FIFO with no reader is refused at once";
  EXPECT_TRUE(fs::is_directory(dir_ + "/sub.pas"));
}

TEST_F(FilesTest, ReadOnlyTargetAndDirectoryRefuseAnUnprivilegedUser) {
  std::ofstream(dir_ + "/RO.pas") << "keep";
  chmod((dir_ + "/RO.pas").c_str(), 0444);
  fs::create_directory(dir_ + "/locked");
  chmod((dir_ + "/locked").c_str(), 0555);
  chmod(dir_.c_str(), 0755);
  auto as_nobody = [] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
  };
  EXPECT_EXIT((as_nobody(), replace_file(dir_ + "/RO.pas", "x")), ::testing::ExitedWithCode(5), "");
  EXPECT_EXIT((as_nobody(), replace_file(dir_ + "/locked/U.pas", "x")),
              ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(read_file(dir_ + "/RO.pas"), "keep");
}

TEST_F(FilesTest, ReadOnlyMeansThePermissionBitsForEveryUserRootIncluded) {
  std::ofstream(dir_ + "/RO.pas") << "keep";
  chmod((dir_ + "/RO.pas").c_str(), 0444);
  EXPECT_EXIT(replace_file(dir_ + "/RO.pas", "x"), ::testing::ExitedWithCode(5),
              "cannot write .*RO.pas: Permission denied");
  EXPECT_EQ(read_file(dir_ + "/RO.pas"), "keep");
  EXPECT_EQ(entries_in(dir_), 1);
}

TEST_F(FilesTest, LinksThatCannotBeResolvedAreRefusedWith3AndNothingIsWritten) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
  } cases[] = {
      {"a link to itself", {{"U.pas", "U.pas"}}},
      {"two links to each other", {{"U.pas", "b.pas"}, {"b.pas", "U.pas"}}},
      {"a loop in a directory on the path", {{"d", "d"}}},
      {"a chain longer than the system follows", {}},
  };
  cases[2].links.push_back({"U.pas", "d/x/U.pas"});
  for (int n = 0; n < 41; ++n)
    cases[3].links.push_back({n ? "c" + std::to_string(n) : "U.pas", "c" + std::to_string(n + 1)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    for (const auto& [name, target] : c.links) fs::create_symlink(target, temp.path() + "/" + name);
    EXPECT_EXIT(replace_file(temp.path() + "/U.pas", "x"), ::testing::ExitedWithCode(3),
                "Too many levels of symbolic links");
    EXPECT_EQ(entries_in(temp.path()), static_cast<int>(c.links.size())) << "nothing written";
  }
}

TEST_F(FilesTest, OutOfMemoryWhileBuildingKeepsTheOldFileAndLeavesNothing) {
  std::ofstream(dir_ + "/U.pas") << "old unit";
  auto fails = [](const PutPiece& put) {
    put("the start of a unit");
    throw std::bad_alloc();
  };
  EXPECT_EXIT(replace_file(dir_ + "/U.pas", fails), ::testing::ExitedWithCode(8),
              "cannot build .*U.pas: Cannot allocate memory");
  EXPECT_EQ(read_file(dir_ + "/U.pas"), "old unit");
  EXPECT_EQ(entries_in(dir_), 1);
}

// A run that ends half way through the write (a report, a signal acted on) keeps the old file.
TEST_F(FilesTest, RunEndedDuringTheWriteKeepsTheOldFileAndLeavesNothing) {
  if (!unnamed_files_can_be_refused()) GTEST_SKIP() << "this kernel refuses seccomp filters";
  std::ofstream(dir_ + "/U.pas") << "old unit";
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "a named temporary file" : "an unnamed file");
    auto ended = [&](const PutPiece& put) {
      put(std::string(100000, 'x'));
      if (holds_temporary_file(dir_) != named) _exit(99);  // not the way that was meant
      complain_after_run("the text changed\n");
      end_run(1);
    };
    auto write = [&] {
      if (named && !refuse_unnamed_files()) _exit(98);
      replace_file(dir_ + "/U.pas", ended);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(1), "the text changed");
    EXPECT_EQ(read_file(dir_ + "/U.pas"), "old unit");
    EXPECT_EQ(entries_in(dir_), 1) << "no temporary file is left behind";
  }
}

TEST_F(FilesTest, SignalDuringTheWriteActsOnceTheWholeNewFileIsInPlace) {
  std::ofstream(dir_ + "/U.pas") << "old unit";
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    auto interrupted = [sig](const PutPiece& put) {
      put("new ");
      raise(sig);
      put("unit");
    };
    EXPECT_EXIT((install_signal_handlers(), replace_file(dir_ + "/U.pas", interrupted)),
                ::testing::KilledBySignal(sig), "");
    EXPECT_EQ(read_file(dir_ + "/U.pas"), "new unit");
    EXPECT_EQ(entries_in(dir_), 1);
  }
  auto broken = [](const PutPiece& put) {
    put("new ");
    raise(SIGINT);
    put("break");
  };
  EXPECT_EXIT((install_signal_handlers(), replace_file(dir_ + "/U.pas", broken)),
              ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(read_file(dir_ + "/U.pas"), "new break");
}

TEST_F(FilesTest, KilledDuringTheWriteLeavesOnlyTheOldFile) {
  std::ofstream(dir_ + "/U.pas") << "old unit";
  auto killed = [](const PutPiece& put) {
    put(std::string(100000, 'x'));
    raise(SIGKILL);
  };
  EXPECT_EXIT(replace_file(dir_ + "/U.pas", killed), ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(read_file(dir_ + "/U.pas"), "old unit");
  EXPECT_EQ(entries_in(dir_), 1) << "no temporary file survives the kill";
}

TEST_F(FilesTest, FileSizeLimitIsAShortWrite) {
  std::ofstream(dir_ + "/U.pas") << "old unit";
  auto limited = [](const std::string& name) {
    install_signal_handlers();
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    replace_file(name, std::string(100000, 'x'));
  };
  EXPECT_EXIT(limited(dir_ + "/U.pas"), ::testing::ExitedWithCode(101),
              "cannot write .*U.pas: File too large");
  EXPECT_EXIT(limited(dir_ + "/NEW.pas"), ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(read_file(dir_ + "/U.pas"), "old unit");
  EXPECT_EQ(entries_in(dir_), 1);
}

TEST_F(FilesTest, FullDiskDuringOverwriteKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  ASSERT_EQ(mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k"), 0);
  mounted_ = true;
  std::ofstream(dir_ + "/U.pas") << "old unit";
  std::string huge(1 << 20, 'x');
  EXPECT_EXIT(replace_file(dir_ + "/U.pas", huge), ::testing::ExitedWithCode(101), "");
  EXPECT_EXIT(replace_file(dir_ + "/NEW.pas", huge), ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(read_file(dir_ + "/U.pas"), "old unit");
  EXPECT_EQ(entries_in(dir_), 1) << "no temporary file is left behind";
}

// Runs body in a child process with the refusals in force; its exit status, or minus the signal
// that ended it.
int in_child(const std::vector<Refusal>& refusals, const std::function<void()>& body) {
  pid_t child = fork();
  if (child == 0) {
    if (!refuse(refusals)) _exit(97);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::vector<Refusal> refusals_of(std::initializer_list<std::pair<const char*, int>> words) {
  std::vector<Refusal> all;
  for (auto [word, err] : words) {
    auto named = refusals_named(word, err);
    all.insert(all.end(), named.begin(), named.end());
  }
  return all;
}

// The ways the file systems met here put a new file in place.
struct Kind {
  const char* label;
  std::vector<Refusal> refusals;
  bool unnamed = false;  // the new file is written unnamed, and then linked
};

std::vector<Kind> file_system_kinds() {
  return {
      {"unnamed files", {}, true},
      {"unnamed files linked through /proc", refusals_of({{"link by descriptor", ENOENT}}), true},
      {"unnamed files that cannot be linked (no privilege, no /proc)",
       refusals_of({{"link", ENOENT}})},
      {"no unnamed files", refusals_of({{"tmpfile", EOPNOTSUPP}})},
      {"no rename that keeps a taken name",
       refusals_of({{"tmpfile", EOPNOTSUPP}, {"renameat2", EINVAL}})},
      {"neither that nor hard links",
       refusals_of({{"tmpfile", EOPNOTSUPP}, {"renameat2", EINVAL}, {"link", EPERM}})},
  };
}

TEST_F(FilesTest, KeepTakesTheNameOnlyWhereNoFileHasItAtThatMoment) {
  if (!unnamed_files_can_be_refused()) GTEST_SKIP() << "this kernel refuses seccomp filters";
  for (const Kind& kind : file_system_kinds()) {
    SCOPED_TRACE(kind.label);
    TempDir temp;
    const std::string unit = temp.path() + "/U.pas";
    auto outcome = [&](const std::function<void(const PutPiece&)>& produce) {
      return in_child(kind.refusals, [&] {
        _exit(replace_file(unit, produce, Existing::keep) == Replaced::written ? 0 : 1);
      });
    };
    auto another_run_wins = [&](const PutPiece& put) {
      put("mine, ");
      std::ofstream(unit) << "the other run's unit";
      put("half way");
    };
    EXPECT_EQ(outcome(another_run_wins), 1) << "the name was taken meanwhile";
    EXPECT_EQ(read_file(unit), "the other run's unit");
    EXPECT_EQ(entries_in(temp.path()), 1) << "nothing of ours is left";
    EXPECT_EQ(outcome([](const PutPiece& put) { put("mine"); }), 1) << "taken from the start";
    fs::remove(unit);
    EXPECT_EQ(outcome([](const PutPiece& put) { put("mine"); }), 0);
    EXPECT_EQ(read_file(unit), "mine");
    EXPECT_EQ(entries_in(temp.path()), 1);
  }
}

// A kill at the worst moment is one at the rename: the new file is complete and named.
TEST_F(FilesTest, KilledAtTheRenameLeavesAStrayTheNextWriteRemoves) {
  if (!unnamed_files_can_be_refused()) GTEST_SKIP() << "this kernel refuses seccomp filters";
  const auto killed_at_rename = refusals_of({{"rename", 0}});
  for (const Kind& kind : file_system_kinds()) {
    SCOPED_TRACE(kind.label);
    TempDir temp;
    const std::string unit = temp.path() + "/U.pas";
    auto refusals = kind.refusals;
    refusals.insert(refusals.end(), killed_at_rename.begin(), killed_at_rename.end());
    auto write = [&] { replace_file(unit, "new unit"); };
    if (kind.unnamed) {
      EXPECT_EQ(in_child(refusals, write), 0) << "a new file is linked straight to its name";
      EXPECT_EQ(entries_in(temp.path()), 1);
    }
    std::ofstream(unit) << "old unit";
    EXPECT_EQ(in_child(refusals, write), -SIGSYS);
    EXPECT_EQ(read_file(unit), "old unit");
    EXPECT_EQ(entries_in(temp.path()), 2);
    EXPECT_TRUE(holds_temporary_file(temp.path()));
    replace_file(unit, "newer unit");
    EXPECT_EQ(read_file(unit), "newer unit");
    EXPECT_EQ(entries_in(temp.path()), 1) << "the stray of the killed run is gone";
  }
}

// Holds name in dir as a live run holds its temporary file, by an open file description lock,
// whatever its process (another PID namespace's, or a number that names no process here): the
// descriptor, which is left open.
int held_as_a_live_run_holds(const std::string& dir, const std::string& name) {
  std::ofstream(dir + "/" + name) << "being written";
  int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0) << name;
  return fd;
}

TEST_F(FilesTest, OnlyStraysNoRunHoldsAreRemoved) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {".qorvamel-" + dead + "-Ab3xY9", false},
      {".qorvamel-" + alive + "-Ab3xY9", false},  // the process named is not what counts
      {".qorvamel-Ab3xY9", true},                 // not named for a process
      {".qorvamel-" + dead + "-Ab3xY", true},     // five letters
      {".qorvamel-" + dead + "-Ab3x.9", true},    // not a letter or digit
      {".qorvamel-" + dead + "x-Ab3xY9", true},   // not a number
      {"qorvamel-" + dead + "-Ab3xY9", true},     // no dot
      {".qorvamel-" + dead + "-Ab3xY9.pas", true},
  };
  for (const auto& c : cases) std::ofstream(dir_ + "/" + c.name) << "x";
  const std::string held = ".qorvamel-" + dead + "-Held42";
  const int holder = held_as_a_live_run_holds(dir_, held);
  fs::create_directory(dir_ + "/.qorvamel-" + dead + "-dir123");
  fs::create_symlink("U.pas", dir_ + "/.qorvamel-" + dead + "-lnk123");
  mkfifo((dir_ + "/.qorvamel-" + dead + "-fifo12").c_str(), 0600);
  std::string others = dir_ + "/.qorvamel-" + dead + "-nobody";
  std::ofstream(others) << "x";
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
  }
  replace_file(dir_ + "/U.pas", "unit");
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ + "/" + c.name), c.kept) << c.name;
  EXPECT_EQ(read_file(dir_ + "/" + held), "being written") << "held by a live run";
  EXPECT_TRUE(fs::is_directory(dir_ + "/.qorvamel-" + dead + "-dir123"));
  EXPECT_TRUE(fs::is_symlink(dir_ + "/.qorvamel-" + dead + "-lnk123"));
  EXPECT_TRUE(fs::is_fifo(dir_ + "/.qorvamel-" + dead + "-fifo12"));
  if (root) {
    EXPECT_TRUE(fs::exists(others)) << "another user's";
  }
  close(holder);
  replace_file(dir_ + "/U.pas", "unit");
  EXPECT_FALSE(fs::exists(dir_ + "/" + held)) << "left once its run has gone";
}

// Between making a temporary file and locking it, a clean-up of another run may take it for a
// stray: the run that made it then gives it up, to make another.
TEST_F(FilesTest, ATemporaryTakenForAStrayBeforeItIsHeldIsGivenUp) {
  const int dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int cleaner = -1;
  auto clean_up_holds = [&](const std::string& path) {
    cleaner = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(cleaner, F_OFD_SETLK, &lock), 0);
  };
  struct Case {
    const char* label;
    std::function<void(const std::string& path)> meanwhile;
    bool held;
  } cases[] = {
      {"nothing meanwhile", [](const std::string&) {}, true},
      {"a clean-up holds it", clean_up_holds, false},
      {"a clean-up has removed it", [](const std::string& path) { fs::remove(path); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = temporary_name(), path = dir_ + "/" + name;
    const int fd = openat(dir, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    c.meanwhile(path);
    EXPECT_EQ(hold_made(dir, name, fd), c.held);
    close(fd);
    if (cleaner >= 0) close(std::exchange(cleaner, -1));
  }
  close(dir);
}

TEST_F(FilesTest, WhereNoLocksAreKeptNoStrayIsRemovedAndTheWriteGoesOn) {
  if (!unnamed_files_can_be_refused()) GTEST_SKIP() << "this kernel refuses seccomp filters";
  const std::string stray = dir_ + "/.qorvamel-1-Ab3xY9";
  std::ofstream(stray) << "maybe being written";
  for (const Kind& kind : file_system_kinds()) {
    SCOPED_TRACE(kind.label);
    auto refusals = kind.refusals;
    const auto no_locks = refusals_of({{"lock", ENOLCK}});
    refusals.insert(refusals.end(), no_locks.begin(), no_locks.end());
    std::ofstream(dir_ + "/U.pas") << "old unit";
    EXPECT_EQ(in_child(refusals, [&] { replace_file(dir_ + "/U.pas", "new unit"); }), 0);
    EXPECT_EQ(read_file(dir_ + "/U.pas"), "new unit");
    EXPECT_EQ(in_child(refusals, [&] { replace_file(dir_ + "/NEW.pas", "new"); }), 0);
    EXPECT_EQ(read_file(dir_ + "/NEW.pas"), "new");
    fs::remove(dir_ + "/NEW.pas");
    EXPECT_EQ(entries_in(dir_), 2);
    EXPECT_TRUE(fs::exists(stray));
  }
}

TEST_F(FilesTest, DirectoryMovedDuringTheWriteLeavesNothingWhenTheRunEnds) {
  if (!unnamed_files_can_be_refused()) GTEST_SKIP() << "this kernel refuses seccomp filters";
  for (const Kind& kind : file_system_kinds()) {
    SCOPED_TRACE(kind.label);
    TempDir temp;
    fs::create_directory(temp.path() + "/sub");
    std::ofstream(temp.path() + "/sub/U.pas") << "old unit";
    auto moved = [&](const PutPiece& put) {
      put("new ");
      fs::rename(temp.path() + "/sub", temp.path() + "/moved");
      end_run(1);
    };
    EXPECT_EQ(in_child(kind.refusals, [&] { replace_file(temp.path() + "/sub/U.pas", moved); }), 1);
    EXPECT_EQ(read_file(temp.path() + "/moved/U.pas"), "old unit");
    EXPECT_EQ(entries_in(temp.path() + "/moved"), 1) << "no temporary file is left behind";
  }
}

TEST_F(FilesTest, FileSystemWithoutPermissionBitsIsWrittenAsCpWould) {
  if (!unnamed_files_can_be_refused()) GTEST_SKIP() << "this kernel refuses seccomp filters";
  std::ofstream(dir_ + "/OLD.pas") << "old";
  chmod((dir_ + "/OLD.pas").c_str(), 0640);
  mode_t old_mask = umask(022);
  auto no_chmod = refusals_of({{"tmpfile", EOPNOTSUPP}, {"fchmod", ENOSYS}});
  EXPECT_EQ(in_child(no_chmod, [&] { replace_file(dir_ + "/NEW.pas", "new"); }), 0);
  EXPECT_EQ(in_child(no_chmod, [&] { replace_file(dir_ + "/OLD.pas", "replaced"); }), 0);
  umask(old_mask);
  EXPECT_EQ(read_file(dir_ + "/NEW.pas"), "new");
  EXPECT_EQ(fs::status(dir_ + "/NEW.pas").permissions(), fs::perms(0644));
  EXPECT_EQ(read_file(dir_ + "/OLD.pas"), "replaced");
  EXPECT_EQ(fs::status(dir_ + "/OLD.pas").permissions(), fs::perms(0640));
  EXPECT_EQ(entries_in(dir_), 2);
}

TEST_F(FilesTest, LinkToAPipeByItsDescriptorIsWrittenThrough) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(pipe_ends[1]), dir_ + "/U.pas");
  replace_file(dir_ + "/U.pas", "through the pipe");
  char got[64] = {};
  EXPECT_EQ(read(pipe_ends[0], got, sizeof got), 16);
  EXPECT_STREQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_symlink(dir_ + "/U.pas"));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// A reader that holds a FIFO open and never reads: the write waits, and the signals act.
TEST_F(FilesTest, SignalEndsAWriteThatAFifoDoesNotTake) {
  mkfifo((dir_ + "/U.pas").c_str(), 0600);
  for (auto [sig, status] : {std::pair{SIGTERM, -SIGTERM}, {SIGHUP, -SIGHUP}, {SIGINT, 255}}) {
    SCOPED_TRACE(strsignal(sig));
    auto stalled = [&, sig = sig] {
      install_signal_handlers();
      if (open((dir_ + "/U.pas").c_str(), O_RDONLY | O_NONBLOCK) < 0) _exit(96);
      sigevent event{};
      event.sigev_notify = SIGEV_SIGNAL;
      event.sigev_signo = sig;
      timer_t timer{};
      itimerspec soon{{0, 0}, {0, 50'000'000}};
      if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
          timer_settime(timer, 0, &soon, nullptr) != 0)
        _exit(98);
      replace_file(dir_ + "/U.pas", std::string(1 << 20, 'x'));
      _exit(99);  // written whole, though no one read it
    };
    EXPECT_EQ(in_child({}, stalled), status);
  }
}

TEST_F(FilesTest, InputFileReadsToTheEndAndRefusesAMissingFile) {
  std::ofstream(dir_ + "/in.txt") << "hello";
  InputFile file(dir_ + "/in.txt");
  char buffer[16];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
  file.close();
  EXPECT_EXIT(InputFile(dir_ + "/none.txt"), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(InputFile(dir_ + "/x/none.txt"), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(InputFile(dir_.c_str()), ::testing::ExitedWithCode(5), "") << "a directory";
}
