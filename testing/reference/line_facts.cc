#include "testing/reference/line_facts.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ostrafel {
namespace {

struct Open {
  std::int64_t line;
  bool mesh;
};

bool endsSelfClosed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.ends_with("/>");
}

// The innermost open Transform but the record's own and mesh transforms.
std::int64_t parentOf(const std::vector<Open>& open, std::int64_t line) {
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->line != line && !it->mesh) return it->line;
  }
  return 0;
}

}  // namespace

void collectScanFacts(TextLineReader& reader, ScanFacts& facts) {
  std::vector<Open> open;
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    ++facts.lines;
    if (reader.lineHolds("Transform")) {
      if (reader.lineHolds("</Transform") && !open.empty()) open.pop_back();
      if (reader.lineHolds("<Transform")) {
        ++facts.transformElements;
        const bool mesh = reader.lineHolds("ifs");
        if (reader.lineHolds("Transform DEF=")) {
          ++facts.transformLines;
          if (mesh) {
            ++facts.meshTransformLines;
            if (reader.lineHolds("pointData")) {
              ++facts.meshPointDataLines;
              const std::int64_t parent = parentOf(open, facts.lines);
              if (parent != 0 && facts.nestedMeshPointDataLines++ == 0) facts.firstMeshPointDataParentLine = parent;
            }
          }
        }
        if (!endsSelfClosed(reader.undecodedLine())) open.push_back({facts.lines, mesh});
      }
    }
    if (!reader.lineHolds("Transform DEF=") || reader.lineHolds("ifs")) continue;
    RecordPlace place;
    place.line = facts.lines;
    place.parentLine = parentOf(open, facts.lines);
    facts.records.push_back(place);
    for (int i = 0; i < 3; ++i) {
      reader.skipLine();
      ++facts.lines;
    }
  }
  facts.unclosedTransforms = static_cast<std::int64_t>(open.size());
}

}  // namespace ostrafel
