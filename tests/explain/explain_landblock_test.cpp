// Traces of the demo world's landblocks, recorded by the bake's own observer: what they say
// against what the bake wrote, and two maths against each other.
#include "explain/explain_landblock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <map>

#include "area/area.h"
#include "bake/open_world.h"
#include "demo_world/demo_world.h"
#include "explain/trace_compare.h"
#include "explain/trace_json.h"
#include "landblock_files/landblock_lines.h"
#include "landblock_files/placement_line.h"
#include "test_support.h"

namespace ostrevane::explain {
namespace {

// Trace values keep a float's bit pattern in the 64-bit `bits` field, so the low 32 bits are
// reinterpreted as a float. For example, bits 0x3F800000 give 1.0f.
float float_of(const TraceValue& value) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(value.bits));
}

// The placement a "placed" step describes.
scenery::Placement placement_of(const TraceStep& step) {
  // A missing result fails the test and names the result, but it still yields a default
  // TraceValue. The placement is then built anyway, so the line comparison below reports the
  // difference instead of the code dereferencing null.
  const auto get = [&](const char* name) {
    const TraceValue* value = step.result(name);
    EXPECT_NE(value, nullptr) << name;
    return value != nullptr ? *value : TraceValue{};
  };
  // Only qw and qz are recorded in a placed step, so qx and qy are zero. The source cell falls
  // back to 99 and the object to 99999 when the step's place lacks them, and those values then
  // appear in the placement line.
  return scenery::Placement{.obj_id = static_cast<std::uint32_t>(get("model").bits),
                            .x = float_of(get("x")),
                            .y = float_of(get("y")),
                            .z = float_of(get("z")),
                            .qw = float_of(get("qw")),
                            .qx = 0.0f,
                            .qy = 0.0f,
                            .qz = float_of(get("qz")),
                            .scale = float_of(get("scale")),
                            .source_cell_x = step.place.vertex_x.value_or(99),
                            .source_cell_y = step.place.vertex_y.value_or(99),
                            .source_obj_idx = step.place.object.value_or(99999)};
}

// One demo world is written to a temporary directory and opened once for the whole suite. Every
// test reads it through the two static pointers. Teardown deletes the world before the directory
// that holds its files.
class DemoTraces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld made = demo_world::make_demo_world({});
    auto opened = bake::open_world(dir_->write("portal.dat", made.portal).string(),
                                   dir_->write("cell.dat", made.cell).string());
    ASSERT_TRUE(opened);
    // The opened world is moved to the heap so that it outlives each test. It is released in
    // TearDownTestSuite.
    world_ = new bake::OpenWorld(std::move(*opened));
  }
  static void TearDownTestSuite() {
    delete world_;
    delete dir_;
  }

  // Region, portal and cell are the same for every bake. Only the maths library changes, so two
  // bakes of one landblock differ by maths choice alone.
  static bake::BakeInputs inputs(scenery::MathsChoice maths) {
    return {.region = world_->region,
            .portal = world_->portal,
            .cell = world_->cell,
            .maths = scenery::maths_library(maths)};
  }

  // If explain_landblock fails, this records a failure that shows the id in hex and returns no
  // steps. Callers then carry on with an empty trace.
  static std::vector<TraceStep> trace(std::uint16_t id, scenery::MathsChoice maths,
                                      const TraceFilter& filter = {}) {
    auto explained = explain_landblock(inputs(maths), id, filter);
    EXPECT_TRUE(explained) << std::hex << id;
    return explained ? std::move(explained->steps) : std::vector<TraceStep>{};
  }

  // The landblocks of the ring with buildings, and 0xA9B4.
  static std::vector<std::uint16_t> landblocks_with_buildings(std::size_t count) {
    // The list starts with 0xA9B4 and adds ring landblocks whose cell archive has an entry at id
    // << 16 | 0xFFFE; for id 0xA9B5 that key is 0xA9B5FFFE. The size check runs before each
    // addition, so up to count + 1 ids come back. With count 3, that is 0xA9B4 plus three more.
    std::vector<std::uint16_t> ids{0xA9B4};
    for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
      if (ids.size() > count) break;
      if (id != 0xA9B4 && world_->cell.find(std::uint32_t{id} << 16 | 0xFFFE) != nullptr) {
        ids.push_back(id);
      }
    }
    return ids;
  }

  static testing::TempDir* dir_;
  static bake::OpenWorld* world_;
};

