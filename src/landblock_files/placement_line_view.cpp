/*
 * Checks that a placement line has the exact form a bake writes, and records a view of each of its
 * twelve members' text, plus the value of the id and of the unsigned members. parse_placement_line
 * walks kMemberForms in order with a LineCursor. It requires each key in turn, then hands the
 * value to take_id, take_float or take_unsigned according to its kind. Each taker either moves
 * past a well-formed value or puts the cursor back where it began, so the cursor's position at a
 * failure is the column reported. members reads the filled view back through the same key table
 * and member-pointer arrays.
 */
#include "landblock_files/placement_line_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "landblock_files/placement_line.h"

namespace ostrevane::landblock_files {

namespace {

// The most integer digits a float's fixed notation has: 3.4e38 has 39.
constexpr std::size_t kMaxFloatIntegerDigits = 39;
// A six-decimal float's fraction must have exactly this many digits; when it does not, the exact
// form is tried instead.
constexpr std::size_t kFloatDecimals = 6;
// 4294967295 has ten digits; from_chars still rejects the ten-digit values above it.
constexpr std::size_t kMaxUnsignedDigits = 10;
// The longest shortest decimal of a binary32: "-1.1754942e-38".
constexpr std::size_t kMaxShortestFloatLength = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Lower-case hexadecimal fails, because the id is written in upper case only.
bool is_upper_hex(char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }

// A cursor over the line that knows which 1-based byte it is at.
class LineCursor {
 public:
  explicit LineCursor(std::string_view line) : line_(line) {}

  // Moves only on a full match. A mismatch leaves the position unchanged, so another alternative
  // can be tried next.
  bool take(std::string_view expected) {
    if (!rest().starts_with(expected)) return false;
    position_ += expected.size();
    return true;
  }
  // The run of digits at the cursor, taken.
  std::string_view take_digits() {
    const std::size_t start = position_;
    while (position_ < line_.size() && is_digit(line_[position_])) ++position_;
    return line_.substr(start, position_ - start);
  }
  std::string_view rest() const { return line_.substr(position_); }
  std::size_t position() const { return position_; }
  std::string_view since(std::size_t start) const { return line_.substr(start, position_ - start); }
  // Lets a taker rewind after a partial match, and lets parse_placement_line place the error
  // column at the length limit.
  void reset(std::size_t position) { position_ = position; }

 private:
  std::string_view line_;
  std::size_t position_ = 0;
};

// The members in line order: key and kind.
struct MemberForm {
  std::string_view key;
  MemberKind kind;
};
// The float entries must stay at indexes 1 to 8 and the unsigned ones at 9 to 11, because
// parse_placement_line and members index kFloatMembers by i - 1 and kUnsignedMembers by i - 9.
constexpr std::array<MemberForm, kPlacementMembers> kMemberForms = {{
    {"obj_id", MemberKind::kId},
    {"x", MemberKind::kFloat},
    {"y", MemberKind::kFloat},
    {"z", MemberKind::kFloat},
    {"qw", MemberKind::kFloat},
    {"qx", MemberKind::kFloat},
    {"qy", MemberKind::kFloat},
    {"qz", MemberKind::kFloat},
    {"scale", MemberKind::kFloat},
    {"source_cell_x", MemberKind::kUnsigned},
    {"source_cell_y", MemberKind::kUnsigned},
    {"source_obj_idx", MemberKind::kUnsigned},
}};

// The view's float members in line order, from x to scale.
constexpr std::array<LineFloat PlacementLineView::*, 8> kFloatMembers = {
    &PlacementLineView::x,  &PlacementLineView::y,    &PlacementLineView::z,
    &PlacementLineView::qw, &PlacementLineView::qx,   &PlacementLineView::qy,
    &PlacementLineView::qz, &PlacementLineView::scale};

// The view's unsigned members in line order.
constexpr std::array<LineUnsigned PlacementLineView::*, 3> kUnsignedMembers = {
    &PlacementLineView::source_cell_x, &PlacementLineView::source_cell_y,
    &PlacementLineView::source_obj_idx};

// Only called on the eight digits take_id has checked as upper-case hexadecimal, which always fit
// 32 bits; the from_chars result is not looked at.
std::uint32_t hex_value(std::string_view digits) {
  std::uint32_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return value;
}

// Takes the quote, 0x, exactly eight upper-case hex digits and the closing quote. A ninth digit
// fails because the closing quote is not found. Any failure puts the cursor back at the opening
// quote.
bool take_id(LineCursor& cursor) {
  const std::size_t start = cursor.position();
  if (!cursor.take("\"0x")) return false;
  const std::string_view digits = cursor.rest().substr(0, 8);
  if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), is_upper_hex)) {
    cursor.reset(start);
    return false;
  }
  cursor.reset(cursor.position() + 8);
  if (!cursor.take("\"")) {
    cursor.reset(start);
    return false;
  }
  return true;
}

