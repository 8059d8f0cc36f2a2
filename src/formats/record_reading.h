// The record primitives of the archive library as the record formats use them, and the source
// paths that the context frames of each record family carry.
#pragma once

#include <string_view>

#include "dat/byte_cursor.h"
#include "dat/field_reader.h"
#include "dat/field_readers.h"
#include "dat/list_reader.h"
#include "dat/padded_string.h"

namespace ostrevane::formats {

using dat::ByteCursor;
using dat::FieldReader;
using dat::ParseError;

using dat::read_f32;
using dat::read_i32;
using dat::read_u16;
using dat::read_u32;
using dat::read_u8;

using dat::align_to_4;
using dat::kPaddedStringMinBytes;
using dat::read_compressed_u32;
using dat::read_counted_list;
using dat::read_list;
using dat::read_padded_string;
using dat::read_pstring;
using dat::read_scalar_array;
using dat::read_scalar_block;
using dat::read_smart_vec;

inline constexpr std::string_view kMathSource = "crates/ostrevane-common/src/math";
inline constexpr std::string_view kGraphicsSource = "crates/ostrevane-dat/src/graphics";
inline constexpr std::string_view kLandblockSource = "crates/ostrevane-dat/src/landblock";
inline constexpr std::string_view kPhysicsSource = "crates/ostrevane-dat/src/physics";
inline constexpr std::string_view kSetupModelSource =
    "crates/ostrevane-dat/src/file_type/setup_model";

}  // namespace ostrevane::formats
