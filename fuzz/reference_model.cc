/*
 * Splits input held whole in memory into lines and picks out transform records by plain searches,
 * giving the fuzzers results to compare with. referenceScan walks the lines from referenceLines
 * and cuts each accepted line's name with defNameOf; the two isValueText forms share one character
 * test.
 */
#include "fuzz/reference_model.h"

#include <algorithm>

namespace ostrafel {
namespace {

bool isValueChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' ||
         c == u'E' || c == u' ';
}

// The DEF name of an accepted line, cut by position: from the first
// character of "Transform DEF=" to the next-to-last character of the line,
// then after the first double quote, less the last ten characters.
std::string defNameOf(std::string_view line, std::size_t defAt) {
  const std::string_view slice = line.substr(defAt, line.size() - 1 - defAt);
  const std::size_t quote = slice.find('"');
  const std::size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  // Signed, so that a slice too short for the cut gives a negative count, hence an empty name,
  // instead of wrapping. For the line Transform DEF="cube_TRANSFORM"> the slice has 30 characters
  // and start is 15, so 5 remain: cube_
  const long long count = static_cast<long long>(slice.size()) - static_cast<long long>(start) - 10;
  if (count <= 0) return std::string();
  return std::string(slice.substr(start, static_cast<std::size_t>(count)));
}

}  // namespace

std::vector<ReferenceLine> referenceLines(std::string_view input) {
  std::vector<ReferenceLine> lines;
  std::size_t pos = 0;
  while (pos < input.size()) {
    ReferenceLine line;
    const std::size_t start = pos;
    while (pos < input.size() && input[pos] != '\n' && input[pos] != '\r' && input[pos] != '\0') ++pos;
    line.bytes.assign(input.substr(start, pos - start));
    if (pos < input.size()) {
      line.end += input[pos];
      // CR LF is one end, not two: "a\r\nb" gives "a" with both characters as its end, then "b"
      // with an empty end.
      if (input[pos++] == '\r' && pos < input.size() && input[pos] == '\n') {
        line.end += input[pos++];
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

ReferenceScan referenceScan(std::string_view input) {
  const std::vector<ReferenceLine> lines = referenceLines(input);
  ReferenceScan result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i].bytes;
    const std::size_t defAt = line.find("Transform DEF=");
    if (defAt == std::string::npos || line.find("ifs") != std::string::npos) continue;
    ++result.recordCount;
    std::string name = defNameOf(line, defAt);
    if (name.compare(0, 9, "pointData") == 0 && name.size() >= 9) ++result.pointDataCount;
    result.defNames.push_back(std::move(name));
    // With the loop's own step the fourth line after this one is examined next, so a "Transform
    // DEF=" in the three between starts no record.
    i += 3;  // the translation, scale and third attribute lines
  }
  return result;
}

bool isValueText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), isValueChar);
}

bool isValueText(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return isValueChar(static_cast<unsigned char>(c)); });
}

}  // namespace ostrafel
