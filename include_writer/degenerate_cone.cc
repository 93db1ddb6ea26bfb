#include "include_writer/degenerate_cone.h"

#include <cmath>

#include "include_writer/povray_number.h"

namespace ostrafel {

bool isDegenerateCone(const TransformRecord& from, const TransformRecord& to) {
  const auto fx = povrayNumber(from.xText), fy = povrayNumber(from.yText), fz = povrayNumber(from.zText);
  const auto tx = povrayNumber(to.xText), ty = povrayNumber(to.yText), tz = povrayNumber(to.zText);
  if (!(fx && fy && fz && tx && ty && tz)) return from.positionText == to.positionText;
  // The length of the axis, as POV-Ray computes it before it refuses one
  // below its EPSILON of 1e-10.
  const double dx = *fx - *tx, dy = *fy - *ty, dz = *fz - *tz;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-10;
}

}  // namespace ostrafel
