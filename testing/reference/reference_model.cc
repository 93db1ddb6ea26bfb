#include "testing/reference/reference_model.h"

#include <algorithm>

namespace ostrafel {
namespace {

bool isValueChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' ||
         c == u'E' || c == u' ';
}

// The DEF name of an accepted line, cut by position: from the first
// character of "Transform DEF=" to the next-to-last character of the line,
// then after the first double quote, less the last ten characters and the
// spaces and tabs at the line's end.
std::string defNameOf(std::string_view line, std::size_t defAt) {
  const std::size_t quote = line.substr(defAt, line.size() - 1 - defAt).find('"');
  line = line.substr(0, std::max(line.find_last_not_of(" \t") + 1, defAt + 1));
  const std::string_view slice = line.substr(defAt, line.size() - 1 - defAt);
  const std::size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  const long long count = static_cast<long long>(slice.size()) - static_cast<long long>(start) - 10;
  if (count <= 0) return std::string();
  return std::string(slice.substr(start, static_cast<std::size_t>(count)));
}

}  // namespace

std::vector<ReferenceLine> referenceLines(std::string_view input) {
  std::vector<ReferenceLine> lines;
  // At most one line per line end, and one after the last.
  lines.reserve(1 + static_cast<std::size_t>(std::count_if(input.begin(), input.end(), [](char c) {
                      return c == '\n' || c == '\r' || c == '\0';
                    })));
  // The next LF, CR and zero byte at or after the search's place, each
  // found once (memchr) and kept until the lines have passed it: the inputs
  // of the fuzz targets hold a line of 64 KB.
  constexpr char kLineEnds[] = {'\n', '\r', '\0'};
  std::size_t next[3] = {0, 0, 0};
  bool known[3] = {false, false, false};
  const auto lineEndFrom = [&](std::size_t from) {
    std::size_t nearest = input.size();
    for (int k = 0; k < 3; ++k) {
      if (!known[k] || next[k] < from) {
        next[k] = std::min(input.find(kLineEnds[k], from), input.size());
        known[k] = true;
      }
      nearest = std::min(nearest, next[k]);
    }
    return nearest;
  };
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t start = pos;
    pos = lineEndFrom(start);
    ReferenceLine line;
    line.bytes = input.substr(start, pos - start);
    if (pos < input.size()) {
      const std::size_t endStart = pos;
      if (input[pos++] == '\r' && pos < input.size() && input[pos] == '\n') ++pos;
      line.end = input.substr(endStart, pos - endStart);
    }
    lines.push_back(line);
  }
  return lines;
}

ReferenceScan referenceScan(std::string_view input) {
  const std::vector<ReferenceLine> lines = referenceLines(input);
  ReferenceScan result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].bytes;
    const std::size_t defAt = line.find("Transform DEF=");
    if (defAt == std::string_view::npos || line.find("ifs") != std::string_view::npos) continue;
    ++result.recordCount;
    std::string name = defNameOf(line, defAt);
    if (name.compare(0, 9, "pointData") == 0 && name.size() >= 9) ++result.pointDataCount;
    result.defNames.push_back(std::move(name));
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
