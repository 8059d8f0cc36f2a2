/*
 * Parses "HOST:PORT" text into a ListenAddress and recognises loopback hosts. The text is split at
 * its last colon, so a bracketed IPv6 host keeps its own colons. The port goes through route's
 * parse_decimal, and the host must be bracketed hex digits and colons, the word localhost, or four
 * dotted decimal parts.
 */
#include "serve/listen_address.h"

#include <algorithm>

#include "serve/route.h"

namespace ostrevane::serve {

bool ListenAddress::loopback() const {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::expected<ListenAddress, std::string> parse_listen_address(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  // The whole text is refused beyond 64 characters, before any parsing.
  if (colon == std::string_view::npos || text.size() > 64) {
    return std::unexpected(std::string("expected HOST:PORT, for example 127.0.0.1:8080"));
  }
  std::string_view host = text.substr(0, colon);
  const auto port = parse_decimal(text.substr(colon + 1));
  if (!port || *port > 65535) {
    return std::unexpected(std::string("the port is a number from 0 to 65535"));
  }
  // The bracketed text is only checked for hex digits and colons, not for a well-formed address.
  // "[]" fails the size test, falls to the IPv4 branch and is refused there.
  if (host.starts_with('[') && host.ends_with(']') && host.size() > 2) {
    host = host.substr(1, host.size() - 2);
    const bool ipv6 = std::all_of(host.begin(), host.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
    });
    if (!ipv6) return std::unexpected(std::string("malformed IPv6 address"));
  } else if (host != "localhost") {
    // four decimal numbers up to 255
    std::size_t parts = 0;
    std::string_view rest = host;
    while (true) {
      const std::size_t dot = rest.find('.');
      const auto part = parse_decimal(rest.substr(0, dot));
      // Each part has 1 to 3 digits and a value of at most 255: "256" and "1..2" are refused,
      // while "010" is accepted.
      if (!part || *part > 255 || rest.substr(0, dot).size() > 3) {
        return std::unexpected(std::string("the host is an IPv4 address, [IPv6] or localhost"));
      }
      ++parts;
      if (dot == std::string_view::npos) break;
      rest.remove_prefix(dot + 1);
    }
    if (parts != 4) {
      return std::unexpected(std::string("the host is an IPv4 address, [IPv6] or localhost"));
    }
  }
  return ListenAddress{std::string(host), static_cast<std::uint16_t>(*port)};
}

}  // namespace ostrevane::serve
