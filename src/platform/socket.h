// A connected socket's reads and writes with time-outs, for a server that reads its requests
// itself (POSIX only: the map server is not built for Windows).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace ostrevane::platform {

// Whether the socket has bytes to read (or its peer closed) within `timeout`.
bool wait_readable(int socket, std::chrono::microseconds timeout);
// Whether the socket can take bytes within `timeout`.
bool wait_writable(int socket, std::chrono::microseconds timeout);
// Reads what is there, up to `size` bytes: the count, 0 at the end, -1 on an error.
long receive(int socket, char* buffer, std::size_t size);
// Writes up to `size` bytes, never raising SIGPIPE: the count, or -1 on an error.
long send_some(int socket, const char* buffer, std::size_t size);
// The peer's or the socket's own address and port; empty and 0 when unknown.
void peer_address(int socket, std::string& ip, int& port);
void local_address(int socket, std::string& ip, int& port);
// Shuts both directions and closes.
void close_socket(int socket);

}  // namespace ostrevane::platform
