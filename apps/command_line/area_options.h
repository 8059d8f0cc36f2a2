// The options of the commands that take an area, and how many threads to use: --area FIRST:LAST
// (read after parsing, so that a usage error can say what is wrong with the text) and --jobs N.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>

#include "area/area.h"
#include "command_line/command_line.h"

namespace ostrevane::command_line {

// --area FIRST:LAST, stored as given until read_area.
inline CLI::Option* add_area_option(CLI::App& command, std::optional<std::string>& text) {
  return command.add_option("--area", text,
                            "Rectangle of landblocks FIRST:LAST, e.g. 0xA3AE:0xAFBA (default: the "
                            "13x13 ring around 0xA9B4)");
}

// The rectangle `text` names, into `rectangle` (nothing given: left as it is). On a usage error,
// "--area: " and what is wrong is reported, and the exit status to end with is returned.
[[nodiscard]] inline std::optional<int> read_area(const CLI::App& app,
                                                  const std::optional<std::string>& text,
                                                  std::optional<area::Rectangle>& rectangle) {
  if (!text) return std::nullopt;
  auto parsed = area::parse_area(*text);
  if (!parsed) return usage_error(app, "--area: " + parsed.error());
  rectangle = *parsed;
  return std::nullopt;
}

// --jobs N and -j N: 1 to 1024 worker threads.
inline void add_jobs_option(CLI::App& command, std::size_t& jobs, const std::string& help) {
  command.add_option("--jobs,-j", jobs, help)->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
}

}  // namespace ostrevane::command_line
