// An SVG document appended into one string: elements, attributes and text, with every attribute
// value and text escaped in one place and every number written by one routine.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace ostrevane::map {

// An attribute's value: text (escaped when written) or a number.
struct Attribute {
  std::string_view name;
  std::variant<std::string_view, double> value;
};

using Attributes = std::initializer_list<Attribute>;

// A number as SVG takes it: at most three decimals, without trailing zeros, never "-0"; an
// infinite or NaN value (never drawn on purpose) is written as 0.
std::string format_number(double value);

class SvgWriter {
 public:
  // Starts the document: a `width` × `height` picture of the user space (0, 0) to
  // (view_width, view_height).
  SvgWriter(double width, double height, double view_width, double view_height);

  // <name attributes...>
  void open(std::string_view name, Attributes attributes = {});
  // </name>
  void close(std::string_view name);
  // <name attributes.../>
  void element(std::string_view name, Attributes attributes = {});
  // <name attributes...>text</name>
  void text_element(std::string_view name, Attributes attributes, std::string_view text);
  // Character data, escaped.
  void text(std::string_view text);
  // Markup given as it is: the caller's own constant text.
  void raw(std::string_view markup);

  // Ends the document and hands over its text.
  std::string finish() &&;

 private:
  void start_tag(std::string_view name, Attributes attributes);
  void escaped(std::string_view text);

  std::string out_;
};

}  // namespace ostrevane::map
