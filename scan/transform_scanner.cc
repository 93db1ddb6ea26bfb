#include "scan/transform_scanner.h"

#include <optional>
#include <string>

#include "scan/text_ops.h"

namespace ostrafel {
namespace {

constexpr char16_t kTransformDef[] = u"Transform DEF=";
// The length of the "_TRANSFORM" tail, cut from the DEF slice by count only.
constexpr std::int64_t kTailLength = 10;

// The record of an accepted line `line`, in which "Transform DEF=" stands at
// position `p`; its three attribute lines come from `reader`.
TransformRecord readRecord(const std::u16string& line, std::int64_t p, TextLineReader& reader,
                           ScanFactCollector* facts) {
  TransformRecord record;
  // The slice runs from "Transform DEF=" to the next-to-last character of
  // the line, which in the expected layout leaves the closing quote out.
  const std::int64_t sliceLength = textLength(line) - p;
  const std::u16string slice = midText(line, p, sliceLength);
  const std::int64_t quote = findText(slice, u"\"");
  record.defName = midText(slice, quote + 1, textLength(slice) - quote - kTailLength);

  // The three attribute lines are read whether or not input is left: at the
  // end each one is empty text.
  const AttributeValues translation = attributeValues(reader.readLine());
  record.xText = flipSign(translation.first);
  record.yText = translation.second;
  record.zText = translation.third;
  record.positionText = u"<" + record.xText + u", " + record.yText + u", " + record.zText + u"> ";

  record.radiusText = attributeValues(reader.readLine()).first;

  reader.readUndecodedLine();  // the third attribute line plays no part
  if (facts) {
    for (int i = 0; i < 3; ++i) facts->noteAttributeLine();
  }
  return record;
}

}  // namespace

void scan(TextLineReader& reader, RecordTable& table, ScanFacts* facts) {
  std::optional<ScanFactCollector> collector;
  if (facts) collector.emplace(*facts);
  while (!reader.atEnd()) {
    // Most lines are geometry data: test their bytes and decode only the
    // lines that are accepted. lineHolds answers exactly what the search in
    // the decoded line would (it decodes itself under a code page in which
    // ASCII bytes may be parts of other characters).
    reader.readUndecodedLine();
    if (collector) collector->noteLine(reader);
    if (!reader.lineHolds("Transform DEF=") || reader.lineHolds("ifs")) continue;
    const std::u16string line = reader.decodedLine();
    const std::int64_t p = findText(line, kTransformDef);
    if (collector) collector->noteRecord(line, table.recordCount() + 1);
    table.addRecord(readRecord(line, p, reader, collector ? &*collector : nullptr));
  }
}

}  // namespace ostrafel
