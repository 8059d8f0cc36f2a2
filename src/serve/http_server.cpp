#include "serve/http_server.h"

#include <httplib.h>

namespace ostrevane::serve {

namespace {

// Requests carry no body worth reading: anything above this is refused.
constexpr std::size_t kMaxBodyBytes = 1024;

}  // namespace

struct HttpServer::Impl {
  Service& service;
  httplib::Server server;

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
