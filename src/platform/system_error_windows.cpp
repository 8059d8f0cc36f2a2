// The C library's descriptions of its error numbers on Windows: strerror_s.
#ifdef _WIN32

#include <cstring>

#include "platform/system_error.h"

namespace ostrevane::platform {

std::string error_description(int number) {
  char buffer[256];
  strerror_s(buffer, sizeof buffer, number);
  return buffer;
}

}  // namespace ostrevane::platform

#endif  // _WIN32
