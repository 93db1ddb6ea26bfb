// A reading of an include file's bytes against the layout that the writer
// promises: lines ended by CR LF, the six header lines, and the eight
// sections whose counts agree with the points that follow, every value made
// only of number characters, every declared name a POV-Ray identifier.
#ifndef OSTRAFEL_FUZZ_INCLUDE_CHECKS_H_
#define OSTRAFEL_FUZZ_INCLUDE_CHECKS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrafel {

struct IncludeExpectation {
  // The bytes between "//   pointData from " and ".x3d" in the first line;
  // when not given, that line must only be free of control characters.
  std::optional<std::string> headerName;
  std::int64_t pointDataCount = 0;
  std::int64_t recordCount = 0;
};

// The first way in which `bytes` departs from that layout, with its line
// number; empty text when it does not.
std::string includeFault(std::string_view bytes, const IncludeExpectation& expected);

}  // namespace ostrafel

#endif  // OSTRAFEL_FUZZ_INCLUDE_CHECKS_H_
