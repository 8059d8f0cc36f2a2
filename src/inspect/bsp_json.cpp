// The BSP trees: each node's lists (formats/bsp_fields.h) with its subtrees between its head and
// its tail.
#include <memory>
#include <variant>

#include "formats/bsp_fields.h"
#include "inspect/internal/json_fields.h"

namespace ostrevane::inspect {

namespace {

using formats::BspTreeKind;

void write_form(JsonWriter& out, std::string_view form) {
  out.key("form");
  out.string(form);
}

// A present child is written by recursing into write_json with the same tree kind, so the output
// nests as deep as the tree; an empty pointer writes null.
void write_child(JsonWriter& out, std::string_view name,
                 const std::unique_ptr<formats::BspNode>& child, BspTreeKind kind) {
  out.key(name);
  if (child) {
    write_json(out, *child, kind);
  } else {
    out.null();
  }
}

}  // namespace

void write_json(JsonWriter& out, const formats::BspNode& node, BspTreeKind kind) {
  out.begin_object();
  JsonFields members(out);
  // Each branch writes "form" first through out directly, then the form's listed fields through
  // members.
  if (const auto* leaf = std::get_if<formats::BspLeaf>(&node.form)) {
    write_form(out, "leaf");
    fields(members, *leaf, kind);
  } else if (const auto* internal = std::get_if<formats::InternalNode>(&node.form)) {
    write_form(out, "internal");
    head_fields(members, *internal);
    // The children go straight through out, not through members, so a member held back by
    // scalar_ahead in head_fields is written only after the first field of tail_fields. pos_child
    // always precedes neg_child.
    write_child(out, "pos_child", internal->pos_child, kind);
    write_child(out, "neg_child", internal->neg_child, kind);
    tail_fields(members, *internal, kind);
  } else {
    const auto& portal = std::get<formats::BspPortal>(node.form);
    write_form(out, "portal");
    head_fields(members, portal);
    write_child(out, "pos_child", portal.pos_child, kind);
    write_child(out, "neg_child", portal.neg_child, kind);
    tail_fields(members, portal, kind);
  }
  out.end_object();
}

}  // namespace ostrevane::inspect
