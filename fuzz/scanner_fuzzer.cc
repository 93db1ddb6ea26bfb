// attributeValues on arbitrary lines of wide text, and scan on arbitrary
// bytes read as a file. No value may hold a character other than the digits,
// ".", "+", "-", "e", "E" and the space; the scan must find the records that
// the plain model finds, and the same records, byte for byte, as the scan
// that goes line by line, also where the lines come in pieces; the scan in
// parts joins to the same records and facts as the scan of the whole, and
// the scan that stops at another layout to its first records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/reference/reference_model.h"
#include "fuzz/varying_reads.h"
#include "scan/record_table.h"
#include "scan/text_ops.h"
#include "scan/scan_facts.h"
#include "scan/transform_scanner.h"
#include "work_pool/work_pool.h"
#include "text/code_page.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_reader.h"
#include "testing/reference/line_facts.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// The same records, byte for byte, in both tables; `what` names the scan
// that gave `actual`.
void requireSameRecords(const ostrafel::RecordTable& actual, const ostrafel::RecordTable& expected,
                        const char* what) {
  require(actual.recordCount() == expected.recordCount(), what);
  for (std::int64_t n = 1; n <= expected.recordCount(); ++n) {
    const ostrafel::TransformRecord a = actual.recordAt(n);
    const ostrafel::TransformRecord e = expected.recordAt(n);
    for (int t = 0; t < ostrafel::TransformRecord::kTextCount; ++t) {
      const auto which = static_cast<ostrafel::TransformRecord::Text>(t);
      require(a.bytes(which) == e.bytes(which), what);
    }
  }
}

// The same counts and places.
void requireSameFacts(const ostrafel::ScanFacts& actual, const ostrafel::ScanFacts& expected,
                      const char* what) {
  require(actual.lines == expected.lines && actual.transformLines == expected.transformLines &&
              actual.meshTransformLines == expected.meshTransformLines &&
              actual.meshPointDataLines == expected.meshPointDataLines &&
              actual.transformElements == expected.transformElements &&
              actual.unclosedTransforms == expected.unclosedTransforms &&
              actual.nestedMeshPointDataLines == expected.nestedMeshPointDataLines &&
              actual.firstMeshPointDataParentLine == expected.firstMeshPointDataParentLine &&
              actual.firstMeshPointDataParentRecord == expected.firstMeshPointDataParentRecord &&
              actual.records.size() == expected.records.size(),
          what);
  for (std::size_t n = 0; n < expected.records.size(); ++n) {
    const ostrafel::RecordPlace a = actual.records[n];
    const ostrafel::RecordPlace e = expected.records[n];
    require(a.line == e.line && a.parentLine == e.parentLine && a.parentRecord == e.parentRecord, what);
  }
}

bool operator==(const ostrafel::AttributeValues& a, const ostrafel::AttributeValues& b) {
  return a.first == b.first && a.second == b.second && a.third == b.third;
}

