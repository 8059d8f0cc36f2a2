// The boundary between the C interface and the libraries: a call's failure as a status and a
// message, turned into an ostrevane_error for the caller; every exception stopped there; the
// arguments checked before anything uses them; what the library hands out allocated and
// registered.
#pragma once

#include <cstddef>
#include <expected>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "c_api/handles.h"
#include "error_chain/error_chain.h"
#include "ostrevane/ostrevane.h"

namespace ostrevane::c_api {

// A call's failure: its status and its report.
struct Failure {
  ostrevane_status status = OSTREVANE_ERROR_INTERNAL;
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Failure>;

// The failure of `error` with `status`: its report as the tools print it to a file or a pipe.
[[nodiscard]] std::unexpected<Failure> failure(ostrevane_status status,
                                               const error_chain::ErrorChain& error);

// A refused argument: "{function}: {what}".
[[nodiscard]] std::unexpected<Failure> invalid_argument(std::string_view function,
                                                        std::string_view what);

// Sets *error (when `error` is not null) to a new error for `failure`, or to the library's own
// out-of-memory error when there is no memory for one; returns the status given to the caller.
ostrevane_status report(ostrevane_error** error, Failure failure) noexcept;

// The same for running out of memory, and for an exception (`what` its text, or null).
ostrevane_status report_out_of_memory(ostrevane_error** error) noexcept;
ostrevane_status report_exception(ostrevane_error** error, const char* what) noexcept;

// Runs `body` (returning Result<void>) as the whole of a C call: *error is cleared first, a
// failure or an exception becomes a status and *error, never leaving the call.
template <class Body>
ostrevane_status guarded(ostrevane_error** error, Body&& body) noexcept {
  if (error != nullptr) *error = nullptr;
  try {
    Result<> result = std::forward<Body>(body)();
    if (result) return OSTREVANE_OK;
    return report(error, std::move(result).error());
  } catch (const std::bad_alloc&) {
    return report_out_of_memory(error);
  } catch (const std::exception& exception) {
    return report_exception(error, exception.what());
  } catch (...) {
    return report_exception(error, nullptr);
  }
}

// Whether `error` may be read: an error the library handed out and has not freed, or its own
// out-of-memory error, which is never freed.
[[nodiscard]] bool readable_error(const ostrevane_error* error) noexcept;

// The world behind `world`, or the refusal of a NULL, freed or foreign pointer.
[[nodiscard]] Result<const ostrevane_world*> checked_world(std::string_view function,
                                                           const ostrevane_world* world);

// A NUL-terminated copy of `text` from malloc, registered as a string handle. Throws
// std::bad_alloc when there is no memory.
[[nodiscard]] char* new_string(std::string_view text);

}  // namespace ostrevane::c_api
