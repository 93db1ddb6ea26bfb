#include "scan/transform_scanner.h"

#include <cstring>
#include <string>

#include "scan/text_ops.h"
#include "textio/code_page.h"

namespace ostrafel {
namespace {

constexpr char16_t kTransformDef[] = u"Transform DEF=";
constexpr std::string_view kTransformDefBytes = "Transform DEF=";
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

void scanBlocks(TextLineReader& reader, RecordTable& table) {
  ByteBuffer& bytes = table.recordBytes();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  for (;;) {
    const std::size_t start = bytes.size();
    // The accepted line's bytes from "Transform DEF=" on; the DEF name is
    // cut from them where they lie.
    if (!reader.readLineHolding(kTransformDefBytes, kMeshMark, bytes)) return;
    const auto [nameStart, nameLength] = defNameIn(bytes.view(start, bytes.size() - start));
    std::memmove(bytes.data() + start, bytes.data() + start + nameStart, nameLength);
    bytes.truncate(start + nameLength);
    lengths[TransformRecord::kDefName] = nameLength;

    reader.readUndecodedLine();
    appendAttributeValues(reader.undecodedLine(), 3, true, bytes, &lengths[TransformRecord::kX]);
    reader.readUndecodedLine();
    appendAttributeValues(reader.undecodedLine(), 1, false, bytes, &lengths[TransformRecord::kRadius]);

    reader.skipLine();  // the third attribute line plays no part
    table.closeRecord(start, lengths);
  }
}

}  // namespace

void scanLineByLine(TextLineReader& reader, RecordTable& table) {
  while (!reader.atEnd()) {
    const std::u16string line = reader.readLine();
    const std::int64_t p = findText(line, kTransformDef);
    if (p == 0 || findText(line, u"ifs") != 0) continue;
    table.addRecord(readRecord(line, p, reader));
  }
}

void scan(TextLineReader& reader, RecordTable& table) {
  if (ansiKeepsAscii()) {
    scanBlocks(reader, table);
  } else {
    // Under a double-byte code page ASCII bytes may be parts of other
    // characters: the lines are searched decoded.
    scanLineByLine(reader, table);
  }
}

}  // namespace ostrafel
