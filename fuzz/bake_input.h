// The input of the bake fuzz target, and how the corpus generator writes one:
//
//   u8  options      bit 0: use the slope limits and the bilinear height
//   u16 landblock id
//   u32 n, then n bytes of the region record
//   u32 n, then n bytes of the landblock's terrain record
//   u32 n, then n bytes of its landblock info (buildings)
//   then any number of (u32 file id, u32 n, n bytes): graphics objects (0x01...), setup models
//   (0x02...) and scenes (any other id); an n with its top bit set stands for no bytes of its
//   own: the entry names the stored bytes of the file given (n & 0x7FFFFFFF) files before it,
//   counted modulo those given so far, as many ids of a real archive may
//
// The bake reads these through archives written in memory: the region and the files in the
// portal archive, the terrain (0xXXYYFFFF) and the info (0xXXYYFFFE) in the cell archive.
//
// All values little-endian. A length beyond the bytes left takes what is left; missing parts are
// empty.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace ostrevane::fuzz {

struct BakeInput {
  std::uint8_t options = 0;
  std::uint16_t landblock_id = 0;
  std::span<const std::uint8_t> region;
  std::span<const std::uint8_t> terrain;
  std::span<const std::uint8_t> info;
  struct File {
    std::uint32_t id = 0;
    std::span<const std::uint8_t> bytes;
    std::optional<std::uint32_t> shares_bytes_of;  // the id whose stored bytes it names
  };
  std::vector<File> files;  // in the order given; of several with one id, the last is kept
};

class InputSplitter {
 public:
  explicit InputSplitter(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  template <class T>
  T take() {
    T value{};
    const std::size_t n = std::min(sizeof value, bytes_.size());
    std::memcpy(&value, bytes_.data(), n);
    bytes_ = bytes_.subspan(n);
    return value;
  }
  std::span<const std::uint8_t> take_part() { return take_bytes(take<std::uint32_t>()); }
  std::span<const std::uint8_t> take_bytes(std::uint32_t length) {
    const std::size_t n = std::min<std::size_t>(length, bytes_.size());
    const auto part = bytes_.first(n);
    bytes_ = bytes_.subspan(n);
    return part;
  }
  bool empty() const noexcept { return bytes_.empty(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

inline BakeInput split_bake_input(std::span<const std::uint8_t> bytes) {
  InputSplitter in(bytes);
  BakeInput input;
  input.options = in.take<std::uint8_t>();
  input.landblock_id = in.take<std::uint16_t>();
  input.region = in.take_part();
  input.terrain = in.take_part();
  input.info = in.take_part();
  while (!in.empty()) {
    BakeInput::File file;
    file.id = in.take<std::uint32_t>();
    const auto length = in.take<std::uint32_t>();
    if ((length & 0x80000000u) != 0 && !input.files.empty()) {
      const std::size_t back = (length & 0x7FFFFFFFu) % input.files.size();
      file.shares_bytes_of = input.files[input.files.size() - 1 - back].id;
    } else {
      file.bytes = in.take_bytes(length & 0x7FFFFFFFu);
    }
    input.files.push_back(file);
  }
  return input;
}

// Appends one input in the layout above.
class BakeInputWriter {
 public:
  BakeInputWriter(std::uint8_t options, std::uint16_t landblock_id) {
    put(options);
    put(landblock_id);
  }
  void part(std::span<const std::uint8_t> bytes) {
    put(static_cast<std::uint32_t>(bytes.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void file(std::uint32_t id, std::span<const std::uint8_t> bytes) {
    put(id);
    part(bytes);
  }
  // A file naming the stored bytes of the one given `back` files before it (0: the last).
  void shared_file(std::uint32_t id, std::uint32_t back) {
    put(id);
    put(0x80000000u | back);
  }
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

 private:
  template <class T>
  void put(T value) {
    std::uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes_.insert(bytes_.end(), raw, raw + sizeof value);
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace ostrevane::fuzz
