#include "landblock_files/placement_line.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace ostrevane::landblock_files {

namespace {

constexpr std::uint64_t kMillion = 1000000;

// No float of either form is longer: a sign, 39 integer digits, the point and six decimals.
constexpr std::size_t kMaxLineFloatLength = 47;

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

// Two decimal digits for each value below 100.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `value`, written to end just before `end`: where they start.
char* digits_ending_at(char* end, std::uint64_t value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The number of decimal digits of `value`.
int decimal_length(std::uint64_t value) {
  int length = 1;
  for (; value >= 100; value /= 100) length += 2;
  return value >= 10 ? length + 1 : length;
}

// Copies `text` to `out`: where the copy ends.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Writes `value` as the lines do at `out`, in at most kMaxLineFloatLength characters: where it
// ends.
char* put_line_float(char* out, float value) {
  if (std::isnan(value)) return put(out, "NaN");
  if (std::isinf(value)) return put(out, value < 0 ? "-inf" : "inf");
  if (value == 0.0f) value = 0.0f;  // negative zero is written as zero
  // Fixed notation of the exact value widened to double, the digits of printf's "%.6f": from
  // the exact millionths where they fit, which is every value of a landblock and far beyond.
  if (const auto n = millionths(std::fabs(value))) {
    if (std::signbit(value)) *out++ = '-';
    const std::uint64_t whole = *n / kMillion;
    out += decimal_length(whole);
    digits_ending_at(out, whole);
    *out++ = '.';
    const auto fraction = static_cast<std::uint32_t>(*n % kMillion);
    std::memcpy(out, kDigitPairs + 2 * (fraction / 10000), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (fraction / 100 % 100), 2);
    std::memcpy(out + 4, kDigitPairs + 2 * (fraction % 100), 2);
    return out + 6;
  }
  return std::to_chars(out, out + kMaxLineFloatLength, static_cast<double>(value),
                       std::chars_format::fixed, 6)
      .ptr;
}

// Shortest round trip: at most 15 characters ("-1.17549435e-38").
char* put_exact_line_float(char* out, float value) {
  if (!std::isfinite(value)) return put_line_float(out, value);
  return std::to_chars(out, out + kMaxLineFloatLength, value).ptr;
}

char* put_unsigned(char* out, std::uint32_t value) {
  out += decimal_length(value);
  digits_ending_at(out, value);
  return out;
}

// Appends what `write` puts into at most `most` characters.
template <class Write>
void append_written(std::string& out, std::size_t most, Write write) {
  out.resize_and_overwrite(out.size() + most, [size = out.size(), &write](char* text, std::size_t) {
    return static_cast<std::size_t>(write(text + size) - text);
  });
}

}  // namespace

void append_line_float(std::string& out, float value) {
  append_written(out, kMaxLineFloatLength, [value](char* at) { return put_line_float(at, value); });
}

void append_exact_line_float(std::string& out, float value) {
  append_written(out, kMaxLineFloatLength,
                 [value](char* at) { return put_exact_line_float(at, value); });
}

std::string_view float_form_name(FloatForm form) {
  return form == FloatForm::kExact ? "exact" : "six";
}

std::string placement_line(const scenery::Placement& placement, FloatForm form) {
  std::string line;
  append_placement_line(line, placement, form);
  return line;
}

void append_placement_line(std::string& line, const scenery::Placement& p, FloatForm form) {
  append_written(line, kMaxPlacementLineLength, [&p, form](char* out) {
    // The id as exactly eight upper-case hexadecimal digits.
    out = put(out, "{\"obj_id\":\"0x");
    for (int i = 0; i < 8; ++i) *out++ = "0123456789ABCDEF"[(p.obj_id >> (28 - 4 * i)) & 0xF];
    const auto member = [&out, form](std::string_view key, float value) {
      out = put(out, key);
      out =
          form == FloatForm::kExact ? put_exact_line_float(out, value) : put_line_float(out, value);
    };
    member("\",\"x\":", p.x);
    member(",\"y\":", p.y);
    member(",\"z\":", p.z);
    member(",\"qw\":", p.qw);
    member(",\"qx\":", p.qx);
    member(",\"qy\":", p.qy);
    member(",\"qz\":", p.qz);
    member(",\"scale\":", p.scale);
    out = put(out, ",\"source_cell_x\":");
    out = put_unsigned(out, p.source_cell_x);
    out = put(out, ",\"source_cell_y\":");
    out = put_unsigned(out, p.source_cell_y);
    out = put(out, ",\"source_obj_idx\":");
    out = put_unsigned(out, p.source_obj_idx);
    *out++ = '}';
    return out;
  });
}

}  // namespace ostrevane::landblock_files
