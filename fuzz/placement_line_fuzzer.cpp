// The diff's reading of placement lines over any bytes:
// - the input's first line, when it parses, is exactly the line its members make again (the
//   form is exact), and a failure points inside the line;
// - two lines that parse give exact member differences: b − a is the negation of a − b, and a
//   value minus itself is zero;
// - the first 48 bytes taken as a placement: the writer's line for it parses, holds the writer's
//   texts, and is no longer than kMaxPlacementLineLength.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "bake/placement_line.h"
#include "diff/decimal.h"
#include "diff/placement_fields.h"
#include "fuzz/allocation_bound.h"

namespace {

namespace diff = ostrevane::diff;

std::string rejoin(const diff::PlacementFields& fields) {
  std::string line = "{";
  for (std::size_t i = 0; i < diff::kPlacementMembers; ++i) {
    if (i > 0) line += ",";
    line.append("\"").append(diff::kPlacementMemberKeys[i]).append("\":");
    const bool quoted = diff::placement_member_kind(i) == diff::MemberKind::kId;
    if (quoted) line += "\"";
    line.append(fields.values[i]);
    if (quoted) line += "\"";
  }
  return line + "}";
}

std::string negated(const std::string& value) {
  if (value.find_first_not_of("0.") == std::string::npos) return value;
  return value.starts_with('-') ? value.substr(1) : "-" + value;
}

// Parses the line; on success checks the exact form, on failure where it points.
std::optional<diff::PlacementFields> read(std::string_view line) {
  auto fields = diff::parse_placement_line(line);
  if (!fields) {
    if (fields.error().column == 0 || fields.error().column > line.size() + 1) std::abort();
    return std::nullopt;
  }
  if (rejoin(*fields) != line) std::abort();
  return *fields;
}

void compare(const diff::PlacementFields& a, const diff::PlacementFields& b) {
  for (std::size_t i = 0; i < diff::kPlacementMembers; ++i) {
    const std::string_view x = a.values[i];
    const std::string_view y = b.values[i];
    if (diff::placement_member_kind(i) == diff::MemberKind::kId || !diff::is_finite_number(x) ||
        !diff::is_finite_number(y)) {
      continue;
    }
    const std::string forward = diff::decimal_difference(x, y);
    if (forward.empty() || negated(forward) != diff::decimal_difference(y, x)) std::abort();
    if (diff::decimal_difference(x, x).find_first_not_of("0.") != std::string::npos) std::abort();
  }
}

void write_and_read(const std::uint8_t* data) {
  ostrevane::scenery::Placement p;
  static_assert(sizeof p == 48);
  std::memcpy(&p, data, sizeof p);
  const std::string line = ostrevane::bake::placement_line(p);
  if (line.size() > ostrevane::bake::kMaxPlacementLineLength) std::abort();
  const auto fields = diff::parse_placement_line(line);
  if (!fields) std::abort();
  const float floats[] = {p.x, p.y, p.z, p.qw, p.qx, p.qy, p.qz, p.scale};
  for (std::size_t i = 0; i < 8; ++i) {
    std::string text;
    ostrevane::bake::append_json_float(text, floats[i]);
    if (fields->values[i + 1] != text) std::abort();
  }
  if (fields->values[11] != std::to_string(p.source_obj_idx)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ostrevane::fuzz::AllocationBound bound(size);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const auto first = read(input.substr(0, end));
  if (end != std::string_view::npos) {
    const auto second = read(input.substr(end + 1));
    if (first && second) compare(*first, *second);
  }
  if (size >= 48) write_and_read(data);
  return 0;
}
