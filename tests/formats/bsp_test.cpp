/*
 * These tests build BSP trees with the write builders, encode them with write::encode and read
 * them back with BspNode::read, checking that the result equals the input. The tree kind (drawing,
 * physics or structure) decides which fields each node carries, and the size cases pin those down.
 * The node tag decides which children follow. Reads must stop at a depth limit, and the tree
 * operations must cope with trees deeper than a recursive walk could reach. Every short read must
 * report the field it stopped in.
 */
#include "formats/bsp.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "write/bsp_encoder.h"
#include "write/model_builders.h"

namespace ostrevane::formats {
namespace {

using test::kShortRead;
using test::parse_fails;
using write::bsp_internal;
using write::bsp_leaf;
using write::bsp_physics_leaf;
using write::bsp_portal;

// These are shared by every tree here. In the sizes below, the plane and the sphere each take 16
// bytes.
const geometry::Plane kPlane{{0, 0, 1}, -2};
const geometry::Sphere kSphere{{1, 2, 3}, 4};

std::vector<std::uint8_t> encoded(const BspNode& node, BspTreeKind kind) {
  write::ByteWriter out;
  write::encode(out, node, kind);
  return out.take();
}

// The kind is bound into a callable, as parse_all and every_prefix_short_reads expect.
auto reader(BspTreeKind kind) {
  return [kind](ByteCursor& cursor) { return BspNode::read(cursor, kind); };
}

// Parses `bytes` as a whole tree of `kind`, expecting every byte to be used.
std::expected<BspNode, ParseError> parse(const std::vector<std::uint8_t>& bytes, BspTreeKind kind) {
  return test::parse_all(bytes, reader(kind));
}

// The sizes are sums of parts. The tag is 4 bytes and a plane or sphere 16; a drawing leaf is 8
// and a physics leaf 32, plus 2 per poly id. A drawing internal node ends in a sphere and a 4-byte
// trailer, while the physics one has no trailer. Structure nodes have neither sphere nor trailer.
// A drawing portal adds 2 bytes per poly id and 4 per portal poly.
TEST(BspNode, NodeSizesByKind) {
  struct Case {
    const char* name;
    BspTreeKind kind;
    BspNode tree;
    std::size_t size;
  };
  Case cases[] = {
      {"drawing leaf", BspTreeKind::Drawing, bsp_leaf(5), 8},
      {"physics leaf", BspTreeKind::Physics, bsp_physics_leaf(5, kSphere, {}, 0xABCD), 32},
      {"physics leaf with ids", BspTreeKind::Physics, bsp_physics_leaf(5, kSphere, {1, 2, 3}), 38},
      {"drawing BPIN", BspTreeKind::Drawing,
       bsp_internal(kPlane, bsp_leaf(1), bsp_leaf(2), kSphere), 4 + 16 + 8 + 8 + 16 + 4},
      {"physics BPIN", BspTreeKind::Physics,
       bsp_internal(kPlane, bsp_physics_leaf(1, kSphere, {}), bsp_physics_leaf(2, kSphere, {}),
                    kSphere),
       4 + 16 + 32 + 32 + 16},
      {"structure BPIN", BspTreeKind::Structure, bsp_internal(kPlane, bsp_leaf(1), bsp_leaf(2)),
       4 + 16 + 8 + 8},
      {"physics PORT", BspTreeKind::Physics,
       bsp_portal(kPlane, bsp_physics_leaf(1, kSphere, {}), bsp_physics_leaf(2, kSphere, {})),
       4 + 16 + 32 + 32},
      {"drawing PORT", BspTreeKind::Drawing,
       bsp_portal(kPlane, bsp_leaf(1), bsp_leaf(2), kSphere, {7, 8, 9}, {{1, 7}, {2, 8}}),
       4 + 16 + 8 + 8 + 16 + 4 + 4 + 3 * 2 + 2 * 4},
      {"structure PORT", BspTreeKind::Structure, bsp_portal(kPlane, bsp_leaf(1), bsp_leaf(2)),
       4 + 16 + 8 + 8},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto bytes = encoded(test.tree, test.kind);
    EXPECT_EQ(bytes.size(), test.size);
    const auto parsed = parse(bytes, test.kind);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().report();
    EXPECT_EQ(*parsed, test.tree);
  }
}

// The stored bytes are read as a little-endian u32 whose hex spells LEAF. A drawing leaf has no
// sphere.
TEST(BspNode, ReadsTheLeafTagAsStoredAndThePositiveChildFirst) {
  const std::vector<std::uint8_t> leaf = {
      0x46, 0x41, 0x45, 0x4C,  // "LEAF"
      0x09, 0x00, 0x00, 0x00,  // leaf_index
  };
  const auto parsed_leaf = parse(leaf, BspTreeKind::Drawing);
  ASSERT_TRUE(parsed_leaf.has_value());
  EXPECT_EQ(std::get<BspLeaf>(parsed_leaf->form).leaf_index, 9u);
  EXPECT_FALSE(std::get<BspLeaf>(parsed_leaf->form).bounding_sphere.has_value());

  const auto bytes =
      encoded(bsp_internal(kPlane, bsp_leaf(1), bsp_leaf(2), kSphere, {4}), BspTreeKind::Drawing);
  const auto parsed = parse(bytes, BspTreeKind::Drawing);
  ASSERT_TRUE(parsed.has_value());
  const auto& internal = std::get<InternalNode>(parsed->form);
  // node_type keeps the exact tag read, and the positive child (leaf 1) is read before the
  // negative one (leaf 2).
  EXPECT_EQ(internal.node_type, 0x4250494Eu);
  EXPECT_EQ(std::get<BspLeaf>(internal.pos_child->form).leaf_index, 1u);
  EXPECT_EQ(std::get<BspLeaf>(internal.neg_child->form).leaf_index, 2u);
  EXPECT_EQ(internal.bounding_sphere, kSphere);
  EXPECT_EQ(internal.poly_ids, std::vector<std::uint16_t>{4});
}

// From the table, a tag gives children only when its first letter is 'B' and its last is 'N' or
// 'n'. A 'P' second letter announces a positive child and an 'N' last letter a negative one, while
// 'I' or 'n' in third place changes nothing. Zero and the byte-swapped leaf and portal tags give
// no children.
TEST(BspNode, TagDecidesTheChildren) {
  struct Case {
    const char* name;
    std::uint32_t tag;
    bool pos;
    bool neg;
  };
  const Case cases[] = {
      {"BPIN", 0x4250494E, true, true},
      {"BPnN", 0x42506E4E, true, true},
      {"BPIn", 0x4250496E, true, false},
      {"BPnn", 0x42506E6E, true, false},
      {"BpIN", 0x4270494E, false, true},
      {"BpnN", 0x42706E4E, false, true},
      {"Bpnn", 0x42706E6E, false, false},
      {"BpIn", 0x4270496E, false, false},
      {"BPIo", 0x4250496F, false, false},
      {"bPIN", 0x6250494E, false, false},
      {"tag 0", 0, false, false},
      {"LEAF in reading order (bytes 4C 45 41 46)", 0x4641454C, false, false},
      {"PORT in reading order", 0x54524F50, false, false},
  };
  for (const Case& test : cases) {
    for (const BspTreeKind kind : {BspTreeKind::Drawing, BspTreeKind::Physics}) {
      SCOPED_TRACE(std::string(test.name) +
                   (kind == BspTreeKind::Drawing ? " drawing" : " physics"));
      const BspChildren children = bsp_children(test.tag);
      EXPECT_EQ(children.pos, test.pos);
      EXPECT_EQ(children.neg, test.neg);

      // The node, the children its tag announces, then its sphere (and ids when drawing).
      const auto child = [kind](std::uint32_t index) {
        return kind == BspTreeKind::Drawing ? bsp_leaf(index)
                                            : bsp_physics_leaf(index, kSphere, {});
      };
      InternalNode node;
      node.node_type = test.tag;
      node.splitting_plane = kPlane;
      if (test.pos) node.pos_child = std::make_unique<BspNode>(child(1));
      if (test.neg) node.neg_child = std::make_unique<BspNode>(child(2));
      node.bounding_sphere = kSphere;
      if (kind == BspTreeKind::Drawing) node.poly_ids = {3};
      // Each tag, even one that announces no child, must round-trip as an internal node. Where no
      // child is announced, the sphere follows the plane directly.
      const BspNode tree(std::move(node));
      const auto parsed = parse(encoded(tree, kind), kind);
      ASSERT_TRUE(parsed.has_value()) << parsed.error().report();
      EXPECT_EQ(*parsed, tree);
    }
  }
}

// The portal is the positive child of an internal node, and inside it sits an internal node with
// only a negative child. BspPortal::read must then consume exactly what write::encode writes for
// the portal on its own.
TEST(BspNode, StandaloneAndNestedPortalsRoundTrip) {
  // A drawing tree with a portal under an internal node, and the portal read after its tag.
  const BspNode tree = bsp_internal(
      kPlane,
      bsp_portal(kPlane, bsp_leaf(1), bsp_internal(kPlane, std::nullopt, bsp_leaf(2), kSphere),
                 kSphere, {1, 2}, {{0, 1}}),
      std::nullopt, kSphere, {9});
  const auto parsed = parse(encoded(tree, BspTreeKind::Drawing), BspTreeKind::Drawing);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().report();
  EXPECT_EQ(*parsed, tree);

  const auto& portal = std::get<BspPortal>(std::get<InternalNode>(tree.form).pos_child->form);
  write::ByteWriter out;
  write::encode(out, portal, BspTreeKind::Drawing);
  const auto portal_bytes = out.take();
  const auto parsed_portal = test::parse_all(
      portal_bytes, [](ByteCursor& c) { return BspPortal::read(c, BspTreeKind::Drawing); });
  ASSERT_TRUE(parsed_portal.has_value()) << parsed_portal.error().report();
  EXPECT_EQ(*parsed_portal, portal);
}

TEST(PortalPoly, ShortPolyIdNamesTheFieldAndRewinds) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0x02, 0x03, 0x04};
  ByteCursor cursor{std::span(bytes).first(5)};
  cursor.skip(2);  // portal_index is whole; poly_id has one byte
  // The cursor sees 5 bytes and starts at 2. portal_index takes two bytes, leaving one for
  // poly_id, so the failure frame names poly_id and the cursor returns to where unpack began.
  const auto parsed = PortalPoly::unpack(cursor);
  EXPECT_TRUE(parse_fails(parsed, kShortRead, {"While parsing field 'poly_id' in PortalPoly"}));
  EXPECT_EQ(parsed.error().frames()[0].source, "crates/ostrevane-dat/src/physics");
  EXPECT_EQ(parsed.error().frames()[0].line, PortalPoly::poly_id_line);
  EXPECT_EQ(cursor.position(), 2u);

