// Plain models of how the input's bytes fall into lines and which lines the
// scan accepts, written separately from the reader and the scanner so that
// the fuzz targets can hold the real code against them.
#ifndef OSTRAFEL_TESTING_REFERENCE_REFERENCE_MODEL_H_
#define OSTRAFEL_TESTING_REFERENCE_REFERENCE_MODEL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrafel {

// One line of the input and the bytes that ended it: "\n", "\r", "\r\n",
// a zero byte, or nothing at the end of the input. Both are views into the
// input.
struct ReferenceLine {
  std::string_view bytes;
  std::string_view end;
};

// The lines that reading `input` until its end yields. Joining every line
// with its end gives `input` back. The lines point into `input`, which must
// outlive them.
std::vector<ReferenceLine> referenceLines(std::string_view input);

// What the scan must find in `input`: one record per accepted line, the
// accepted line and the three lines after it used up together.
struct ReferenceScan {
  std::int64_t recordCount = 0;
  std::int64_t pointDataCount = 0;
  std::vector<std::string> defNames;  // bytes, one per record
};

ReferenceScan referenceScan(std::string_view input);

// True when every character is a digit, ".", "+", "-", "e", "E" or a space:
// the only characters that a value may carry into the include file.
bool isValueText(std::u16string_view text);
bool isValueText(std::string_view bytes);

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_REFERENCE_MODEL_H_
