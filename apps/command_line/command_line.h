// What the tools' command lines share over CLI11: options spelled "--name" on every platform,
// help on standard output, and usage errors that name the argument on standard error with exit
// status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "command_line/standard_streams.h"
#include "platform/build_info.h"

namespace ostrevane::command_line {

inline constexpr int kUsageError = 2;

// The project's version, as the build names it.
inline constexpr std::string_view kVersion = OSTREVANE_VERSION;

// What --version prints: the tool and its version, then the build's compiler, the C library it
// runs on, and the maths a bake uses unless told otherwise, one line each.
inline std::string version_text(std::string_view tool) {
  std::string text(tool);
  text.append(" ").append(kVersion).append("\ncompiler: ").append(platform::compiler());
  text.append("\nC library: ").append(platform::c_library());
  text.append("\nmaths default: system (the C library's; --maths portable for the project's own)");
  return text;
}

// Names the tool and gives it --version. Its options are "--name" on every platform: a path such
// as "/tmp/x" is an argument, not the Windows-style option "/tmp". An option given more than once
// takes its last value, as most tools do (CLI11 refuses repeats by default); subcommands added
// after this call inherit the policy. Called before any option or subcommand is added.
inline void set_up(CLI::App& app, const std::string& name) {
  app.name(name);
  app.set_version_flag("--version", version_text(name),
                       "Print the version and the build, and exit");
  app.allow_windows_style_options(false);
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// "TOOL: MESSAGE" and a pointer to --help on standard error; returns kUsageError.
inline int usage_error(const CLI::App& app, std::string_view message) {
  std::string text = app.get_name();
  text.append(": ").append(message).append("\nRun with --help for more information.\n");
  write_standard_error(text);
  return kUsageError;
}

// Parses the command line. Nothing when the tool is to run on; otherwise the exit status to end
// with: 0 after printing the help asked for, kUsageError after a usage error. A first argument
// that names no subcommand of a tool that has them is "unknown subcommand '...'", where CLI11
// would only say that a subcommand is required.
inline std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  const auto subcommands = app.get_subcommands([](const CLI::App*) { return true; });
  if (!subcommands.empty() && argc > 1 && argv[1][0] != '-') {
    const std::string_view first = argv[1];
    bool known = false;
    for (const CLI::App* sub : subcommands) known = known || sub->get_name() == first;
    if (!known) return usage_error(app, "unknown subcommand '" + std::string(first) + "'");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    return usage_error(app, error.what());
  }
  return std::nullopt;
}

}  // namespace ostrevane::command_line
