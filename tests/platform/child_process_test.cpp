#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ostrevane::platform {
namespace {

#ifdef _WIN32

TEST(ChildProcess, NotAvailable) {
  EXPECT_FALSE(can_start_processes());
  const auto ran = run_process("anything", {}, {});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().error, std::errc::function_not_supported);
}

#else

TEST(ChildProcess, CollectsOutputStatusAndEnvironment) {
  ASSERT_TRUE(can_start_processes());
  // Enough output on both streams that a child writing one while its parent waits on the other
  // would block.
  const std::string script =
      "printf 'out %s\\n' \"$OSTREVANE_CHILD_VALUE\"; "
      "head -c 200000 /dev/zero | tr '\\0' e >&2; "
      "head -c 200000 /dev/zero | tr '\\0' o; exit 3";
  const auto ran = run_process("/bin/sh", {"-c", script}, {{"OSTREVANE_CHILD_VALUE", "a b"}});
  ASSERT_TRUE(ran) << ran.error().step << ": " << ran.error().error.message();
  EXPECT_EQ(ran->exit_status, 3);
  EXPECT_EQ(ran->out, "out a b\n" + std::string(200000, 'o'));
  EXPECT_EQ(ran->err, std::string(200000, 'e'));

  // A variable given replaces the one the process has; the others are inherited.
  ASSERT_EQ(::setenv("OSTREVANE_CHILD_VALUE", "parent", 1), 0);
  const auto replaced = run_process("/bin/sh", {"-c", "echo \"$OSTREVANE_CHILD_VALUE\""},
                                    {{"OSTREVANE_CHILD_VALUE", "child"}});
  const auto inherited = run_process("/bin/sh", {"-c", "echo \"$OSTREVANE_CHILD_VALUE\""}, {});
  ::unsetenv("OSTREVANE_CHILD_VALUE");
  ASSERT_TRUE(replaced && inherited);
  EXPECT_EQ(replaced->out, "child\n");
  EXPECT_EQ(inherited->out, "parent\n");

  // A child ended by a signal has no exit status.
  const auto killed = run_process("/bin/sh", {"-c", "kill -9 $$"}, {});
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->exit_status, -1);
}

TEST(ChildProcess, AProgramThatCannotStartFails) {
  const auto ran = run_process("/nonexistent/ostrevane-program", {}, {});
  ASSERT_FALSE(ran);
  EXPECT_STREQ(ran.error().step, "start");
  EXPECT_TRUE(is_not_found(ran.error().error)) << ran.error().error.message();
}

TEST(ChildProcess, OwnExecutableIsThisProgram) {
  const auto self = own_executable();
  ASSERT_TRUE(self) << self.error().message();
  EXPECT_TRUE(self->ends_with("/platform_tests")) << *self;
}

#endif

}  // namespace
}  // namespace ostrevane::platform