  // The same failure at the end of a drawing tree passes up unchanged.
  auto tree = encoded(bsp_portal(kPlane, bsp_leaf(1), bsp_leaf(2), kSphere, {}, {{1, 2}}),
                      BspTreeKind::Drawing);
  // Dropping the last byte cuts the last portal poly's poly_id. The whole-tree read must report
  // the same frame text.
  tree.pop_back();
  ByteCursor tree_cursor(tree);
  EXPECT_TRUE(parse_fails(BspNode::read(tree_cursor, BspTreeKind::Drawing), kShortRead,
                          {"While parsing field 'poly_id' in PortalPoly"}));
}

TEST(BspNode, PlaneAndSphereFailuresCarryTheirFrames) {
  auto bytes =
      encoded(bsp_internal(kPlane, std::nullopt, std::nullopt, kSphere), BspTreeKind::Physics);
  // With no children, a physics internal node ends in its sphere. Cutting 2 bytes leaves the
  // radius with half its bytes.
  bytes.resize(bytes.size() - 2);  // the sphere's radius is cut
  ByteCursor cursor(bytes);
  EXPECT_TRUE(parse_fails(BspNode::read(cursor, BspTreeKind::Physics), kShortRead,
                          {"While parsing field 'radius' in Sphere"}));
}

