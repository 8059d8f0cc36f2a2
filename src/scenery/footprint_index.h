// A set of footprints that answers "does this footprint overlap any of them" with exactly the
// answer of overlaps_any over all of them, but without testing every one once there are many:
// the bake asks once per candidate object, and a landblock whose scenes list thousands of
// objects would otherwise cost time quadratic in their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scenery/footprint.h"

namespace ostrevane::scenery {

// What one query looked at: the footprints it compared with, and the grid cells it read.
struct OverlapCost {
  std::size_t footprints = 0;
  std::size_t cells = 0;
};

// Cost: adding a footprint files it in at most kMaxFiledCells cells (or none), so building an
// index of n footprints takes O(n) time and memory beyond a fixed grid. A query never compares
// with more footprints than there are in the index, nor reads more cells than twice that
// number: it takes the plain scan over all of them whenever the grid would not be cheaper.
class FootprintIndex {
 public:
  // Whether the footprints added are known never to overlap one another, as those the bake
  // places one after another (each accepted only if it overlaps none before it). Such an index
  // keeps the ones that span the grid's whole width (or height) sorted by their other range,
  // where they cannot overlap either, and answers for them with a binary search: a row of
  // thousands of strips across the landblock costs a logarithm per query, not a scan.
  enum class Overlapping { kMaybe, kNever };

  FootprintIndex() = default;
  explicit FootprintIndex(Overlapping among_themselves)
      : disjoint_(among_themselves == Overlapping::kNever) {}
  explicit FootprintIndex(std::span<const Footprint> footprints);

  void add(const Footprint& footprint);
  // Whether `footprint` overlaps any footprint added, by the rule of overlaps(). `cost`, when
  // given, adds what the query looked at.
  bool overlaps_any(const Footprint& footprint, OverlapCost* cost = nullptr) const;
  std::size_t size() const noexcept { return all_.size(); }
  // Every footprint added, in the order added.
  std::span<const Footprint> footprints() const noexcept { return all_; }
  // How many entries the grid's cells hold in all.
  std::size_t filed() const noexcept { return filed_; }

  // Up to this many footprints a plain scan is quickest (a typical landblock places about a
  // hundred objects); past it the grid below is built.
  static constexpr std::size_t kScanLimit = 256;
  // A regular footprint over more cells than this (4 × 4 cells, 12 to 16 units: every
  // scenery object and ordinary building fits) is kept in a list that every query scans
  // instead. Filing it everywhere would cost more than comparing with it: a footprint over the
  // whole landblock would go into all 2,500 cells.
  static constexpr std::size_t kMaxFiledCells = 16;

 private:
  // Square cells of 4 units over the landblock and its surroundings: coordinates map to cells
  // -1 .. kCells, the outermost ones taking everything beyond, infinities included.
  static constexpr float kCellSize = 4.0f;
  static constexpr std::size_t kCells = 48;
  static constexpr std::size_t kSide = kCells + 2;

  // What a footprint is, for the search: regular ones (min ≤ max on both axes) live in the
  // grid, or among the wide ones; a void one has an axis without points, (+inf, -inf), which
  // overlaps only footprints that span that whole axis; any other (NaN bounds, finite inverted
  // ranges) is odd and always compared.
  enum class Kind { kRegular, kVoid, kOdd };
  static Kind kind_of(const Footprint& footprint) noexcept;
  static std::size_t cell_of(float coordinate) noexcept;

  // The cells a regular footprint covers, [x0, x1] × [y0, y1].
  struct CellRange {
    std::size_t x0, x1, y0, y1;  // x0 <= x1 and y0 <= y1: cell_of keeps order
    std::size_t count() const noexcept { return (x1 - x0 + 1) * (y1 - y0 + 1); }
  };
  static CellRange cells_of(const Footprint& footprint) noexcept;

  // Strips of a disjoint index: footprints whose x range holds the whole of [kBandLow,
  // kBandHigh] (x bands, sorted by y), or whose y range does (y bands, sorted by x). All x bands
  // share x, so their y ranges are disjoint and sorted by their lower ends they are sorted by
  // their upper ends as well; likewise for y bands.
  static constexpr float kBandLow = -kCellSize;
  static constexpr float kBandHigh = static_cast<float>(kCells) * kCellSize;
  enum class Axis { kX, kY };
  bool file_in_band(std::uint32_t i);
  bool band_overlaps(const Footprint& footprint, Axis axis, OverlapCost* cost) const;

  void index(std::uint32_t i);
  bool grid_overlaps(const Footprint& footprint, OverlapCost* cost) const;
  bool scan(const Footprint& footprint, const std::vector<std::uint32_t>& ids,
            OverlapCost* cost) const;
  bool scan_all(const Footprint& footprint, OverlapCost* cost) const;

  bool disjoint_ = false;
  std::vector<Footprint> all_;
  std::vector<std::uint32_t> x_bands_;   // sorted by min_y
  std::vector<std::uint32_t> y_bands_;   // sorted by min_x
  std::vector<std::uint32_t> unbanded_;  // every other footprint, for the plain scan
  bool gridded_ = false;
  std::vector<std::vector<std::uint32_t>> cells_;  // kSide × kSide lists of regular ones
  std::size_t filed_ = 0;
  std::vector<std::uint32_t> wide_;  // regular ones over more than kMaxFiledCells cells
  std::vector<std::uint32_t> voids_;
  std::vector<std::uint32_t> odd_;
  std::vector<std::uint32_t> void_partners_;  // odd ones and those spanning an axis
};

}  // namespace ostrevane::scenery
