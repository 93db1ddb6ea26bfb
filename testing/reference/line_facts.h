// The facts of the scan read line by line, each text looked for on its own
// with lineHolds: the plain reference that the scan's collector of facts is
// checked against. Its own copy of the rules, on purpose.
#ifndef OSTRAFEL_TESTING_REFERENCE_LINE_FACTS_H_
#define OSTRAFEL_TESTING_REFERENCE_LINE_FACTS_H_

#include "scan/scan_facts.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

// Reads `reader` to its end and fills `facts`, taking the lines as the scan
// does: a line with "Transform DEF=" and without "ifs" is a record, and the
// three lines after it are its attribute lines.
void collectScanFacts(TextLineReader& reader, ScanFacts& facts);

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_LINE_FACTS_H_