// The three values hold number characters only. A character that is neither
// a space nor a double quote, put anywhere between the first double quote
// and the last character, changes nothing: it is dropped before the values
// are cut down.
void checkAttributeLine(const std::u16string& line, std::size_t salt) {
  const ostrafel::AttributeValues values = ostrafel::attributeValues(line);
  require(ostrafel::isValueText(values.first), "first value holds number characters only");
  require(ostrafel::isValueText(values.second), "second value holds number characters only");
  require(ostrafel::isValueText(values.third), "third value holds number characters only");
  for (std::u16string_view piece : {values.first, values.second, values.third}) {
    require(ostrafel::isValueText(ostrafel::trimDecimals(piece)), "trimDecimals keeps the characters");
    require(ostrafel::isValueText(ostrafel::flipSign(piece)), "flipSign adds only a minus");
  }
  if (line.empty()) return;
  const std::size_t quote = line.find(u'"');
  const std::size_t first = quote == std::u16string::npos ? 0 : quote + 1;
  const std::size_t last = line.size() - 1;  // the character that is cut off
  if (first > last) return;
  std::u16string noisy = line;
  constexpr char16_t kNoise[] = {u'#', u'x', u'{', u'\u00e9', u'\u0663', u'\uff11', u';'};
  noisy.insert(first + salt % (last - first + 1), 1, kNoise[salt % std::size(kNoise)]);
  require(ostrafel::attributeValues(noisy) == values, "a dropped character changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The lines as wide text: bytes under the code page, or, for an odd first
  // byte, pairs of bytes as 16-bit characters (any character at all).
  std::u16string text;
  if (data[0] % 2 == 0) {
    text = ostrafel::decodeAnsi(bytes);
  } else {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    }
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(u'\n', start), text.size());
    checkAttributeLine(text.substr(start, end - start), start + data[0]);
    start = end + 1;
  }

  // The bytes as a file, read in short pieces.
  ostrafel::VaryingReadFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  // Reads of changing sizes from 1 byte up (where the first one starts
  // chosen by the input), or of one size around the reader's block.
  constexpr std::size_t kReadSizes[] = {4095, 4097, static_cast<std::size_t>(-1)};
  const std::size_t readChoice = data[0] / 2 % 7;
  fs.varying = readChoice < 4;
  fs.firstSize = data[0] / 8;
  if (!fs.varying) fs.readChunk = kReadSizes[readChoice - 4];
  ostrafel::TextLineReader reader = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  // Lines longer than the reader gathers come in pieces: here lines of a
  // few bytes already, with the input's size choosing how few.
  constexpr std::size_t kLongest[] = {0, 1, 16, 200, ostrafel::kLongestGatheredLine};
  ostrafel::ScanParts onThisThread;  // as ostrafel::scan
  onThisThread.partBytes = static_cast<std::size_t>(-1);
  onThisThread.longestGatheredLine = kLongest[size % std::size(kLongest)];
  ostrafel::RecordTable table;
  ostrafel::ScanFacts facts;
  ostrafel::scanInParts(reader, table, facts, onThisThread);
  require(reader.atEnd(), "the scan reads to the end");

  const ostrafel::ReferenceScan expected = ostrafel::referenceScan(bytes);
  require(table.recordCount() == expected.recordCount, "one record per accepted line");
  require(table.pointDataCount() == expected.pointDataCount, "the point-data records counted");
  std::int64_t pointData = 0;
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const ostrafel::TransformRecord& record = table.recordAt(n);
    require(record.defName() == ostrafel::decodeAnsi(expected.defNames[static_cast<std::size_t>(n - 1)]),
            "the DEF name cut by position");
    pointData += ostrafel::isPointData(record) ? 1 : 0;
    require(ostrafel::isValueText(record.xText()) && ostrafel::isValueText(record.yText()) &&
                ostrafel::isValueText(record.zText()) && ostrafel::isValueText(record.radiusText()),
            "a record's values hold number characters only");
    require(record.positionText() ==
                u"<" + record.xText() + u", " + record.yText() + u", " + record.zText() + u"> ",
            "positionText is made of the three values");
  }
  require(pointData == table.pointDataCount(), "pointDataCount counts the point-data records");

  // The search in the read blocks finds exactly the records, byte for byte,
  // of the straightforward scan that reads, decodes and searches every line.
  ostrafel::TextLineReader plainReader = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  ostrafel::RecordTable plain;
  ostrafel::ScanFacts factsToo;
  ostrafel::scanLineByLine(plainReader, plain, factsToo);
  requireSameRecords(table, plain, "the records of the line-by-line scan, byte for byte");

  // The facts that the scan collects as it goes are those of a reading of
  // their own, line by line.
  ostrafel::TextLineReader factsReader = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  ostrafel::ScanFacts separate;
  ostrafel::collectScanFacts(factsReader, separate);
  requireSameFacts(facts, separate, "the facts of a reading of their own");
  require(static_cast<std::int64_t>(facts.records.size()) == table.recordCount(), "one place per record");

  // The scan in parts, joined, gives the same records and facts: parts of 8
  // to 512 bytes, so that the input splits at many places, the bound of a
  // part low enough that long lines send the rest to the calling thread, on
  // no thread or two (the input's last byte chooses).
  // Two threads kept for every execution: starting them each time would
  // cost more than the scans.
  static ostrafel::WorkPool pool(2);
  ostrafel::ScanParts parts;
  const std::uint8_t last = data[size - 1];
  parts.partBytes = std::size_t{8} << (last % 7);
  parts.mostPartBytes = last % 3 == 0 ? 48 : 4096;
  parts.threads = 0;
  if (last % 2 == 1) parts.pool = &pool;
  // Read in turn, as a compressed file is, or at offsets by each thread.
  fs.readsAtOffsets = last / 2 % 2 == 0;
  ostrafel::TextLineReader partsReader = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  ostrafel::RecordTable inParts;
  ostrafel::ScanFacts partFacts;
  ostrafel::scanInParts(partsReader, inParts, partFacts, parts);
  requireSameRecords(inParts, table, "the records of the scan in parts, byte for byte");
  requireSameFacts(partFacts, facts, "the facts of the scan in parts");

  // The scan that stops after the first line out of Blender's layout, which
  // keeps nothing of a long line once it is known out of it, gives the
  // first records of the whole scan, byte for byte, and all of them where
  // it meets no such line.
  parts.untilOtherLayout = true;
  ostrafel::TextLineReader untilReader = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  parts.longestGatheredLine = kLongest[size % std::size(kLongest)];
  ostrafel::RecordTable until;
  ostrafel::ScanFacts untilFacts;
  ostrafel::scanInParts(untilReader, until, untilFacts, parts);
  require(until.recordCount() <= table.recordCount(), "the scan until another layout takes no more records");
  require(untilFacts.otherLayoutLines > 0 || until.recordCount() == table.recordCount(),
          "the scan until another layout meeting none takes every record");
  for (std::int64_t n = 1; n <= until.recordCount(); ++n) {
    for (int t = 0; t < ostrafel::TransformRecord::kTextCount; ++t) {
      const auto which = static_cast<ostrafel::TransformRecord::Text>(t);
      require(until.recordAt(n).bytes(which) == table.recordAt(n).bytes(which),
              "the records of the scan until another layout, byte for byte");
    }
  }
  return 0;
}
