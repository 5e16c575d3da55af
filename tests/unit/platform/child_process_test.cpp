/*
 * Starts real shell processes and checks what they inherit, where their output goes, how they are
 * ended and how that end is reported. Most tests go through spawn_shell, wait for the child and
 * then read output.log. A child ended by a signal reports 128 plus the signal's number, so SIGKILL
 * gives 137. Waits on events outside the test's control are mostly polled with a limit of about
 * five seconds.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "temp_dir.h"

namespace velkora::platform {
namespace {

namespace fs = std::filesystem;

class ChildProcessTest : public ::testing::Test {
 protected:
  // Runs `script` with /bin/sh, its output appended to output.log in the temporary directory.
  Result<ChildProcess> spawn_shell(const std::string& script) {
    return spawn_in_own_group(ProcessLaunch{"sh", {"-c", script}, log_path()});
  }
  fs::path log_path() const { return dir_.path() / "output.log"; }
  std::string log_text() const {
    std::ifstream in(log_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits for a file the child writes; its content.
  std::string wait_for_file(const fs::path& path) const {
    // Gives up after 500 rounds of 10 ms, about five seconds; the result is then empty.
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    std::string content;
    std::getline(in, content);
    return content;
  }

  test::TempDir dir_;
};

// Gone, or a zombie that nobody has reaped yet (no process runs under that id any more).
bool has_ended(pid_t pid) {
  // Signal 0 is not delivered; the call just tells whether the process id exists.
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The line looks like "1234 (sleep) Z 1 ...", so the state letter stands two characters after
  // the closing bracket.
  const auto state = line.find(") ");
  return state != std::string::npos && line[state + 2] == 'Z';
}

TEST_F(ChildProcessTest, AppendsOutputAndErrorToTheFileAndReportsTheExitCode) {
  // This line has to survive, which shows that the log is appended to and not truncated.
  std::ofstream(log_path()) << "earlier run\n";
  auto child = spawn_shell("echo out; echo err >&2; exit 7");
  ASSERT_TRUE(child) << child.error();
  auto code = child->wait();
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 7);
  EXPECT_EQ(child->exit_code().value(), 7) << "the code stays known after the wait";
  EXPECT_EQ(log_text(), "earlier run\nout\nerr\n");
}

TEST_F(ChildProcessTest, GetsThisEnvironmentWithTheLaunchsVariablesOnTop) {
  ::setenv("VELKORA_TEST_KEPT", "kept", 1);
  ::setenv("VELKORA_TEST_REPLACED", "old", 1);
  // The second command counts the entries for the replaced variable. One means the old value was
  // taken out, not merely followed by the new one.
  ProcessLaunch launch{"sh",
                       {"-c",
                        "echo $VELKORA_TEST_KEPT $VELKORA_TEST_REPLACED $VELKORA_TEST_ADDED; "
                        "env | grep -c '^VELKORA_TEST_REPLACED='"},
                       log_path()};
  launch.environment = {{"VELKORA_TEST_REPLACED", "new"}, {"VELKORA_TEST_ADDED", "added"}};
  // The child has its own copy of the environment from here on, so the variables can be unset
  // before it has read them.
  auto child = spawn_in_own_group(launch);
  ::unsetenv("VELKORA_TEST_KEPT");
  ::unsetenv("VELKORA_TEST_REPLACED");
  ASSERT_TRUE(child) << child.error();
  ASSERT_EQ(child->wait().value(), 0);
  EXPECT_EQ(log_text(), "kept new added\n1\n");
}

TEST_F(ChildProcessTest, RunsAsTheLeaderOfItsOwnSessionAndGroup) {
  auto child = spawn_shell("sleep 30");
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(::getpgid(child->pid()), child->pid());
  EXPECT_EQ(::getsid(child->pid()), child->pid());
  // The outer result says the query worked, the inner empty value that there is no exit code yet.
  EXPECT_EQ(child->exit_code().value(), std::nullopt) << "still running";
  ASSERT_TRUE(child->kill());
  EXPECT_EQ(child->wait().value(), 128 + SIGKILL);
}

TEST_F(ChildProcessTest, KillingTheGroupEndsTheChildrenOfTheChildToo) {
  const fs::path pid_file = dir_.path() / "grandchild.pid";
  // The shell writes the id of its background sleep to the file, then waits so that it stays alive
  // as the group's leader.
  auto child = spawn_shell("sleep 300 & echo $! > '" + pid_file.string() + "'; wait");
  ASSERT_TRUE(child) << child.error();
  const pid_t grandchild = std::stoi(wait_for_file(pid_file));
  // Must hold before the kill, or the check at the end would prove nothing.
  ASSERT_FALSE(has_ended(grandchild));

  ASSERT_TRUE(child->kill_group());
  EXPECT_EQ(child->wait().value(), 128 + SIGKILL);
  // The grandchild is not a child of this process and cannot be waited for, so its end is polled.
  for (int i = 0; i < 500 && !has_ended(grandchild); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(has_ended(grandchild)) << "grandchild " << grandchild << " outlived the group kill";
  EXPECT_TRUE(child->kill()) << "killing a child that has been waited for does nothing";
}

TEST_F(ChildProcessTest, PassesOnNoDescriptorButTheStandardOnes) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // A lower number would be a standard descriptor, which the child is meant to have.
  ASSERT_GE(inherited, 3);
  // In the shell $$ is its own process id, so it looks into its own descriptor table.
  auto child = spawn_shell("test -e /proc/$$/fd/" + std::to_string(inherited) +
                           " && echo leaked || echo closed");
  ::close(inherited);
  ASSERT_TRUE(child) << child.error();
  ASSERT_TRUE(child->wait());
  EXPECT_EQ(log_text(), "closed\n");
}

TEST_F(ChildProcessTest, PassesTheOneGivenDescriptorAsNumberThree) {
  auto pipe = open_pipe();
  ASSERT_TRUE(pipe) << pipe.error();
  // With descriptor 4 closed, test fails and the && list ends with status 1, which becomes the
  // exit code expected below.
  ProcessLaunch launch{
      "sh", {"-c", "echo ready >&3; test -e /proc/$$/fd/4 && echo leaked"}, log_path()};
  launch.passed_descriptor = pipe->write_end.get();
  auto child = spawn_in_own_group(launch);
  // While a write end stayed open here, the read loop would never see the end of the pipe.
  pipe->write_end.reset();  // the child's copy is the last: its exit ends the pipe
  ASSERT_TRUE(child) << child.error();
  std::string said(64, '\0');
  std::size_t length = 0;
  while (true) {
    const ssize_t got = ::read(pipe->read_end.get(), said.data() + length, said.size() - length);
    ASSERT_GE(got, 0);
    // A read of zero bytes means that all write ends are closed.
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  EXPECT_EQ(said.substr(0, length), "ready\n");
  EXPECT_EQ(child->wait().value(), 1);
  EXPECT_EQ(log_text(), "");
}

TEST_F(ChildProcessTest, EndsWhenTheThreadThatStartedItEnds) {
  Result<ChildProcess> child = fail("not started");
  // On Linux the parent death signal is tied to the thread that created the child, not to the
  // whole process. Whoever starts a child must therefore do so from a thread that lives as long as
  // the child should.
  std::thread([&] { child = spawn_shell("sleep 300"); }).join();
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->wait().value(), 128 + SIGKILL) << "the parent's death signal ended it";
}

TEST_F(ChildProcessTest, ItsExitNoticeBecomesReadableWhenItEnds) {
  auto child = spawn_shell("sleep 300");
  ASSERT_TRUE(child) << child.error();
  auto notice = child->exit_notice();
  ASSERT_TRUE(notice) << notice.error();
  pollfd watch{notice->get(), POLLIN, 0};
  // Zero means that 100 ms passed without an event.
  EXPECT_EQ(::poll(&watch, 1, 100), 0) << "still running";
  ASSERT_TRUE(child->kill());
  EXPECT_EQ(::poll(&watch, 1, 5000), 1);
  // The notice only announces the end; the exit code is still there to be collected.
  EXPECT_EQ(child->wait().value(), 128 + SIGKILL);
  EXPECT_FALSE(child->exit_notice()) << "none once it has been waited for";
}

TEST_F(ChildProcessTest, FailsWithTheSystemsReason) {
  auto missing =
      spawn_in_own_group(ProcessLaunch{(dir_.path() / "no-such-program").string(), {}, log_path()});
  // The failure comes back from the spawn itself, not as an exit code of a child that could not
  // run the program.
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");

  // A name without a slash is searched for on PATH, and a failed search gives the same reason as a
  // missing file.
  auto unlisted =
      spawn_in_own_group(ProcessLaunch{"velkora-no-such-program-on-path", {}, log_path()});
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), "No such file or directory");

  const fs::path no_dir = dir_.path() / "missing" / "python.log";
  auto no_log = spawn_in_own_group(ProcessLaunch{"sh", {"-c", "true"}, no_dir});
  ASSERT_FALSE(no_log);
  // The directory of the log is not created, and the message names the log so it is not mistaken
  // for a missing program.
  EXPECT_EQ(no_log.error(), no_dir.string() + ": No such file or directory");
}

}  // namespace
}  // namespace velkora::platform
