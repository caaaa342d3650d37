/*
 * Exercises a named mutex backed by a lock file: how names become file names, how holders exclude
 * each other across objects, threads and processes, and which folder serves without a runtime
 * folder. The tests take the lock with Wait or TryWait and give it back with Release, after which
 * another holder must be able to get it.
 */
#include "platform/LockFileMutex.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace LockFileMutexTestFile {

using platform::LockFileMutex;
using namespace std::chrono_literals;


// Every test gets its own runtime folder, so tests running side by side do
// not share locks.
class LockFileMutexTest : public ::testing::Test {
 protected:
  // Declared before env because env takes its path while being initialised.
  TempFolder runtime;
  ScopedEnv env{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
};

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }


TEST_F(LockFileMutexTest, NamesMapToSafeDistinctFileNamesInTheRuntimeFolder) {
  EXPECT_EQ(LockFileMutex::LockFilePath("Zorq Protocol"), runtime.Path() + "/Telvano-locks/Zorq%20Protocol.lock");
  EXPECT_EQ(BaseName(LockFileMutex::LockFilePath("PREVINST:Telvano 1/2")), "PREVINST%3ATelvano%201%2F2.lock");
  EXPECT_EQ(BaseName(LockFileMutex::LockFilePath("..")), "%2E%2E.lock");
  EXPECT_EQ(BaseName(LockFileMutex::LockFilePath("a%20")), "a%2520.lock");  // no clash with "a "

  // The names differ only in their thousandth character, so merely cutting them to the 255 bytes a
  // file name may have would make both share one lock.
  const std::string longA(1000, 'x'), longB = std::string(999, 'x') + "y";
  const std::string a = BaseName(LockFileMutex::LockFilePath(longA));
  const std::string b = BaseName(LockFileMutex::LockFilePath(longB));
  EXPECT_LE(a.size(), 255u);
  EXPECT_NE(a, b);

  // Odd names still work as mutexes.
  std::set<std::string> names{"Zorq Protocol", "PREVINST:x/y\\z", std::string("\x01\xFF", 2), longA};
  for (const std::string& name : names) {
    LockFileMutex m(name);
    ASSERT_TRUE(m.IsValid()) << name;
    EXPECT_TRUE(m.TryWait()) << name;
    m.Release();
  }
}

TEST_F(LockFileMutexTest, TwoHoldersOfOneNameExcludeEachOther) {
  // Both holders live in one process, so the lock has to belong to the object; a lock owned by the
  // process would let the second one in.
  LockFileMutex first("Zorq Protocol"), second("Zorq Protocol"), other("Other");
  ASSERT_TRUE(first.Wait(0ms));
  EXPECT_FALSE(second.TryWait());
  EXPECT_FALSE(second.Wait(30ms));
  EXPECT_TRUE(other.TryWait());
  first.Release();
  EXPECT_TRUE(second.TryWait());
  second.Release();
  second.Release();  // a second release is harmless
  EXPECT_TRUE(first.TryWait());
  first.Release();
}

TEST_F(LockFileMutexTest, ThreadsSharingOneObjectExcludeEachOther) {
  LockFileMutex m("shared");
  ASSERT_TRUE(m.TryWait());
  std::atomic<int> got{-1};
  // The test thread holds the lock through this same object, so the object itself must keep other
  // threads out. Joining at once makes sure `got` is set before it is checked.
  std::thread([&] { got = m.Wait(20ms) ? 1 : 0; }).join();
  EXPECT_EQ(got, 0);
  m.Release();
  std::thread([&] {
    got = m.Wait(20ms) ? 1 : 0;
    if (got) m.Release();
  }).join();
  EXPECT_EQ(got, 1);
}

TEST_F(LockFileMutexTest, AHolderThatDiesDoesNotBlockTheNextWaiter) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LockFileMutex m("Zorq Protocol");
    char ok = m.TryWait() ? '1' : '0';
    (void)!::write(pipeFds[1], &ok, 1);
    for (;;) ::pause();  // killed by the parent while holding the lock
  }
  ::close(pipeFds[1]);
  char ok = 0;
  // Blocks until the child has tried the lock. The parent has closed its own write end, so a child
  // that dies early gives end of file here and not an endless wait.
  ASSERT_EQ(::read(pipeFds[0], &ok, 1), 1);
  ::close(pipeFds[0]);
  ASSERT_EQ(ok, '1');

  LockFileMutex waiter("Zorq Protocol");
  EXPECT_FALSE(waiter.TryWait());
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // SIGKILL runs no destructor in the child, so the lock can only come free because the process is
  // gone, which waitpid has confirmed by now.
  EXPECT_TRUE(waiter.Wait(2000ms));
  waiter.Release();
}

TEST(LockFileMutexRuntime, WithoutXdgRuntimeDirAPrivateFolderInTheTempFolderServes) {
  TempFolder tmp;
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.Path().c_str());
  const std::string folder = LockFileMutex::RuntimeFolder();
  // The added slash demands a folder below the temp folder, not the temp folder itself.
  EXPECT_EQ(folder.rfind(tmp.Path() + "/", 0), 0u) << folder;
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The temp folder is usually shared between users, so only the owner may have access to this
  // one.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());

  LockFileMutex m("Zorq Protocol");
  EXPECT_TRUE(m.TryWait());
  m.Release();
}

}  // namespace LockFileMutexTestFile
