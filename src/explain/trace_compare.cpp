/*
 * Finds where two traces first part and explains why. compare_traces skips the common prefix,
 * stores the first unequal step of each side in a Parting and sorts it into a PartingKind. It also
 * lists the inputs and results that differ, by name, and looks ahead for the object's outcome on
 * each side. parting_cause and parting_consequence word that Parting, and comparison_text joins
 * them with the step and placement counts into a report.
 */
#include "explain/trace_compare.h"

#include "explain/trace_text.h"

namespace ostrevane::explain {
namespace {

// An object's outcome is the step named "placed" or "skipped"; outcome_of, placed_count and
// reason_of rely on these two names.
bool is_outcome(const TraceStep& step) { return step.name == "placed" || step.name == "skipped"; }

bool same_step(const TraceStep& a, const TraceStep& b) {
  // Values are left out here: when place, name and function are equal but the steps are not, only
  // inputs or results differ.
  return a.place == b.place && a.name == b.name && a.function == b.function;
}

std::vector<ValueDifference> differences(const std::vector<TraceValue>& a,
                                         const std::vector<TraceValue>& b) {
  std::vector<ValueDifference> out;
  const auto find = [](const std::vector<TraceValue>& values,
                       const std::string& name) -> const TraceValue* {
    for (const TraceValue& value : values) {
      if (value.name == name) return &value;
    }
    return nullptr;
  };
  // Values are matched by name, not by position. find takes the first value with a name, so a
  // repeated name is compared against the other side's first value of that name.
  for (const TraceValue& value : a) {
    const TraceValue* other = find(b, value.name);
    if (other != nullptr && *other == value) continue;
    ValueDifference difference{.name = value.name, .a = value, .b = {}, .ulps = {}};
    if (other != nullptr) {
      difference.b = *other;
      // Ulps are computed only when both kinds agree, and ulp_distance still gives nothing for
      // non-float kinds or a NaN. For example, x of 1.0f against the next float up gives 1.
      if (other->kind == value.kind)
        difference.ulps = ulp_distance(value.kind, value.bits, other->bits);
    }
    out.push_back(std::move(difference));
  }
  // Names that only B has come last, with no A value.
  for (const TraceValue& value : b) {
    if (find(a, value.name) == nullptr) {
      out.push_back(ValueDifference{.name = value.name, .a = {}, .b = value, .ulps = {}});
    }
  }
  return out;
}

// The object's outcome at or after `from`.
std::optional<TraceStep> outcome_of(const std::vector<TraceStep>& steps, std::size_t from,
                                    const TracePlace& place) {
  // Only object steps have an outcome, so a building's or a vertex's step yields nothing.
  if (!place.object) return std::nullopt;
  for (std::size_t i = from; i < steps.size(); ++i) {
    // The whole place must match, building and vertex included, and the search starts at the
    // parting step itself.
    if (steps[i].place == place && is_outcome(steps[i])) return steps[i];
  }
  return std::nullopt;
}

std::size_t placed_count(const std::vector<TraceStep>& steps) {
  std::size_t count = 0;
  for (const TraceStep& step : steps) {
    if (step.name == "placed") ++count;
  }
  return count;
}

bool differs(const std::vector<ValueDifference>& values, std::initializer_list<const char*> names) {
  for (const ValueDifference& value : values) {
    for (const char* name : names) {
      if (value.name == name) return true;
    }
  }
  return false;
}

std::string reason_of(const TraceStep& step) {
  if (step.name == "placed") {
    const TraceValue* line = step.result("line");
    return line != nullptr ? "placed on line " + std::to_string(line->bits) : "placed";
  }
  const TraceValue* reason = step.result("reason");
  return reason != nullptr ? "skipped: " + reason->text : "skipped";
}

}  // namespace

TraceComparison compare_traces(const std::vector<TraceStep>& a, const std::vector<TraceStep>& b) {
  TraceComparison comparison{.steps_a = a.size(),
                             .steps_b = b.size(),
                             .placed_a = placed_count(a),
                             .placed_b = placed_count(b),
                             .parting = {}};
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return comparison;

  Parting parting;
  parting.step = i;
  if (i < a.size()) parting.a = a[i];
  if (i < b.size()) parting.b = b[i];
  // At least one side has a step here, since the two traces are not both exhausted.
  if (!parting.a || !parting.b) {
    parting.kind = PartingKind::kTraceEnds;
  } else if (!same_step(*parting.a, *parting.b)) {
    parting.kind = PartingKind::kStepDiffers;
  } else {
    parting.inputs = differences(parting.a->inputs, parting.b->inputs);
    parting.results = differences(parting.a->results, parting.b->results);
    // Differing inputs take precedence, because a step fed different values says nothing about its
    // own arithmetic.
    parting.kind =
        parting.inputs.empty() ? PartingKind::kResultsDiffer : PartingKind::kInputsDiffer;
    if (parting.kind == PartingKind::kInputsDiffer) {
      // Looks back through A only, since every earlier step is equal on both sides, for the latest
      // step at the same place. j counts down from i - 1 to 0 without wrapping.
      for (std::size_t j = i; j-- > 0;) {
        if (a[j].place == parting.a->place) {
          parting.step_before = a[j];
          break;
        }
      }
    }
  }
  // The place is taken from whichever side still has a step.
  const TracePlace& place = parting.a ? parting.a->place : parting.b->place;
  parting.outcome_a = outcome_of(a, i, place);
  parting.outcome_b = outcome_of(b, i, place);
  // Placement fields are compared only when both sides placed the object.
  if (parting.outcome_a && parting.outcome_b && parting.outcome_a->name == "placed" &&
      parting.outcome_b->name == "placed") {
    parting.placement = differences(parting.outcome_a->results, parting.outcome_b->results);
  }
  comparison.parting = std::move(parting);
  return comparison;
}

std::string parting_cause(const Parting& parting) {
  switch (parting.kind) {
    case PartingKind::kTraceEnds:
      // If A has a step, B is the trace that ran out.
      return std::string("trace ") + (parting.a ? "B" : "A") +
             " ends here while the other goes on: the bakes took different paths after the "
             "last step they share";
    case PartingKind::kStepDiffers:
      return "the bakes took different steps here after agreeing on every step before: A " +
             parting.a->name + " at " + place_text(parting.a->place) + ", B " + parting.b->name +
             " at " + place_text(parting.b->place);
    case PartingKind::kInputsDiffer:
      return "the step read different inputs: the cause lies before it, in " +
             (parting.step_before ? "or before the step " + parting.step_before->name
                                  : std::string("what the trace does not show")) +
             " (every traced step before agrees, so a value the trace does not carry, such as "
             "a record of the archives, differs)";
    case PartingKind::kResultsDiffer:
      // The function is read from A, which same_step has shown to be equal to B's.
      if (!parting.a->function.empty()) {
        return "equal inputs, different results: the maths function " + parting.a->function +
               " is the cause";
      }
      return "equal inputs, different results: the step's own arithmetic is the cause";
  }
  return {};
}

std::string parting_consequence(const Parting& parting) {
  const TraceStep* step = parting.a ? &*parting.a : &*parting.b;
  // A step without an object can change everything that follows it at its building or vertex.
  if (!step->place.object) {
    if (step->place.building) {
      return "the building's footprint: every object tested against it may follow";
    }
    return "the vertex's scene and draws: every object of the vertex may follow";
  }
  if (!parting.outcome_a || !parting.outcome_b) {
    return "a trace ends before the object's outcome";
  }
  const bool placed_a = parting.outcome_a->name == "placed";
  const bool placed_b = parting.outcome_b->name == "placed";
  if (placed_a != placed_b) {
    return std::string("placed in ") + (placed_a ? "A" : "B") + " only (A " +
           reason_of(*parting.outcome_a) + "; B " + reason_of(*parting.outcome_b) + ")";
  }
  if (!placed_a) {
    return "skipped on both sides (A " + reason_of(*parting.outcome_a) + "; B " +
           reason_of(*parting.outcome_b) + ")";
  }
  std::vector<std::string> what;
  if (differs(parting.placement, {"x", "y"})) what.emplace_back("moved");
  if (differs(parting.placement, {"z"})) what.emplace_back("raised or lowered");
  if (differs(parting.placement, {"qw", "qz"})) what.emplace_back("turned");
  if (differs(parting.placement, {"scale"})) what.emplace_back("scaled");
  if (differs(parting.placement, {"line"})) what.emplace_back("on another line");
  if (differs(parting.placement, {"model"})) what.emplace_back("another model");
  // No placement field differs: the value that parted the traces did not reach the placement.
  if (what.empty()) return "placed alike on both sides (" + reason_of(*parting.outcome_a) + ")";
  std::string text = "placed on both sides, ";
  for (std::size_t i = 0; i < what.size(); ++i) {
    if (i > 0) text.append(", ");
    text.append(what[i]);
  }
  return text + " (A " + reason_of(*parting.outcome_a) + ", B " + reason_of(*parting.outcome_b) +
         ")";
}

namespace {

void append_differences(std::string& out, const std::vector<ValueDifference>& values) {
  for (const ValueDifference& value : values) {
    out.append("    ").append(value.name).append(": A ");
    out.append(value.a ? value_text(*value.a) : std::string("(none)"));
    out.append(", B ");
    out.append(value.b ? value_text(*value.b) : std::string("(none)"));
    // ulps is set only when both values exist and share one float kind, so value.a is present
    // here; any kind other than kFloat is binary64.
    if (value.ulps) {
      out.append(", ")
          .append(std::to_string(*value.ulps))
          .append(value.a->kind == ValueKind::kFloat ? " binary32" : " binary64")
          .append(*value.ulps == 1 ? " ulp apart" : " ulps apart");
    }
    out.push_back('\n');
  }
}

}  // namespace

std::string comparison_text(const TraceComparison& comparison) {
  std::string out;
  const auto counts = [&] {
    return "A: " + std::to_string(comparison.steps_a) + " steps, " +
           std::to_string(comparison.placed_a) +
           " placed; B: " + std::to_string(comparison.steps_b) + " steps, " +
           std::to_string(comparison.placed_b) + " placed\n";
  };
  if (!comparison.parting) {
    out.append("The traces are the same, step for step.\n").append(counts());
    return out;
  }
  const Parting& parting = *comparison.parting;
  const TraceStep& step = parting.a ? *parting.a : *parting.b;
  // Steps are counted from 1 in the text, while Parting::step is the 0-based index.
  out.append("The traces part at step ")
      .append(std::to_string(parting.step + 1))
      .append(", ")
      .append(place_text(step.place))
      .append(", ")
      .append(step.name);
  if (!step.function.empty()) out.append(" (").append(step.function).append(")");
  out.append("\n");
  // No line feed is added after either branch, so each of these lines ends only if its text does,
  // as the "(trace ended)\n" fallback does.
  out.append("  A: ").append(parting.a ? trace_text_line(*parting.a) : "(trace ended)\n");
  out.append("  B: ").append(parting.b ? trace_text_line(*parting.b) : "(trace ended)\n");
  // Value lists are printed only when both sides took the same step.
  if (parting.kind == PartingKind::kInputsDiffer || parting.kind == PartingKind::kResultsDiffer) {
    if (parting.inputs.empty()) {
      out.append("  inputs: equal\n");
    } else {
      out.append("  inputs that differ:\n");
      append_differences(out, parting.inputs);
    }
    if (!parting.results.empty()) {
      out.append("  results that differ:\n");
      append_differences(out, parting.results);
    }
  }
  out.append("  cause: ").append(parting_cause(parting)).append("\n");
  out.append("  then: ").append(parting_consequence(parting)).append("\n");
  // The differing placement fields follow the "then:" line and come before the step counts.
  if (!parting.placement.empty()) append_differences(out, parting.placement);
  out.append(counts());
  return out;
}

}  // namespace ostrevane::explain
