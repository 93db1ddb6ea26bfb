/*
 * Checks the composed maps by sending one point through them, and the two conversions between
 * attribute text and numbers by their results. Each map case nests its Transforms from the
 * outermost inwards, as a reading of a scene meets them, and starts from the identity. The
 * expected points are small whole numbers that can be worked out by hand.
 */
#include "xml/world_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ostrafel {
namespace {

// Half of pi, a quarter turn in radians.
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
  aroundCenter.rotation = {0, 0, 1, 2 * kQuarter};
  // The scale's x axis is turned onto y, so it is the point's y that doubles: (0, 1, 0) gives (0,
  // 2, 0).
  TransformFields orientedScale;
  orientedScale.scale = {2, 1, 1};
  orientedScale.scaleOrientation = {0, 0, 1, kQuarter};
  // The point (1, 0, 0) is scaled to (3, 0, 0), turned about y to (0, 0, -3) and moved to (1, 0,
  // -3). Another order of the three steps would end elsewhere.
  TransformFields all;
  all.translation = {1, 0, 0};
  all.rotation = {0, 1, 0, kQuarter};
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
    // The child's map is the argument, so it is applied first. For the three nested ones (1, 0, 0)
    // becomes (2, 0, 0), (0, 2, 0) and then (1, 4, 3).
    for (const TransformFields& fields : c.nested) world = world.then(transformMap(fields));
    const std::array<double, 3> got = world.apply(c.point);
    // Compared with a tolerance, because the cosine of a rounded quarter turn is not exactly 0.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.world[i], 1e-12) << c.what << ", coordinate " << i;
  }
}

TEST(WorldTransformTest, NumbersOfValues) {
  const std::array<double, 3> fallback{7, 8, 9};
  EXPECT_EQ(numbersOf<3>("1 2 3", fallback), (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(numbersOf<3>("  1.5,-2e1\t3 4", fallback), fallback);  // a tab is no separator after normalizing
  EXPECT_EQ(numbersOf<3>("1.5, -2e1  +3 4", fallback), (std::array<double, 3>{1.5, -20, 3}));
  EXPECT_EQ(numbersOf<3>("1 2", fallback), fallback);
  EXPECT_EQ(numbersOf<3>("1 2 x", fallback), fallback);
  // 1e999 is beyond the range of a double, and the two good numbers before it are given up with
  // it.
  EXPECT_EQ(numbersOf<3>("1 2 1e999", fallback), fallback);
  EXPECT_EQ(numbersOf<4>(".5 0 1 -.25", std::array<double, 4>{}), (std::array<double, 4>{0.5, 0, 1, -0.25}));
}

TEST(WorldTransformTest, WorldNumbersRoundedToThreeDecimals) {
  EXPECT_EQ(worldNumber(1.5), "1.500");
  EXPECT_EQ(worldNumber(0.2999996), "0.300");
  // A tiny negative value keeps its sign when it is rounded to zero.
  EXPECT_EQ(worldNumber(-0.0000001), "-0.000");
  EXPECT_EQ(worldNumber(-12.3456789), "-12.346");
}

}  // namespace
}  // namespace ostrafel
