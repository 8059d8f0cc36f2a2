// The comparison's report as one JSON document.
#include <nlohmann/json.hpp>

#include "explain/trace_compare.h"
#include "explain/trace_json.h"

namespace ostrevane::explain {
namespace {

using json = nlohmann::ordered_json;

// Gives the words the report uses for each kind. The switch covers all four enumerators, so the
// empty view after it is returned only for a value outside them.
std::string_view kind_name(PartingKind kind) {
  switch (kind) {
    case PartingKind::kTraceEnds: return "trace ends";
    case PartingKind::kStepDiffers: return "step differs";
    case PartingKind::kInputsDiffer: return "inputs differ";
    case PartingKind::kResultsDiffer: return "results differ";
  }
  return {};
}

// A step as its trace line holds it, or null.
json step_json(const std::optional<TraceStep>& step) {
  // The step is parsed back from its own trace line, so a step in the report has the same members
  // and value form as the trace file. The parse does not throw: a failure gives a discarded value.
  if (!step) return nullptr;
  return json::parse(trace_json_line(*step), nullptr, false);
}

// Wraps the value as the only result of a throwaway step named "value", writes that step, and
// takes the first element of its results back out. The value then has the same "bits", "hex" and
// "decimal" members as in a trace line, and no second writer is needed.
json value_json(const std::optional<TraceValue>& value) {
  if (!value) return nullptr;
  TraceStep holder;
  holder.name = "value";
  holder.results.push_back(*value);
  const json step = step_json(holder);
  return step["results"][0];
}

json differences_json(const std::vector<ValueDifference>& values) {
  json list = json::array();
  // Each difference becomes an object with both sides and the ulps distance. A side or distance
  // that is absent becomes null, and the differences keep their order.
  for (const ValueDifference& value : values) {
    list.push_back({{"name", value.name},
                    {"a", value_json(value.a)},
                    {"b", value_json(value.b)},
                    {"ulps", value.ulps ? json(*value.ulps) : json(nullptr)}});
  }
  return list;
}

}  // namespace

std::string comparison_json(const TraceComparison& comparison) {
  json out = {{"identical", comparison.identical()},
              {"a", {{"steps", comparison.steps_a}, {"placed", comparison.placed_a}}},
              {"b", {{"steps", comparison.steps_b}, {"placed", comparison.placed_b}}}};
  if (comparison.parting) {
    const Parting& parting = *comparison.parting;
    // The parting's place, name and function come from side a's step, or from side b's when trace
    // a has ended there.
    const TraceStep& step = parting.a ? *parting.a : *parting.b;
    // only the same step on both sides has inputs to compare
    const json inputs_equal = parting.kind == PartingKind::kResultsDiffer  ? json(true)
                              : parting.kind == PartingKind::kInputsDiffer ? json(false)
                                                                           : json(nullptr);
    // "where" is a trace line written for a step with only the parting step's place, name and
    // function, with the empty inputs and results lists then erased. The place members
    // ("building", "vertex", "object") therefore look exactly as they do in a trace.
    json where = json::parse(trace_json_line(TraceStep{.place = step.place,
                                                       .name = step.name,
                                                       .function = step.function,
                                                       .inputs = {},
                                                       .results = {}}),
                             nullptr, false);
    where.erase("inputs");
    where.erase("results");
    // "step_index" counts from 1, like a trace's line numbers: a parting at index 0 is reported as
    // step 1.
    out["parting"] = {{"step_index", parting.step + 1},
                      {"where", where},
                      {"kind", kind_name(parting.kind)},
                      {"function", step.function.empty() ? json(nullptr) : json(step.function)},
                      {"inputs_equal", inputs_equal},
                      {"inputs", differences_json(parting.inputs)},
                      {"results", differences_json(parting.results)},
                      {"cause", parting_cause(parting)},
                      {"a", step_json(parting.a)},
                      {"b", step_json(parting.b)},
                      {"step_before", step_json(parting.step_before)},
                      {"outcome_a", step_json(parting.outcome_a)},
                      {"outcome_b", step_json(parting.outcome_b)},
                      {"placement", differences_json(parting.placement)},
                      {"then", parting_consequence(parting)}};
  } else {
    out["parting"] = nullptr;
  }
  // Indents by two spaces and leaves non-ASCII text as it is. Invalid UTF-8 in names or texts is
  // replaced instead of throwing, and the document ends with a line feed.
  return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace ostrevane::explain
