// Where the seven shapes of an include lie, found from the records alone:
// the boxes by which the preview scene frames each shape.
#ifndef OSTRAFEL_PREVIEW_SHAPE_BOXES_H_
#define OSTRAFEL_PREVIEW_SHAPE_BOXES_H_

#include <array>
#include <string_view>

#include "scan/record_table.h"

namespace ostrafel {

// The shapes in the include's order; the values index ShapeBoxes.
enum PreviewShape { kPrismZ, kPrismY, kLathe, kSweepCubic, kSweepLinear, kSpheres, kCones, kShapeCount };

// The ending of the shape's declared name ("_lathe") and its label.
std::string_view shapeSuffix(PreviewShape shape);
std::string_view shapeLabel(PreviewShape shape);

// An axis-aligned box; empty until a point is added.
struct Box {
  std::array<double, 3> low{};
  std::array<double, 3> high{};
  bool empty = true;

  void add(const std::array<double, 3>& point);
  // The point with `margin` added on every side.
  void addAround(const std::array<double, 3>& point, double margin);
  // The centre, and the largest of the three sizes (0 for an empty box).
  std::array<double, 3> centre() const;
  double largestSize() const;
};

using ShapeBoxes = std::array<Box, kShapeCount>;

// The box of each shape as the include declares it: the prisms' outlines
// from 0 to 1 in y, the lathe turned about y, the sweeps' spheres
// (point-data records) and the unions' (every record). A record text that
// is no number leaves its record out. The cubic splines may pass a little
// outside the box of their points.
ShapeBoxes shapeBoxes(const RecordTable& table);

}  // namespace ostrafel

#endif  // OSTRAFEL_PREVIEW_SHAPE_BOXES_H_
