// Lengths written into a record as counts of a fixed width. A list or string too long for its
// count cannot be encoded: that is a fault of the caller that built the record, reported by
// std::length_error rather than written as a count that no longer matches the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace ostrevane::write {

// The largest count the packed form of read_compressed_u32 holds: 2^30 - 1.
inline constexpr std::uint32_t kMaxPackedCount = 0x3FFFFFFF;

// `length` as a Count, when it is at most `most`.
template <class Count>
Count checked_count(std::size_t length, std::string_view what,
                    Count most = std::numeric_limits<Count>::max()) {
  if (std::cmp_greater(length, most)) {
    throw std::length_error(std::string(what) + ": " + std::to_string(length) +
                            " does not fit its count");
  }
  return static_cast<Count>(length);
}

}  // namespace ostrevane::write
