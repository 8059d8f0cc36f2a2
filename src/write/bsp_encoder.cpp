#include "write/bsp_encoder.h"

#include <cassert>
#include <vector>

namespace ostrevane::write {

namespace {

using formats::BspTreeKind;

// Stands in for a subtree or a tree the format requires but the record lacks.
const formats::BspNode& empty_leaf() {
  static const formats::BspNode leaf;
  return leaf;
}

const formats::BspNode* subtree_or_empty(const std::unique_ptr<formats::BspNode>& child) {
  return child ? child.get() : &empty_leaf();
}

}  // namespace

void encode(ByteWriter& out, const formats::BspNode& root, BspTreeKind kind) {
  RecordEncoder encoder(out);
  // Depth-first with an explicit stack: a node's tag and head, its positive subtree, its
  // negative subtree, then its tail.
  struct Step {
    const formats::BspNode* node;
    bool tail;
  };
  std::vector<Step> pending{{&root, false}};
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    const formats::BspNode& node = *step.node;

    if (const auto* leaf = std::get_if<formats::BspLeaf>(&node.form)) {
      out.u32(formats::kBspLeafTag);
      fields(encoder, *leaf, kind);
    } else if (const auto* internal = std::get_if<formats::InternalNode>(&node.form)) {
      if (step.tail) {
        tail_fields(encoder, *internal, kind);
        continue;
      }
      // The tag alone decides which subtrees are written, as it decides which are read; the
      // tag is the node's first field.
      const formats::BspChildren children = formats::bsp_children(internal->node_type);
      assert(children.pos == (internal->pos_child != nullptr));
      assert(children.neg == (internal->neg_child != nullptr));
      head_fields(encoder, *internal);
      pending.push_back({&node, true});
      if (children.neg) pending.push_back({subtree_or_empty(internal->neg_child), false});
      if (children.pos) pending.push_back({subtree_or_empty(internal->pos_child), false});
    } else {
      const auto& portal = std::get<formats::BspPortal>(node.form);
      if (step.tail) {
        tail_fields(encoder, portal, kind);
        continue;
      }
      assert(portal.pos_child != nullptr && portal.neg_child != nullptr);
      out.u32(formats::kBspPortalTag);
      head_fields(encoder, portal);
      pending.push_back({&node, true});
      pending.push_back({subtree_or_empty(portal.neg_child), false});
      pending.push_back({subtree_or_empty(portal.pos_child), false});
    }
  }
}

void encode(ByteWriter& out, const formats::BspPortal& portal, BspTreeKind kind) {
  assert(portal.pos_child != nullptr && portal.neg_child != nullptr);
  RecordEncoder encoder(out);
  head_fields(encoder, portal);
  encode(out, *subtree_or_empty(portal.pos_child), kind);
  encode(out, *subtree_or_empty(portal.neg_child), kind);
  tail_fields(encoder, portal, kind);
}

void RecordEncoder::tree(std::string_view, const std::optional<formats::BspNode>& tree,
                         BspTreeKind kind) {
  assert(tree.has_value());
  encode(out_, tree ? *tree : empty_leaf(), kind);
}

}  // namespace ostrevane::write
