#include "scan/scan_facts.h"

#include <string_view>

namespace ostrafel {
namespace {

template <typename Char>
bool endsSelfClosed(std::basic_string_view<Char> line) {
  while (!line.empty() && (line.back() == Char(' ') || line.back() == Char('\t'))) {
    line.remove_suffix(1);
  }
  return line.size() >= 2 && line[line.size() - 2] == Char('/') && line.back() == Char('>');
}

bool holdsBytes(std::string_view bytes, std::string_view ascii) {
  return bytes.find(ascii) != std::string_view::npos;
}

}  // namespace

void ScanFactCollector::noteLine(const TextLineReader& reader) {
  ++facts_.lines;
  if (!reader.lineHolds("Transform")) return;
  const auto holds = [&](std::string_view ascii) { return reader.lineHolds(ascii); };
  // The decoded line is needed only for a Transform that opens.
  if (!reader.lineHolds("<Transform")) {
    noteTransformLine(holds, true);
    return;
  }
  const std::u16string decoded = reader.decodedLine();
  noteTransformLine(holds, endsSelfClosed(std::u16string_view(decoded)));
}

void ScanFactCollector::noteLine(std::string_view bytes) {
  ++facts_.lines;
  if (!holdsBytes(bytes, "Transform")) return;
  noteTransformLine([&](std::string_view ascii) { return holdsBytes(bytes, ascii); },
                    endsSelfClosed(bytes));
}

// A line holding "Transform": a closing tag ends the innermost open
// Transform, an opening one that does not close itself opens one.
template <typename Holds>
void ScanFactCollector::noteTransformLine(const Holds& holds, bool selfClosed) {
  const bool closes = holds("</Transform");
  if (closes && !open_.empty()) open_.pop_back();
  if (!holds("<Transform")) return;
  const bool named = holds("Transform DEF=");
  const bool mesh = holds("ifs");
  if (named) {
    ++facts_.transformLines;
    if (mesh) {
      ++facts_.meshTransformLines;
      if (holds("pointData")) ++facts_.meshPointDataLines;
    }
  }
  if (!selfClosed) open_.push_back({0, facts_.lines, mesh});
}

void ScanFactCollector::noteRecord(const std::u16string& line, std::int64_t record) {
  noteRecordPlace(line.find(u"translation=") != std::u16string::npos ||
                      line.find(u"scale=") != std::u16string::npos,
                  line.find(u"DEF='") != std::u16string::npos, record);
}

void ScanFactCollector::noteRecord(std::string_view bytes, std::int64_t record) {
  noteRecordPlace(holdsBytes(bytes, "translation=") || holdsBytes(bytes, "scale="),
                  holdsBytes(bytes, "DEF='"), record);
}

void ScanFactCollector::noteRecordPlace(bool attributesOnTransformLine, bool singleQuotes,
                                        std::int64_t record) {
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
  place.attributesOnTransformLine = attributesOnTransformLine;
  place.singleQuotes = singleQuotes;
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
