/*
 * Reads a scene line by line and gathers facts on its Transform elements by matching text, without
 * parsing XML. A stack of the open Transforms gives each record its parent. Record numbers start
 * at 1 when the facts start empty, which leaves 0 to mean none.
 */
#include "testing/reference/line_facts.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ostrafel {
namespace {

struct Open {
  std::int64_t line;
  bool mesh;
  std::int64_t record;  // the record of its line, or 0
};

bool endsSelfClosed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.ends_with("/>");
}

// The innermost open Transform but the record's own and mesh transforms.
const Open* parentOf(const std::vector<Open>& open, std::int64_t line) {
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    // A record's own Transform may already be on the stack when its parent is sought, so its line
    // is passed over.
    if (it->line != line && !it->mesh) return &*it;
  }
  return nullptr;
}

}  // namespace

void collectScanFacts(TextLineReader& reader, ScanFacts& facts) {
  std::vector<Open> open;
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    ++facts.lines;
    if (reader.lineHolds("Transform")) {
      // The close is taken before an open on the same line, so the new element becomes a sibling
      // of the closed one, not its child.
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
              const Open* parent = parentOf(open, facts.lines);
              if (parent != nullptr && facts.nestedMeshPointDataLines++ == 0) {
                facts.firstMeshPointDataParentLine = parent->line;
                facts.firstMeshPointDataParentRecord = parent->record;
              }
            }
          }
        }
        const bool record = reader.lineHolds("Transform DEF=") && !mesh;
        // The record is added further down, so its number is the present count plus one.
        const auto number = record ? static_cast<std::int64_t>(facts.records.size()) + 1 : 0;
        if (!endsSelfClosed(reader.undecodedLine())) open.push_back({facts.lines, mesh, number});
      }
    }
    if (!reader.lineHolds("Transform DEF=") || reader.lineHolds("ifs")) continue;
    RecordPlace place;
    place.line = facts.lines;
    if (const Open* parent = parentOf(open, facts.lines)) {
      place.parentLine = parent->line;
      place.parentRecord = parent->record;
    }
    facts.records.push_back(place);
    for (int i = 0; i < 3; ++i) {
      reader.skipLine();
      ++facts.lines;
    }
  }
  facts.unclosedTransforms = static_cast<std::int64_t>(open.size());
}

}  // namespace ostrafel