// A chain of `internal` nodes, each with a positive child only, ending in a drawing leaf.
BspNode chain(std::size_t internal) {
  // Each step wraps the tree so far as the positive child of a new node. chain(n) thus has n
  // internal levels over one leaf. In drawing form, each internal node is 40 bytes (tag, plane,
  // sphere, trailer) and the leaf 8.
  BspNode node = bsp_leaf(0);
  for (std::size_t i = 0; i < internal; ++i) {
    node = bsp_internal(kPlane, std::move(node), std::nullopt, kSphere);
  }
  return node;
}

TEST(BspNode, DepthIsBounded) {
  // The leaf at the deepest level allowed.
  const BspNode deepest = chain(kMaxBspDepth - 1);
  const auto parsed = parse(encoded(deepest, BspTreeKind::Drawing), BspTreeKind::Drawing);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().report();
  EXPECT_EQ(*parsed, deepest);

  // One level more fails where the too-deep node's tag starts: after 256 node heads of 20 bytes.
  const auto too_deep = encoded(chain(kMaxBspDepth), BspTreeKind::Drawing);
  ByteCursor cursor(too_deep);
  EXPECT_TRUE(parse_fails(BspNode::read(cursor, BspTreeKind::Drawing),
                          "BSP tree deeper than 256 levels at 0x1400"));

  // Portals count as levels too.
  BspNode portals = bsp_leaf(0);
  for (std::size_t i = 0; i < kMaxBspDepth; ++i) {
    portals = bsp_portal(kPlane, std::move(portals), bsp_leaf(1));
  }
  const auto portal_bytes = encoded(portals, BspTreeKind::Structure);
  ByteCursor portal_cursor(portal_bytes);
  EXPECT_TRUE(parse_fails(BspNode::read(portal_cursor, BspTreeKind::Structure),
                          "BSP tree deeper than 256 levels at 0x1400"));
}

