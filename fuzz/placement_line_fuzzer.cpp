// The reading of placement lines over any bytes:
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

#include "diff/decimal.h"
#include "fuzz/allocation_bound.h"
#include "landblock_files/placement_line.h"
#include "landblock_files/placement_line_view.h"

namespace {

namespace diff = ostrevane::diff;
namespace landblock_files = ostrevane::landblock_files;
using landblock_files::MemberKind;
using landblock_files::PlacementLineView;

std::string rejoin(const PlacementLineView& view) {
  std::string line = "{";
  for (const landblock_files::MemberText& member : landblock_files::members(view)) {
    if (line.size() > 1) line += ",";
    line.append("\"").append(member.key).append("\":");
    const bool quoted = member.kind == MemberKind::kId;
    if (quoted) line += "\"";
    line.append(member.text);
    if (quoted) line += "\"";
  }
  return line + "}";
}

std::string negated(const std::string& value) {
  if (value.find_first_not_of("0.") == std::string::npos) return value;
  return value.starts_with('-') ? value.substr(1) : "-" + value;
}

// Parses the line; on success checks the exact form, on failure where it points.
std::optional<PlacementLineView> read(std::string_view line) {
  auto view = landblock_files::parse_placement_line(line);
  if (!view) {
    if (view.error().column == 0 || view.error().column > line.size() + 1) std::abort();
    return std::nullopt;
  }
  if (rejoin(*view) != line) std::abort();
  // The typed members agree with their texts.
  if (view->obj_id.value != std::stoul(std::string(view->obj_id.text), nullptr, 16)) std::abort();
  if (view->source_obj_idx.value != std::stoul(std::string(view->source_obj_idx.text))) {
    std::abort();
  }
  return *view;
}

void compare(const PlacementLineView& a, const PlacementLineView& b) {
  const auto members_a = landblock_files::members(a);
  const auto members_b = landblock_files::members(b);
  for (std::size_t i = 0; i < members_a.size(); ++i) {
    const std::string_view x = members_a[i].text;
    const std::string_view y = members_b[i].text;
    if (members_a[i].kind == MemberKind::kId || !landblock_files::LineFloat{x}.is_finite() ||
        !landblock_files::LineFloat{y}.is_finite()) {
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
  const std::string line = ostrevane::landblock_files::placement_line(p);
  if (line.size() > ostrevane::landblock_files::kMaxPlacementLineLength) std::abort();
  const auto view = landblock_files::parse_placement_line(line);
  if (!view) std::abort();
  const auto members = landblock_files::members(*view);
  const float floats[] = {p.x, p.y, p.z, p.qw, p.qx, p.qy, p.qz, p.scale};
  for (std::size_t i = 0; i < 8; ++i) {
    std::string text;
    landblock_files::append_line_float(text, floats[i]);
    if (members[i + 1].text != text) std::abort();
  }
  if (view->obj_id.value != p.obj_id || view->source_cell_x.value != p.source_cell_x ||
      view->source_cell_y.value != p.source_cell_y ||
      view->source_obj_idx.value != p.source_obj_idx) {
    std::abort();
  }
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
