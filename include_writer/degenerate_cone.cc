#include "include_writer/degenerate_cone.h"

#include <cmath>

#include "include_writer/povray_number.h"

namespace ostrafel {

ConeEnd coneEndOf(const TransformRecord& record) {
  const auto x = povrayNumber(record.bytes(TransformRecord::kX));
  const auto y = povrayNumber(record.bytes(TransformRecord::kY));
  const auto z = povrayNumber(record.bytes(TransformRecord::kZ));
  if (!(x && y && z)) return ConeEnd{};
  return ConeEnd{true, *x, *y, *z};
}

bool isDegenerateCone(const TransformRecord& from, const ConeEnd& fromEnd, const TransformRecord& to,
                      const ConeEnd& toEnd) {
  if (!(fromEnd.numbers && toEnd.numbers)) return from.positionText() == to.positionText();
  // The length of the axis, as POV-Ray computes it before it refuses one
  // below its EPSILON of 1e-10.
  const double dx = fromEnd.x - toEnd.x, dy = fromEnd.y - toEnd.y, dz = fromEnd.z - toEnd.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-10;
}

bool isDegenerateCone(const TransformRecord& from, const TransformRecord& to) {
  return isDegenerateCone(from, coneEndOf(from), to, coneEndOf(to));
}

LazyConeEnd::LazyConeEnd(const TransformRecord& record)
    : record_(record), x_(povrayNumber(record.bytes(TransformRecord::kX))) {}

const ConeEnd& LazyConeEnd::end() {
  if (!end_) {
    const auto y = povrayNumber(record_.bytes(TransformRecord::kY));
    const auto z = povrayNumber(record_.bytes(TransformRecord::kZ));
    end_ = x_ && y && z ? ConeEnd{true, *x_, *y, *z} : ConeEnd{};
  }
  return *end_;
}

bool isDegenerateCone(LazyConeEnd& from, LazyConeEnd& to) {
  // Not below 2e-10, and not a number either where x - x is infinite.
  if (from.x() && to.x() && !(std::fabs(*from.x() - *to.x()) < 2e-10)) return false;
  return isDegenerateCone(from.record(), from.end(), to.record(), to.end());
}

}  // namespace ostrafel
