#include "bake/landblock_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>

#include "dat/strings.h"
#include "dat/text_decode.h"
#include "platform/file_system.h"

namespace ostrevane::bake {

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

namespace {

// The characters that separate a path's components.
#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

bool is_separator(char c) { return kSeparators.find(c) != std::string_view::npos; }

bool is_directory(const std::string& path) {
  return platform::is_directory(platform::path_from_utf8(path));
}

// The directory holding `path` (empty for a relative path of one component), or nothing for
// the root.
std::optional<std::string> parent_of(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && is_separator(trimmed.back())) trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of(kSeparators);
  if (slash == std::string::npos) return std::string();
  if (slash == 0) {
    return trimmed.size() == 1 ? std::nullopt : std::optional<std::string>(trimmed.substr(0, 1));
  }
  return trimmed.substr(0, slash);
}

// 0 or the error number.
int make_directory(const std::string& path) {
  auto made = platform::create_directory(platform::path_from_utf8(path));
  return made ? 0 : made.error().value();
}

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

// Creates or truncates `path` (a new file readable and writable by all, less the umask) and
// writes `data` whole; 0 or the error number.
int write_file(const std::string& path, std::string_view data) {
  auto written = platform::write_file(platform::path_from_utf8(path),
                                      std::as_bytes(std::span(data.data(), data.size())),
                                      std::filesystem::perms{0666});
  return written ? 0 : written.error().value();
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
