/*
 * Starts a program in a forked child and collects its standard output and standard error through
 * two pipes until both close. The child gets a filtered environment, a working directory and
 * optional address-space and file-size limits. run_process fills a RunOptions and calls
 * run_process_with. The parent polls the pipes with a deadline, kills the child when time runs
 * out, and sends the optional signal once the callback answers true. It then reaps the child and
 * records either its exit status or its terminating signal.
 */
#include "apps/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

// The process's own environment, walked entry by entry to build the child's.
extern char** environ;

namespace ostrevane::testing {

// Copies its arguments into a RunOptions; the file-size limit and the signal callback keep their
// defaults.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& set,
                          const std::string& working_directory, int timeout_ms,
                          std::uint64_t address_space_limit) {
  RunOptions options;
  options.working_directory = working_directory;
  options.timeout_ms = timeout_ms;
  options.address_space_limit = address_space_limit;
  return run_process_with(program, args, set, options);
}

ProcessResult run_process_with(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& set,
                               const RunOptions& options) {
  const std::string& working_directory = options.working_directory;
  int timeout_ms = options.timeout_ms;
  const std::uint64_t address_space_limit = options.address_space_limit;
  const std::uint64_t file_size_limit = options.file_size_limit;
  // With no callback, signalled starts true, so the signal branch in the read loop never runs.
  bool signalled = !options.ready_for_signal;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Every inherited OSTREVANE_ variable and every name in `set` is dropped, so `set` replaces a
    // value rather than adding a second one. A nullopt entry stays removed.
    if (name.starts_with("OSTREVANE_") || set.contains(name)) continue;
    env.push_back(std::move(entry));
  }
  for (const auto& [name, value] : set) {
    // Only names with a value are added back, which is how nullopt leaves a variable unset.
    if (value) env.push_back(name + "=" + *value);
  }

  // Everything the child needs is built before the fork: between fork and exec the child only
  // makes system calls, so tests may run processes from several threads at once.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  // If a pipe cannot be made, the result is a default ProcessResult: exit_status -1 and nothing
  // captured.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // A failed chdir, setrlimit or execve all end the child with status 127 before it prints
    // anything.
    if (::chdir(working_directory.c_str()) != 0) ::_exit(127);
    if (address_space_limit > 0) {
      // The soft and hard limits are the same, so the child cannot raise its own limit.
      const rlimit limit{address_space_limit, address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    if (file_size_limit > 0) {
      const rlimit limit{file_size_limit, file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  ProcessResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_pipes = 2;
  // The deadline is fixed once; with timeout_ms of 0, poll waits without a limit until the pipes
  // close.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (open_pipes > 0) {
    int wait_ms = -1;
    if (timeout_ms > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Out of time: the kill closes the child's ends of the pipes, and reading goes on to EOF.
      if (left.count() <= 0) {
        ::kill(pid, SIGKILL);
        // Zeroing timeout_ms means the kill is sent only once; later rounds wait on the pipes
        // without a deadline.
        timeout_ms = 0;
      } else {
        wait_ms = static_cast<int>(left.count());
      }
    }
    if (!signalled) {
      if (options.ready_for_signal()) {
        ::kill(pid, options.signal);
        signalled = true;
      } else if (wait_ms < 0 || wait_ms > 10) {
        // While the signal is still pending, poll waits at most 10 ms, so the callback is asked
        // about that often.
        wait_ms = 10;
      }
    }
    const int ready = ::poll(fds, 2, wait_ms);
    // A poll error ends the reading; the child is still waited for below.
    if (ready < 0) break;
    // If poll times out, the loop goes round again to recheck the deadline and the callback.
    if (ready == 0) continue;
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buffer[4096];
      // At most 4096 bytes are read from each ready pipe per round. A read of 0 (end of file) or
      // an error closes that pipe.
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n > 0) {
        (p.fd == out_pipe[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(p.fd);
        // poll ignores a negative descriptor, so a closed pipe drops out of later rounds.
        p.fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // If the child was killed, exit_status keeps its default of -1; if it exited normally, signal
  // stays 0.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace ostrevane::testing