TEST(BspNode, VeryDeepTreesAreHandledWithoutRecursion) {
  // Far deeper than a recursive walk could go: built, encoded, compared and released.
  constexpr std::size_t kDepth = 100'000;
  // Building, encoding, comparing and destroying a 100,000-level chain must all cope with that
  // depth. The encoding takes 100,000 × 40 + 8 bytes, and the read still fails at the depth limit.
  const BspNode tree = chain(kDepth);
  const auto bytes = encoded(tree, BspTreeKind::Drawing);
  EXPECT_EQ(bytes.size(), kDepth * 40 + 8);
  EXPECT_TRUE(tree == chain(kDepth));
  ByteCursor cursor(bytes);
  EXPECT_TRUE(parse_fails(BspNode::read(cursor, BspTreeKind::Drawing),
                          "BSP tree deeper than 256 levels at 0x1400"));
}

TEST(BspNode, DeepComparisonSeesDifferencesFarDown) {
  // In the 50-level chains, one differs only in the bottom leaf index and one in a negative child
  // on the outermost node (i == 49). The comparison must catch both.
  const auto tree = [](std::uint32_t leaf_index, bool neg) {
    BspNode node = bsp_leaf(leaf_index);
    for (int i = 0; i < 50; ++i) {
      node = bsp_internal(kPlane, std::move(node),
                          neg && i == 49 ? std::optional<BspNode>(bsp_leaf(0)) : std::nullopt);
    }
    return node;
  };
  EXPECT_TRUE(tree(1, false) == tree(1, false));
  EXPECT_FALSE(tree(1, false) == tree(2, false));
  EXPECT_FALSE(tree(1, false) == tree(1, true));
}

TEST(BspNode, HugeCountsEndInTheShortRead) {
  struct Case {
    const char* name;
    BspTreeKind kind;
    std::vector<std::uint8_t> bytes;
  };
  // The physics leaf is written by hand with a poly-id count of 0xFFFFFFFF but only one 2-byte id
  // after it.
  write::ByteWriter physics_leaf;
  physics_leaf.u32(kBspLeafTag);
  physics_leaf.u32(0);
  physics_leaf.u32(0);
  write::encode(physics_leaf, kSphere);
  physics_leaf.u32(0xFFFFFFFF);  // poly ids
  physics_leaf.u16(1);
  // The portal is encoded as a structure portal and followed by drawing-portal fields: a sphere, a
  // zero count, a portal count of 0xFFFFFFFF, then only 4 more bytes.
  write::ByteWriter portal;
  write::encode(portal, bsp_portal(kPlane, bsp_leaf(1), bsp_leaf(2)), BspTreeKind::Structure);
  write::encode(portal, kSphere);
  portal.u32(0);
  portal.u32(0xFFFFFFFF);  // portals
  portal.u32(0);
  Case cases[] = {
      {"leaf poly ids", BspTreeKind::Physics, physics_leaf.take()},
      {"portal polys", BspTreeKind::Drawing, portal.take()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ByteCursor cursor(test.bytes);
    const auto parsed = BspNode::read(cursor, test.kind);
    ASSERT_FALSE(parsed.has_value());
    // In both cases, a count far beyond the bytes left must end in the plain short-read error.
    EXPECT_EQ(parsed.error().root_text(), kShortRead);
  }
}

TEST(BspNode, EveryTruncationFailsCleanly) {
  const BspNode drawing = bsp_internal(
      kPlane, bsp_portal(kPlane, bsp_leaf(1), bsp_leaf(2), kSphere, {1, 2}, {{0, 1}, {1, 2}}),
      bsp_internal(kPlane, bsp_leaf(3), std::nullopt, kSphere, {5}), kSphere, {3, 4});
  // Every proper prefix of the encoding must fail as a short read. The two trees cover portals,
  // poly ids, portal polys, missing children and both leaf forms.
  EXPECT_TRUE(test::every_prefix_short_reads(encoded(drawing, BspTreeKind::Drawing),
                                             reader(BspTreeKind::Drawing)));

  const BspNode physics = bsp_internal(
      kPlane,
      bsp_portal(kPlane, bsp_physics_leaf(1, kSphere, {1}), bsp_physics_leaf(2, kSphere, {})),
      bsp_physics_leaf(3, kSphere, {2, 3}), kSphere);
  EXPECT_TRUE(test::every_prefix_short_reads(encoded(physics, BspTreeKind::Physics),
                                             reader(BspTreeKind::Physics)));
}

}  // namespace
}  // namespace ostrevane::formats
