// What the lines of an X3D file tell besides the records: where each record
// stands in the file and what holds it, and how many Transform lines there
// are. The warnings about an include are made from these and the record
// table. The scan collects them in its own reading (see scan()): its block
// search surfaces every line that holds "Transform" and counts the others;
// collectScanFacts, a reading line by line, is what it is checked against.
#ifndef OSTRAFEL_SCAN_SCAN_FACTS_H_
#define OSTRAFEL_SCAN_SCAN_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "textio/text_line_reader.h"

namespace ostrafel {

struct LineWords;

struct RecordPlace {
  std::int64_t line = 0;                   // the number of its Transform line, from 1
  std::int64_t parentLine = 0;             // the line of the Transform that holds it; 0 for none
  bool attributesOnTransformLine = false;  // translation= or scale= on that line
  bool singleQuotes = false;               // DEF='...'
};

struct ScanFacts {
  std::int64_t lines = 0;               // lines read
  std::int64_t transformLines = 0;      // lines holding "Transform DEF="
  std::int64_t meshTransformLines = 0;  // of those, the ones with "ifs", which are skipped
  std::int64_t meshPointDataLines = 0;  // of those, the ones that also hold "pointData"
  std::vector<RecordPlace> records;     // one per record, in the table's order
};

// Follows the lines of one scan: which Transforms are open, and where.
class ScanFactCollector {
 public:
  explicit ScanFactCollector(ScanFacts& facts) : facts_(facts) {}
  // Called for every line read, after reading it, but attribute lines.
  void noteLine(const TextLineReader& reader);
  // Called instead for `count` lines that the scan passed over and that hold
  // no "Transform": they are only counted.
  void noteLinesWithoutTransform(std::int64_t count) { facts_.lines += count; }
  // Called when that line became a record.
  void noteRecord(const TextLineReader& reader);
  // Called for each attribute line that the record consumed.
  void noteAttributeLine() { ++facts_.lines; }
  // noteLine and noteRecord for a line that came in pieces, by its words.
  void noteLine(const LineWords& words);
  void noteRecord(const LineWords& words);

 private:
  struct Open {
    std::int64_t line;
    bool mesh;
  };
  ScanFacts& facts_;
  std::vector<Open> open_;
};

// Reads `reader` to its end and fills `facts`, taking the lines as the scan
// does: a line with "Transform DEF=" and without "ifs" is a record, and the
// three lines after it are its attribute lines.
void collectScanFacts(TextLineReader& reader, ScanFacts& facts);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_SCAN_FACTS_H_
