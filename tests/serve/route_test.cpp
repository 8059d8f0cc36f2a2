/*
 * Checks the request parsing of the serve layer. parse_route turns a method, path and query into a
 * variant of typed routes, or into an error that carries an HTTP status. The strict number parsers
 * and percent_decoded are also tested on their own. A table pairs each request with its expected
 * status, where 200 stands for a parsed route. The last test covers parse_listen_address and which
 * hosts count as loopback.
 */
#include "serve/route.h"

#include <gtest/gtest.h>

#include <string>

#include "serve/listen_address.h"

namespace ostrevane::serve {
namespace {

// One request of the table; why is printed on failure so that a mismatch names the rule it broke.
struct RouteCase {
  const char* method;
  std::string path;
  std::string query;
  int status;  // 200: a route
  const char* why;
};

TEST(Route, AcceptsItsRoutesAndRefusesEverythingElseWithTheRightStatus) {
  // 405 is for POST and DELETE, 400 for a malformed path or value, 404 for a well-formed request
  // that names nothing, and 414 for a 300-character path or query. At zoom z, columns and rows run
  // from 0 to 2^z − 1, so 2047 is the last at zoom 11 and 8 is one past the end at zoom 3.
  const RouteCase cases[] = {
      {"GET", "/", "", 200, "the page"},
      {"HEAD", "/", "", 200, "HEAD as GET"},
      {"GET", "/assets/leaflet.js", "", 200, "an asset"},
      {"GET", "/assets/images/layers.png", "", 200, "an image of the map library"},
      {"GET", "/tiles/density/0/0/0.png", "", 200, "the zoom 0 tile"},
      {"GET", "/tiles/drift/11/2047/2047.png", "", 200, "the last tile of the deepest zoom"},
      {"GET", "/api/world", "", 200, "the world"},
      {"GET", "/api/landblock/0xa9B4", "", 200, "a landblock id in any case"},
      {"GET", "/api/placement/A9B4/12", "", 200, "a placement"},
      {"GET", "/api/pick", "x=169.5&y=180.25&r=0.01", 200, "a pick"},
      {"GET", "/api/record/12000001", "", 200, "a record"},
      {"GET", "/api/search", "q=0x01000022", 200, "a search"},
      {"GET", "/api/search", "", 200, "an empty search"},
      {"POST", "/", "", 405, "not GET"},
      {"DELETE", "/api/world", "", 405, "not GET"},
      {"GET", "/assets/../../etc/passwd", "", 400, "dot segments"},
      {"GET", "/assets/.hidden", "", 400, "a dot segment"},
      {"GET", "/assets/%2e%2e/x", "", 400, "an escape"},
      {"GET", "/assets\\..\\x", "", 400, "back slashes"},
      {"GET", "/assets//etc", "", 400, "an empty segment"},
      {"GET", "/api/world/", "", 400, "a trailing slash"},
      {"GET", "//api/world", "", 400, "a doubled slash"},
      {"GET", "api/world", "", 400, "no leading slash"},
      {"GET", "/etc/passwd", "", 404, "no such page"},
      {"GET", "/assets/a/b/c", "", 404, "an asset too deep"},
      {"GET", "/a/b/c/d/e/f/g/h", "", 404, "too many segments"},
      {"GET", "/" + std::string(300, 'a'), "", 414, "a path too long"},
      {"GET", "/api/world", "", 200, "the world again"},
      {"GET", "/tiles/density/12/0/0.png", "", 404, "beyond the deepest zoom"},
      {"GET", "/tiles/density/3/8/0.png", "", 404, "a column outside the world"},
      {"GET", "/tiles/density/3/0/8.png", "", 404, "a row outside the world"},
      {"GET", "/tiles/density/3/-1/0.png", "", 400, "a sign"},
      {"GET", "/tiles/density/3/1/0.jpg", "", 404, "not a PNG"},
      {"GET", "/tiles/roads/3/1/0.png", "", 404, "no such layer"},
      {"GET", "/tiles/density/3/9999999999/0.png", "", 400, "a number too long"},
      {"GET", "/api/landblock/A9B", "", 400, "three digits"},
      {"GET", "/api/landblock/A9B45", "", 400, "five digits"},
      {"GET", "/api/placement/A9B4/0", "", 400, "line 0"},
      {"GET", "/api/record/123456789", "", 400, "nine digits"},
      {"GET", "/api/pick", "x=1&y=2", 400, "no radius"},
      {"GET", "/api/pick", "x=1&y=2&r=0.1&x=3", 400, "x twice"},
      {"GET", "/api/pick", "x=1e2&y=2&r=0.1", 400, "an exponent"},
      {"GET", "/api/pick", "x=nan&y=2&r=0.1", 400, "not a number"},
      {"GET", "/api/pick", "x=256&y=2&r=0.1", 404, "outside the world"},
      {"GET", "/api/pick", "x=1&y=2&r=2", 400, "a radius above a landblock"},
      {"GET", "/api/pick", "x=1&&y=2&r=0.1", 400, "an empty part"},
      {"GET", "/api/pick", "a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&x=1", 400, "too many parameters"},
      {"GET", "/api/search", "q=%zz", 400, "a malformed escape"},
      {"GET", "/api/search", std::string(300, 'q'), 414, "a query too long"},
      {"GET", "/api/nothing", "", 404, "no such API"},
  };
  // A parsed route counts as 200, so success and every refusal are compared against one number.
  for (const RouteCase& c : cases) {
    auto route = parse_route(c.method, c.path, c.query);
    const int status = route ? 200 : route.error().status;
    EXPECT_EQ(status, c.status) << c.why << ": " << c.method << " " << c.path << "?" << c.query;
  }
}

TEST(Route, ReadsTheValuesOfItsParameters) {
  // The tile path gives layer, zoom, column and row in that order, with .png following the row.
  auto tile = parse_route("GET", "/tiles/height/5/17/31.png", "");
  ASSERT_TRUE(tile);
  EXPECT_EQ(std::get<TileRoute>(*tile), (TileRoute{Layer::kHeight, 5, 17, 31}));

  auto placement = parse_route("GET", "/api/placement/0xA9B4/12", "");
  ASSERT_TRUE(placement);
  EXPECT_EQ(std::get<PlacementRoute>(*placement).landblock, 0xA9B4);
  EXPECT_EQ(std::get<PlacementRoute>(*placement).line, 12u);

  // The parameters may come in any order; -0.0 == 0.0 is true, so the sign of y's zero is not
  // checked here.
  auto pick = parse_route("GET", "/api/pick", "r=0.5&x=169.5&y=-0.0");
  ASSERT_TRUE(pick);
  EXPECT_EQ(std::get<PickRoute>(*pick).x, 169.5);
  EXPECT_EQ(std::get<PickRoute>(*pick).y, 0.0);
  EXPECT_EQ(std::get<PickRoute>(*pick).radius, 0.5);

  // %3A decodes to a colon and + to a space, as in form encoding.
  auto search = parse_route("GET", "/api/search", "q=A9B4%3A12+x");
  ASSERT_TRUE(search);
  EXPECT_EQ(std::get<SearchRoute>(*search).query, "A9B4:12 x");

  auto asset = parse_route("GET", "/assets/images/layers.png", "");
  ASSERT_TRUE(asset);
  // The name keeps its inner slash, so a two-segment asset is accepted while /assets/a/b/c in the
  // table is refused as too deep.
  EXPECT_EQ(std::get<AssetRoute>(*asset).name, "images/layers.png");
}

TEST(Route, ParsesNumbersStrictly) {
  // Four hex digits in either case, with an optional 0x or 0X; a bare prefix or a leading space is
  // refused.
  EXPECT_EQ(parse_landblock_id("a9b4"), 0xA9B4);
  EXPECT_EQ(parse_landblock_id("0XFFFF"), 0xFFFF);
  EXPECT_FALSE(parse_landblock_id("0x"));
  EXPECT_FALSE(parse_landblock_id(" A9B4"));
  // 0x1FFFFFFFF is one digit more than 32 bits, and G is no hex digit, so both are refused.
  EXPECT_EQ(parse_record_id("1"), 1u);
  EXPECT_EQ(parse_record_id("0xFFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_FALSE(parse_record_id("0x1FFFFFFFF"));
  EXPECT_FALSE(parse_record_id("12G"));
  // Nine characters pass, leading zeros included, while the ten-digit 1234567890 fails even though
  // it fits in 32 bits.
  EXPECT_EQ(parse_decimal("000000012"), 12u);
  EXPECT_FALSE(parse_decimal("1234567890"));
  EXPECT_FALSE(parse_decimal("+1"));
  EXPECT_FALSE(parse_decimal(""));
  // Only a plain signed decimal is accepted: a second point, a doubled sign, a spelled-out
  // infinity and a 33-character text are all refused.
  EXPECT_EQ(parse_real("-12.5"), -12.5);
  EXPECT_FALSE(parse_real("1.5.1"));
  EXPECT_FALSE(parse_real("--1"));
  EXPECT_FALSE(parse_real("inf"));
  EXPECT_FALSE(parse_real(std::string(33, '1')));
  // %41 decodes to A, %2f to a slash and + to a space; a % without two hex digits after it is
  // refused.
  EXPECT_EQ(percent_decoded("a%41%2f+b"), "aA/ b");
  EXPECT_FALSE(percent_decoded("%4"));
  EXPECT_FALSE(percent_decoded("%"));
}

TEST(ListenAddress, AcceptsHostAndPortAndKnowsTheLoopback) {
  struct Case {
    const char* text;
    bool valid;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", true, true},    {"127.1.2.3:0", true, true},
      {"localhost:80", true, true},      {"[::1]:8080", true, true},
      {"0.0.0.0:8080", true, false},     {"192.168.1.20:65535", true, false},
      {"127.0.0.1:65536", false, false}, {"127.0.0.1", false, false},
      {"127.0.0.256:80", false, false},  {"127.0.0:80", false, false},
      {"example.org:80", false, false},  {"[::1:80", false, false},
      {"[]:80", false, false},           {"127.0.0.1:-1", false, false},
      {"127.0.0.1: 80", false, false},   {"1270.0.0.1:80", false, false},
  };
  for (const Case& c : cases) {
    auto address = parse_listen_address(c.text);
    EXPECT_EQ(address.has_value(), c.valid) << c.text;
    if (address) {
      EXPECT_EQ(address->loopback(), c.loopback) << c.text;
    }
  }
  // The brackets around an IPv6 host are not kept in host.
  EXPECT_EQ(parse_listen_address("[::1]:8080")->host, "::1");
  EXPECT_EQ(parse_listen_address("127.0.0.1:8080")->port, 8080);
}

}  // namespace
}  // namespace ostrevane::serve