// Both pointers are null until SetUpTestSuite runs.
testing::TempDir* DemoTraces::dir_ = nullptr;
bake::OpenWorld* DemoTraces::world_ = nullptr;

// The placed steps are the landblock file's lines, in order and on their line numbers, and every
// object a vertex's scene lists ends placed or skipped for a reason, once.
TEST_F(DemoTraces, PlacedStepsAreTheFileLinesAndEverySkipHasAReason) {
  // The count runs over all landblocks, so at least one building step is required somewhere, not
  // in each landblock.
  std::size_t buildings_seen = 0;
  for (const std::uint16_t id : landblocks_with_buildings(3)) {
    SCOPED_TRACE(id);
    const std::vector<TraceStep> steps = trace(id, scenery::MathsChoice::kSystem);
    // The same landblock is baked directly with the same maths. Its file text is the reference
    // that the placed steps must match line by line.
    bake::BakeCaches caches;
    const auto placements =
        bake::bake_landblock_from_archives(inputs(scenery::MathsChoice::kSystem), caches, id);
    const landblock_files::LandblockLines file = landblock_files::landblock_lines(id, placements);
    const std::vector<std::string_view> lines = landblock_files::split_lines(file.text);

    std::size_t placed = 0;
    // Both maps are keyed by (vertex_x, vertex_y). The first holds the object count of each
    // vertex's scene, and the second counts the placed and skipped steps seen at that vertex.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> objects_of_vertex;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> outcomes_of_vertex;
    for (const TraceStep& step : steps) {
      if (step.place.building) ++buildings_seen;
      if (step.name == "scene") {
        const TraceValue* objects = step.result("objects");
        objects_of_vertex[{*step.place.vertex_x, *step.place.vertex_y}] =
            objects != nullptr ? objects->bits : 0;
        // A scene with no objects, or with no "objects" result at all, must carry a non-empty
        // reason.
        if (objects == nullptr || objects->bits == 0) {
          ASSERT_NE(step.result("reason"), nullptr);
          EXPECT_FALSE(step.result("reason")->text.empty());
        }
      }
      if (step.name == "placed") {
        // This is checked before `lines[placed]` is indexed, so a trace with more placed steps
        // than the file has lines stops here.
        ASSERT_LT(placed, lines.size());
        const TraceValue* line = step.result("line");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->bits, placed + 1);
        EXPECT_EQ(landblock_files::placement_line(placement_of(step)), lines[placed]);
        ++placed;
      }
      if (step.name == "skipped") {
        const TraceValue* reason = step.result("reason");
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->kind, ValueKind::kText);
        EXPECT_FALSE(reason->text.empty());
      }
      if (step.name == "placed" || step.name == "skipped") {
        ASSERT_TRUE(step.place.object);
        const auto vertex = std::pair{*step.place.vertex_x, *step.place.vertex_y};
        // objects come in scene order, each with one outcome
        EXPECT_EQ(*step.place.object, outcomes_of_vertex[vertex]);
        ++outcomes_of_vertex[vertex];
      }
    }
    EXPECT_EQ(placed, lines.size());
    EXPECT_GT(placed, 0u);
    // Scenes with zero objects produce no outcomes and so have no entry in outcomes_of_vertex,
    // which is why they are dropped. The remaining maps must then match exactly, so each vertex
    // with objects received as many outcomes as its scene listed.
    std::erase_if(objects_of_vertex, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(outcomes_of_vertex, objects_of_vertex);
  }
  EXPECT_GT(buildings_seen, 0u);
}

// A trace narrowed to a vertex, or to an object, is the full trace's steps of that place.
TEST_F(DemoTraces, NarrowedTracesAreTheFullTracesSteps) {
  const std::vector<TraceStep> full = trace(0xA9B4, scenery::MathsChoice::kSystem);
  // The three filters narrow to a vertex alone, to a vertex plus object 1, and to object 0 at any
  // vertex.
  const struct {
    TraceFilter filter;
  } cases[] = {{{.vertex = std::pair{4u, 4u}, .object = {}}},
               {{.vertex = std::pair{0u, 8u}, .object = 1u}},
               {{.vertex = {}, .object = 0u}}};
  for (const auto& c : cases) {
    std::vector<TraceStep> expected;
    for (const TraceStep& step : full) {
      // The expected steps come from applying the filter's own `keeps` to each full-trace step's
      // place. Narrowing must therefore match filtering the full trace afterwards.
      if (c.filter.keeps({.building = step.place.building,
                          .vertex_x = step.place.vertex_x,
                          .vertex_y = step.place.vertex_y,
                          .object = step.place.object})) {
        expected.push_back(step);
      }
    }
    const std::vector<TraceStep> narrowed = trace(0xA9B4, scenery::MathsChoice::kSystem, c.filter);
    EXPECT_FALSE(narrowed.empty());
    // Each filter must keep some steps and drop others.
    EXPECT_LT(narrowed.size(), full.size());
    EXPECT_EQ(narrowed, expected);
    // None of these filters keeps a step placed on a building.
    for (const TraceStep& step : narrowed) EXPECT_FALSE(step.place.building);
  }
}

