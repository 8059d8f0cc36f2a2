/*
 * Checks each plain C argument and maps it to the library's value, or returns an invalid-argument
 * failure that names the calling function and the parameter. The enumeration arguments are
 * switched on as int, so a value outside the C enumerators reaches the refusal instead of a case.
 */
#include "c_api/options.h"

#include <algorithm>
#include <string>
#include <thread>

#include "dat/strings.h"

namespace ostrevane::c_api {

Result<std::uint16_t> landblock_id_argument(std::string_view function, std::string_view name,
                                            std::uint32_t value) {
  // 0xFFFF is the last id accepted and 0x10000 the first refused; the message gives the value in
  // hexadecimal.
  if (value > 0xFFFF) {
    return invalid_argument(function, std::string(name) + " 0x" + dat::hex_upper(value, 4) +
                                          " is not a landblock id (0x0000 to 0xFFFF)");
  }
  return static_cast<std::uint16_t>(value);
}

Result<const scenery::MathsLibrary*> maths_argument(std::string_view function,
                                                    ostrevane_maths maths) {
  switch (static_cast<int>(maths)) {
    case OSTREVANE_MATHS_SYSTEM: return &scenery::system_maths();
    case OSTREVANE_MATHS_PORTABLE: return &scenery::portable_maths();
  }
  return invalid_argument(function, "maths " + std::to_string(static_cast<long long>(maths)) +
                                        " is neither OSTREVANE_MATHS_SYSTEM nor "
                                        "OSTREVANE_MATHS_PORTABLE");
}

Result<landblock_files::FloatForm> float_form_argument(std::string_view function,
                                                       ostrevane_float_form floats) {
  switch (static_cast<int>(floats)) {
    case OSTREVANE_FLOATS_SIX: return landblock_files::FloatForm::kSix;
    case OSTREVANE_FLOATS_EXACT: return landblock_files::FloatForm::kExact;
  }
  return invalid_argument(function, "floats " + std::to_string(static_cast<long long>(floats)) +
                                        " is neither OSTREVANE_FLOATS_SIX nor "
                                        "OSTREVANE_FLOATS_EXACT");
}

Result<std::size_t> jobs_argument(std::string_view function, std::uint32_t jobs) {
  // kMaxJobs itself (1024) is accepted and 1025 is refused.
  if (jobs > kMaxJobs) {
    return invalid_argument(
        function, "jobs " + std::to_string(jobs) + " is more than " + std::to_string(kMaxJobs));
  }
  // Zero asks for one worker per processor; hardware_concurrency may report 0 when it cannot tell,
  // so at least one worker is always used.
  if (jobs == 0) return std::max(1u, std::thread::hardware_concurrency());
  return jobs;
}

}  // namespace ostrevane::c_api
