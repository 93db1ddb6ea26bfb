// Which cones between two records POV-Ray refuses.
#ifndef OSTRAFEL_INCLUDE_WRITER_DEGENERATE_CONE_H_
#define OSTRAFEL_INCLUDE_WRITER_DEGENERATE_CONE_H_

#include <optional>

#include "scan/record_table.h"

namespace ostrafel {

// True when a cone from `from` to `to` has both ends at one point, where
// POV-Ray 3.7 stops with "Degenerate cone/cylinder" and rejects the whole
// file, whatever the radii. When all six coordinate texts are numbers (see
// povrayNumber) the ends are one point if they lie less than 1e-10 apart,
// POV-Ray's own limit; otherwise if the two position texts are equal.
bool isDegenerateCone(const TransformRecord& from, const TransformRecord& to);

// A record's position as POV-Ray reads it, parsed once for the two cones
// that meet there.
struct ConeEnd {
  bool numbers = false;  // all three coordinate texts are numbers
  double x = 0, y = 0, z = 0;
};
ConeEnd coneEndOf(const TransformRecord& record);

// isDegenerateCone, with both records' positions parsed already.
bool isDegenerateCone(const TransformRecord& from, const ConeEnd& fromEnd, const TransformRecord& to,
                      const ConeEnd& toEnd);

// A record's position parsed only as far as its cones need it: x at once, y
// and z where a cone's other end has an x that close. Ends whose x values
// are numbers 2e-10 apart or more are never one point (their distance is at
// least that, and their texts differ), so most cones parse x alone.
class LazyConeEnd {
 public:
  explicit LazyConeEnd(const TransformRecord& record);
  const TransformRecord& record() const { return record_; }
  const std::optional<double>& x() const { return x_; }
  const ConeEnd& end();  // the whole position, parsed the first time

 private:
  TransformRecord record_;
  std::optional<double> x_;
  std::optional<ConeEnd> end_;
};

// isDegenerateCone of two such ends.
bool isDegenerateCone(LazyConeEnd& from, LazyConeEnd& to);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_DEGENERATE_CONE_H_
