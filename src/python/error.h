// ostrevane.Error, the exception the module raises for every failure it reports: a subclass of
// Exception whose text is the error chain's report, as the tools print it after "Error: ", and
// whose attribute `chain` lists the chain's messages, outermost first.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "error_chain/error_chain.h"

namespace ostrevane::python {

// Makes the exception type and adds it to the module as `Error`.
void add_error_type(pybind11::module_& module);

// Raises `error` as ostrevane.Error: sets it as the interpreter's current exception and throws
// pybind11::error_already_set, which pybind11 hands back to the interpreter. The texts are those
// of the tools writing to a file or a pipe (error_chain::ReportStyle::kToolPlain).
[[noreturn]] void raise_error(const error_chain::ErrorChain& error);

// Raises a chain of the one message.
[[noreturn]] void raise_error(std::string message);

// UTF-8 text as a Python string, any invalid byte replaced by U+FFFD.
pybind11::str utf8_text(std::string_view text);

}  // namespace ostrevane::python
