// ostrevane-scenery serve: the whole world as a map in a browser, served on this machine.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "error_chain/error_chain.h"
#include "ostrevane-scenery/bake_command.h"

namespace ostrevane::scenery_tool {

struct ServeOptions {
  ArchiveOptions archives;
  std::optional<std::string> bake_dir;
  std::optional<std::string> diff_dir;
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
  std::string listen = "127.0.0.1:8080";
  // Connections answered at once: a keep-alive connection holds a thread while it is open, and a
  // browser opens six.
  std::size_t threads = 32;
};

// Serves until the process is stopped; fails when the world cannot be opened or the address
// cannot be bound.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_serve(const ServeOptions& options,
                                                                     const Context& context);

}  // namespace ostrevane::scenery_tool
