// Paths as the tools hold them: UTF-8 text (on POSIX raw bytes, taken as they are), joined and
// split at the platform's separators ("/", and on Windows "\" too), and the directories they name
// created. The text is handed to the system through path_from_utf8 (file_system.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace ostrevane::platform {

// Whether `c` separates a path's components here.
bool is_path_separator(char c) noexcept;

// `name` inside `directory`: a "/" between them unless the directory ends in a separator; an
// empty directory leaves the name as it is (relative).
std::string join_path(std::string_view directory, std::string_view name);

// The directory holding `path`, trailing separators ignored: empty for a relative path of one
// component ("out.svg"), the root for a path directly under it ("/out.svg" gives "/"), nothing
// for the root itself.
std::optional<std::string> parent_path(std::string_view path);

// Creates the directory `path` and its missing parents; a directory already there is fine, an
// empty path is nothing to do. The system's error otherwise: ENOTDIR or EEXIST when a component
// is a file, EACCES, ...
[[nodiscard]] SystemResult<void> create_directories(std::string_view path);

}  // namespace ostrevane::platform
