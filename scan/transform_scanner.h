// Fills the record table from the lines of an X3D file.
#ifndef OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
#define OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_

#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

// Reads `reader` until atEnd and adds one record per accepted Transform line;
// fills `facts`, when given, with what it saw on the way.
void scan(TextLineReader& reader, RecordTable& table, ScanFacts* facts = nullptr);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
