// Whether the process writes to a terminal. One implementation per platform: terminal_posix.cpp
// and terminal_windows.cpp.
#pragma once

namespace ostrevane::platform {

// Whether standard error is a terminal that shows the escape sequences a redrawn line needs
// ("\r\x1b[K"). On Windows a console counts once its handling of those sequences is turned on
// (which this call does); a console that cannot turn it on does not count.
bool standard_error_is_terminal();

}  // namespace ostrevane::platform
