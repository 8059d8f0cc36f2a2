/*
 * Runs a tool after the platform setup calls, passes it the converted arguments, and turns any
 * escaping bad_alloc into the out-of-memory report and status 1.
 */
#include "command_line/tool_main.h"

#include <new>

#include "command_line/report.h"
#include "platform/process.h"

namespace ostrevane::command_line {

int run_main(int argc, char** argv, ToolRun run) {
  platform::use_binary_standard_streams();
  platform::report_file_size_limit_as_error();
  try {
    platform::Arguments arguments(argc, argv);
    return run(arguments.count(), arguments.values());
  } catch (const std::bad_alloc&) {
    return report_out_of_memory();
  }
}

}  // namespace ostrevane::command_line
