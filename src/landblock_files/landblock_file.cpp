/*
 * Converts between a 16-bit landblock id and its file name, "0x", four upper-case hex digits and
 * ".scenery.jsonl", and writes a landblock's lines to the output directory under that name.
 */
#include "landblock_files/landblock_file.h"

#include "dat/strings.h"

namespace ostrevane::landblock_files {

namespace {

constexpr std::string_view kSuffix = ".scenery.jsonl";

int upper_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string landblock_name(std::uint16_t id) { return "0x" + dat::hex_upper(id, 4); }

std::string landblock_file_name(std::uint16_t id) { return landblock_name(id).append(kSuffix); }

std::optional<std::uint16_t> landblock_of_file_name(std::string_view name) {
  // Length 20, six characters for "0x" and the digits plus 14 for the suffix, is checked first, so
  // the digits sit at positions 2 to 5.
  if (name.size() != 6 + kSuffix.size() || !name.starts_with("0x") || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  unsigned id = 0;
  // Only upper-case digits parse, so "0x0a01.scenery.jsonl" is rejected. "0x0A01" gives 10*256 + 1
  // = 2561.
  for (const char c : name.substr(2, 4)) {
    const int digit = upper_hex_digit(c);
    if (digit < 0) return std::nullopt;
    id = id * 16 + static_cast<unsigned>(digit);
  }
  // Four digits cap the id at 0xFFFF, so the cast cannot lose bits.
  return static_cast<std::uint16_t>(id);
}

std::expected<void, error_chain::ErrorChain> write_landblock_file(const OutputFiles& directory,
                                                                  const LandblockLines& lines) {
  return directory.write(landblock_file_name(lines.id), lines.text);
}

}  // namespace ostrevane::landblock_files