// Whether `text` is the shortest decimal that reads back to a finite binary32, as a bake that
// writes exact floats writes it (std::to_chars without a format: fixed or exponent form,
// whichever is shorter): it reads as a float, and that float so written gives the same text.
bool is_shortest_binary32(std::string_view text) {
  // A round trip rejects every spelling that is not the shortest. For example, "1.0" reads as a
  // float but prints as "1", so it fails. A leading '+' or an out-of-range value makes from_chars
  // report an error.
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return false;
  }
  // Far more room than any binary32's shortest text needs, so to_chars cannot run out of space.
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string_view(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data())) ==
         text;
}

bool take_float(LineCursor& cursor) {
  const std::size_t start = cursor.position();
  if (cursor.take("NaN") || cursor.take("inf") || cursor.take("-inf")) return true;
  // Takes at most one minus sign, so "--1.000000" fails both the six-decimal form and the exact
  // form.
  cursor.take("-");
  const std::string_view integer = cursor.take_digits();
  // A single 0 is allowed as the whole part but a leading zero is not: "0.500000" passes,
  // "00.500000" does not.
  const bool integer_ok = !integer.empty() && integer.size() <= kMaxFloatIntegerDigits &&
                          (integer.size() == 1 || integer.front() != '0');
  // The character after the six decimals must not continue a number. This keeps "1.0000001" from
  // passing as a six-decimal float followed by a stray digit; such text falls through to the
  // exact-form check as one whole run.
  if (integer_ok && cursor.take(".") && cursor.take_digits().size() == kFloatDecimals &&
      cursor.rest().find_first_of("0123456789.eE+-") != 0) {
    return true;
  }
  // The exact form: the shortest decimal of the binary32.
  cursor.reset(start);
  const std::string_view rest = cursor.rest();
  // The candidate is the whole run of number characters, for example "1e-07" from 1e-07,"y". A run
  // longer than kMaxShortestFloatLength is refused before any parse. Negative zero passes here as
  // "-0".
  const std::string_view number = rest.substr(0, rest.find_first_not_of("0123456789.eE+-"));
  if (!number.empty() && number.size() <= kMaxShortestFloatLength && is_shortest_binary32(number)) {
    cursor.reset(start + number.size());
    return true;
  }
  cursor.reset(start);
  return false;
}

// Ten digits are let through so that from_chars decides the top of the range: "4294967295" passes,
// while "4294967296" fails as out of range and the cursor goes back to the member's start.
bool take_unsigned(LineCursor& cursor, std::uint32_t& value) {
  const std::size_t start = cursor.position();
  const std::string_view digits = cursor.take_digits();
  const bool ok =
      !digits.empty() && digits.size() <= kMaxUnsignedDigits &&
      (digits.size() == 1 || digits.front() != '0') &&
      std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
  if (!ok) cursor.reset(start);
  return ok;
}

std::string quoted_key(std::string_view key) {
  std::string quoted(1, '"');
  quoted.append(key).push_back('"');
  return quoted;
}

}  // namespace

// Any text other than the three non-finite spellings counts as finite, since the parser lets only
// numbers through besides them.
bool LineFloat::is_finite() const noexcept {
  return text != "NaN" && text != "inf" && text != "-inf";
}

