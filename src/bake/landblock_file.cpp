#include "bake/landblock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "dat/strings.h"
#include "dat/text_decode.h"

namespace ostrevane::bake {

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

namespace {

bool is_directory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The directory holding `path`, or nothing for a path of one component.
std::optional<std::string> parent_of(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return trimmed == "/" ? std::nullopt : std::optional<std::string>("/");
  return trimmed.substr(0, slash);
}

int make_directory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

}  // namespace

std::expected<void, tools::ToolError> create_dir_all(const std::string& path) {
  if (path.empty()) return {};
  int error = make_directory(path);
  if (error == 0) return {};
  if (error != ENOENT) {
    if (is_directory(path)) return {};
    return std::unexpected(tools::ToolError::from(dat::IoError::from_errno(error)));
  }
  // A parent is missing: create the parents, then try again.
  const std::optional<std::string> parent = parent_of(path);
  if (!parent) {
    return std::unexpected(tools::ToolError("failed to create whole tree"));
  }
  if (auto created = create_dir_all(*parent); !created) return created;
  error = make_directory(path);
  if (error == 0 || is_directory(path)) return {};
  return std::unexpected(tools::ToolError::from(dat::IoError::from_errno(error)));
}

std::string landblock_file_name(std::uint16_t id) {
  return "0x" + dat::hex_upper(id, 4) + ".scenery.jsonl";
}

namespace {

// Creates or truncates `path` and writes `data` whole; 0 or the error number.
int write_file(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

std::expected<void, tools::ToolError> write_file_whole(const std::string& path,
                                                       std::string_view content) {
  if (const int error = write_file(path, content); error != 0) {
    return std::unexpected(tools::ToolError::from(dat::IoError::from_errno(error))
                               .context("write " + dat::lossy_utf8(path)));
  }
  return {};
}

std::expected<void, tools::ToolError> write_lines(std::string_view directory,
                                                  const LandblockLines& lines) {
  return write_file_whole(join_path(directory, landblock_file_name(lines.id)), lines.text);
}

std::expected<void, tools::ToolError> write_runs(const std::string& out, const RingLines& run1,
                                                 const RingLines& run2) {
  const std::string dir1 = join_path(out, "run1");
  const std::string dir2 = join_path(out, "run2");
  if (auto created = create_dir_all(dir1); !created) return created;
  if (auto created = create_dir_all(dir2); !created) return created;
  for (const LandblockLines& lines : run1) {
    if (auto written = write_lines(dir1, lines); !written) return written;
  }
  for (const LandblockLines& lines : run2) {
    if (auto written = write_lines(dir2, lines); !written) return written;
  }
  return {};
}

}  // namespace ostrevane::bake
