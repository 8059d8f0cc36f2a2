// Writing a file so that a reader sees the old one or the whole new one, never half of it: the
// bytes go to a temporary name beside it, which is then renamed over it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

#include "platform/system_error.h"

namespace ostrevane::platform {

// Writes `bytes` to "PATH.partial" (whatever stood under that name is removed first, a link
// included, never followed) and renames it to `path`, replacing what was there: a link at `path`
// is replaced, not written through. On failure the temporary file is removed and `path` is left
// as it was. New files get `permissions` less the umask (POSIX).
[[nodiscard]] SystemResult<void> replace_file(const std::filesystem::path& path,
                                              std::span<const std::byte> bytes,
                                              std::filesystem::perms permissions);

}  // namespace ostrevane::platform
