#include "scan/transform_scanner.h"

#include <cstring>
#include <string>

#include "scan/scan_facts.h"
#include "scan/text_ops.h"
#include "textio/code_page.h"

namespace ostrafel {
namespace {

constexpr char16_t kTransformDef[] = u"Transform DEF=";
constexpr std::string_view kTransformDefBytes = "Transform DEF=";
// The part that every line the facts look at holds: rarer in X3D text than
// any of its bytes alone.
constexpr std::string_view kTransformBytes = "Transform";
constexpr std::string_view kMeshMark = "ifs";
// The length of the "_TRANSFORM" tail, cut from the DEF slice by count only.
constexpr std::int64_t kTailLength = 10;

// The record of an accepted line `line`, in which "Transform DEF=" stands at
// position `p`; its three attribute lines come from `reader`.
TransformRecord readRecord(const std::u16string& line, std::int64_t p, TextLineReader& reader) {
  // The slice runs from "Transform DEF=" to the next-to-last character of
  // the line, which in the expected layout leaves the closing quote out.
  const std::int64_t sliceLength = textLength(line) - p;
  const std::u16string slice = midText(line, p, sliceLength);
  const std::int64_t quote = findText(slice, u"\"");
  const std::u16string defName = midText(slice, quote + 1, textLength(slice) - quote - kTailLength);

  // The three attribute lines are read whether or not input is left: at the
  // end each one is empty text.
  const AttributeValues translation = attributeValues(reader.readLine());
  const std::u16string radius = attributeValues(reader.readLine()).first;
  reader.readUndecodedLine();  // the third attribute line plays no part
  return TransformRecord(defName, flipSign(translation.first), translation.second,
                         translation.third, radius);
}

// Where the DEF name lies in `tail`, the bytes of an accepted line from
// "Transform DEF=" to its end: as readRecord cuts it from the slice, the
// tail less its last byte.
std::pair<std::size_t, std::size_t> defNameIn(std::string_view tail) {
  const std::string_view slice = tail.substr(0, tail.size() - 1);
  const std::size_t found = slice.find('"');
  const std::size_t start = found == std::string_view::npos ? 0 : found + 1;
  const std::size_t end = slice.size() > kTailLength ? slice.size() - kTailLength : 0;
  return {start, end > start ? end - start : 0};
}

// Takes the lines that hold "Transform" where they lie in the read blocks:
// the accepted ones become records, and all of them, with the count of the
// lines passed over, give the facts.
void scanBlocks(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  ScanFactCollector collector(facts);
  ByteBuffer& bytes = table.recordBytes();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  for (;;) {
    const std::int64_t linesBefore = reader.linesRead();
    const bool surfaced = reader.readLineWith(kTransformBytes);
    collector.noteLinesWithoutTransform(reader.linesRead() - linesBefore - (surfaced ? 1 : 0));
    if (!surfaced) return;
    const std::string_view line = reader.undecodedLine();
    collector.noteLine(reader);
    const std::size_t p = line.find(kTransformDefBytes);
    if (p == std::string_view::npos || line.find(kMeshMark) != std::string_view::npos) continue;

    // The DEF name is cut from the line's bytes from "Transform DEF=" on
    // where they lie; the line is no longer needed after this.
    const std::size_t start = bytes.size();
    const std::string_view tail = line.substr(p);
    const auto [nameStart, nameLength] = defNameIn(tail);
    bytes.append(tail.data() + nameStart, nameLength);
    lengths[TransformRecord::kDefName] = nameLength;
    collector.noteRecord(reader);

    reader.readUndecodedLine();
    appendAttributeValues(reader.undecodedLine(), 3, true, bytes, &lengths[TransformRecord::kX]);
    reader.readUndecodedLine();
    appendAttributeValues(reader.undecodedLine(), 1, false, bytes, &lengths[TransformRecord::kRadius]);
    reader.skipLine();  // the third attribute line plays no part
    for (int i = 0; i < 3; ++i) collector.noteAttributeLine();
    table.closeRecord(start, lengths);
  }
}

// The line-by-line scan, noting the facts of each line as it goes when
// `collector` is given.
void scanLines(TextLineReader& reader, RecordTable& table, ScanFactCollector* collector) {
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    if (collector != nullptr) collector->noteLine(reader);
    const std::u16string line = reader.decodedLine();
    const std::int64_t p = findText(line, kTransformDef);
    if (p == 0 || findText(line, u"ifs") != 0) continue;
    if (collector != nullptr) collector->noteRecord(reader);
    table.addRecord(readRecord(line, p, reader));
    if (collector != nullptr) {
      for (int i = 0; i < 3; ++i) collector->noteAttributeLine();
    }
  }
}

}  // namespace

void scanLineByLine(TextLineReader& reader, RecordTable& table) {
  scanLines(reader, table, nullptr);
}

void scanLineByLine(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  ScanFactCollector collector(facts);
  scanLines(reader, table, &collector);
}

void scan(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  if (ansiKeepsAscii()) {
    scanBlocks(reader, table, facts);
  } else {
    // Under a double-byte code page ASCII bytes may be parts of other
    // characters: the lines are searched decoded.
    scanLineByLine(reader, table, facts);
  }
}

void scan(TextLineReader& reader, RecordTable& table) {
  ScanFacts facts;
  scan(reader, table, facts);
}

}  // namespace ostrafel
