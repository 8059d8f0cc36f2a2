// The field lists of the BSP records (field_list.h). A node's subtrees stand between its fields,
// so an internal or portal node has two lists: its head, before the subtrees, and its tail,
// after them. What links them is each visitor's tree walk: the encoder's never recurses, the
// JSON writer's shows the subtrees as members "pos_child" and "neg_child". The walk also gives
// each form its tag ("LEAF", "PORT"; an internal node's tag is its node_type) and its "form" in
// JSON. The tree kind decides which fields are stored; all are shown.
//
// The tree reader (bsp.cpp) stays hand-written: it reads a node's tag before it knows which
// record follows, and it never recurses. PortalPoly keeps its field-by-field reader, whose
// failures name the field with the line of its declaration.
#pragma once

#include "formats/bsp.h"
#include "formats/field_list.h"
#include "formats/geometry_fields.h"

namespace ostrevane::formats {

template <class V, FieldsOf<PortalPoly> R>
void fields(V& v, R& portal) {
  v.scalar("portal_index", portal.portal_index);
  v.scalar("poly_id", portal.poly_id);
}

// A leaf has no subtrees: one list.
template <class V, FieldsOf<BspLeaf> R>
void fields(V& v, R& leaf, BspTreeKind kind) {
  v.scalar("leaf_index", leaf.leaf_index);
  v.stored_if(kind == BspTreeKind::Physics, [&] {
    v.scalar("leaf_word", leaf.leaf_word);
    v.optional("bounding_sphere", leaf.bounding_sphere);
    v.list("poly_ids", leaf.poly_ids, kU32Count);
  });
}

template <class V, FieldsOf<InternalNode> R>
void head_fields(V& v, R& node) {
  v.file_id("node_type", node.node_type);  // the tag: its four letters as one u32
  v.record("splitting_plane", node.splitting_plane);
}

template <class V, FieldsOf<InternalNode> R>
void tail_fields(V& v, R& node, BspTreeKind kind) {
  v.stored_if(kind != BspTreeKind::Structure,
              [&] { v.optional("bounding_sphere", node.bounding_sphere); });
  v.stored_if(kind == BspTreeKind::Drawing, [&] { v.list("poly_ids", node.poly_ids, kU32Count); });
}

template <class V, FieldsOf<BspPortal> R>
void head_fields(V& v, R& portal) {
  v.record("splitting_plane", portal.splitting_plane);
}

// Both counts come before both lists.
template <class V, FieldsOf<BspPortal> R>
void tail_fields(V& v, R& portal, BspTreeKind kind) {
  v.stored_if(kind == BspTreeKind::Drawing, [&] {
    v.optional("bounding_sphere", portal.bounding_sphere);
    v.count("poly_count", portal.poly_ids, kU32Count);
    v.count("portal_count", portal.portals, kU32Count);
    v.elements("poly_ids", portal.poly_ids);
    v.elements("portals", portal.portals);
  });
}

}  // namespace ostrevane::formats