// The system's maths against the portable maths on a landblock whose placements they change: the
// traces part first at a maths call that read the same arguments on both sides; a trace against
// itself does not part.
TEST_F(DemoTraces, TwoMathsPartFirstAtAMathsCallWithEqualInputs) {
  // The search finds the first ring landblock whose placements differ between the two maths. Both
  // bakes of a landblock share one cache.
  std::optional<std::uint16_t> drifting;
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    bake::BakeCaches caches;
    const auto system =
        bake::bake_landblock_from_archives(inputs(scenery::MathsChoice::kSystem), caches, id);
    const auto portable =
        bake::bake_landblock_from_archives(inputs(scenery::MathsChoice::kPortable), caches, id);
    if (system != portable) {
      drifting = id;
      break;
    }
  }
  // GTEST_SKIP ends the test as skipped when every ring landblock bakes alike under both maths.
  if (!drifting) GTEST_SKIP() << "the two maths place the whole ring alike on this platform";

  const std::vector<TraceStep> system = trace(*drifting, scenery::MathsChoice::kSystem);
  const std::vector<TraceStep> portable = trace(*drifting, scenery::MathsChoice::kPortable);
  const TraceComparison comparison = compare_traces(system, portable);
  ASSERT_TRUE(comparison.parting);
  const Parting& parting = *comparison.parting;
  // The first difference must be in the results of a step that names its function, while both
  // sides read equal inputs.
  EXPECT_EQ(parting.kind, PartingKind::kResultsDiffer);
  ASSERT_TRUE(parting.a && parting.b);
  EXPECT_FALSE(parting.a->function.empty()) << parting.a->name;
  EXPECT_TRUE(parting.inputs.empty());
  EXPECT_EQ(parting.a->inputs, parting.b->inputs);
  ASSERT_FALSE(parting.results.empty());
  // Every differing result must have a positive ulp distance. UlpDistances shows that only float
  // and double values have one.
  for (const ValueDifference& value : parting.results) {
    ASSERT_TRUE(value.ulps) << value.name;
    EXPECT_GT(*value.ulps, 0u);
  }
  EXPECT_NE(parting_cause(parting).find(parting.a->function), std::string::npos);
  // Every step before the parting step is equal in both traces.
  for (std::size_t i = 0; i < parting.step; ++i) EXPECT_EQ(system[i], portable[i]);

  // A trace compared with itself has no parting.
  EXPECT_TRUE(compare_traces(system, system).identical());
}

// Each step becomes one line ending in a line feed, so splitting the text gives one line per step,
// as checked further down.
std::string json_text(const std::vector<TraceStep>& steps) {
  std::string text;
  for (const TraceStep& step : steps) text.append(trace_json_line(step)).push_back('\n');
  return text;
}

