/*
 * Turns archive, record-reader, I/O and system errors into an ErrorChain that holds three parallel
 * message lists, one per ReportStyle: chain_ for kDeterminismTool, terminal_ for kToolTerminal and
 * plain_ for kToolPlain. The constructor and the from overloads fill all three lists, and context
 * prepends one message to each. report picks a list through chain(style) and lays it out. Each
 * public way of building a chain leaves at least one message in every list, which report relies on
 * when it reads front().
 */
#include "error_chain/error_chain.h"

#include <cerrno>
#include <span>
#include <string_view>

#include "dat/strings.h"

namespace ostrevane::error_chain {

namespace {

// A record reader's failure as plain lines, outermost first: one "message (at source:line)" per
// frame, then the root. No escape sequences and no box: a report for a file or a pipe.
std::vector<std::string> plain_lines(const dat::ParseError& error) {
  std::vector<std::string> lines;
  const std::span<const dat::ContextFrame> frames = error.frames();
  // frames() is walked from the back, so its last frame opens the list and the root text closes
  // it.
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    std::string line = frame->message;
    line.append(" (at ").append(frame->source).append(":");
    line.append(std::to_string(frame->line)).append(")");
    lines.push_back(std::move(line));
  }
  lines.push_back(error.root_text());
  return lines;
}

}  // namespace

std::string display_prefixed_ids(const dat::DatError& error) {
  // Built before the switch, though BinRead and the default case do not use it. The id is padded
  // to eight digits, so 0x1234 is written "0x00001234".
  const std::string id = "0x" + dat::hex_upper(error.file_id(), 8);
  switch (error.kind()) {
    case dat::DatError::Kind::BinRead: return "Binary read error";
    case dat::DatError::Kind::NotFound: return "File ID " + id + " not found in provider";
    case dat::DatError::Kind::DuplicateId: return "Duplicate File ID " + id + " detected";
    case dat::DatError::Kind::DecompressionFailed: return "Failed to recover compressed file " + id;
    default: return error.display();
  }
}

ErrorChain::ErrorChain(std::string message) {
  terminal_.push_back(message);
  plain_.push_back(message);
  chain_.push_back(std::move(message));
}

ErrorChain ErrorChain::from(const dat::DatError& error) {
  ErrorChain result;
  result.chain_.push_back(error.display());
  for (std::string& cause : error.causes()) result.chain_.push_back(std::move(cause));
  // terminal_ starts as a copy of chain_ so that its causes match; only its first message is
  // rewritten below.
  result.terminal_ = result.chain_;
  // plain_ is built on its own: with a parse error, its causes are the reader's frames instead of
  // error.causes().
  result.plain_.push_back(display_prefixed_ids(error));
  if (const dat::ParseError* parse = error.parse_error()) {
    // A terminal shows the display as the archive library words it, but for the ids; the
    // parse report (the backtrace) follows as the cause.
    result.terminal_.front() = display_prefixed_ids(error) + ": " + parse->report();
    for (std::string& line : plain_lines(*parse)) result.plain_.push_back(std::move(line));
  } else {
    result.terminal_.front() = display_prefixed_ids(error);
    for (std::string& cause : error.causes()) result.plain_.push_back(std::move(cause));
  }
  return result;
}

ErrorChain ErrorChain::from(const dat::ParseError& error) {
  ErrorChain result(error.report());
  // chain_ and terminal_ keep the one-message report set by the constructor; only plain_ is
  // replaced by the frame lines and the root.
  result.plain_ = plain_lines(error);
  return result;
}

ErrorChain ErrorChain::from(const dat::IoError& error) { return ErrorChain(error.text()); }

ErrorChain ErrorChain::from(const std::error_code& error) {
  return from(dat::IoError::from_system(error));
}

ErrorChain ErrorChain::context(std::string message) && {
  terminal_.insert(terminal_.begin(), message);
  plain_.insert(plain_.begin(), message);
  chain_.insert(chain_.begin(), std::move(message));
  return std::move(*this);
}

const std::vector<std::string>& ErrorChain::chain(ReportStyle style) const noexcept {
  switch (style) {
    case ReportStyle::kToolTerminal: return terminal_;
    case ReportStyle::kToolPlain: return plain_;
    case ReportStyle::kDeterminismTool: break;
  }
  // kDeterminismTool, and any value outside the enumerators, falls through to chain_.
  return chain_;
}

namespace {

// Appends `text` with every line after its first preceded by `indent`, empty lines included.
void append_indented(std::string& out, std::string_view text, std::string_view indent) {
  // With indent "    ", the text "a\n\nb" becomes "a\n    \n    b", and a text without line feeds
  // is appended unchanged. When find returns npos, substr clamps the count and takes the rest.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    out.append(text.substr(start, end - start));
    if (end == std::string_view::npos) return;
    out.append("\n").append(indent);
    start = end + 1;
  }
}

}  // namespace

std::string ErrorChain::report(ReportStyle style) const {
  const std::vector<std::string>& links = chain(style);
  std::string out = links.front();
  // A single cause is indented by four spaces and left unnumbered; two or more causes are numbered
  // from 0.
  if (links.size() == 1) return out;
  out += "\n\nCaused by:";
  if (links.size() == 2) {
    out += "\n    ";
    append_indented(out, links[1], "    ");
    return out;
  }
  for (std::size_t i = 1; i < links.size(); ++i) {
    // The index right-aligned in five columns.
    const std::string number = std::to_string(i - 1);
    // Index 0 gets four spaces, giving "    0: ", which is seven characters; this is why
    // continuation lines are indented by seven spaces.
    out.append("\n").append(number.size() < 5 ? 5 - number.size() : 0, ' ');
    out.append(number).append(": ");
    append_indented(out, links[i], "       ");
  }
  return out;
}

ErrorChain out_of_memory_error() {
  // The outermost message is "out of memory", and the ENOMEM text becomes its one cause, shown
  // under "Caused by:" indented by four spaces.
  return ErrorChain::from(dat::IoError::from_errno(ENOMEM)).context("out of memory");
}

}  // namespace ostrevane::error_chain
