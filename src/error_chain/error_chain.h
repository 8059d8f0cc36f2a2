// The error of the command-line tools: a chain of messages, outermost first, each a context
// phrase or the text of a lower error. Lower errors are wrapped at the layer boundary and the
// whole chain is printed once, by main.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dat/error.h"

namespace ostrevane::error_chain {

// How a chain is written. kDeterminismTool: scenery-bake-determinism's form, archive errors as
// the archive library words them, a record reader's failure as a boxed backtrace with escape
// sequences.
// kToolTerminal: the ostrevane tools on a terminal, the same with file ids written "0x" and
// eight hexadecimal digits. kToolPlain: the ostrevane tools writing to a file or a pipe, ids as
// on a terminal and a reader's backtrace as plain causes, one "message (at source:line)" per
// frame, outermost first, then the root cause.
enum class ReportStyle { kDeterminismTool, kToolTerminal, kToolPlain };

class ErrorChain {
 public:
  // An error that is its own message and has no cause.
  explicit ErrorChain(std::string message);

  // The archive error's text, then the texts of its causes.
  static ErrorChain from(const dat::DatError& error);
  // The parse error's report, with no cause.
  static ErrorChain from(const dat::ParseError& error);
  // The I/O error's text, with no cause.
  static ErrorChain from(const dat::IoError& error);
  // The platform's error text, with no cause.
  static ErrorChain from(const std::error_code& error);

  // Wraps the error: `message` is shown first and the current chain becomes its causes.
  ErrorChain context(std::string message) &&;

  // The messages in the kDeterminismTool form, outermost first.
  const std::vector<std::string>& chain() const noexcept { return chain_; }
  // The messages in `style`, outermost first.
  const std::vector<std::string>& chain(ReportStyle style) const noexcept;

  // "Error: " is not included. The outermost message; then, when there are causes, an empty
  // line, "Caused by:" and the causes: one indented by four spaces, or several numbered
  // "{index:>5}: " with their further lines indented by seven spaces (four when unnumbered).
  std::string report(ReportStyle style = ReportStyle::kDeterminismTool) const;

 private:
  ErrorChain() = default;
  // The same chain in each style; context() prepends to all three.
  std::vector<std::string> chain_;
  std::vector<std::string> terminal_;
  std::vector<std::string> plain_;
};

// The archive error's display with its file id written "0x" and eight hexadecimal digits ("File
// ID 0x13000000 not found in provider"), and a BinRead error's without its parse report: the
// ostrevane tools' form, in errors and in the reasons of skipped records.
std::string display_prefixed_ids(const dat::DatError& error);

// "out of memory", caused by the operating system's text for ENOMEM: what a tool reports when an
// allocation fails.
ErrorChain out_of_memory_error();

}  // namespace ostrevane::error_chain
