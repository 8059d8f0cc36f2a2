/*
 * Runs HttpServer over a Service built from test archives written to a temporary directory, bound
 * on loopback and served on a background thread. Six keep-alive clients fetch tiles at once while
 * failures are counted atomically. One client then checks that escaping paths, unknown routes, an
 * oversized POST and flooded headers are refused, and that the page is still served afterwards.
 */
#include "serve/http_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "map/map_world.h"
#include "test_support.h"

namespace ostrevane::serve {
namespace {

namespace fs = std::filesystem;
using namespace ostrevane::map::testing;

TEST(HttpServer, ServesManyClientsAtOnceAndRefusesWhatItDoesNotServe) {
  ostrevane::testing::TempDir temp;
  const fs::path& dir = temp.path();
  for (auto [name, bytes] : {std::pair{"client_portal.dat", map_portal_archive()},
                             std::pair{"client_cell_1.dat", map_cell_archive()}}) {
    std::ofstream((dir / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  auto archives =
      bake::open_world((dir / "client_portal.dat").string(), (dir / "client_cell_1.dat").string());
  ASSERT_TRUE(archives);
  auto world = World::open(std::move(*archives), scenery::system_maths(), {});
  ASSERT_TRUE(world);
  Service service(**world, WorldCaption{"portal", "cell", "bake", {}, "system", "1"});
  HttpServer server(service, 4);
  // Port 0 lets bind choose a free port, which it returns for the clients to connect to.
  auto port = server.bind({"127.0.0.1", 0});
  ASSERT_TRUE(port) << port.error();
  std::jthread running([&] { (void)server.run(); });

  std::atomic<int> failures{0};
  {
    std::vector<std::jthread> clients;
    for (int c = 0; c < 6; ++c) {
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", *port);
        client.set_keep_alive(true);
        for (int i = 0; i < 10; ++i) {
          // (c + i) % 9 spreads the requests over zooms 0 to 8, so different clients ask for the
          // same tiles at overlapping times.
          const std::string path = "/tiles/density/" + std::to_string((c + i) % 9) + "/0/0.png";
          auto result = client.Get(path);
          if (!result || result->status != 200 || result->body.empty()) ++failures;
        }
      });
    }
  }
  EXPECT_EQ(failures.load(), 0);

  httplib::Client client("127.0.0.1", *port);
  const struct {
    const char* path;
    int status;
  } refused[] = {{"/assets/%2e%2e/%2e%2e/etc/passwd", 400},
                 {"/assets/../../etc/passwd", 400},
                 {"/nothing", 404},
                 {"/tiles/density/20/0/0.png", 404}};
  for (const auto& r : refused) {
    auto result = client.Get(r.path);
    ASSERT_TRUE(result) << r.path;
    EXPECT_EQ(result->status, r.status) << r.path;
  }
  auto posted = client.Post("/api/world", std::string(4096, 'x'), "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_GE(posted->status, 400) << "a body above the bound, or a method other than GET";
  // Headers past the bound of a request: cut off, and the server goes on.
  httplib::Headers many;
  for (int i = 0; i < 100; ++i)
    many.emplace("X-Filler-" + std::to_string(i), std::string(1000, 'a'));
  // A separate client sends the oversized headers, so a dropped connection cannot disturb the
  // client used for the checks that follow.
  auto flooded = httplib::Client("127.0.0.1", *port).Get("/", many);
  EXPECT_TRUE(!flooded || flooded->status >= 400);
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  // stop lets run return, so the running jthread can join when it goes out of scope.
  server.stop();
}

}  // namespace
}  // namespace ostrevane::serve
