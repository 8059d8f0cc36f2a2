// What an archive holds, told by the kinds of record its ids imply, and the checks that the two
// archives of a bake are the ones they were given as: the usual mistake is the portal archive
// given as the cell archive (or the reverse), or a file that is no archive at all, and either
// must fail with an error naming the file and what it holds, not bake nothing and succeed.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "dat/dat_database.h"
#include "error_chain/error_chain.h"

namespace ostrevane::bake {

// "it holds no records", or "it holds N records: A region, B scene, ..., C of no known kind":
// the count of each kind of record that has any, in a fixed order, with "record"/"records" as
// the count asks.
std::string describe_contents(const dat::DatDatabase& archive);

// Succeeds when `cell` holds a terrain record (file 0xXXYYFFFF) for at least one landblock of
// `ids`. Otherwise fails naming the archive at `cell_path` and saying what it holds instead: its
// terrain records elsewhere, or, holding none, its records by kind, asking whether it is the
// portal archive when it holds records only a portal archive has.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> check_cell_archive(
    const dat::DatDatabase& cell, std::string_view cell_path, std::span<const std::uint16_t> ids);

}  // namespace ostrevane::bake
