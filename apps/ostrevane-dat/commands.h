// The subcommands of ostrevane-dat, each over one archive. Each returns its failure as a
// ErrorChain whose outermost message names the archive's path; only main prints it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "error_chain/error_chain.h"
#include "inspect/json_writer.h"
#include "inspect/record_kind.h"

namespace ostrevane::dat_tool {

// The header's fields and the number of entries, one "name: value" line each.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_info(const std::string& archive);

// One line per entry, sorted by id: ID STORED_SIZE compressed|stored SIZE OFFSET. SIZE is the
// length of the file's bytes: the stored size, or for a compressed entry the length its data
// declare (the first 4 stored bytes, one small read each), "-" when they cannot be read.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_list(const std::string& archive);

// The file's bytes, decompressed, to standard output.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_get(const std::string& archive,
                                                                   std::uint32_t id);

struct ShowOptions {
  std::string archive;
  std::uint32_t id = 0;
  std::optional<inspect::RecordKind> as;  // nothing: the kind the id implies
  inspect::JsonLayout layout = inspect::JsonLayout::kIndented;
};

// The record as JSON on standard output. An id that implies no kind fails before the archive
// is opened, with a message that lists the kinds and points to get.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_show(const ShowOptions& options);

}  // namespace ostrevane::dat_tool
