#include "serve/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "platform/socket.h"

namespace ostrevane::serve {

namespace {

// Requests carry no body worth reading: anything above this is refused.
constexpr std::size_t kMaxBodyBytes = 1024;
// A request's line, headers and body together, at most. The HTTP library bounds each header line
// but not their number: without this a client could send headers until memory ran out.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// A connection's bytes for the HTTP library, read through a buffer and cut off once a request
// has taken kMaxRequestBytes.
class BoundedStream final : public httplib::Stream {
 public:
  BoundedStream(int socket, std::chrono::microseconds read_timeout,
                std::chrono::microseconds write_timeout)
      : socket_(socket), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  // A new request starts: its own budget.
  void next_request() { budget_ = kMaxRequestBytes; }
  bool has_buffered() const { return begin_ < end_; }

  bool is_readable() const override {
    return has_buffered() || platform::wait_readable(socket_, read_timeout_);
  }
  bool is_writable() const override { return platform::wait_writable(socket_, write_timeout_); }

  ssize_t read(char* ptr, size_t size) override {
    size = std::min(size, budget_);
    if (size == 0) return -1;
    if (!has_buffered()) {
      if (!platform::wait_readable(socket_, read_timeout_)) return -1;
      const long n = platform::receive(socket_, buffer_.data(), buffer_.size());
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t count = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, count);
    begin_ += count;
    budget_ -= count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return platform::send_some(socket_, ptr, size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    platform::peer_address(socket_, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    platform::local_address(socket_, ip, port);
  }
  ::socket_t socket() const override { return socket_; }

 private:
  int socket_;
  std::chrono::microseconds read_timeout_;
  std::chrono::microseconds write_timeout_;
  std::array<char, 4096> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t budget_ = kMaxRequestBytes;
};

// The library's server with each connection read through a BoundedStream; the keep-alive loop
// is the library's own, in the same order: wait for the next request up to the keep-alive
// time-out, answer it, stop after the last one allowed or when either side closes.
class BoundedServer final : public httplib::Server {
 private:
  bool process_and_close_socket(::socket_t socket) override {
    using std::chrono::microseconds;
    using std::chrono::seconds;
    BoundedStream stream(socket, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                         seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
    const microseconds keep_alive = seconds(keep_alive_timeout_sec_);
    bool ok = true;
    for (std::size_t left = keep_alive_max_count_; ok && left > 0 && is_running(); --left) {
      if (!stream.has_buffered() && !platform::wait_readable(socket, keep_alive)) break;
      stream.next_request();
      bool closed = false;
      ok = process_request(stream, left == 1, closed, [](httplib::Request&) {}) && !closed;
    }
    platform::close_socket(socket);
    return ok;
  }
};

}  // namespace

struct HttpServer::Impl {
  Service& service;
  BoundedServer server;

  explicit Impl(Service& s) : service(s) {}
};

HttpServer::HttpServer(Service& service, std::size_t threads)
    : impl_(std::make_unique<Impl>(service)) {
  httplib::Server& server = impl_->server;
  threads = std::max<std::size_t>(threads, 1);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_payload_max_length(kMaxBodyBytes);
  // A response goes out in two writes (headers, body): without this the second waits for the
  // client's delayed acknowledgement of the first, some 40 ms.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_default_headers({
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Security-Policy",
       "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
       "connect-src 'self'; frame-ancestors 'none'"},
      {"Referrer-Policy", "no-referrer"},
  });
  Service* answering = &service;
  server.set_pre_routing_handler(
      [answering](const httplib::Request& request, httplib::Response& response) {
        const std::string_view target = request.target;
        const std::size_t mark = target.find('?');
        const std::string_view path = target.substr(0, mark);
        const std::string_view query =
            mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
        Response answer = answering->respond(request.method, path, query);
        response.status = answer.status;
        response.set_header("Cache-Control", answer.cacheable ? "max-age=86400" : "no-store");
        response.set_content(std::move(answer.body), std::string(answer.content_type));
        return httplib::Server::HandlerResponse::Handled;
      });
}

HttpServer::~HttpServer() = default;

std::expected<std::uint16_t, std::string> HttpServer::bind(const ListenAddress& address) {
  if (address.port == 0) {
    const int port = impl_->server.bind_to_any_port(address.host);
    if (port <= 0) return std::unexpected("cannot listen on " + address.host);
    return static_cast<std::uint16_t>(port);
  }
  if (!impl_->server.bind_to_port(address.host, address.port)) {
    return std::unexpected("cannot listen on " + address.host + ":" + std::to_string(address.port) +
                           " (in use, or not an address here)");
  }
  return address.port;
}

std::expected<void, std::string> HttpServer::run() {
  if (!impl_->server.listen_after_bind()) return std::unexpected(std::string("the server stopped"));
  return {};
}

void HttpServer::stop() { impl_->server.stop(); }

}  // namespace ostrevane::serve
