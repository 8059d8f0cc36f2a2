/*
 * Turns a call's failure into an ostrevane_error for the C caller, and keeps each error or string
 * handed out in the handle registry. failure and invalid_argument build the Failure values that
 * call bodies return. report allocates an error, registers it and gives it to the caller. When
 * that allocation or registration throws, it hands out one static out-of-memory error instead.
 * readable_error accepts that static error along with registered errors, because the static one is
 * never registered.
 */
#include "c_api/boundary.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ostrevane::c_api {

namespace {

// Given when there is no memory for an error of its own; never registered, so never freed.
ostrevane_error* out_of_memory_error() noexcept {
  // A function-local static is built at its first call; the load-time pointer below makes that
  // first call happen early, so the report text already exists by the time memory runs out.
  static ostrevane_error instance{
      OSTREVANE_ERROR_OUT_OF_MEMORY,
      error_chain::out_of_memory_error().report(error_chain::ReportStyle::kToolPlain)};
  return &instance;
}

// Made when the library is loaded, while there is memory for it.
[[maybe_unused]] const ostrevane_error* const kOutOfMemoryAtLoad = out_of_memory_error();

}  // namespace

std::unexpected<Failure> failure(ostrevane_status status, const error_chain::ErrorChain& error) {
  return std::unexpected(Failure{status, error.report(error_chain::ReportStyle::kToolPlain)});
}

std::unexpected<Failure> invalid_argument(std::string_view function, std::string_view what) {
  std::string message(function);
  message.append(": ").append(what);
  return std::unexpected(Failure{OSTREVANE_ERROR_INVALID_ARGUMENT, std::move(message)});
}

ostrevane_status report(ostrevane_error** error, Failure failure) noexcept {
  if (error == nullptr) return failure.status;
  try {
    auto made = std::make_unique<ostrevane_error>();
    made->status = failure.status;
    made->message = std::move(failure.message);
    // Registered before release: if registration throws, the unique_ptr still owns the error and
    // deletes it, and the catch hands out the static error.
    register_handle(made.get(), HandleKind::kError);
    *error = made.release();
    return failure.status;
  } catch (...) {
    *error = out_of_memory_error();
    return OSTREVANE_ERROR_OUT_OF_MEMORY;
  }
}

ostrevane_status report_out_of_memory(ostrevane_error** error) noexcept {
  if (error == nullptr) return OSTREVANE_ERROR_OUT_OF_MEMORY;
  try {
    // Copying the static message can itself throw, which is why this call has its own catch that
    // gives the static error directly.
    return report(error, Failure{OSTREVANE_ERROR_OUT_OF_MEMORY, out_of_memory_error()->message});
  } catch (...) {
    *error = out_of_memory_error();
    return OSTREVANE_ERROR_OUT_OF_MEMORY;
  }
}

ostrevane_status report_exception(ostrevane_error** error, const char* what) noexcept {
  try {
    std::string message = "internal error";
    if (what != nullptr) message.append(": ").append(what);
    return report(error, Failure{OSTREVANE_ERROR_INTERNAL, std::move(message)});
  } catch (...) {
    // When even the message cannot be built, the exception's text is dropped and the caller gets
    // an out-of-memory error.
    return report_out_of_memory(error);
  }
}

bool readable_error(const ostrevane_error* error) noexcept {
  return error == out_of_memory_error() || is_handle(error, HandleKind::kError);
}

Result<const ostrevane_world*> checked_world(std::string_view function,
                                             const ostrevane_world* world) {
  if (world == nullptr) return invalid_argument(function, "world is NULL");
  if (!is_handle(world, HandleKind::kWorld)) {
    return invalid_argument(function, "world is not an open world of this library");
  }
  return world;
}

char* new_string(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  // When registration throws, the copy is freed here first, so nothing unregistered is left
  // allocated as bad_alloc propagates.
  try {
    register_handle(copy, HandleKind::kString);
  } catch (...) {
    std::free(copy);
    throw;
  }
  return copy;
}

}  // namespace ostrevane::c_api
