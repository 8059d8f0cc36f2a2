#include <cstring>

#include "platform/system_error.h"

namespace ostrevane::platform {

std::string error_description(int number) {
  char buffer[256];
  // GNU strerror_r returns a pointer to the description, which may not be `buffer`.
  return strerror_r(number, buffer, sizeof buffer);
}

}  // namespace ostrevane::platform
