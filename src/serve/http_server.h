// The service on the network, over the HTTP library: a bounded pool of threads, bounded
// requests (target, headers, body), keep-alive connections, and every request answered by
// Service::respond (the library's own routing is not used).
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "serve/listen_address.h"
#include "serve/service.h"

namespace ostrevane::serve {

class HttpServer {
 public:
  HttpServer(Service& service, std::size_t threads);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address; returns the port bound (the one asked, or a free one for port 0).
  [[nodiscard]] std::expected<std::uint16_t, std::string> bind(const ListenAddress& address);
  // Serves until stop(); fails when the server could not run.
  [[nodiscard]] std::expected<void, std::string> run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrevane::serve
