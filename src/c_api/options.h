// The C interface's plain arguments checked and turned into the libraries' values: landblock ids,
// the maths, the float form, the number of jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "c_api/boundary.h"
#include "landblock_files/placement_line.h"
#include "ostrevane/ostrevane.h"
#include "scenery/maths_library.h"

namespace ostrevane::c_api {

// The most worker threads a bake takes, as the tools' --jobs.
inline constexpr std::uint32_t kMaxJobs = 1024;

// `value` as a landblock id 0xXXYY; refused beyond 0xFFFF, naming the parameter `name`.
[[nodiscard]] Result<std::uint16_t> landblock_id_argument(std::string_view function,
                                                          std::string_view name,
                                                          std::uint32_t value);

// The maths library of `maths`; refused for any other value.
[[nodiscard]] Result<const scenery::MathsLibrary*> maths_argument(std::string_view function,
                                                                  ostrevane_maths maths);

[[nodiscard]] Result<landblock_files::FloatForm> float_form_argument(std::string_view function,
                                                                     ostrevane_float_form floats);

// The number of workers: `jobs`, or for 0 one per processor; refused beyond kMaxJobs.
[[nodiscard]] Result<std::size_t> jobs_argument(std::string_view function, std::uint32_t jobs);

}  // namespace ostrevane::c_api
