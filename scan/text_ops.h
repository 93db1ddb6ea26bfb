// Text operations on wide text by which values are cut out of the input and
// counts become text. Positions are 1-based; a search that finds nothing
// gives 0; extraction clamps out-of-range positions and counts.
#ifndef OSTRAFEL_SCAN_TEXT_OPS_H_
#define OSTRAFEL_SCAN_TEXT_OPS_H_

#include <cstdint>
#include <string>

namespace ostrafel {

// The base-10 text of a signed 64-bit integer: "-" before a negative value,
// no plus sign, leading zeros, spaces or grouping.
std::u16string decimalText(std::int64_t value);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TEXT_OPS_H_
