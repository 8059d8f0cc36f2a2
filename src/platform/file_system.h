// The operating system's calls on paths: whether something exists there and whether it is a
// directory, creating a directory, writing a file whole (beside it, then renamed into place),
// removing a file or an empty directory, listing a directory. One implementation
// per platform: file_system_posix.cpp and file_system_windows.cpp.
//
// The project holds paths as UTF-8 text (on POSIX: raw bytes, taken as they are);
// path_from_utf8 turns such a text into the system's path, which on Windows is UTF-16. Errors are
// those of system_error.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace ostrevane::platform {

// The path whose text is `text`: its bytes on POSIX, its UTF-8 decoded on Windows (invalid
// sequences become U+FFFD).
std::filesystem::path path_from_utf8(std::string_view text);

// The text of `path` as UTF-8: its bytes on POSIX, its UTF-16 encoded on Windows.
std::string utf8_from_path(const std::filesystem::path& path);

// Whether a metadata query of `path` succeeds: something exists there, a directory included
// (symbolic links followed).
bool exists(const std::filesystem::path& path);

// Whether `path` is a directory (symbolic links followed).
bool is_directory(const std::filesystem::path& path);

// Creates the directory `path`, one level: its parent must exist. The system's error otherwise:
// EEXIST when anything already exists there, ENOENT when the parent is missing, ENOTDIR when a
// component is a file. On POSIX the directory gets the permissions 0777 less the umask.
[[nodiscard]] SystemResult<void> create_directory(const std::filesystem::path& path);

// Writes `bytes` whole to a new file beside `path` and renames it over `path` when whole, so that
// `path` names the old file or the whole new one, never a part: the new file is created
// exclusively under a temporary name (temporary_name_for), never through a link, and a symbolic
// or hard link already at `path` is replaced, never written through. On POSIX the new file gets
// `permissions` less the umask; on Windows they are not used. EISDIR when `path` is a directory.
// On failure the temporary file is removed; the first error of the writes wins over that of
// closing. Every file the tools write goes through here.
[[nodiscard]] SystemResult<void> write_file(const std::filesystem::path& path,
                                            std::span<const std::byte> bytes,
                                            std::filesystem::perms permissions);

// The name write_file gives the file it writes before renaming it to `name`:
// "." + name + ".tmp-" + process id + "-" + a number counted up in this process. Hidden on POSIX,
// and never of the form of the names a bake gives its files.
std::string temporary_name_for(std::string_view name, std::uint64_t process, std::uint64_t number);

// The name whose temporary name `name` is, when it is of the form temporary_name_for gives (any
// process, any number); nothing otherwise.
std::optional<std::string_view> name_of_temporary(std::string_view name);

// Removes the file (or symbolic link, itself) at `path`; the system's error otherwise (ENOENT
// when nothing is there, EISDIR or EPERM for a directory).
[[nodiscard]] SystemResult<void> remove_file(const std::filesystem::path& path);

// Removes the empty directory at `path`; the system's error otherwise (ENOTEMPTY when it holds
// entries).
[[nodiscard]] SystemResult<void> remove_directory(const std::filesystem::path& path);

// Succeeds when `path` is a directory that can be listed; opens it for listing and reads
// nothing.
[[nodiscard]] SystemResult<void> check_directory(const std::filesystem::path& path);

// Calls `visit` with the name of every entry of the directory `path` (UTF-8 as path_from_utf8
// takes it; "." and ".." left out), in the system's order, one at a time: nothing is kept.
[[nodiscard]] SystemResult<void> list_directory(
    const std::filesystem::path& path, const std::function<void(std::string_view name)>& visit);

}  // namespace ostrevane::platform
