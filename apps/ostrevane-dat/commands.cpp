/*
 * Implements the ostrevane-dat subcommands over one opened archive. Each run_ function opens the
 * archive through open_archive, which adds "open PATH" context to a failure, then builds its
 * output, writes it to standard output and ends with a flush, so a failed write or flush comes
 * back as an error rather than being lost. info and list build their whole text in memory before
 * writing it. show streams its JSON document in pieces through a callback that keeps the first
 * write failure. Paths are shown through lossy_utf8, and ids and offsets as 0x and eight
 * hexadecimal digits.
 */
#include "ostrevane-dat/commands.h"

#include <string_view>
#include <utility>

#include "command_line/standard_streams.h"
#include "dat/archive_magic.h"
#include "dat/dat_database.h"
#include "dat/strings.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "inspect/record_json.h"
#include "platform/file_system.h"

namespace ostrevane::dat_tool {

namespace {

using dat::DatDatabase;
using dat::hex_upper;
using error_chain::ErrorChain;

// Always eight digits whatever the value, e.g. 0x1A becomes "0x0000001A", so ids and offsets line
// up in columns.
std::string hex_id(std::uint32_t id) { return "0x" + hex_upper(id, 8); }

std::string shown_path(const std::string& archive) { return dat::lossy_utf8(archive); }

// The opened database is moved out of the expected so that the caller owns it; on failure the path
// is added as the outermost context.
[[nodiscard]] std::expected<DatDatabase, ErrorChain> open_archive(const std::string& archive) {
  auto opened = DatDatabase::open(platform::path_from_utf8(archive));
  if (!opened) {
    return std::unexpected(ErrorChain::from(opened.error()).context("open " + shown_path(archive)));
  }
  return std::move(*opened);
}

using command_line::flush_standard_output;
using command_line::write_standard_output;

std::string info_text(const DatDatabase& archive) {
  const auto& h = archive.header();
  std::string version_string;
  // The version bytes as two-digit hex separated by single spaces, e.g. the bytes 1 and 255 give
  // "01 FF".
  for (std::uint8_t b : h.version_string) {
    if (!version_string.empty()) version_string += ' ';
    version_string += hex_upper(b, 2);
  }
  const std::pair<std::string_view, std::string> lines[] = {
      {"magic", hex_id(h.magic)},
      {"block_size", std::to_string(h.block_size)},
      {"file_size", std::to_string(h.file_size)},
      {"dataset", std::to_string(h.dataset)},
      {"subset", std::to_string(h.subset)},
      {"free_head", hex_id(h.free_head)},
      {"free_tail", hex_id(h.free_tail)},
      {"free_count", std::to_string(h.free_count)},
      {"root_offset", hex_id(h.root_offset)},
      {"new_lru", hex_id(h.new_lru)},
      {"old_lru", hex_id(h.old_lru)},
      {"use_lru", std::to_string(h.use_lru)},
      {"master_map_id", hex_id(h.master_map_id)},
      {"engine_version", std::to_string(h.engine_version)},
      {"game_version", std::to_string(h.game_version)},
      {"version_string", version_string},
      {"version_minor", std::to_string(h.version_minor)},
      {"entries", std::to_string(archive.entries().size())},
  };
  std::string out;
  for (const auto& [name, value] : lines) {
    // Pads every name to 15 characters after the colon so that the values start in one column:
    // "magic" (5) gets ":" and 10 spaces, 16 characters in all, and the longest names, 14
    // characters, still get one space.
    out.append(name).append(":").append(15 - name.size(), ' ').append(value).append("\n");
  }
  return out;
}

// The length of the entry's file: its stored size, or the length a compressed entry's data
// declare in their first 4 bytes (data shorter than that are returned as they are stored).
// Nothing when those bytes cannot be read.
std::optional<std::uint32_t> file_length(const DatDatabase& archive,
                                         const dat::DatFileEntry& entry) {
  // An uncompressed entry, or one too short to hold the 4-byte length, reports its stored size
  // without reading the file.
  if (!entry.compressed() || entry.size < 4) return entry.size;
  const auto head = archive.read_file_data(entry.offset, 4);
  if (!head) return std::nullopt;
  std::uint32_t declared = 0;
  // memcpy avoids an unaligned read; the length is taken in the machine's byte order.
  std::memcpy(&declared, head->data(), sizeof declared);
  return declared;
}

std::string list_text(const DatDatabase& archive) {
  std::string out;
  // 56 bytes covers the longest line: 10 for the id, 1, up to 10 for the size, 12 for " compressed
  // ", up to 10 for the length, 1, 10 for the offset and 1 newline make 55.
  out.reserve(archive.entries().size() * 56);
  for (const auto& entry : archive.entries()) {
    const std::optional<std::uint32_t> length = file_length(archive, entry);
    out.append(hex_id(entry.id)).append(" ").append(std::to_string(entry.size));
    out.append(entry.compressed() ? " compressed " : " stored ");
    out.append(length ? std::to_string(*length) : "-").append(" ");
    out.append(hex_id(entry.offset)).append("\n");
  }
  return out;
}

}  // namespace

std::expected<void, ErrorChain> run_info(const std::string& archive) {
  OSTREVANE_TRY(const DatDatabase opened, open_archive(archive));
  // An unknown magic only warns, and the warning goes to standard error so that standard output
  // holds just the header text; info still prints.
  if (const std::uint32_t magic = opened.header().magic; !dat::is_known_magic(magic)) {
    std::string known;
    for (const dat::KnownMagic& k : dat::kKnownMagics) {
      if (!known.empty()) known += ", ";
      known.append(hex_id(k.magic)).append(" of ").append(k.written_by);
    }
    command_line::write_standard_error("warning: " + shown_path(archive) + ": header magic " +
                                       hex_id(magic) + " is not one of a known archive (" + known +
                                       "); the file may not be an archive\n");
  }
  OSTREVANE_TRY_VOID(write_standard_output(info_text(opened)));
  return flush_standard_output();
}

std::expected<void, ErrorChain> run_list(const std::string& archive) {
  OSTREVANE_TRY(const DatDatabase opened, open_archive(archive));
  OSTREVANE_TRY_VOID(write_standard_output(list_text(opened)));
  return flush_standard_output();
}

std::expected<void, ErrorChain> run_get(const std::string& archive, std::uint32_t id) {
  OSTREVANE_TRY(const DatDatabase opened, open_archive(archive));
  auto bytes = opened.get_file(id);
  if (!bytes) {
    return std::unexpected(ErrorChain::from(bytes.error())
                               .context("fetch " + hex_id(id) + " from " + shown_path(archive)));
  }
  // The bytes go out exactly as fetched; the view only reinterprets them as chars.
  OSTREVANE_TRY_VOID(write_standard_output(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  return flush_standard_output();
}

std::expected<void, ErrorChain> run_show(const ShowOptions& options) {
  const std::string where = hex_id(options.id) + " from " + shown_path(options.archive);
  const std::optional<inspect::RecordKind> kind =
      options.as ? options.as : inspect::record_kind_of_id(options.id);
  if (!kind) {
    return std::unexpected(
        ErrorChain("no record kind for id " + hex_id(options.id) + ": show knows " +
                   inspect::known_kinds_text() +
                   "; name one with --as KIND, or write the file's bytes with get")
            .context("show " + where));
  }
  OSTREVANE_TRY(const DatDatabase opened, open_archive(options.archive));
  auto bytes = opened.get_file(options.id);
  if (!bytes) return std::unexpected(ErrorChain::from(bytes.error()).context("fetch " + where));

  // The document is written in pieces; the first failed write stops the rest.
  std::optional<ErrorChain> failed;
  // A kind named with --as must account for every byte: a record of another kind read as it
  // seldom ends where its bytes do, and would print as plausible-looking garbage.
  const auto trailing =
      options.as ? inspect::TrailingBytes::kRefused : inspect::TrailingBytes::kIgnored;
  const auto written = inspect::write_record_json(
      *kind, *bytes, options.layout,
      [&failed](std::string_view piece) {
        // Once a write has failed, later pieces are dropped, so only the first error is kept.
        if (failed) return;
        if (auto result = write_standard_output(piece); !result) failed = std::move(result).error();
      },
      trailing);
  // A decode error takes precedence over a write error, because the write failure is only checked
  // after this.
  if (!written) {
    return std::unexpected(
        ErrorChain::from(written.error())
            .context("decode " + where + " as " + std::string(inspect::record_kind_name(*kind))));
  }
  if (failed) return std::unexpected(std::move(*failed));
  return flush_standard_output();
}

}  // namespace ostrevane::dat_tool
