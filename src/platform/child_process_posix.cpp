/*
 * Runs a child with posix_spawn, its standard output and error each sent through a pipe, and
 * collects both. run_process builds argv and the environment as null-ended pointer arrays, opens
 * both pipes and spawns. It then closes the parent's write ends, drains both read ends with poll
 * until the child closes them, and only then reaps the child with waitpid.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

#include "platform/child_process.h"
#include "platform/internal/posix_support.h"

extern char** environ;

namespace ostrevane::platform {

namespace {

// Closes both ends of a pipe unless released.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
};

// Closes the spawn's file actions however the spawn ends.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Reads both pipes until both are closed.
void drain(int out_fd, int err_fd, std::string& out, std::string& err,
           const OutputPiece& on_error_output) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  // Counts the pipes still open. poll ignores a slot whose fd is set negative, so the loop ends
  // once both pipes have reached end of file or failed.
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        // Only the second slot, standard error, goes to the callback, in the same pieces as they
        // were read.
        if (i == 1 && on_error_output) {
          on_error_output(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// The process's environment with `environment` replacing or adding variables, as NAME=VALUE.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // Drops an inherited NAME=... entry when NAME is given. With GLIBC_TUNABLES given,
    // GLIBC_TUNABLES=x is dropped but GLIBC_TUNABLESX=1 stays, because the character after the
    // prefix must be '='.
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const auto& v) {
      return entry.size() > v.first.size() && entry.starts_with(v.first) &&
             entry[v.first.size()] == '=';
    });
    if (!replaced) variables.emplace_back(entry);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  return variables;
}

// argv-style pointers into `strings`, ending in a null pointer.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  // These pointers stay valid only while `strings` is neither resized nor destroyed, which is why
  // run_process keeps both vectors alive through the spawn.
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

bool can_start_processes() noexcept { return true; }

SystemResult<std::string> own_executable() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) return std::unexpected(posix::last_error());
  return std::string(path, static_cast<std::size_t>(n));
}

std::expected<ProcessResult, ProcessFailure> run_process(
    const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const OutputPiece& on_error_output) {
  std::vector<std::string> arguments;  // kept alive for the spawn
  arguments.reserve(args.size() + 1);
  arguments.push_back(program);
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(arguments);
  std::vector<std::string> variables = child_environment(environment);
  std::vector<char*> envp = pointers(variables);

  Pipe out;
  Pipe err;
  // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions below give the child
  // its own copies as descriptors 1 and 2.
  if (::pipe2(out.ends, O_CLOEXEC) != 0 || ::pipe2(err.ends, O_CLOEXEC) != 0) {
    return std::unexpected(ProcessFailure{"start", posix::last_error()});
  }
  pid_t pid = 0;
  {
    FileActions actions;
    posix_spawn_file_actions_adddup2(&actions.actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions.actions, err.ends[1], STDERR_FILENO);
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions.actions, nullptr, argv.data(), envp.data());
    if (spawned != 0) {
      // posix_spawn returns its error number instead of setting errno.
      return std::unexpected(ProcessFailure{"start", {spawned, std::generic_category()}});
    }
  }
  ::close(std::exchange(out.ends[1], -1));
  ::close(std::exchange(err.ends[1], -1));

  ProcessResult result;
  drain(out.ends[0], err.ends[0], result.out, result.err, on_error_output);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(ProcessFailure{"wait for", posix::last_error()});
  }
  // A child ended by a signal leaves exit_status at -1.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace ostrevane::platform