double LineFloat::value() const noexcept {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  // Starting from NaN means that text from_chars cannot read gives NaN. A six-decimal text reads
  // to the double nearest its decimal digits, not to the float it was written from.
  double number = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

std::array<MemberText, kPlacementMembers> members(const PlacementLineView& view) {
  // Slot 0 holds the id, slots 1 to 8 the floats and slots 9 to 11 the unsigned members, each with
  // its key from kMemberForms.
  std::array<MemberText, kPlacementMembers> result;
  result[0] = {kMemberForms[0].key, MemberKind::kId, view.obj_id.text};
  for (std::size_t i = 0; i < kFloatMembers.size(); ++i) {
    result[1 + i] = {kMemberForms[1 + i].key, MemberKind::kFloat, (view.*kFloatMembers[i]).text};
  }
  for (std::size_t i = 0; i < kUnsignedMembers.size(); ++i) {
    result[9 + i] = {kMemberForms[9 + i].key, MemberKind::kUnsigned,
                     (view.*kUnsignedMembers[i]).text};
  }
  return result;
}

std::expected<PlacementLineView, LineError> parse_placement_line(std::string_view line) {
  LineCursor cursor(line);
  // Columns are 1-based, so a failure at cursor position 0 is reported as column 1.
  const auto fail = [&cursor](std::string message) {
    return std::unexpected(LineError{cursor.position() + 1, std::move(message)});
  };
  // This check comes before any member is scanned, and it reports the first byte past the limit.
  if (line.size() > kMaxPlacementLineLength) {
    cursor.reset(kMaxPlacementLineLength);
    return fail("longer than any placement line (" + std::to_string(kMaxPlacementLineLength) +
                " bytes)");
  }
  if (!cursor.take("{")) return fail("expected '{'");
  PlacementLineView view;
  for (std::size_t i = 0; i < kPlacementMembers; ++i) {
    const std::string_view key = kMemberForms[i].key;
    if (i > 0 && !cursor.take(",")) return fail("expected ',' before member " + quoted_key(key));
    // The key is matched with its quotes and colon together, so "x" cannot match the start of a
    // longer key.
    if (!cursor.take(quoted_key(key) + ":")) return fail("expected member " + quoted_key(key));
    const std::size_t start = cursor.position();
    switch (kMemberForms[i].kind) {
      case MemberKind::kId:
        if (!take_id(cursor)) {
          return fail("member \"obj_id\" is not \"0x\" and eight upper-case hexadecimal digits");
        }
        // start sits on the opening quote. since(start + 1) drops that quote and remove_suffix
        // drops the closing one, which leaves "0x" and the digits; substr(2) then gives hex_value
        // just the eight digits.
        view.obj_id.text = cursor.since(start + 1);
        view.obj_id.text.remove_suffix(1);
        view.obj_id.value = hex_value(view.obj_id.text.substr(2));
        break;
      case MemberKind::kFloat:
        if (!take_float(cursor)) {
          return fail("member " + quoted_key(key) +
                      " is not a number with six decimals or the shortest decimal of a binary32, "
                      "NaN, inf or -inf");
        }
        (view.*kFloatMembers[i - 1]).text = cursor.since(start);
        break;
      case MemberKind::kUnsigned: {
        // i - 9 maps member indexes 9 to 11 onto the three unsigned members.
        LineUnsigned& member = view.*kUnsignedMembers[i - 9];
        if (!take_unsigned(cursor, member.value)) {
          return fail("member " + quoted_key(key) + " is not an unsigned 32-bit integer");
        }
        member.text = cursor.since(start);
        break;
      }
    }
  }
  if (!cursor.take("}")) return fail("expected '}' after the last member");
  // A line feed or space after '}' fails here, so callers must strip line feeds first, as
  // split_lines does.
  if (!cursor.rest().empty()) return fail("text after the closing '}'");
  return view;
}

}  // namespace ostrevane::landblock_files
