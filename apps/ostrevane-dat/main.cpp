// ostrevane-dat: looks inside one archive. Shows its header, lists its directory, writes one
// file's bytes to standard output, or shows one record as JSON. Each subcommand fills its
// options and calls its own function; exit status 0 on success, 1 with an "Error: " report on
// failure, 2 with a message naming the argument on a usage error.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.h"
#include "command_line/report.h"
#include "command_line/tool_main.h"
#include "inspect/record_kind.h"
#include "ostrevane-dat/commands.h"

namespace {

namespace command_line = ostrevane::command_line;
namespace dat_tool = ostrevane::dat_tool;
namespace inspect = ostrevane::inspect;

// 1 to 8 hexadecimal digits, with or without a leading 0x.
std::optional<std::uint32_t> parse_id(std::string_view text) {
  // One 0x or 0X prefix is removed first because from_chars in base 16 does not accept it; a
  // second prefix, as in 0x0x1, stops parsing at the x and is refused below.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // At most eight digits keeps every accepted value within 32 bits, so from_chars cannot overflow
  // here: "123456789" is refused for its length, and "0xA9B4FFFF" becomes 0xA9B4FFFF.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
  // Any character that is not a hex digit, including a sign or a space, leaves end short of the
  // text and gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

// Reports a failure in the terminal-aware tool style rather than in report_failure's default
// style.
int finish(const std::expected<void, ostrevane::error_chain::ErrorChain>& outcome) {
  return outcome ? 0
                 : command_line::report_failure(outcome.error(), command_line::tool_report_style());
}

// Shown by list --help; its columns describe the lines that list_text writes.
constexpr const char* kListFooter =
    "One line per entry, sorted by id: ID STORED_SIZE STORAGE SIZE OFFSET\n"
    "  ID           the file id, 0x and eight hexadecimal digits\n"
    "  STORED_SIZE  the bytes the archive holds for the file\n"
    "  STORAGE      compressed or stored\n"
    "  SIZE         the file's length as get writes it: STORED_SIZE, or for a compressed entry\n"
    "               the length its data declare (less only when they are damaged); - when\n"
    "               those bytes cannot be read\n"
    "  OFFSET       the first block of the file's data, 0x and eight hexadecimal digits";

std::string show_footer() {
  return "The kind follows from the id: 0x13000000 is the region; then the low 16 bits\n"
         "decide (0xXXYYFFFF landblock, 0xXXYYFFFE landblock-info, so 0x0100FFFF is a\n"
         "landblock); then the top byte (0x12 scene, 0x02 setup, 0x01 gfx). Any other id\n"
         "needs --as.\n"
         "\n"
         "Every field of the record appears under its name, in the record's order. Lists are\n"
         "arrays and nested records objects; an absent optional field is null. Keyed maps\n"
         "(locations, placements and lights of a setup model, vertices and polygons of a gfx\n"
         "object, a restriction table) are arrays of {\"key\": K, \"value\": V} sorted by key.\n"
         "A BSP node has \"form\": \"leaf\", \"internal\" or \"portal\". File ids and BSP tags\n"
         "are strings \"0x\" + eight upper-case hexadecimal digits; floats are the shortest\n"
         "text that reads back to the same value; NaN and infinities are the strings \"NaN\",\n"
         "\"inf\" and \"-inf\".";
}

int run(int argc, char** argv) {
  CLI::App app{
      "Looks inside one archive: its header, its directory, a file's bytes, a record as "
      "JSON."};
  command_line::set_up(app, "ostrevane-dat");
  // Exactly one subcommand must be given, and the dispatch below relies on it: when info, list and
  // get were not parsed, show was.
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 failure (an \"Error: \" report on standard error), 2 usage "
      "error.");

  // archive and id_text are shared by every subcommand; only one subcommand runs, so only its
  // values are filled.
  std::string archive;
  std::string id_text;
  const auto add_archive = [&archive](CLI::App& command) {
    command.add_option("ARCHIVE", archive, "The archive file")->required();
  };
  const auto add_id = [&id_text](CLI::App& command) {
    command.add_option("ID", id_text, "File id: 1 to 8 hexadecimal digits, 0x optional")
        ->required();
  };

  CLI::App* info = app.add_subcommand("info", "The header's fields and the number of entries");
  add_archive(*info);

  CLI::App* list = app.add_subcommand("list", "One line per entry, sorted by id");
  add_archive(*list);
  list->footer(kListFooter);

  CLI::App* get =
      app.add_subcommand("get", "Write the bytes of file ID, decompressed, to standard output");
  add_archive(*get);
  add_id(*get);

  // --as is kept as text and converted to a kind only when the show options are built.
  std::optional<std::string> as_text;
  bool compact = false;
  CLI::App* show = app.add_subcommand("show", "Decode the record ID and print it as JSON");
  add_archive(*show);
  add_id(*show);
  // The names come from all_record_kinds, so the --as check accepts exactly the names that
  // record_kind_name gives and stays in step with the list of kinds.
  std::vector<std::string> kind_names;
  for (const inspect::RecordKind kind : inspect::all_record_kinds()) {
    kind_names.emplace_back(inspect::record_kind_name(kind));
  }
  show->add_option("--as", as_text,
                   "Decode as this kind whatever the id: region, scene, setup, gfx, landblock "
                   "or landblock-info")
      ->check(CLI::IsMember(kind_names));
  show->add_flag("--compact", compact, "The document on one line (default: indented by 2)");
  show->footer(show_footer());

  // Help, version and usage errors end here with their exit status, before any archive is touched.
  if (const auto exit_status = command_line::parse(app, argc, argv)) return *exit_status;

  std::uint32_t id = 0;
  // The id is checked after CLI11's parse, so an invalid id is a usage error with status 2 before
  // any archive is opened; info and list take no id and leave it 0.
  if (get->parsed() || show->parsed()) {
    const auto parsed = parse_id(id_text);
    if (!parsed) {
      return command_line::usage_error(
          app, "ID: '" + id_text + "' is not a file id (1 to 8 hexadecimal digits, 0x optional)");
    }
    id = *parsed;
  }
  if (info->parsed()) return finish(dat_tool::run_info(archive));
  if (list->parsed()) return finish(dat_tool::run_list(archive));
  if (get->parsed()) return finish(dat_tool::run_get(archive, id));
  dat_tool::ShowOptions options;
  options.archive = archive;
  options.id = id;
  // IsMember has already refused any other name, so as_text here is one of kind_names.
  if (as_text) options.as = inspect::record_kind_from_name(*as_text);
  options.layout = compact ? inspect::JsonLayout::kCompact : inspect::JsonLayout::kIndented;
  return finish(dat_tool::run_show(options));
}

}  // namespace

// run_main wraps run in the shared stream setup and out-of-memory handling.
int main(int argc, char** argv) { return command_line::run_main(argc, argv, run); }
