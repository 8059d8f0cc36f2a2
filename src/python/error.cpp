#include "python/error.h"

#include <utility>

namespace ostrevane::python {

namespace py = pybind11;

namespace {

// The type, made once when the module is imported; the module holds it too. Never released: the
// interpreter may raise it until it shuts down.
PyObject* error_type = nullptr;

}  // namespace

void add_error_type(py::module_& module) {
  if (error_type == nullptr) {
    // An exception made other than by the module (ostrevane.Error("text")) has an empty chain.
    py::dict attributes;
    attributes["chain"] = py::tuple();
    error_type = PyErr_NewExceptionWithDoc(
        "ostrevane.Error",
        "A failure of the module: its text is the chain of causes as the tools report it after "
        "\"Error: \", and `chain` lists the messages, outermost first.",
        PyExc_Exception, attributes.ptr());
    if (error_type == nullptr) throw py::error_already_set();
  }
  module.add_object("Error", py::reinterpret_borrow<py::object>(error_type));
}

void raise_error(const error_chain::ErrorChain& error) {
  constexpr auto style = error_chain::ReportStyle::kToolPlain;
  py::list chain;
  for (const std::string& message : error.chain(style)) chain.append(utf8_text(message));
  py::object exception =
      py::reinterpret_borrow<py::object>(error_type)(utf8_text(error.report(style)));
  exception.attr("chain") = std::move(chain);
  PyErr_SetObject(error_type, exception.ptr());
  throw py::error_already_set();
}

void raise_error(std::string message) { raise_error(error_chain::ErrorChain(std::move(message))); }

py::str utf8_text(std::string_view text) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

}  // namespace ostrevane::python
