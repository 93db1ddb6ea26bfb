#include "scan/scan_facts.h"

#include <string_view>

namespace ostrafel {
namespace {

bool endsSelfClosed(std::u16string_view line) {
  while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
  return line.ends_with(u"/>");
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
  if (!endsSelfClosed(reader.decodedLine())) open_.push_back({0, facts_.lines, mesh});
}

void ScanFactCollector::noteRecord(const std::u16string& line, std::int64_t record) {
  RecordPlace place;
  place.line = facts_.lines;
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->line == facts_.lines) {
      it->record = record;  // the Transform this line opened
      continue;
    }
    if (it->mesh) continue;
    place.parent = it->record;
    place.parentLine = it->line;
    break;
  }
  place.attributesOnTransformLine = line.find(u"translation=") != std::u16string::npos ||
                                    line.find(u"scale=") != std::u16string::npos;
  place.singleQuotes = line.find(u"DEF='") != std::u16string::npos;
  facts_.records.push_back(place);
}

void collectScanFacts(TextLineReader& reader, ScanFacts& facts) {
  ScanFactCollector collector(facts);
  std::int64_t records = 0;
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    collector.noteLine(reader);
    if (!reader.lineHolds("Transform DEF=") || reader.lineHolds("ifs")) continue;
    collector.noteRecord(reader.decodedLine(), ++records);
    for (int i = 0; i < 3; ++i) {
      reader.skipLine();
      collector.noteAttributeLine();
    }
  }
}

}  // namespace ostrafel
