// Fills the record table from the lines of an X3D file.
#ifndef OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
#define OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_

#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

// Reads `reader` until atEnd and adds one record per accepted Transform line.
// Searches the read blocks for lines holding "Transform" and takes the values from the
// bytes where the code page allows it (ansiKeepsAscii), otherwise goes line
// by line as scanLineByLine does; the records are the same either way. A
// line too long to gather is searched as its pieces pass (LineWordsFinder),
// and of an accepted one only the DEF name is kept.
// `facts` gets what collectScanFacts would collect in a reading of its own,
// in the same pass.
void scan(TextLineReader& reader, RecordTable& table, ScanFacts& facts);
void scan(TextLineReader& reader, RecordTable& table);

// The same scan, line by line: each line read, searched and, when accepted,
// decoded into wide text with the attribute lines that follow. The fast scan
// is checked against it.
void scanLineByLine(TextLineReader& reader, RecordTable& table);
// The same, filling `facts` in the same reading as collectScanFacts would:
// the scan under a double-byte code page.
void scanLineByLine(TextLineReader& reader, RecordTable& table, ScanFacts& facts);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
