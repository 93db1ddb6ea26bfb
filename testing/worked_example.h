// The include file of the worked example, base name «curve» and two
// point-data records: 81 lines, 1853 bytes, each line ended by CR LF. The
// bytes are those of testing/worked_example.inc, the one copy that the C++
// tests, the shell tests (tools/lib.sh) and the fuzz checks share; its first
// six lines are the header of every include.
#ifndef OSTRAFEL_TESTING_WORKED_EXAMPLE_H_
#define OSTRAFEL_TESTING_WORKED_EXAMPLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "testing/worked_example_bytes.h"

namespace ostrafel {

// The whole file, as the writer puts it on disk.
inline std::string_view workedExampleBytes() {
  return {kWorkedExampleBytes, sizeof kWorkedExampleBytes - 1};
}

// The file's lines without their CR LF ends (a line may still end in a CR
// of its own).
inline const std::vector<std::string>& workedExampleLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> result;
    const std::string_view bytes = workedExampleBytes();
    std::size_t start = 0;
    while (start < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", start);
      result.emplace_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return result;
  }();
  return lines;
}

inline constexpr std::size_t kHeaderLineCount = 6;

// The six header lines of the include written for `baseName` + ".x3d".
inline std::vector<std::string> headerLines(std::string_view baseName) {
  const std::vector<std::string>& lines = workedExampleLines();
  std::vector<std::string> header(lines.begin(), lines.begin() + kHeaderLineCount);
  header[0] = "//   pointData from " + std::string(baseName) + ".x3d";
  return header;
}

// Those lines as bytes, each followed by CR LF.
inline std::string headerBytes(std::string_view baseName) {
  std::string bytes;
  for (const std::string& line : headerLines(baseName)) bytes += line + "\r\n";
  return bytes;
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_WORKED_EXAMPLE_H_
