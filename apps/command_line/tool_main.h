// Every tool's main, written once: standard output and error carry bytes as they are, the
// arguments arrive as UTF-8, and running out of memory anywhere ends in "Error: out of memory" and
// exit status 1, whatever the tool was doing.
#pragma once

namespace ostrevane::command_line {

// The tool's work: the arguments as UTF-8 (argv-style, argc of them), the exit status back.
using ToolRun = int (*)(int argc, char** argv);

// main's body: `return run_main(argc, argv, run);`.
int run_main(int argc, char** argv, ToolRun run);

}  // namespace ostrevane::command_line
