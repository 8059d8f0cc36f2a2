#include "scenery/footprint_index.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <algorithm>
#include <cmath>

namespace ostrevane::scenery {
namespace {

constexpr float kInf = Footprint::kInfinity;

bool spans_x(const Footprint& f) noexcept { return f.min_x == -kInf && f.max_x == kInf; }
bool spans_y(const Footprint& f) noexcept { return f.min_y == -kInf && f.max_y == kInf; }
bool void_x(const Footprint& f) noexcept { return f.min_x == kInf && f.max_x == -kInf; }
bool void_y(const Footprint& f) noexcept { return f.min_y == kInf && f.max_y == -kInf; }

}  // namespace

FootprintIndex::FootprintIndex(std::span<const Footprint> footprints) {
  for (const Footprint& footprint : footprints) add(footprint);
}

FootprintIndex::Kind FootprintIndex::kind_of(const Footprint& f) noexcept {
  const bool regular_x = f.min_x <= f.max_x;  // false for NaN too
  const bool regular_y = f.min_y <= f.max_y;
  if (regular_x && regular_y) return Kind::kRegular;
  if ((regular_x || void_x(f)) && (regular_y || void_y(f))) return Kind::kVoid;
  return Kind::kOdd;
}

// Monotone over the extended reals (division by a positive constant, floor and clamping all
// keep order), so two ranges that share a point share the cell of that point.
std::size_t FootprintIndex::cell_of(float coordinate) noexcept {
  const float cell = std::floor(coordinate / kCellSize);
  if (!(cell >= -1.0f)) return 0;
  if (cell >= static_cast<float>(kCells)) return kSide - 1;
  return static_cast<std::size_t>(cell + 1.0f);  // a whole number from 0 to kCells, exact
}

FootprintIndex::CellRange FootprintIndex::cells_of(const Footprint& f) noexcept {
  return {cell_of(f.min_x), cell_of(f.max_x), cell_of(f.min_y), cell_of(f.max_y)};
}

void FootprintIndex::add(const Footprint& footprint) {
  all_.push_back(footprint);
  if (gridded_) {
    index(static_cast<std::uint32_t>(all_.size() - 1));
  } else if (all_.size() > kScanLimit) {
    gridded_ = true;
    cells_.resize(kSide * kSide);
    for (std::uint32_t i = 0; i < all_.size(); ++i) index(i);
  }
}

bool FootprintIndex::file_in_band(std::uint32_t i) {
  const Footprint& f = all_[i];
  if (!disjoint_ || kind_of(f) != Kind::kRegular) return false;
  const auto insert = [this, i](std::vector<std::uint32_t>& band, float Footprint::*key) {
    const auto at =
        std::upper_bound(band.begin(), band.end(), all_[i].*key,
                         [this, key](float k, std::uint32_t j) { return k < all_[j].*key; });
    band.insert(at, i);
  };
  if (f.min_x <= kBandLow && f.max_x >= kBandHigh) {
    insert(x_bands_, &Footprint::min_y);
    return true;
  }
  if (f.min_y <= kBandLow && f.max_y >= kBandHigh) {
    insert(y_bands_, &Footprint::min_x);
    return true;
  }
  return false;
}

// A query that meets the band's whole-width range on the spanned axis overlaps a band exactly
// when their other ranges overlap; the bands' other ranges are disjoint and sorted, so only the
// first band reaching the query's lower end can. Otherwise every band is compared.
bool FootprintIndex::band_overlaps(const Footprint& f, Axis axis, OverlapCost* cost) const {
  const std::vector<std::uint32_t>& band = axis == Axis::kX ? x_bands_ : y_bands_;
  if (band.empty()) return false;
  const float Footprint::*span_min = axis == Axis::kX ? &Footprint::min_x : &Footprint::min_y;
  const float Footprint::*span_max = axis == Axis::kX ? &Footprint::max_x : &Footprint::max_y;
  const float Footprint::*other_min = axis == Axis::kX ? &Footprint::min_y : &Footprint::min_x;
  const float Footprint::*other_max = axis == Axis::kX ? &Footprint::max_y : &Footprint::max_x;
  // A NaN or an inverted range in the query decides overlaps in ways the order cannot see.
  if (kind_of(f) != Kind::kRegular || !(f.*span_max >= kBandLow && f.*span_min <= kBandHigh)) {
    return scan(f, band, cost);
  }
  const auto first = std::partition_point(
      band.begin(), band.end(), [&](std::uint32_t j) { return all_[j].*other_max < f.*other_min; });
  if (cost != nullptr) cost->footprints += 1;
  return first != band.end() && all_[*first].*other_min <= f.*other_max;
}

void FootprintIndex::index(std::uint32_t i) {
  const Footprint& f = all_[i];
  const Kind kind = kind_of(f);
  if (kind == Kind::kOdd || spans_x(f) || spans_y(f)) void_partners_.push_back(i);
  if (file_in_band(i)) return;
  unbanded_.push_back(i);
  switch (kind) {
    case Kind::kRegular: {
      const CellRange cells = cells_of(f);
      if (cells.count() > kMaxFiledCells) {
        wide_.push_back(i);
        break;
      }
      for (std::size_t x = cells.x0; x <= cells.x1; ++x) {
        for (std::size_t y = cells.y0; y <= cells.y1; ++y) cells_[x * kSide + y].push_back(i);
      }
      filed_ += cells.count();
      break;
    }
    case Kind::kVoid: voids_.push_back(i); break;
    case Kind::kOdd: odd_.push_back(i); break;
  }
}

bool FootprintIndex::scan(const Footprint& footprint, const std::vector<std::uint32_t>& ids,
                          OverlapCost* cost) const {
  for (std::size_t n = 0; n < ids.size(); ++n) {
    if (overlaps(footprint, all_[ids[n]])) {
      if (cost != nullptr) cost->footprints += n + 1;
      return true;
    }
  }
  if (cost != nullptr) cost->footprints += ids.size();
  return false;
}

bool FootprintIndex::scan_all(const Footprint& footprint, OverlapCost* cost) const {
  if (gridded_) {
    // The bands first, cheaply; then everything else.
    if (band_overlaps(footprint, Axis::kX, cost) || band_overlaps(footprint, Axis::kY, cost)) {
      return true;
    }
    return scan(footprint, unbanded_, cost);
  }
  const std::size_t first = first_overlap(footprint, all_);
  if (cost != nullptr) cost->footprints += first == all_.size() ? first : first + 1;
  return first != all_.size();
}

bool FootprintIndex::overlaps_any(const Footprint& footprint, OverlapCost* cost) const {
  if (!gridded_) {
    if (cost == nullptr) return scenery::overlaps_any(footprint, all_);
    return scan_all(footprint, cost);
  }
  switch (kind_of(footprint)) {
    case Kind::kRegular: return grid_overlaps(footprint, cost);
    case Kind::kVoid:
      // its void axis overlaps only footprints spanning that axis, or odd ones
      return scan(footprint, void_partners_, cost);
    case Kind::kOdd: break;
  }
  return scan_all(footprint, cost);
}

// Regular against regular: overlapping ranges share a point on each axis, and so both
// footprints list the cell of that pair of points, unless the other one is wide. A void one
// overlaps only a range that spans its void axis. The grid is read only when it compares with
// no more footprints than the plain scan would: a footprint filed in several of the cells read
// counts once per cell.
bool FootprintIndex::grid_overlaps(const Footprint& f, OverlapCost* cost) const {
  if (band_overlaps(f, Axis::kX, cost) || band_overlaps(f, Axis::kY, cost)) return true;
  const CellRange cells = cells_of(f);
  if (cells.count() > unbanded_.size()) return scan(f, unbanded_, cost);
  const bool spanning = spans_x(f) || spans_y(f);
  std::size_t compared = odd_.size() + wide_.size() + (spanning ? voids_.size() : 0);
  for (std::size_t x = cells.x0; x <= cells.x1; ++x) {
    for (std::size_t y = cells.y0; y <= cells.y1; ++y) compared += cells_[x * kSide + y].size();
  }
  if (cost != nullptr) cost->cells += cells.count();
  if (compared > unbanded_.size()) return scan(f, unbanded_, cost);

  if (scan(f, odd_, cost) || scan(f, wide_, cost)) return true;
  if (spanning && scan(f, voids_, cost)) return true;
  if (cost != nullptr) cost->cells += cells.count();
  for (std::size_t x = cells.x0; x <= cells.x1; ++x) {
    for (std::size_t y = cells.y0; y <= cells.y1; ++y) {
      if (scan(f, cells_[x * kSide + y], cost)) return true;
    }
  }
  return false;
}

}  // namespace ostrevane::scenery
