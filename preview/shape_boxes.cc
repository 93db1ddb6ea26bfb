/*
 * Goes through the records once and grows one box per shape, so that the caller can read each
 * shape's centre and largest size. A record whose x, y, z or radius is no number is passed over.
 * Spheres and cones grow by every record that is left, while the sweeps, prisms and lathe take the
 * point-data records alone.
 */
#include "preview/shape_boxes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "include_writer/povray_number.h"

namespace ostrafel {

std::string_view shapeSuffix(PreviewShape shape) {
  constexpr std::array<std::string_view, kShapeCount> kSuffixes = {
      "_prism_z", "_prism_y", "_lathe", "_sweep_cubic", "_sweep_linear", "_spheres", "_cones"};
  return kSuffixes[shape];
}

// Drops the leading underscore: "_lathe" gives "lathe". The view stays valid because it points
// into a string literal.
std::string_view shapeLabel(PreviewShape shape) { return shapeSuffix(shape).substr(1); }

void Box::add(const std::array<double, 3>& point) { addAround(point, 0); }

void Box::addAround(const std::array<double, 3>& point, double margin) {
  for (int i = 0; i < 3; ++i) {
    const double a = point[i] - margin;
    const double b = point[i] + margin;
    // The first point sets the corners outright, since min and max with the initial 0 would
    // stretch the box to the origin: 5 with margin 1 gives 4 to 6, not 0 to 6.
    low[i] = empty ? a : std::min(low[i], a);
    high[i] = empty ? b : std::max(high[i], b);
  }
  empty = false;
}

std::array<double, 3> Box::centre() const {
  if (empty) return {0, 0, 0};
  return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
}

double Box::largestSize() const {
  if (empty) return 0;
  return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

namespace {

// A record's position and radius, where all four texts are numbers.
struct RecordPoint {
  std::array<double, 3> at;
  double radius;
};

std::optional<RecordPoint> pointOf(const TransformRecord& record) {
  const std::optional<double> x = povrayNumber(record.bytes(TransformRecord::kX));
  const std::optional<double> y = povrayNumber(record.bytes(TransformRecord::kY));
  const std::optional<double> z = povrayNumber(record.bytes(TransformRecord::kZ));
  const std::optional<double> r = povrayNumber(record.bytes(TransformRecord::kRadius));
  if (!x || !y || !z || !r) return std::nullopt;
  // A negative radius would put the low corner above the high one in addAround.
  return RecordPoint{{*x, *y, *z}, std::fabs(*r)};
}

}  // namespace

ShapeBoxes shapeBoxes(const RecordTable& table) {
  ShapeBoxes boxes;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord record = table.recordAt(i);
    const std::optional<RecordPoint> point = pointOf(record);
    if (!point) continue;
    const auto [x, y, z] = point->at;
    boxes[kSpheres].addAround(point->at, point->radius);
    boxes[kCones].addAround(point->at, point->radius);
    if (!isPointData(record)) continue;
    boxes[kSweepCubic].addAround(point->at, point->radius);
    boxes[kSweepLinear].addAround(point->at, point->radius);
    // A prism's outline lies in x and z and is drawn up from 0 to 1.
    for (const double height : {0.0, 1.0}) {
      boxes[kPrismZ].add({x, height, z});
      boxes[kPrismY].add({x, height, y});
    }
    // The lathe turns the outline of x and y about the y axis.
    boxes[kLathe].add({std::fabs(x), y, std::fabs(x)});
    // Two opposite corners span the whole turn: x = -2, y = 3 adds (2, 3, 2) and (-2, 3, -2).
    boxes[kLathe].add({-std::fabs(x), y, -std::fabs(x)});
  }
  return boxes;
}

}  // namespace ostrafel
