// A landblock's file in a bake directory: its name, formed here and nowhere else, and writing it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "error_chain/error_chain.h"
#include "landblock_files/landblock_lines.h"
#include "landblock_files/output_file.h"

namespace ostrevane::landblock_files {

// "0x" + four upper-case hexadecimal digits: how reports and manifests name a landblock.
std::string landblock_name(std::uint16_t id);

// landblock_name + ".scenery.jsonl".
std::string landblock_file_name(std::uint16_t id);

// The landblock whose file is named `name` (upper-case digits only), or nothing.
std::optional<std::uint16_t> landblock_of_file_name(std::string_view name);

// Writes the landblock's lines to its file in the directory, creating or replacing it. Fails with
// "write {path}" caused by the operating system's text.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_landblock_file(
    const OutputFiles& directory, const LandblockLines& lines);

}  // namespace ostrevane::landblock_files
