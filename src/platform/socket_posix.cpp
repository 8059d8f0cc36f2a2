/*
 * Thin POSIX wrappers for a connected socket: waits go through poll on one descriptor, reads and
 * writes through recv and send, and each retries when a signal interrupts it. The address calls
 * fill the caller's text and port from getpeername or getsockname, leaving them empty and 0 on
 * failure or an unknown family.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/socket.h"

namespace ostrevane::platform {

namespace {

bool wait_for(int socket, short events, std::chrono::microseconds timeout) {
  pollfd fd{socket, events, 0};
  // Rounded up, so 1500 microseconds waits 2 ms and any positive wait below 1 ms still waits
  // instead of polling once.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  for (;;) {
    const int ready = ::poll(&fd, 1, static_cast<int>(milliseconds));
    if (ready < 0 && errno == EINTR) continue;
    // 0 is a time-out and a negative value an error, and both give false. poll reports a hang-up
    // or error on the socket even when it was not asked for, so such a socket counts as ready.
    return ready > 0;
  }
}

void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  ip.clear();
  port = 0;
  if (address.ss_family == AF_INET) {
    sockaddr_in in{};
    static_assert(sizeof in <= sizeof address);
    // Copied out rather than cast, so the sockaddr_storage is never read through another type.
    std::memcpy(&in, &address, sizeof in);
    if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) != nullptr) ip = text;
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, &address, sizeof in6);
    if (::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text) != nullptr) ip = text;
    port = ntohs(in6.sin6_port);
  }
}

}  // namespace

bool wait_readable(int socket, std::chrono::microseconds timeout) {
  return wait_for(socket, POLLIN, timeout);
}

bool wait_writable(int socket, std::chrono::microseconds timeout) {
  return wait_for(socket, POLLOUT, timeout);
}

long receive(int socket, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(socket, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long send_some(int socket, const char* buffer, std::size_t size) {
  for (;;) {
    // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
    // SIGPIPE.
    const ssize_t n = ::send(socket, buffer, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void peer_address(int socket, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    address_of(address, ip, port);
  } else {
    ip.clear();
    port = 0;
  }
}

void local_address(int socket, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    address_of(address, ip, port);
  } else {
    ip.clear();
    port = 0;
  }
}

// shutdown ends the connection even where another descriptor still refers to the socket, which
// close alone would not do.
void close_socket(int socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

}  // namespace ostrevane::platform
