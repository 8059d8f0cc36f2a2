// A record of either archive as JSON, as `ostrevane-dat show` writes it.
#include "inspect/record_json.h"

#include <string>

#include "c_api/boundary.h"
#include "c_api/handles.h"
#include "dat/strings.h"
#include "dat/text_decode.h"
#include "inspect/record_kind.h"

using namespace ostrevane::c_api;

extern "C" {

ostrevane_status ostrevane_record_json(const ostrevane_world* world, ostrevane_archive archive,
                                       uint32_t file_id, ostrevane_json_layout layout, char** json,
                                       ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_record_json";
  return guarded(error, [&]() -> Result<> {
    using ostrevane::error_chain::ErrorChain;
    // Cleared first, so that any later refusal or failure leaves *json null.
    if (json == nullptr) return invalid_argument(kFunction, "json is NULL");
    *json = nullptr;
    auto checked = checked_world(kFunction, world);
    if (!checked) return std::unexpected(std::move(checked).error());
    const ostrevane::bake::OpenWorld& open = *(*checked)->open;
    const ostrevane::dat::DatDatabase* database = nullptr;
    const std::string* path = nullptr;
    // The archive is switched on as int, so any value other than the two enumerators takes the
    // default and is refused before anything is read.
    switch (static_cast<int>(archive)) {
      case OSTREVANE_PORTAL:
        database = &open.portal;
        path = &open.portal_path;
        break;
      case OSTREVANE_CELL:
        database = &open.cell;
        path = &open.cell_path;
        break;
      default:
        return invalid_argument(kFunction, "archive " + std::to_string(static_cast<int>(archive)) +
                                               " is neither OSTREVANE_PORTAL nor OSTREVANE_CELL");
    }
    ostrevane::inspect::JsonLayout json_layout{};
    switch (static_cast<int>(layout)) {
      case OSTREVANE_JSON_INDENTED: json_layout = ostrevane::inspect::JsonLayout::kIndented; break;
      case OSTREVANE_JSON_COMPACT: json_layout = ostrevane::inspect::JsonLayout::kCompact; break;
      default:
        return invalid_argument(
            kFunction, "layout " + std::to_string(static_cast<int>(layout)) +
                           " is neither OSTREVANE_JSON_INDENTED nor OSTREVANE_JSON_COMPACT");
    }

    // The tool's steps and context phrases: the kind the id implies, the fetch, the decoding.
    const std::string hex_id = "0x" + ostrevane::dat::hex_upper(file_id, 8);
    const std::string where = hex_id + " from " + ostrevane::dat::lossy_utf8(*path);
    // The record kind comes from the id alone, so an id with no kind is a decode failure before
    // the archive is read at all.
    const auto kind = ostrevane::inspect::record_kind_of_id(file_id);
    if (!kind) {
      return failure(OSTREVANE_ERROR_DECODE,
                     ErrorChain("no record kind for id " + hex_id + ": the kinds are " +
                                ostrevane::inspect::known_kinds_text())
                         .context("show " + where));
    }
    auto bytes = database->get_file(file_id);
    if (!bytes) {
      // Only a not-found fetch becomes NOT_FOUND; every other archive error becomes ARCHIVE, with
      // the same context phrase.
      const bool missing = bytes.error().kind() == ostrevane::dat::DatError::Kind::NotFound;
      return failure(missing ? OSTREVANE_ERROR_NOT_FOUND : OSTREVANE_ERROR_ARCHIVE,
                     ErrorChain::from(bytes.error()).context("fetch " + where));
    }
    auto text = ostrevane::inspect::record_json(*kind, *bytes, json_layout);
    if (!text) {
      // A decoding failure also names the kind the bytes were decoded as, taken from the id.
      return failure(OSTREVANE_ERROR_DECODE,
                     ErrorChain::from(text.error())
                         .context("decode " + where + " as " +
                                  std::string(ostrevane::inspect::record_kind_name(*kind))));
    }
    *json = new_string(*text);
    return {};
  });
}

}  // extern "C"
