/*
 * Tests SingleInstance, which lets one run own the instance per folder. The first Claim returns
 * kFirst and keeps a lock file and a socket. A later Claim, from this process or another, returns
 * kOtherNotified and makes the owner's callback run. A lock and socket left by a killed owner do
 * not block a new owner, and Release frees the instance for the next Claim.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "plat/event.h"
#include "plat/single_instance.h"
#include "support/temp_folder.h"

namespace plat {
namespace {

using testing_support::TempFolder;

TEST(SingleInstanceTest, SecondStartNotifiesTheFirstAndDoesNotOwn) {
  TempFolder folder;
  // Auto reset means each successful Wait consumes the signal, so the second Wait below needs a
  // second notification.
  Event activated(Event::Reset::kAuto);
  SingleInstance first(folder.path());
  ASSERT_EQ(first.Claim([&] { activated.Set(); }), SingleInstance::Outcome::kFirst);

  SingleInstance second(folder.path());
  EXPECT_EQ(second.Claim([] { FAIL() << "the second start must not own the instance"; }),
            SingleInstance::Outcome::kOtherNotified);
  EXPECT_TRUE(activated.Wait(2000)) << "the first instance is asked to come to the front";

  // A separate process sees the same.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstance third(folder.path());
    // The outcome is reported as exit status 0 or 1; _exit skips cleanup inherited from the
    // parent.
    _exit(third.Claim(nullptr) == SingleInstance::Outcome::kOtherNotified ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(activated.Wait(2000));
}

TEST(SingleInstanceTest, LockAndSocketLeftByACrashedRunDoNotBlockANewStart) {
  TempFolder folder;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstance crashed(folder.path());
    if (crashed.Claim(nullptr) != SingleInstance::Outcome::kFirst) _exit(1);
    // SIGKILL leaves no chance to remove the lock or socket file, as the access checks below
    // confirm.
    kill(getpid(), SIGKILL);  // dies holding the lock, leaving both files behind
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  SingleInstance probe(folder.path());
  ASSERT_EQ(access(probe.LockPath().c_str(), F_OK), 0);
  ASSERT_EQ(access(probe.SocketPath().c_str(), F_OK), 0);

  Event activated(Event::Reset::kAuto);
  SingleInstance fresh(folder.path());
  EXPECT_EQ(fresh.Claim([&] { activated.Set(); }), SingleInstance::Outcome::kFirst);
  SingleInstance later(folder.path());
  EXPECT_EQ(later.Claim(nullptr), SingleInstance::Outcome::kOtherNotified);
  EXPECT_TRUE(activated.Wait(2000)) << "the new owner listens on a fresh socket";
}

TEST(SingleInstanceTest, ReleaseLetsTheNextStartOwnTheInstance) {
  TempFolder folder;
  SingleInstance first(folder.path());
  ASSERT_EQ(first.Claim(nullptr), SingleInstance::Outcome::kFirst);
  first.Release();
  SingleInstance second(folder.path());
  EXPECT_EQ(second.Claim(nullptr), SingleInstance::Outcome::kFirst);
}

}  // namespace
}  // namespace plat
