#include "landblock_files/placement_line.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrevane::landblock_files {

namespace {

constexpr std::uint64_t kMillion = 1000000;

// The value in millionths, rounded to nearest with ties to even, when it fits in 64 bits: the
// float is m · 2^e with m below 2^24, so m · 10^6 is below 2^44 and the rounding of its shift
// is exact. Nothing for larger values.
std::optional<std::uint64_t> millionths(float magnitude) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = bits >> 23;
  const std::uint64_t m = biased == 0 ? bits & 0x7FFFFF : (bits & 0x7FFFFF) | 0x800000;
  const int e = (biased == 0 ? 1 : static_cast<int>(biased)) - 150;
  const std::uint64_t scaled = m * kMillion;
  if (e >= 0) {
    if (e > 19) return std::nullopt;  // 2^44 · 2^19 would not fit
    return scaled << e;
  }
  const int shift = -e;
  if (shift >= 64) return 0;  // below 2^44 / 2^64: under half a millionth
  const std::uint64_t whole = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return whole + (rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0);
}

}  // namespace

void append_line_float(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  if (value == 0.0f) value = 0.0f;  // negative zero is written as zero
  // Fixed notation of the exact value widened to double, the digits of printf's "%.6f": from
  // the exact millionths where they fit, which is every value of a landblock and far beyond.
  if (const auto n = millionths(std::fabs(value))) {
    char text[32];
    char* end = text + sizeof text;
    char* p = end;
    std::uint64_t fraction = *n % kMillion;
    for (int i = 0; i < 6; ++i, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
    *--p = '.';
    std::uint64_t whole = *n / kMillion;
    do {
      *--p = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    if (std::signbit(value)) *--p = '-';
    out.append(p, end);
    return;
  }
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                    std::chars_format::fixed, 6);
  out.append(digits, result.ptr);
}

void append_exact_line_float(std::string& out, float value) {
  if (!std::isfinite(value)) {
    append_line_float(out, value);
    return;
  }
  // Shortest round trip: at most 15 characters ("-1.17549435e-38").
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

std::string_view float_form_name(FloatForm form) {
  return form == FloatForm::kExact ? "exact" : "six";
}

namespace {

void append_unsigned(std::string& out, std::uint32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

std::string placement_line(const scenery::Placement& placement, FloatForm form) {
  std::string line;
  append_placement_line(line, placement, form);
  return line;
}

void append_placement_line(std::string& line, const scenery::Placement& p, FloatForm form) {
  // The id as exactly eight upper-case hexadecimal digits.
  char id[8];
  for (int i = 0; i < 8; ++i) id[i] = "0123456789ABCDEF"[(p.obj_id >> (28 - 4 * i)) & 0xF];
  line.append("{\"obj_id\":\"0x").append(id, sizeof id).append("\"");
  const auto member = [&line, form](std::string_view key, float value) {
    line.append(",\"").append(key).append("\":");
    if (form == FloatForm::kExact) {
      append_exact_line_float(line, value);
    } else {
      append_line_float(line, value);
    }
  };
  member("x", p.x);
  member("y", p.y);
  member("z", p.z);
  member("qw", p.qw);
  member("qx", p.qx);
  member("qy", p.qy);
  member("qz", p.qz);
  member("scale", p.scale);
  line.append(",\"source_cell_x\":");
  append_unsigned(line, p.source_cell_x);
  line.append(",\"source_cell_y\":");
  append_unsigned(line, p.source_cell_y);
  line.append(",\"source_obj_idx\":");
  append_unsigned(line, p.source_obj_idx);
  line.push_back('}');
}

}  // namespace ostrevane::landblock_files
