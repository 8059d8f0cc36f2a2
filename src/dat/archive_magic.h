// The header magic numbers of the archives this project knows. Opening never checks the magic
// (any value is read as stored); the tools that look inside an archive warn when it is none of
// these, since a file of another kind opens too and shows only nonsense.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace ostrevane::dat {

struct KnownMagic {
  std::uint32_t magic;
  std::string_view written_by;
};

// "OSTV": the archives of the project's own writer, the demo world's among them.
inline constexpr std::uint32_t kOwnArchiveMagic = 0x5654534F;

inline constexpr std::array<KnownMagic, 1> kKnownMagics{{
    {kOwnArchiveMagic, "the project's archive writer"},
}};

inline bool is_known_magic(std::uint32_t magic) {
  return std::ranges::any_of(kKnownMagics,
                             [magic](const KnownMagic& known) { return known.magic == magic; });
}

}  // namespace ostrevane::dat
