// The load test of ostrevane-scenery serve: CLIENTS connections (keep-alive, one thread each)
// send REQUESTS tile requests in all to a running server on this machine, and the program
// reports the throughput, the 50th and 99th percentile latencies and the failures. The tiles
// are a fixed pseudo-random set of DISTINCT tiles over every zoom, each asked REQUESTS /
// DISTINCT times in a shuffled order, as many people panning over the same places would: the
// first request of a tile draws it, the later ones come from the server's cache.
//
//   serve-load PORT [CLIENTS] [REQUESTS] [DISTINCT]      (defaults 8, 10000, 500)
//
// Sends only to 127.0.0.1; every request has a 60 s time-out and the run stops after 600 s.
// Exit status 0 when every request got a tile, 1 otherwise.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::size_t argument(int argc, char** argv, int index, std::size_t fallback) {
  return argc > index ? static_cast<std::size_t>(std::strtoull(argv[index], nullptr, 10))
                      : fallback;
}

std::vector<std::string> tile_paths(std::size_t distinct, std::size_t requests) {
  std::mt19937_64 random(20261213);
  const char* layers[] = {"density", "height"};
  std::vector<std::string> tiles;
  for (std::size_t i = 0; i < distinct; ++i) {
    const int z = static_cast<int>(i % 12);
    const std::uint64_t side = std::uint64_t{1} << z;
    tiles.push_back("/tiles/" + std::string(layers[i / 12 % 2]) + "/" + std::to_string(z) + "/" +
                    std::to_string(random() % side) + "/" + std::to_string(random() % side) +
                    ".png");
  }
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < requests; ++i) paths.push_back(tiles[i % tiles.size()]);
  std::shuffle(paths.begin(), paths.end(), random);
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: serve-load PORT [CLIENTS] [REQUESTS] [DISTINCT]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::size_t clients = std::max<std::size_t>(1, argument(argc, argv, 2, 8));
  const std::size_t requests = argument(argc, argv, 3, 10000);
  const std::size_t distinct = std::max<std::size_t>(1, argument(argc, argv, 4, 500));
  const std::vector<std::string> paths = tile_paths(distinct, requests);

  std::vector<double> latencies(paths.size(), -1.0);  // milliseconds; -1: failed
  std::atomic<std::size_t> next{0};
  const auto deadline = Clock::now() + std::chrono::seconds(600);
  const auto start = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (std::size_t c = 0; c < clients; ++c) {
      threads.emplace_back([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_read_timeout(60, 0);
        for (std::size_t i = next++; i < paths.size() && Clock::now() < deadline; i = next++) {
          const auto sent = Clock::now();
          auto result = client.Get(paths[i]);
          const bool ok = result && result->status == 200 && result->body.size() > 8 &&
                          result->body.compare(1, 3, "PNG") == 0;
          if (ok) {
            latencies[i] = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
          }
        }
      });
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> done;
  for (double l : latencies) {
    if (l >= 0) done.push_back(l);
  }
  const std::size_t failed = paths.size() - done.size();
  std::sort(done.begin(), done.end());
  const auto percentile = [&](double p) {
    return done.empty()
               ? 0.0
               : done[std::min(done.size() - 1,
                               static_cast<std::size_t>(p * static_cast<double>(done.size())))];
  };
  std::printf(
      "serve-load: %zu clients, %zu tile requests (%zu distinct tiles) in %.2f s: %.0f requests/s; "
      "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms; %zu failed\n",
      clients, paths.size(), std::min(distinct, paths.size()), seconds,
      static_cast<double>(done.size()) / seconds, percentile(0.50), percentile(0.99),
      done.empty() ? 0.0 : done.back(), failed);
  return failed == 0 ? 0 : 1;
}
