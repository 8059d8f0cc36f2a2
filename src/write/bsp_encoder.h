// Encoders of the BSP trees, mirroring BspNode::read and BspPortal::read: each node's fields as
// its lists say (formats/bsp_fields.h), its subtrees between its head and its tail. The tree kind
// decides which fields are written, exactly as it decides which are read: fields the kind does
// not carry are left out, and a bounding sphere the kind carries but the node lacks is written as
// zeros. A PortalPoly is written by encode() of record_encoder.h.
//
// An internal node's children must agree with its `node_type` (bsp_children), and a portal node
// must have both children; assertions check this. Without them, the tag decides: a subtree the
// tag announces but the node lacks is written as an empty leaf, one it does not announce is left
// out. Trees of any depth are written without recursion, though the reader accepts no more than
// kMaxBspDepth levels.
#pragma once

#include "formats/bsp.h"
#include "formats/bsp_fields.h"
#include "write/byte_writer.h"
#include "write/record_encoder.h"

namespace ostrevane::write {

// A whole tree, tags included.
void encode(ByteWriter& out, const formats::BspNode& node, formats::BspTreeKind kind);
// A portal node from its splitting plane on, without the "PORT" tag (what BspPortal::read reads).
void encode(ByteWriter& out, const formats::BspPortal& portal, formats::BspTreeKind kind);

}  // namespace ostrevane::write
