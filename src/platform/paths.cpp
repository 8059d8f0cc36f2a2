/*
 * Implements paths.h on UTF-8 text. Joining and splitting look only at separator characters.
 * create_directories builds a missing tree by recursing to the parent, then creating each level
 * top-down on the way back.
 */
#include "platform/paths.h"

#include "platform/file_system.h"

namespace ostrevane::platform {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

[[nodiscard]] SystemResult<void> make_directory(std::string_view path) {
  return platform::create_directory(path_from_utf8(path));
}

bool is_directory_text(std::string_view path) {
  return platform::is_directory(path_from_utf8(path));
}

}  // namespace

bool is_path_separator(char c) noexcept { return kSeparators.find(c) != std::string_view::npos; }

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !is_path_separator(path.back())) path += '/';
  path += name;
  return path;
}

// Trailing separators are dropped unless only the root is left, so "a/b/" gives "a".
std::optional<std::string> parent_path(std::string_view path) {
  while (path.size() > 1 && is_path_separator(path.back())) path.remove_suffix(1);
  const std::size_t separator = path.find_last_of(kSeparators);
  if (separator == std::string_view::npos) return std::string();
  if (separator == 0) {
    if (path.size() == 1) return std::nullopt;
    return std::string(path.substr(0, 1));
  }
  return std::string(path.substr(0, separator));
}

SystemResult<void> create_directories(std::string_view path) {
  if (path.empty()) return {};
  auto made = make_directory(path);
  if (made) return {};
  // An error other than not-found may still mean a directory is already there (EEXIST), which
  // counts as success. When a file is there, the error stands.
  if (!is_not_found(made.error())) {
    if (is_directory_text(path)) return {};
    return made;
  }
  // A parent is missing: create the parents, then try again.
  const std::optional<std::string> parent = parent_path(path);
  // Only a bare root has no parent. A one-component path gets an empty parent, whose creation
  // succeeds at once, and the path is then retried.
  if (!parent) return made;
  if (auto parents = create_directories(*parent); !parents) return parents;
  made = make_directory(path);
  // The retry also accepts a directory that appeared in the meantime, for example one made by
  // another process.
  if (made || is_directory_text(path)) return {};
  return made;
}

}  // namespace ostrevane::platform
