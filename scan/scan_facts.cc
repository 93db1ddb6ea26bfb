#include "scan/scan_facts.h"

#include <string_view>

#include "scan/line_words.h"

namespace ostrafel {
namespace {

// On the line's bytes: "/" and ">" are no trail bytes of a double-byte code
// page, so the test holds under each of them.
bool endsSelfClosed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.ends_with("/>");
}

}  // namespace

void ScanFactCollector::noteLine(const TextLineReader& reader) {
  ++facts_.lines;
  if (!reader.lineHolds("Transform")) return;
  const bool closes = reader.lineHolds("</Transform");
  if (closes && !open_.empty()) open_.pop_back();
  if (!reader.lineHolds("<Transform")) return;
  const bool named = reader.lineHolds("Transform DEF=");
  const bool mesh = reader.lineHolds("ifs");
  if (named) {
    ++facts_.transformLines;
    if (mesh) {
      ++facts_.meshTransformLines;
      if (reader.lineHolds("pointData")) ++facts_.meshPointDataLines;
    }
  }
  if (!endsSelfClosed(reader.undecodedLine())) open_.push_back({facts_.lines, mesh});
}

void ScanFactCollector::noteRecord(const TextLineReader& reader) {
  RecordPlace place;
  place.line = facts_.lines;
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->line == facts_.lines || it->mesh) continue;  // its own, or a mesh's
    place.parentLine = it->line;
    break;
  }
  place.attributesOnTransformLine = reader.lineHolds("translation=") || reader.lineHolds("scale=");
  place.singleQuotes = reader.lineHolds("DEF='");
  facts_.records.push_back(place);
}

void collectScanFacts(TextLineReader& reader, ScanFacts& facts) {
  ScanFactCollector collector(facts);
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    collector.noteLine(reader);
    if (!reader.lineHolds("Transform DEF=") || reader.lineHolds("ifs")) continue;
    collector.noteRecord(reader);
    for (int i = 0; i < 3; ++i) {
      reader.skipLine();
      collector.noteAttributeLine();
    }
  }
}

void ScanFactCollector::noteLine(const LineWords& words) {
  ++facts_.lines;
  if (!words.transform) return;
  if (words.closing && !open_.empty()) open_.pop_back();
  if (!words.opening) return;
  if (words.named) {
    ++facts_.transformLines;
    if (words.mesh) {
      ++facts_.meshTransformLines;
      if (words.pointData) ++facts_.meshPointDataLines;
    }
  }
  if (!words.selfClosed) open_.push_back({facts_.lines, words.mesh});
}

void ScanFactCollector::noteRecord(const LineWords& words) {
  RecordPlace place;
  place.line = facts_.lines;
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->line == facts_.lines || it->mesh) continue;  // its own, or a mesh's
    place.parentLine = it->line;
    break;
  }
  place.attributesOnTransformLine = words.translation || words.scale;
  place.singleQuotes = words.singleQuotes;
  facts_.records.push_back(place);
}

}  // namespace ostrafel