// The JSON lines of a trace read back as the same trace; with one value changed by hand they part
// at that step, and say what the change means.
TEST_F(DemoTraces, JsonLinesReadBackAndAHandEditPartsAtItsStep) {
  const std::vector<TraceStep> steps = trace(0xA9B4, scenery::MathsChoice::kSystem);
  const std::string text = json_text(steps);
  const auto read = parse_trace(text);
  ASSERT_TRUE(read) << read.error().line << ": " << read.error().message;
  EXPECT_EQ(*read, steps);

  // the first placed object's "heading" step, and its line in the text
  std::size_t heading = 0;
  // The search looks for the first heading step whose heading bits are nonzero, so a heading of
  // +0.0f is passed over. `result("heading")` is dereferenced for each heading step, so every such
  // step must carry that result.
  while (heading < steps.size() &&
         !(steps[heading].name == "heading" && steps[heading].result("heading")->bits != 0)) {
    ++heading;
  }
  ASSERT_LT(heading, steps.size());
  std::vector<std::string> lines;
  for (const std::string_view line : landblock_files::split_lines(text)) lines.emplace_back(line);
  ASSERT_EQ(lines.size(), steps.size());

  // This replaces the first occurrence of `from` in one line of a copy, rejoins the lines with
  // line feeds and parses them. A missing match or a failed parse records a failure, and the
  // lambda then returns an empty trace.
  const auto edited = [&](std::size_t index, const std::string& from, const std::string& to) {
    std::vector<std::string> copy = lines;
    const std::size_t at = copy[index].find(from);
    EXPECT_NE(at, std::string::npos) << copy[index];
    if (at != std::string::npos) copy[index].replace(at, from.size(), to);
    std::string joined;
    for (const std::string& line : copy) joined.append(line).push_back('\n');
    auto parsed = parse_trace(joined);
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : std::vector<TraceStep>{};
  };
  const TraceStep& step = steps[heading];
  // The bits are formatted as 0x followed by at least eight lowercase hex digits, with the closing
  // quote appended. For example, 0x3f800000 becomes `0x3f800000"`. The quote makes the search
  // match the whole bits string, not a prefix of a longer one.
  const auto bits_text = [](std::uint64_t bits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08llx", static_cast<unsigned long long>(bits));
    return std::string(buffer) + "\"";
  };

  // one ulp more on the heading: the results differ on equal inputs, in the step's arithmetic
  const std::uint64_t heading_bits = step.result("heading")->bits;
  const std::string result_bits = bits_text(heading_bits);
  // Adding 1 to the bit pattern gives the neighbouring float, one ulp away. That is why the
  // comparison must report a distance of 1.
  const std::vector<TraceStep> bumped =
      edited(heading, "\"bits\":\"" + result_bits, "\"bits\":\"" + bits_text(heading_bits + 1));
  TraceComparison comparison = compare_traces(steps, bumped);
  ASSERT_TRUE(comparison.parting);
  EXPECT_EQ(comparison.parting->step, heading);
  EXPECT_EQ(comparison.parting->kind, PartingKind::kResultsDiffer);
  ASSERT_EQ(comparison.parting->results.size(), 1u);
  EXPECT_EQ(comparison.parting->results[0].name, "heading");
  EXPECT_EQ(comparison.parting->results[0].ulps, 1u);
  // When inputs are equal and results differ, the cause text places the difference in the step's
  // own arithmetic.
  EXPECT_NE(parting_cause(*comparison.parting).find("own arithmetic"), std::string::npos);
  // the rest of the object's steps are the same: placed alike
  EXPECT_NE(comparison_text(comparison).find("heading: A 0x"), std::string::npos)
      << comparison_text(comparison);

  // a changed input: the cause lies before the step
  const std::uint64_t rotation_bits = step.inputs[0].bits;
  // Flipping the lowest bit of the first input changes max_rotation by one ulp. The parting then
  // becomes an input difference at the same step.
  const std::vector<TraceStep> moved = edited(heading, "\"bits\":\"" + bits_text(rotation_bits),
                                              "\"bits\":\"" + bits_text(rotation_bits ^ 1));
  comparison = compare_traces(steps, moved);
  ASSERT_TRUE(comparison.parting);
  EXPECT_EQ(comparison.parting->step, heading);
  EXPECT_EQ(comparison.parting->kind, PartingKind::kInputsDiffer);
  ASSERT_EQ(comparison.parting->inputs.size(), 1u);
  EXPECT_EQ(comparison.parting->inputs[0].name, "max_rotation");
  ASSERT_TRUE(comparison.parting->step_before);
  // The comparison points to an earlier step with the same place as the heading step, where the
  // input was produced.
  EXPECT_EQ(comparison.parting->step_before->place, step.place);

  // a trace cut short ends where the other goes on
  const std::vector<TraceStep> cut(steps.begin(), steps.begin() + static_cast<long>(heading));
  comparison = compare_traces(cut, steps);
  ASSERT_TRUE(comparison.parting);
  EXPECT_EQ(comparison.parting->kind, PartingKind::kTraceEnds);
  EXPECT_FALSE(comparison.parting->a);
}

TEST_F(DemoTraces, ALandblockWithoutTerrainIsAnError) {
  // The error report must name the requested landblock in the form 0x0101.
  const auto explained = explain_landblock(inputs(scenery::MathsChoice::kSystem), 0x0101);
  ASSERT_FALSE(explained);
  EXPECT_NE(explained.error().report().find("0x0101"), std::string::npos)
      << explained.error().report();
}

}  // namespace
}  // namespace ostrevane::explain
