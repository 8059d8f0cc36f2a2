#include "map/internal/svg_writer.h"

#include <charconv>
#include <cmath>

namespace ostrevane::map {

std::string format_number(double value) {
  if (!std::isfinite(value)) return "0";
  // Rounded to thousandths first, so that the sign of a value that rounds to zero goes too.
  const double rounded = std::round(value * 1000.0) / 1000.0;
  if (rounded == 0.0) return "0";
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
  if (error != std::errc()) return "0";
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  while (text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  return std::string(text);
}

SvgWriter::SvgWriter(double width, double height, double view_width, double view_height) {
  out_.reserve(1 << 16);
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  out_ += format_number(width);
  out_ += "\" height=\"";
  out_ += format_number(height);
  out_ += "\" viewBox=\"0 0 ";
  out_ += format_number(view_width);
  out_ += ' ';
  out_ += format_number(view_height);
  out_ += "\">\n";
}

void SvgWriter::start_tag(std::string_view name, Attributes attributes) {
  out_ += '<';
  out_ += name;
  for (const Attribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.name;
    out_ += "=\"";
    if (const auto* text = std::get_if<std::string_view>(&attribute.value)) {
      escaped(*text);
    } else {
      out_ += format_number(std::get<double>(attribute.value));
    }
    out_ += '"';
  }
}

void SvgWriter::open(std::string_view name, Attributes attributes) {
  start_tag(name, attributes);
  out_ += ">\n";
}

void SvgWriter::close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void SvgWriter::element(std::string_view name, Attributes attributes) {
  start_tag(name, attributes);
  out_ += "/>\n";
}

void SvgWriter::text_element(std::string_view name, Attributes attributes, std::string_view text) {
  start_tag(name, attributes);
  out_ += '>';
  escaped(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void SvgWriter::text(std::string_view text) { escaped(text); }

void SvgWriter::raw(std::string_view markup) { out_ += markup; }

std::string SvgWriter::finish() && {
  out_ += "</svg>\n";
  return std::move(out_);
}

// XML's five special characters as entities; control characters other than tab, line feed and
// carriage return, which XML 1.0 forbids even as references, as U+FFFD. Other bytes pass as they
// are: the texts drawn are ids and placement lines, ASCII by construction.
void SvgWriter::escaped(std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out_ += "&amp;"; break;
      case '<': out_ += "&lt;"; break;
      case '>': out_ += "&gt;"; break;
      case '"': out_ += "&quot;"; break;
      case '\'': out_ += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out_ += "\xEF\xBF\xBD";
        } else {
          out_ += c;
        }
    }
  }
}

}  // namespace ostrevane::map
