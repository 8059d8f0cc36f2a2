/*
 * Standard error counts as a terminal exactly when isatty reports one.
 */
#include <unistd.h>

#include "platform/terminal.h"

namespace ostrevane::platform {

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace ostrevane::platform
