// Where the Transforms of an X3D scene put their contents in the world: the
// affine maps of nested Transforms composed, and the numbers of their
// attribute values.
#ifndef OSTRAFEL_XML_WORLD_TRANSFORM_H_
#define OSTRAFEL_XML_WORLD_TRANSFORM_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrafel {

// An affine map: p -> linear * p + offset.
struct Affine {
  std::array<std::array<double, 3>, 3> linear{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<double, 3> offset{0, 0, 0};

  Affine then(const Affine& inner) const;  // this map after `inner`: this * inner
  std::array<double, 3> apply(const std::array<double, 3>& p) const;
  std::array<double, 3> turn(const std::array<double, 3>& v) const;  // the linear part alone
};

// The length of `v`, also where the squares of its coordinates are past the
// largest number.
double lengthOf(const std::array<double, 3>& v);

// The first `N` numbers of an attribute value, separated by spaces or
// commas; none where the value holds fewer that can be read as finite
// numbers.
template <std::size_t N>
std::optional<std::array<double, N>> numbersOf(std::string_view value);

// The values of one Transform's fields, X3D's defaults where missing (or
// not numbers).
struct TransformFields {
  std::array<double, 3> translation{0, 0, 0};
  std::array<double, 4> rotation{0, 0, 1, 0};  // axis and angle (radians)
  std::array<double, 3> scale{1, 1, 1};
  std::array<double, 3> center{0, 0, 0};
  std::array<double, 4> scaleOrientation{0, 0, 1, 0};
};

// The map of a Transform in X3D's order: T * C * R * SR * S * -SR * -C.
Affine transformMap(const TransformFields& fields);

// True when the scales differ from one another by more than rounding.
bool isUneven(const std::array<double, 3>& scale);
// True when `scale`, applied after the linear part of `inner`, shears: the
// axes that diag(scale) * inner gives are not at right angles, as when a
// rotation turns them against an uneven scale.
bool shears(const std::array<double, 3>& scale, const Affine& inner);

// A world coordinate as its text: rounded to three decimals, which the
// text rules of the values then keep as they are. Nothing for a value that
// is not finite: the value then holds no number, which the warnings name.
std::string worldNumber(double value);

}  // namespace ostrafel

#endif  // OSTRAFEL_XML_WORLD_TRANSFORM_H_
