#include "diff/float_distance.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace ostrevane::diff {

namespace {

// The binary32 values in order as integers: +0 is 0, the positive values rise from 1, -0 is -1
// and the negative values fall from -2.
std::int64_t ordinal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto magnitude = static_cast<std::int64_t>(bits & 0x7FFFFFFFu);
  return (bits & 0x80000000u) != 0 ? -magnitude - 1 : magnitude;
}

}  // namespace

std::optional<float> read_binary32(std::string_view text) {
  if (text.empty() || text.starts_with('+')) return std::nullopt;
  // Only digits, a sign, a point and an exponent: from_chars would take "inf" and "nan" too.
  if (text.find_first_not_of("0123456789-.eE+") != std::string_view::npos) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::uint64_t ulps_between(float a, float b) {
  const std::int64_t from = ordinal(a);
  const std::int64_t to = ordinal(b);
  return static_cast<std::uint64_t>(from < to ? to - from : from - to);
}

std::optional<std::uint64_t> ulps_between(std::string_view a, std::string_view b) {
  const std::optional<float> value_a = read_binary32(a);
  const std::optional<float> value_b = read_binary32(b);
  if (!value_a || !value_b) return std::nullopt;
  return ulps_between(*value_a, *value_b);
}

}  // namespace ostrevane::diff
