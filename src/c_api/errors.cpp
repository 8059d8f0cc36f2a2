// The errors of the C interface: their status, name and report, and freeing them.
#include "c_api/boundary.h"
#include "ostrevane/ostrevane.h"

using ostrevane::c_api::HandleKind;

extern "C" {

const char* ostrevane_status_name(ostrevane_status status) {
  switch (status) {
    case OSTREVANE_OK: return "ok";
    case OSTREVANE_ERROR_INVALID_ARGUMENT: return "invalid argument";
    case OSTREVANE_ERROR_ARCHIVE: return "archive error";
    case OSTREVANE_ERROR_NOT_FOUND: return "not found";
    case OSTREVANE_ERROR_DECODE: return "decode error";
    case OSTREVANE_ERROR_OUTPUT: return "output error";
    case OSTREVANE_ERROR_OUT_OF_MEMORY: return "out of memory";
    case OSTREVANE_ERROR_INTERNAL: return "internal error";
  }
  // Reached for a value outside the enumerators, such as a status cast from an unknown integer.
  return "unknown status";
}

ostrevane_status ostrevane_error_status(const ostrevane_error* error) {
  if (error == nullptr) return OSTREVANE_OK;
  // A freed or foreign pointer is never dereferenced and reads as an invalid argument, while null
  // reads as success.
  if (!ostrevane::c_api::readable_error(error)) return OSTREVANE_ERROR_INVALID_ARGUMENT;
  return error->status;
}

const char* ostrevane_error_message(const ostrevane_error* error) {
  if (error == nullptr) return "";
  if (!ostrevane::c_api::readable_error(error)) return "";
  return error->message.c_str();
}

void ostrevane_error_free(ostrevane_error* error) {
  // Only a registered error is deleted, so null, a second free or the static out-of-memory error
  // does nothing.
  if (ostrevane::c_api::unregister_handle(error, HandleKind::kError)) delete error;
}

}  // extern "C"
