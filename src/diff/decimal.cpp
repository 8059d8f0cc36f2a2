#include "diff/decimal.h"

#include <algorithm>
#include <optional>

namespace ostrevane::diff {

namespace {

// A decimal as a sign and the digits of its magnitude, `decimals` of them after the point.
struct Decimal {
  bool negative = false;
  std::string digits;
  std::size_t decimals = 0;
};

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Decimal> parse(std::string_view text) {
  Decimal d;
  if (text.starts_with('-')) {
    d.negative = true;
    text.remove_prefix(1);
  }
  // An exponent moves the point: e±digits, at most what a binary32 needs and some.
  int exponent = 0;
  if (const std::size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view power = text.substr(e + 1);
    text = text.substr(0, e);
    const bool down = power.starts_with('-');
    if (down || power.starts_with('+')) power.remove_prefix(1);
    if (!all_digits(power) || power.size() > 3) return std::nullopt;
    for (const char c : power) exponent = exponent * 10 + (c - '0');
    if (exponent > 400) return std::nullopt;
    if (down) exponent = -exponent;
  }
  const std::size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (!all_digits(integer) || (point != std::string_view::npos && !all_digits(fraction))) {
    return std::nullopt;
  }
  d.digits.assign(integer).append(fraction);
  d.decimals = fraction.size();
  if (exponent < 0) {
    d.decimals += static_cast<std::size_t>(-exponent);
  } else if (static_cast<std::size_t>(exponent) <= d.decimals) {
    d.decimals -= static_cast<std::size_t>(exponent);
  } else {
    d.digits.append(static_cast<std::size_t>(exponent) - d.decimals, '0');
    d.decimals = 0;
  }
  return d;
}

// Pads both to the same number of decimals and of digits.
void align(Decimal& a, Decimal& b) {
  const std::size_t decimals = std::max(a.decimals, b.decimals);
  for (Decimal* d : {&a, &b}) {
    d->digits.append(decimals - d->decimals, '0');
    d->decimals = decimals;
  }
  const std::size_t width = std::max(a.digits.size(), b.digits.size());
  for (Decimal* d : {&a, &b}) d->digits.insert(0, width - d->digits.size(), '0');
}

// Magnitudes of equal width, digit by digit from the right.
std::string add(const std::string& a, const std::string& b) {
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const int digit = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i + 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

// a − b for magnitudes of equal width with a >= b.
std::string subtract(const std::string& a, const std::string& b) {
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    int digit = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = digit < 0;
    if (borrow) digit += 10;
    difference[i] = static_cast<char>('0' + digit);
  }
  return difference;
}

std::string format(bool negative, std::string digits, std::size_t decimals) {
  // At least one integer digit; no leading zeros before it.
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  const std::size_t integer_digits = digits.size() - decimals;
  const std::size_t first = std::min(digits.find_first_not_of('0'), integer_digits - 1);
  digits.erase(0, first);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
  if (negative && !zero) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace

std::string decimal_difference(std::string_view a_text, std::string_view b_text) {
  std::optional<Decimal> a = parse(a_text);
  std::optional<Decimal> b = parse(b_text);
  if (!a || !b) return {};
  align(*a, *b);
  // b − a = b + (−a)
  const bool minus_a_negative = !a->negative;
  if (b->negative == minus_a_negative) {
    return format(b->negative, add(b->digits, a->digits), a->decimals);
  }
  if (b->digits >= a->digits) {
    return format(b->negative, subtract(b->digits, a->digits), a->decimals);
  }
  return format(minus_a_negative, subtract(a->digits, b->digits), a->decimals);
}

}  // namespace ostrevane::diff
