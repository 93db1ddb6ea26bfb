/*
 * Builds the affine map of one Transform from its fields, chains such maps, and converts between
 * attribute text and numbers. transformMap makes a rotation and an oriented scale as plain
 * matrices, then strings them together with translations through Affine::then. Points are column
 * vectors, so in a chain of then calls the last map acts on the point first. The functions share
 * no state; each result depends on its arguments alone.
 */
#include "xml/world_transform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ostrafel {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// The sums accumulate in a zeroed result apart from both inputs, so `a` and `b` may be the same
// matrix.
Matrix times(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    }
  }
  return m;
}

// The rotation about `axis` by `angle`, as X3D's SFRotation; none for an
// axis of length 0.
Matrix rotationOf(const std::array<double, 4>& rotation) {
  const double length = lengthOf({rotation[0], rotation[1], rotation[2]});
  // Dividing by such a length would put NaN or zeros in the axis, so the identity is returned
  // instead.
  if (length == 0 || !std::isfinite(length)) return Affine().linear;
  const double x = rotation[0] / length, y = rotation[1] / length, z = rotation[2] / length;
  const double c = std::cos(rotation[3]), s = std::sin(rotation[3]), t = 1 - c;
  // For the z axis and a quarter turn, c = 0, s = 1 and t = 1, which takes (1, 0, 0) to (0, 1, 0).
  return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
           {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
           {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

Matrix transposed(const Matrix& m) {
  Matrix t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  }
  return t;
}

Affine moving(const std::array<double, 3>& by) {
  Affine a;
  a.offset = by;
  return a;
}

Affine turning(const Matrix& m) {
  Affine a;
  a.linear = m;
  return a;
}

}  // namespace

double lengthOf(const std::array<double, 3>& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // For {1e200, 0, 0} the square overflows to infinity, while hypot still gives 1e200.
  return std::isfinite(length) ? length : std::hypot(v[0], v[1], v[2]);
}

Affine Affine::then(const Affine& inner) const {
  Affine a;
  a.linear = times(linear, inner.linear);
  // linear * (inner.linear * p + inner.offset) + offset: the inner offset goes through this whole
  // map, not just its linear part.
  a.offset = apply(inner.offset);
  return a;
}

std::array<double, 3> Affine::turn(const std::array<double, 3>& v) const {
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i) r[i] = linear[i][0] * v[0] + linear[i][1] * v[1] + linear[i][2] * v[2];
  return r;
}

std::array<double, 3> Affine::apply(const std::array<double, 3>& p) const {
  std::array<double, 3> r = turn(p);
  for (int i = 0; i < 3; ++i) r[i] += offset[i];
  return r;
}

template <std::size_t N>
std::optional<std::array<double, N>> numbersOf(std::string_view value) {
  std::array<double, N> numbers{};
  std::size_t i = 0;
  for (std::size_t n = 0; n < N; ++n) {
    while (i < value.size() && (value[i] == ' ' || value[i] == ',')) ++i;
    std::size_t end = i;
    while (end < value.size() && value[end] != ' ' && value[end] != ',') ++end;
    std::string_view text = value.substr(i, end - i);
    // from_chars accepts a minus sign but no leading plus.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), numbers[n]);
    // The check of `stop` refuses a token read only in part, such as "2x"; isfinite refuses "nan"
    // and "inf", which from_chars reads without error.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || !std::isfinite(numbers[n])) {
      return std::nullopt;
    }
    i = end;
  }
  return numbers;
}

// The template's body is visible only here, so a caller needing another N must have it
// instantiated here too.
template std::optional<std::array<double, 3>> numbersOf<3>(std::string_view);
template std::optional<std::array<double, 4>> numbersOf<4>(std::string_view);

Affine transformMap(const TransformFields& f) {
  Matrix scale{};
  for (int i = 0; i < 3; ++i) scale[i][i] = f.scale[i];
  const Matrix orientation = rotationOf(f.scaleOrientation);
  // The transpose of a rotation is its inverse: turn into the scale's axes, scale, turn back.
  const Matrix scaled = times(times(orientation, scale), transposed(orientation));
  const std::array<double, 3> back{-f.center[0], -f.center[1], -f.center[2]};
  return moving(f.translation)
      .then(moving(f.center))
      .then(turning(times(rotationOf(f.rotation), scaled)))
      .then(moving(back));
}

bool isUneven(const std::array<double, 3>& scale) {
  const double low = std::min({std::fabs(scale[0]), std::fabs(scale[1]), std::fabs(scale[2])});
  const double high = std::max({std::fabs(scale[0]), std::fabs(scale[1]), std::fabs(scale[2])});
  // Signs are ignored, so {-1, 1, 1} is even; `low > 0` also guards the division.
  return low > 0 && high / low - 1 > 1e-4;
}

bool shears(const std::array<double, 3>& scale, const Affine& inner) {
  Matrix m = inner.linear;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] *= scale[i];
  }
  // The columns' dot products: off the diagonal they are 0 for axes at
  // right angles, within the six decimals that exporters write.
  const Matrix g = times(transposed(m), m);
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      // Comparing with the product of the column lengths makes the limit independent of size.
      // Scale {2, 1, 1} after a turn of 45 degrees about z gives a dot product of -1.5 against
      // squared lengths of 2.5, a shear; after a quarter turn it gives about 0.
      if (std::fabs(g[i][j]) > 1e-4 * std::sqrt(g[i][i] * g[j][j])) return true;
    }
  }
  return false;
}

std::string worldNumber(double value) {
  if (!std::isfinite(value)) return std::string();
  // Room for the largest: 309 digits, a sign, the point and three decimals.
  char text[320];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace ostrafel
