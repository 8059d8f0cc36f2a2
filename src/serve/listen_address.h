// Where the server listens: "HOST:PORT", HOST an IPv4 address or "[IPv6]" or "localhost", PORT
// 0 to 65535 (0: any free port). Loopback unless the user says otherwise.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ostrevane::serve {

struct ListenAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;

  // Whether only this machine can connect: 127.0.0.0/8, ::1 or localhost.
  bool loopback() const;
};

[[nodiscard]] std::expected<ListenAddress, std::string> parse_listen_address(std::string_view text);

}  // namespace ostrevane::serve
