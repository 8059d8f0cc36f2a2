/*
 * Starts the browser map server. It parses the listen address, opens the archives and a
 * serve::World over them, builds the caption the service shows, binds the HTTP server and prints
 * its URL on standard output. A background thread surveys every landblock on one core while the
 * request threads use the same World. The run call blocks until the server stops.
 */
#include "ostrevane-scenery/serve_command.h"

#include <chrono>
#include <thread>

#include "command_line/standard_streams.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "ostrevane-scenery/command_support.h"
#include "scenery/maths_library.h"
#include "serve/http_server.h"
#include "serve/listen_address.h"
#include "serve/service.h"
#include "serve/world.h"

namespace ostrevane::scenery_tool {

std::expected<void, error_chain::ErrorChain> run_serve(const ServeOptions& options,
                                                       const Context& context) {
  auto address = serve::parse_listen_address(options.listen);
  // A bad address fails before any archive is opened, with --listen as the context.
  if (!address)
    return std::unexpected(error_chain::ErrorChain(address.error()).context("--listen"));
  OSTREVANE_TRY(bake::OpenWorld archives, open_world(options.archives, context));
  const scenery::MathsLibrary& maths = scenery::maths_library(options.maths);

  serve::WorldCaption caption;
  caption.portal = dat::lossy_utf8(archives.portal_path);
  caption.cell = dat::lossy_utf8(archives.cell_path);
  caption.maths = std::string(scenery::maths_name(options.maths));
  caption.bake = options.bake_dir ? dat::lossy_utf8(*options.bake_dir)
                                  : "baked on demand (" + caption.maths + " maths)";
  if (options.diff_dir) caption.diff = dat::lossy_utf8(*options.diff_dir);
  // The run caption is the wall-clock time in whole microseconds since the epoch.
  caption.run = std::to_string(std::chrono::system_clock::now().time_since_epoch() /
                               std::chrono::microseconds(1));

  serve::WorldOptions world_options;
  world_options.bake_dir = options.bake_dir;
  world_options.diff_dir = options.diff_dir;
  OSTREVANE_TRY(std::unique_ptr<serve::World> world,
                serve::World::open(std::move(archives), maths, world_options));
  serve::Service service(*world, caption);
  serve::HttpServer server(service, options.threads);
  auto port = server.bind(*address);
  if (!port) return std::unexpected(error_chain::ErrorChain(port.error()));

  const std::string host =
      address->host.find(':') != std::string::npos ? "[" + address->host + "]" : address->host;
  // the address on standard output, for a person or a script to open
  const std::string url = "http://" + host + ":" + std::to_string(*port) + "/\n";
  OSTREVANE_TRY_VOID(command_line::write_standard_output(url));
  // The URL is flushed at once so a reader of standard output sees it while the server is still
  // running.
  OSTREVANE_TRY_VOID(command_line::flush_standard_output());
  if (!address->loopback()) {
    print("ostrevane-scenery: listening beyond this machine: anyone who reaches " + address->host +
          " can read the map and the archives' records\n");
  }

  // the summaries of every landblock, for the overview and the drift list, on one core
  std::jthread survey([&world](std::stop_token stop) { world->survey(stop, 1); });
  // The survey thread is declared after the world. When this function returns, its jthread
  // destructor asks it to stop and joins it before the world is destroyed.
  if (auto ran = server.run(); !ran) return std::unexpected(error_chain::ErrorChain(ran.error()));
  return {};
}

}  // namespace ostrevane::scenery_tool
