/*
 * Starts a program as a child with extra environment variables, captures its standard output and
 * error, and waits for it; on Windows every entry point reports that no child can be started.
 * run_child builds argv and envp, opens two close-on-exec pipes, and lets posix_spawn dup their
 * write ends onto the child's stdout and stderr. It then drains both read ends until they close
 * and reaps the child.
 */
#include "check/child_process.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;
#endif

namespace ostrevane::check {

#ifdef _WIN32

bool can_spawn_children() { return false; }

std::expected<std::string, tools::ToolError> own_executable() {
  return std::unexpected(tools::ToolError("child processes are not available on this platform"));
}

std::expected<ChildResult, tools::ToolError> run_child(
    const std::string&, const std::vector<std::string>&,
    const std::vector<std::pair<std::string, std::string>>&) {
  return std::unexpected(tools::ToolError("child processes are not available on this platform"));
}

#else

namespace {

tools::ToolError os_error(int code, const std::string& context) {
  return tools::ToolError::from(dat::IoError::from_errno(code)).context(context);
}

// Closes both ends of a pipe unless released.
struct Pipe {
  // -1 marks a closed or handed-over end, which the destructor skips, so every early return still
  // closes the ends that remain.
  int ends[2] = {-1, -1};
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
};

// Reads both pipes until both are closed.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  // Polling both pipes together keeps a child that fills one pipe from blocking while the other is
  // being read; poll ignores a negative fd, which is how a finished pipe drops out.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

bool can_spawn_children() { return true; }

std::expected<std::string, tools::ToolError> own_executable() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) return std::unexpected(os_error(errno, "find the running program"));
  return std::string(path, static_cast<std::size_t>(n));
}

std::expected<ChildResult, tools::ToolError> run_child(
    const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> strings;  // every argument and variable, kept alive for the spawn
  std::vector<char*> argv;
  strings.reserve(args.size() + 1);
  strings.push_back(program);
  for (const std::string& arg : args) strings.push_back(arg);
  // strings is not resized after this, so these pointers stay valid through the spawn.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // Drops an inherited "PATH=..." when PATH is being set, but keeps "PATHX=..." because the byte
    // after the name must be '='.
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const auto& v) {
      return entry.size() > v.first.size() && entry.starts_with(v.first) &&
             entry[v.first.size()] == '=';
    });
    if (!replaced) variables.emplace_back(entry);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  Pipe out;
  Pipe err;
  // O_CLOEXEC keeps these pipe ends out of the child; of them, only the dup2 copies on stdout and
  // stderr survive the exec.
  if (::pipe2(out.ends, O_CLOEXEC) != 0 || ::pipe2(err.ends, O_CLOEXEC) != 0) {
    return std::unexpected(os_error(errno, "start " + program));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.ends[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number rather than setting errno.
  if (spawned != 0) return std::unexpected(os_error(spawned, "start " + program));
  ::close(std::exchange(out.ends[1], -1));
  ::close(std::exchange(err.ends[1], -1));

  ChildResult result;
  // Both pipes can reach end of file when the child exits only because the parent's write ends
  // were closed just above.
  drain(out.ends[0], err.ends[0], result.out, result.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(os_error(errno, "wait for " + program));
  }
  // A child ended by a signal leaves exit_status at -1.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

#endif

}  // namespace ostrevane::check
