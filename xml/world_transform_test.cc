/*
 * Checks the maps, the number parsing and the number formatting against results worked out by
 * hand. The map test composes nested Transforms from the outermost inwards and compares where a
 * point lands; the other two compare exact results, including refused input.
 */
#include "xml/world_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ostrafel {
namespace {

constexpr double kQuarter = 1.5707963267948966;

TEST(WorldTransformTest, MapsInX3dsOrder) {
  struct Case {
    const char* what;
    std::vector<TransformFields> nested;  // outermost first
    std::array<double, 3> point;          // in the innermost one's frame
    std::array<double, 3> world;
  };
  TransformFields moved;
  moved.translation = {1, 2, 3};
  TransformFields turned;
  turned.rotation = {0, 0, 2, kQuarter};  // the axis need not have length 1
  TransformFields doubled;
  doubled.scale = {2, 2, 2};
  TransformFields aroundCenter;
  aroundCenter.center = {1, 0, 0};
  // A half turn about x = 1: the origin moves to -1 from the center, turns to 1, and ends at 2.
  aroundCenter.rotation = {0, 0, 1, 2 * kQuarter};
  TransformFields orientedScale;
  orientedScale.scale = {2, 1, 1};
  // The stretch along x is turned onto y, so (0, 1, 0) doubles.
  orientedScale.scaleOrientation = {0, 0, 1, kQuarter};
  TransformFields all;
  all.translation = {1, 0, 0};
  all.rotation = {0, 1, 0, kQuarter};
  // (1, 0, 0) is scaled to (3, 0, 0), turned to (0, 0, -3), then moved to (1, 0, -3); another
  // order would land elsewhere.
  all.scale = {3, 3, 3};
  TransformFields noAxis;
  noAxis.rotation = {0, 0, 0, 1};
  const Case cases[] = {
      {"no Transform", {}, {1, 2, 3}, {1, 2, 3}},
      {"a translation", {moved}, {0, 0, 0}, {1, 2, 3}},
      {"a rotation about z", {turned}, {1, 0, 0}, {0, 1, 0}},
      {"a scale", {doubled}, {1, 0, 1}, {2, 0, 2}},
      {"a rotation about the center", {aroundCenter}, {0, 0, 0}, {2, 0, 0}},
      {"a scale turned by its orientation", {orientedScale}, {0, 1, 0}, {0, 2, 0}},
      {"scale, then rotation, then translation", {all}, {1, 0, 0}, {1, 0, -3}},
      {"parents applied outermost last", {moved, turned, doubled}, {1, 0, 0}, {1, 4, 3}},
      {"an axis of length 0 turns nothing", {noAxis}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Affine world;
    // Appending each inner map on the right makes the innermost act first: (1, 0, 0) doubles to
    // (2, 0, 0), turns to (0, 2, 0) and moves to (1, 4, 3).
    for (const TransformFields& fields : c.nested) world = world.then(transformMap(fields));
    const std::array<double, 3> got = world.apply(c.point);
    // The cosine of a rounded quarter turn is not exactly 0, hence the tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.world[i], 1e-12) << c.what << ", coordinate " << i;
  }
}

TEST(WorldTransformTest, NumbersOfValues) {
  using Three = std::optional<std::array<double, 3>>;
  EXPECT_EQ(numbersOf<3>("1 2 3"), (Three{{1, 2, 3}}));
  EXPECT_EQ(numbersOf<3>("  1.5,-2e1\t3 4"), std::nullopt);  // a tab is no separator after normalizing
  EXPECT_EQ(numbersOf<3>("1.5, -2e1  +3 4"), (Three{{1.5, -20, 3}}));
  // 1e999 and 1e400 fail as out of range; the nan and inf cases parse and are refused as not
  // finite.
  for (const char* notThree : {"", "1 2", "1 2 x", "1 2 1e999", "1e400 0 0", "nan 0 0", "0 inf 0", "0 0 -inf"}) {
    EXPECT_EQ(numbersOf<3>(notThree), std::nullopt) << notThree;
  }
  EXPECT_EQ(numbersOf<4>(".5 0 1 -.25"), (std::optional<std::array<double, 4>>{{0.5, 0, 1, -0.25}}));
  EXPECT_EQ(numbersOf<4>("0 0 1"), std::nullopt);
}

TEST(WorldTransformTest, WorldNumbersRoundedToThreeDecimals) {
  EXPECT_EQ(worldNumber(1.5), "1.500");
  EXPECT_EQ(worldNumber(0.2999996), "0.300");
  // The sign survives rounding to zero.
  EXPECT_EQ(worldNumber(-0.0000001), "-0.000");
  EXPECT_EQ(worldNumber(-12.3456789), "-12.346");
  // 301 digits, the point and three decimals.
  EXPECT_EQ(worldNumber(1e300).size(), 305u);  // every digit, none cut off
  for (double notFinite : {INFINITY, -INFINITY, NAN}) EXPECT_EQ(worldNumber(notFinite), "");
}

}  // namespace
}  // namespace ostrafel
