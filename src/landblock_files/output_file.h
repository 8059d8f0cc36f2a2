// The files a bake and its tools write (landblock files, manifests, maps), written whole from
// memory through the platform's one writer.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "error_chain/error_chain.h"

namespace ostrevane::landblock_files {

// Creates or truncates the file at `path` (UTF-8) and writes `content` whole; a new file is
// readable and writable by all, less the umask. Fails with "write {path}" caused by the
// operating system's text.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_file_whole(
    const std::string& path, std::string_view content);

}  // namespace ostrevane::landblock_files
