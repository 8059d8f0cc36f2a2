// Where the tools look for the two archives: for each archive the environment's choice, then the
// project data directory, then the shared base-data directory; the first path that exists is
// chosen. The locations and the environment arrive as values from each tool's main, which alone
// reads the process environment (OSTREVANE_PORTAL_DAT and OSTREVANE_CELL_DAT).
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "error_chain/error_chain.h"

namespace ostrevane::bake {

inline constexpr std::string_view kPortalFileName = "client_portal.dat";
inline constexpr std::string_view kCellFileName = "client_cell_1.dat";

// Site-specific directories, chosen when a tool is built (the second one found beside the
// executable at run time, shared_data_dir_beside). A location left empty is no candidate.
struct Locations {
  std::string project_data_dir;  // first built-in archive location; the demo world goes here
  std::string shared_data_dir;   // second built-in archive location
};

// The shared base-data directory of an installed tool whose executable is at `executable`: the
// path `from_executable` (relative, "../share/ostrevane") taken from the executable's directory,
// its "." and ".." components resolved lexically, so that a tree moved elsewhere finds its own
// data ("/opt/o/bin/tool" gives "/opt/o/share/ostrevane"). `fixed` instead when
// `from_executable` is empty (a directory fixed at build time), when the executable's path is
// unknown or has no directory, or when ".." would climb above its root.
std::string shared_data_dir_beside(const std::optional<std::string>& executable,
                                   std::string_view from_executable, std::string_view fixed);

// The environment's choices as raw bytes; an unset variable is nothing, a set but empty one is
// an empty string.
struct Environment {
  std::optional<std::string> portal_dat;  // OSTREVANE_PORTAL_DAT
  std::optional<std::string> cell_dat;    // OSTREVANE_CELL_DAT
};

// An archive's candidate paths in search order, as raw bytes; an unset variable gives none.
struct Candidates {
  std::string_view file_name;
  std::array<std::optional<std::string>, 3> paths;
};

// The variable's value (a set but empty value is a candidate that never exists), then the two
// built-in paths ending in `file_name` (none for an empty location).
Candidates archive_candidates(const std::optional<std::string>& variable,
                              std::string_view file_name, const Locations& locations);

// The first candidate for which a file-system metadata query succeeds (a directory qualifies),
// or the error "{file_name} not found in any candidate location".
[[nodiscard]] std::expected<std::string, error_chain::ErrorChain> locate(
    const Candidates& candidates);

// The archive to open: `given` when a path was given; otherwise the value of the variable named
// `variable_name` when it is set, which must then exist (the error names the variable and the
// path: "OSTREVANE_CELL_DAT names /x.dat, which does not exist"; an empty value is "set but
// empty"); otherwise the first existing built-in location, as locate finds it. Unlike locate, a
// set variable is never passed over for a built-in location: a typo in it must not silently
// select another world.
[[nodiscard]] std::expected<std::string, error_chain::ErrorChain> choose_archive(
    const std::optional<std::string>& given, const std::optional<std::string>& variable,
    std::string_view variable_name, std::string_view file_name, const Locations& locations);

}  // namespace ostrevane::bake
